// Two hubs as their users run them, on loopback: hub A drives the simulated
// KOLT-USB unit and serves TCP with a password; hub B ("Remote TCP/IP")
// connects to it from its directory of sites.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "platform/ProfileFile.h"
#include "support/ChildProcess.h"
#include "support/FreePort.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::ChildProcess;

class TwoHubsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        port = test::freeLoopbackPort();
        sim = std::make_unique<ChildProcess>(
            KOLTSIM_PATH,
            std::vector<std::string>{"--unit", "kolt-usb", "--com", "1", "--port-dir",
                                     (homeA / "ports").string(), "--speed", "60", "--azimuth", "40",
                                     "--elevation", "10", "--verbose"});
        ASSERT_TRUE(sim->waitForOutput("linked as")) << sim->output();

        ProfileFile a(homeA / "koltvcom.ini");
        a.writeString("Prosistel", "Model", "6");
        a.writeString("KOLTWIN", "Auto Run", "1");
        a.writeString("AZIMUTH", "COM", "1");
        a.writeString("AZIMUTH", "REFRESH", "1");
        a.writeString("IP Server", "TCP", "1");
        a.writeString("IP Server", "TCP Port", std::to_string(port));
        a.writeString("IP Server", "Password_required", "1");
        a.writeString("IP Server", "Password", "secret");

        ProfileFile b(homeB / "koltvcom.ini");
        b.writeString("Prosistel", "Model", "4");
        b.writeString("KOLTWIN", "Auto Run", "1");
        ProfileFile sites(homeB / "Directory.ini");
        sites.writeString("REMOTO 1", "Nombre", "SiteA");
        sites.writeString("REMOTO 1", "IP", "127.0.0.1");
        sites.writeString("REMOTO 1", "Port", std::to_string(port));
        sites.writeString("REMOTO 1", "Password", "secret");
        sites.writeString("REMOTO 1", "Offset", "10");
    }

    std::unique_ptr<ChildProcess> startHub(const test::TempDir& home) {
        auto hub = std::make_unique<ChildProcess>(
            KOLTVCOM_PATH, std::vector<std::string>{"--headless", "--home", home.path().string()});
        EXPECT_TRUE(hub->waitForOutput("Stop it with Ctrl+C.")) << hub->output();
        return hub;
    }

    test::TempDir homeA;
    test::TempDir homeB;
    std::uint16_t port = 0;
    std::unique_ptr<ChildProcess> sim;
};

TEST_F(TwoHubsTest, TheRemoteHubShowsAndPointsTheOtherOnesAntenna) {
    auto a = startHub(homeA);
    // A names its elevation axis to a client once its unit has.
    ASSERT_TRUE(a->waitForOutput("Antenna: azimuth 40, elevation 10", 15000)) << a->output();
    auto b = startHub(homeB);
    // B logs in and shows A's antenna, with the site's offset of 10.
    ASSERT_TRUE(b->waitForOutput("Title: TCP/IP: SiteA", 15000)) << b->output();
    ASSERT_TRUE(b->waitForOutput("Antenna: azimuth 50, elevation 10", 15000)) << b->output();

    // B's presets move A's unit (the offset taken off again) ...
    b->type("130");
    b->type("el 30");
    ASSERT_TRUE(sim->waitForOutput("koltsim: < M120<CR><LF>", 10000)) << sim->output();
    ASSERT_TRUE(sim->waitForOutput("koltsim: < N030<CR><LF>", 10000)) << sim->output();
    ASSERT_TRUE(b->waitForOutput("Antenna: azimuth 130, elevation 30", 15000)) << b->output();
    // ... and its stops stop it.
    b->type("350");
    ASSERT_TRUE(sim->waitForOutput("koltsim: < M340<CR><LF>", 10000)) << sim->output();
    b->type("stop");
    ASSERT_TRUE(sim->waitForOutput("koltsim: < A<CR><LF>", 10000)) << sim->output();

    // A goes away: B says so, and is back when A is.
    a->signal(SIGTERM);
    ASSERT_EQ(a->waitForExit(5000), 0) << a->output();
    ASSERT_TRUE(b->waitForOutput("Title: Disconnected", 10000)) << b->output();
    const std::size_t before = b->output().size();
    a = startHub(homeA);
    ASSERT_TRUE(a->waitForOutput("elevation", 15000)) << a->output();
    EXPECT_TRUE(b->waitForOutput("Title: TCP/IP: SiteA", 15000, before)) << b->output();
}

}  // namespace
}  // namespace kolt
