// The model "Hamlib" as a station runs it: the hub drives Hamlib's GS-232A
// backend on the simulated interface through the port folder, or Hamlib's
// NET rotctl backend on a rotctld standing in for a tower computer, and
// real clients point and stop it through the hub's doors. When the far end
// goes, every door says so within two polls.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <thread>

#include "platform/ProfileFile.h"
#include "support/ChildProcess.h"
#include "support/FreePort.h"
#include "support/ManyClients.h"
#include "support/ReadFrom.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::ChildProcess;
using Clock = std::chrono::steady_clock;

constexpr const char* kRotctl = "/usr/bin/rotctl";
constexpr const char* kRotctld = "/usr/bin/rotctld";
constexpr int kPollSeconds = 1;

class HamlibRotatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::access(kRotctl, X_OK), 0) << "rotctl is missing: scripts/setup installs it";
        doorPort = test::freeLoopbackPort();
        ProfileFile ini(home / "koltvcom.ini");
        ini.writeString("Prosistel", "Model", "7");
        ini.writeString("Hamlib", "Poll", std::to_string(kPollSeconds));
        ini.writeString("Rotctld", "Enabled", "1");
        ini.writeString("Rotctld", "Port", std::to_string(doorPort));
        // A GS-232 client's port.
        ini.writeString("VCOM", "Auto Run", "1");
        ini.writeString("VCOM", "COM", "COM7");
        ini.writeString("Tracking", "Emulation", "0");
    }
    void onHamlibModel(int model, const std::string& device) {
        ProfileFile ini(home / "koltvcom.ini");
        ini.writeString("Hamlib", "Model", std::to_string(model));
        ini.writeString("Hamlib", "Device", device);
    }
    void startHub() {
        hub = std::make_unique<ChildProcess>(
            KOLTVCOM_PATH, std::vector<std::string>{"--headless", "--home", home.path().string()});
        ASSERT_TRUE(hub->waitForOutput("Stop it with Ctrl+C.")) << hub->output();
    }
    // Hamlib's rotctl on the hub's rotctl door: its exit status and output.
    std::pair<int, std::string> rotctl(const std::vector<std::string>& command) const {
        std::vector<std::string> args = {"-m", "2", "-r", "127.0.0.1:" + std::to_string(doorPort)};
        args.insert(args.end(), command.begin(), command.end());
        ChildProcess client(kRotctl, args);
        const auto status = client.waitForExit(15000);
        return {status.value_or(-1), client.output()};
    }
    // The azimuth the door serves, or none while it says the rotator is not live.
    std::optional<double> doorAzimuth() const {
        const auto [status, out] = rotctl({"p"});
        static const std::regex reply(R"(^(-?\d+\.\d+)\n-?\d+\.\d+\n$)");
        std::smatch m;
        if (status != 0 || !std::regex_match(out, m, reply)) return std::nullopt;
        return std::stod(m[1]);
    }
    // Waits until the door serves an azimuth that holds.
    bool waitForAzimuth(const std::function<bool(double)>& holds, int seconds) const {
        for (const auto until = Clock::now() + std::chrono::seconds(seconds);
             Clock::now() < until;) {
            if (const auto az = doorAzimuth(); az && holds(*az)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
    // A line to the hub's GS-232 emulation on its virtual port.
    void gs232Client(const std::string& line) const {
        const int fd = ::open((home / "ports" / "com7").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
        ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(fd);
    }
    // The first bytes of what the GS-232 emulation answers "C2"; nothing when
    // it does not answer.
    std::string gs232Query() const {
        const int fd = ::open((home / "ports" / "com7").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return "no virtual port";
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
        [[maybe_unused]] const auto n = ::write(fd, "C2\r", 3);
        const std::string answer = test::readFrom(fd, 2, 1500).substr(0, 2);
        ::close(fd);
        return answer;
    }
    // How long after the far end went the door stopped serving a position.
    double secondsUntilTheDoorSaysGone(Clock::time_point gone) const {
        for (const auto until = gone + std::chrono::seconds(15); Clock::now() < until;) {
            const auto [status, out] = rotctl({"p"});
            if (status != 0 && out.find("error") != std::string::npos)
                return std::chrono::duration<double>(Clock::now() - gone).count();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 99;
    }

    test::TempDir home;
    std::uint16_t doorPort = 0;
    std::unique_ptr<ChildProcess> hub;
};

TEST_F(HamlibRotatorTest, AGs232InterfaceBehindHamlibIsPointedAndStoppedThroughTheDoors) {
    ChildProcess sim(KOLTSIM_PATH,
                     {"--unit", "gs232", "--com", "4", "--port-dir", (home / "ports").string(),
                      "--speed", "20", "--azimuth", "30", "--verbose"});
    ASSERT_TRUE(sim.waitForOutput("linked as")) << sim.output();
    onHamlibModel(601, "COM4");
    startHub();
    ASSERT_TRUE(hub->waitForOutput("Hamlib: opened model 601", 10000)) << hub->output();
    ASSERT_TRUE(waitForAzimuth([](double az) { return az == 30; }, 10)) << hub->output();

    // Hamlib's rotctl on the rotctl door.
    ASSERT_EQ(rotctl({"P", "90", "20"}).first, 0);
    ASSERT_TRUE(sim.waitForOutput("< W090 020", 5000)) << sim.output();
    ASSERT_TRUE(waitForAzimuth([](double az) { return az > 40; }, 10)) << hub->output();
    ASSERT_EQ(rotctl({"S"}).first, 0);
    ASSERT_TRUE(sim.waitForOutput("< S<CR>", 5000)) << sim.output();

    // A GS-232 client on the virtual port: "M" keeps the elevation.
    std::size_t from = sim.outputSoFar().size();
    gs232Client("M200\r");
    ASSERT_TRUE(sim.waitForOutput("< W200 ", 5000, from)) << sim.output();
    from = sim.outputSoFar().size();
    gs232Client("S\r");
    ASSERT_TRUE(sim.waitForOutput("< S<CR>", 5000, from)) << sim.output();

    // The interface is switched off: every door says so within two polls.
    // (Live again first: a read that timed out on a loaded machine is silent.)
    std::string live;
    for (int i = 0; i < 5 && live != "+0"; ++i) {
        ASSERT_TRUE(waitForAzimuth([](double) { return true; }, 10)) << hub->output();
        live = gs232Query();
    }
    EXPECT_EQ(live, "+0") << "the virtual port does not answer while the interface is live";
    sim.signal(SIGKILL);
    const auto gone = Clock::now();
    const double seconds = secondsUntilTheDoorSaysGone(gone);
    EXPECT_LE(seconds, 2.0 * kPollSeconds + 1) << hub->output();
    EXPECT_TRUE(hub->waitForOutput("No answer from the Hamlib rotator", 5000)) << hub->output();
    EXPECT_EQ(gs232Query(), "") << "the virtual port served an old position";
}

TEST_F(HamlibRotatorTest, ATowerComputersRotctldIsReachedThroughHamlibsNetworkBackend) {
    ASSERT_EQ(::access(kRotctld, X_OK), 0) << "rotctld is missing: scripts/setup installs it";
    const std::uint16_t towerPort = test::freeLoopbackPort();
    // Hamlib's dummy rotator, standing in for the tower's.
    auto tower = std::make_unique<ChildProcess>(
        kRotctld,
        std::vector<std::string>{"-m", "1", "-T", "127.0.0.1", "-t", std::to_string(towerPort)});
    for (const auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
        const int probe = test::connectTo(towerPort);
        if (probe >= 0) {
            ::close(probe);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    onHamlibModel(2, "127.0.0.1:" + std::to_string(towerPort));
    startHub();
    ASSERT_TRUE(hub->waitForOutput("Hamlib: opened model 2", 10000)) << hub->output();
    ASSERT_TRUE(waitForAzimuth([](double az) { return az == 0; }, 10)) << hub->output();

    ASSERT_EQ(rotctl({"P", "40", "10"}).first, 0);
    ASSERT_TRUE(waitForAzimuth([](double az) { return az > 5; }, 15)) << hub->output();
    ASSERT_EQ(rotctl({"S"}).first, 0);
    // A GS-232 client on the virtual port turns it back and stops it too.
    gs232Client("M001\r");
    ASSERT_TRUE(waitForAzimuth([](double az) { return az < 4; }, 15)) << hub->output();
    ASSERT_EQ(rotctl({"P", "40", "10"}).first, 0);
    ASSERT_TRUE(waitForAzimuth([](double az) { return az > 5; }, 15)) << hub->output();
    gs232Client("S\r");
    // Stopped: it stays where the stop found it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const auto stopped = doorAzimuth();
    ASSERT_TRUE(stopped) << hub->output();
    EXPECT_LT(*stopped, 40);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_EQ(doorAzimuth(), stopped);

    tower->signal(SIGKILL);
    ASSERT_TRUE(tower->waitForExit(5000).has_value());
    const auto gone = Clock::now();
    const double seconds = secondsUntilTheDoorSaysGone(gone);
    EXPECT_LE(seconds, 2.0 * kPollSeconds + 1) << hub->output();
}

}  // namespace
}  // namespace kolt
