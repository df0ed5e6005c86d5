// What the hub's doors say is true, as real clients see it: the position a
// tracker reads is the unit's latest answer, a hub whose far hub is gone
// says so, a freed pseudo-terminal is never taken for the unit, and Hamlib's
// ERC reader gets every position right through rotctld.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <thread>
#include <utility>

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

class HonestDoorsTest : public ::testing::Test {
  protected:
    // The simulated KOLT-USB unit on COM1 of a home's port folder.
    std::unique_ptr<ChildProcess> simulate(const test::TempDir& where, int azimuth, int speed) {
        auto unit = std::make_unique<ChildProcess>(
            KOLTSIM_PATH,
            std::vector<std::string>{"--unit", "kolt-usb", "--com", "1", "--port-dir",
                                     (where / "ports").string(), "--speed", std::to_string(speed),
                                     "--azimuth", std::to_string(azimuth), "--verbose"});
        EXPECT_TRUE(unit->waitForOutput("linked as")) << unit->output();
        return unit;
    }
    // A hub on that unit, polling it each second.
    static void onTheUnit(const test::TempDir& where) {
        ProfileFile ini(where / "koltvcom.ini");
        ini.writeString("Prosistel", "Model", "6");
        ini.writeString("KOLTWIN", "Auto Run", "1");
        ini.writeString("AZIMUTH", "COM", "1");
        ini.writeString("AZIMUTH", "REFRESH", "1");
    }
    static void withRotctlDoor(const test::TempDir& where, std::uint16_t port) {
        ProfileFile ini(where / "koltvcom.ini");
        ini.writeString("Rotctld", "Enabled", "1");
        ini.writeString("Rotctld", "Port", std::to_string(port));
    }
    static void withVirtualPort(const test::TempDir& where, int emulation) {
        ProfileFile ini(where / "koltvcom.ini");
        ini.writeString("VCOM", "Auto Run", "1");
        ini.writeString("VCOM", "COM", "COM7");
        ini.writeString("Tracking", "Emulation", std::to_string(emulation));
    }
    static std::unique_ptr<ChildProcess> startHub(const test::TempDir& where) {
        auto started = std::make_unique<ChildProcess>(
            KOLTVCOM_PATH, std::vector<std::string>{"--headless", "--home", where.path().string()});
        EXPECT_TRUE(started->waitForOutput("Stop it with Ctrl+C.")) << started->output();
        return started;
    }
    // One line to a door; what it answers, up to the wanted length.
    static std::string ask(int fd, const std::string& line, std::size_t wanted, int limitMs) {
        EXPECT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        return test::readFrom(fd, wanted, limitMs);
    }
    // What the rotctl door answers to "p": two lines, or one "RPRT" line.
    static std::string readPosition(int fd, int limitMs = 5000) {
        EXPECT_EQ(::write(fd, "p\n", 2), 2);
        std::string got;
        const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
        while (Clock::now() < until) {
            const bool refused = got.rfind("RPRT", 0) == 0 && got.back() == '\n';
            if (refused || std::count(got.begin(), got.end(), '\n') == 2) break;
            got += test::readFrom(fd, 1, limitMs);
        }
        return got;
    }
    // Hamlib's own rotctl on the door, as a tracker reads: its exit status
    // and what it printed.
    std::pair<int, std::string> rotctlReads() const {
        ChildProcess client(kRotctl,
                            {"-m", "2", "-r", "127.0.0.1:" + std::to_string(doorPort), "p"});
        const auto status = client.waitForExit(10000);
        return {status.value_or(-1), client.output()};
    }
    // Waits until the door serves a position: the unit has answered.
    static bool servesAPosition(int fd) {
        for (const auto until = Clock::now() + std::chrono::seconds(15); Clock::now() < until;) {
            if (readPosition(fd).rfind("RPRT", 0) != 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The azimuth of the unit's next position answer after `from` in its log.
    static std::optional<int> nextAnswer(ChildProcess& sim, std::size_t from) {
        static const std::regex answer(R"(koltsim: > \+0(\d{3})\+0\d{3}<CR><LF>)");
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            sim.waitForOutput("\n", 100, sim.output().size());
            const std::string log = sim.output().substr(from);
            std::smatch m;
            if (std::regex_search(log, m, answer)) return std::stoi(m[1]);
        }
        return std::nullopt;
    }

    // The unit at an azimuth, turning 10 degrees a second, and a hub on it
    // with its rotctl door, once the door serves the unit's position.
    void startOnTheUnit(int azimuth) {
        sim = simulate(home, azimuth, 10);
        onTheUnit(home);
        doorPort = test::freeLoopbackPort();
        withRotctlDoor(home, doorPort);
        hub = startHub(home);
        door = test::connectTo(doorPort);
        ASSERT_GE(door, 0) << hub->output();
        ASSERT_TRUE(servesAPosition(door)) << hub->output();
    }
    void TearDown() override {
        if (door >= 0) ::close(door);
    }

    test::TempDir home;
    std::unique_ptr<ChildProcess> sim;
    std::unique_ptr<ChildProcess> hub;
    std::uint16_t doorPort = 0;
    int door = -1;
};

// The tracker's read 100 ms after the unit answered is that answer, not the
// one before it: each position is taken when its line ends.
TEST_F(HonestDoorsTest, APositionReadJustAfterTheUnitAnsweredIsThatAnswer) {
    startOnTheUnit(0);
    ASSERT_EQ(ask(door, "P 300 0\n", 7, 5000), "RPRT 0\n");
    static const std::regex reply(R"((\d+)\.00\n\d+\.00\n)");
    for (int i = 0; i < 5; ++i) {
        const auto answered = nextAnswer(*sim, sim->outputSoFar().size());
        ASSERT_TRUE(answered) << sim->output();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string read = readPosition(door);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(read, m, reply)) << read;
        EXPECT_EQ(std::stoi(m[1]), *answered) << "read " << i;
        // And as Hamlib's rotctl reads it, within the same poll.
        const auto [status, printed] = rotctlReads();
        ASSERT_EQ(status, 0) << printed;
        ASSERT_TRUE(std::regex_match(printed, m, reply)) << printed;
        EXPECT_EQ(std::stoi(m[1]), *answered) << "rotctl's read " << i;
    }
}

// A pseudo-terminal whose program ended is handed to the next program that
// asks for one. Whatever now holds the unit's old number is never written
// to, nor called the unit.
TEST_F(HonestDoorsTest, AFreedPseudoTerminalIsNeverTakenForTheUnit) {
    startOnTheUnit(40);
    const std::string unitTerminal = std::filesystem::read_symlink(home / "ports" / "com1");

    sim->signal(SIGKILL);
    ASSERT_TRUE(hub->waitForOutput("went away", 5000)) << hub->output();
    const std::size_t before = hub->outputSoFar().size();
    // Another program's terminal on the same number.
    std::vector<int> masters;
    int other = -1;
    while (masters.size() < 300 && other < 0) {
        const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        masters.push_back(fd);
        if (::grantpt(fd) == 0 && ::unlockpt(fd) == 0 && unitTerminal == ::ptsname(fd)) other = fd;
    }
    const auto cleanUp = [&] {
        for (const int fd : masters)
            ::close(fd);
    };
    if (other < 0) {
        cleanUp();
        GTEST_SKIP() << "the kernel did not hand out " << unitTerminal << " again";
    }
    // The hub looks for its unit each second: give it a few.
    EXPECT_TRUE(hub->waitForOutput("is not opened again", 5000, before)) << hub->output();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(test::readFrom(other, 1, 200), "") << "the hub wrote to another program's terminal";
    EXPECT_EQ(hub->outputSoFar().find("open again", before), std::string::npos) << hub->output();
    EXPECT_EQ(readPosition(door), "RPRT -6\n");
    cleanUp();
}

// A hub that reaches its rotator through another hub: when that one is
// killed, the rotctl door says so within two seconds and the virtual port
// answers no position.
TEST_F(HonestDoorsTest, ANearHubWhoseFarHubIsKilledSaysSo) {
    test::TempDir farHome;
    sim = simulate(farHome, 40, 10);
    onTheUnit(farHome);
    const std::uint16_t serverPort = test::freeLoopbackPort();
    {
        ProfileFile far(farHome / "koltvcom.ini");
        far.writeString("IP Server", "TCP", "1");
        far.writeString("IP Server", "TCP Port", std::to_string(serverPort));
        far.writeString("IP Server", "Password_required", "1");
        far.writeString("IP Server", "Password", "secret");
        ProfileFile near(home / "koltvcom.ini");
        near.writeString("Prosistel", "Model", "4");
        near.writeString("KOLTWIN", "Auto Run", "1");
        ProfileFile sites(home / "Directory.ini");
        sites.writeString("REMOTO 1", "Nombre", "Far");
        sites.writeString("REMOTO 1", "IP", "127.0.0.1");
        sites.writeString("REMOTO 1", "Port", std::to_string(serverPort));
        sites.writeString("REMOTO 1", "Password", "secret");
    }
    doorPort = test::freeLoopbackPort();
    withRotctlDoor(home, doorPort);
    withVirtualPort(home, 0);
    auto farHub = startHub(farHome);
    ASSERT_TRUE(farHub->waitForOutput("Antenna: azimuth 40", 15000)) << farHub->output();
    auto nearHub = startHub(home);
    ASSERT_TRUE(nearHub->waitForOutput("Antenna: azimuth 40", 15000)) << nearHub->output();

    door = test::connectTo(doorPort);
    ASSERT_GE(door, 0);
    EXPECT_EQ(readPosition(door), "40.00\n0.00\n");
    EXPECT_EQ(rotctlReads(), std::make_pair(0, std::string("40.00\n0.00\n")));
    const int vport = ::open((home / "ports" / "com7").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(vport, 0);
    EXPECT_EQ(ask(vport, "C2\r", 12, 5000), "+0040+0000\r\n");

    farHub->signal(SIGKILL);
    const auto killed = Clock::now();
    std::string answer;
    while (Clock::now() - killed < std::chrono::seconds(3)) {
        answer = readPosition(door, 1000);
        if (answer == "RPRT -6\n") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(answer, "RPRT -6\n");
    EXPECT_LT(Clock::now() - killed, std::chrono::seconds(2));
    // rotctl says it as Hamlib words -6, and fails.
    const auto [status, printed] = rotctlReads();
    EXPECT_NE(status, 0) << printed;
    EXPECT_NE(printed.find("IO error"), std::string::npos) << printed;
    EXPECT_EQ(ask(vport, "C2\r", 1, 1500), "");
    EXPECT_TRUE(nearHub->waitForOutput("leaves position queries unanswered", 2000))
        << nearHub->output();
    ::close(vport);
}

// Hamlib's ERC backend reads a DCU-1 position as four bytes, "045;": ten
// reads through rotctld while the antenna turns are each where the antenna
// is, none 0 and none a read behind.
TEST_F(HonestDoorsTest, HamlibsErcReaderGetsEveryPositionRightWhileTurning) {
    ASSERT_EQ(::access(kRotctld, X_OK), 0) << "rotctld is missing: scripts/setup installs it";
    sim = simulate(home, 100, 10);
    onTheUnit(home);
    withVirtualPort(home, 5);
    hub = startHub(home);
    ASSERT_TRUE(hub->waitForOutput("Antenna: azimuth 100", 15000)) << hub->output();
    const std::uint16_t daemonPort = test::freeLoopbackPort();
    ChildProcess daemon(kRotctld, {"-m", "404", "-r", (home / "ports" / "com7").string(), "-s",
                                   "9600", "-T", "127.0.0.1", "-t", std::to_string(daemonPort)});
    // rotctld takes a moment to listen.
    bool listening = false;
    for (const auto until = Clock::now() + std::chrono::seconds(5);
         !listening && Clock::now() < until;) {
        const int probe = test::connectTo(daemonPort);
        listening = probe >= 0;
        if (listening) {
            ::close(probe);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_TRUE(listening) << daemon.outputSoFar();
    hub->type("300");
    ASSERT_TRUE(hub->waitForOutput("azimuth → 300", 5000)) << hub->output();
    int last = 100;
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const std::size_t from = sim->outputSoFar().size();
        ChildProcess client(kRotctl,
                            {"-m", "2", "-r", "127.0.0.1:" + std::to_string(daemonPort), "p"});
        ASSERT_EQ(client.waitForExit(10000), 0) << client.output();
        const int read = std::stoi(client.output());
        // Where the unit was when the hub last asked, before or after the read.
        const auto around = nextAnswer(*sim, from);
        ASSERT_TRUE(around) << sim->output();
        EXPECT_GE(read, last) << "read " << i << ": " << client.output();
        EXPECT_LE(std::abs(read - *around), 12)
            << "read " << i << " against the unit's " << *around;
        last = read;
    }
}

}  // namespace
}  // namespace kolt
