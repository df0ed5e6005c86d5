// Hamlib's rotctl, a real client of the virtual port, points the simulated
// antenna through the headless hub and reads its position back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/ProfileFile.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::ChildProcess;

constexpr const char* kRotctl = "/usr/bin/rotctl";

// Hamlib's rotator models as rotctl numbers them.
constexpr const char* kGs232a = "601";
constexpr const char* kGs232b = "603";
constexpr const char* kEasyComm1 = "201";
constexpr const char* kEasyComm2 = "202";
constexpr const char* kDcu1 = "403";
constexpr const char* kErc = "404";

class RotctlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::access(kRotctl, X_OK), 0)
            << "rotctl is missing: scripts/setup installs it (libhamlib-utils)";
        sim = std::make_unique<ChildProcess>(
            KOLTSIM_PATH,
            std::vector<std::string>{"--unit", "kolt-usb", "--com", "1", "--port-dir",
                                     (home / "ports").string(), "--speed", "60", "--verbose"});
        ASSERT_TRUE(sim->waitForOutput("linked as")) << sim->output();
    }

    // The hub on the simulated KOLT-USB unit, its virtual port COM7 made at
    // start with the emulation given.
    void startHub(int emulation) {
        hub.reset();
        ProfileFile ini(home / "koltvcom.ini");
        ini.writeString("Prosistel", "Model", "6");
        ini.writeString("KOLTWIN", "Auto Run", "1");
        ini.writeString("AZIMUTH", "COM", "1");
        ini.writeString("AZIMUTH", "REFRESH", "1");
        ini.writeString("VCOM", "Auto Run", "1");
        ini.writeString("VCOM", "COM", "COM7");
        ini.writeString("Tracking", "Emulation", std::to_string(emulation));
        hub = std::make_unique<ChildProcess>(
            KOLTVCOM_PATH, std::vector<std::string>{"--headless", "--home", home.path().string()});
        ASSERT_TRUE(hub->waitForOutput("Stop it with Ctrl+C.")) << hub->output();
        ASSERT_TRUE(std::filesystem::is_symlink(link()));
    }

    std::string link() const { return (home / "ports" / "com7").string(); }

    // One rotctl command line; what it printed.
    std::string rotctl(const char* model, const std::vector<std::string>& command) {
        std::vector<std::string> args = {"-m", model, "-r", link(), "-s", "9600"};
        args.insert(args.end(), command.begin(), command.end());
        ChildProcess client(kRotctl, args);
        const auto status = client.waitForExit(15000);
        EXPECT_EQ(status, 0) << "rotctl " << model << ": " << client.output();
        return client.output();
    }

    // The antenna as the hub shows it, once it gets there.
    bool hubShows(const std::string& position) {
        return hub->waitForOutput("Antenna: azimuth " + position, 15000);
    }

    test::TempDir home;
    std::unique_ptr<ChildProcess> sim;
    std::unique_ptr<ChildProcess> hub;
};

TEST_F(RotctlTest, Gs232PointsReadsBackAndStops) {
    startHub(0);
    rotctl(kGs232a, {"P", "123", "45"});
    ASSERT_TRUE(hubShows("123, elevation 45")) << hub->output();
    EXPECT_EQ(rotctl(kGs232a, {"p"}), "123.00\n45.00\n");

    rotctl(kGs232b, {"P", "200", "10"});
    ASSERT_TRUE(hubShows("200, elevation 10")) << hub->output();

    // Far away, then stopped on the way: it stays short of the target.
    rotctl(kGs232a, {"P", "20", "10"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    rotctl(kGs232a, {"S"});
    EXPECT_TRUE(sim->waitForOutput("koltsim: < S<CR><LF>", 5000)) << sim->output();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const std::string stopped = rotctl(kGs232a, {"p"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(rotctl(kGs232a, {"p"}), stopped);
    EXPECT_NE(stopped.rfind("20.00\n", 0), 0u) << stopped;
}

TEST_F(RotctlTest, EasyCommOneAndTwoPoint) {
    startHub(2);
    rotctl(kEasyComm1, {"P", "90", "20"});
    ASSERT_TRUE(hubShows("90, elevation 20")) << hub->output();
    // EasyComm II ends its line with the elevation value.
    rotctl(kEasyComm2, {"P", "150", "30"});
    ASSERT_TRUE(hubShows("150, elevation 30")) << hub->output();
}

TEST_F(RotctlTest, Dcu1PointsAndErcReadsTheAzimuthBack) {
    startHub(5);
    rotctl(kDcu1, {"P", "75", "0"});
    ASSERT_TRUE(hubShows("75")) << hub->output();
    const std::string read = rotctl(kErc, {"p"});
    EXPECT_EQ(read.substr(0, read.find('\n')), "75.00") << read;
}

TEST_F(RotctlTest, TheLinkGoesWithTheHub) {
    startHub(0);
    hub->signal(SIGTERM);
    EXPECT_EQ(hub->waitForExit(5000), 0) << hub->output();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link())));
}

}  // namespace
}  // namespace kolt
