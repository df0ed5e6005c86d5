// Hamlib's rotctl, a real client of the virtual port, points the simulated
// antenna through the headless hub, reads its position back and stops it,
// with every backend of the emulated protocols' families that can work; and
// the same through the hub's own rotctl door, as Hamlib's NET rotctl model.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

constexpr const char* kRotctl = "/usr/bin/rotctl";

// Hamlib's rotator models as rotctl numbers them.
constexpr const char* kGs232a = "601";
constexpr const char* kGs232Generic = "602";
constexpr const char* kGs232b = "603";
constexpr const char* kEasyComm1 = "201";
constexpr const char* kEasyComm2 = "202";
constexpr const char* kDcu1 = "403";
constexpr const char* kErc = "404";
constexpr const char* kNetRotctl = "2";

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
    void startHub(int emulation, const char* gs232Answer = "A") {
        hub.reset();
        ProfileFile ini(home / "koltvcom.ini");
        if (doorPort != 0) {
            ini.writeString("Rotctld", "Enabled", "1");
            ini.writeString("Rotctld", "Port", std::to_string(doorPort));
        }
        ini.writeString("Prosistel", "Model", "6");
        ini.writeString("KOLTWIN", "Auto Run", "1");
        ini.writeString("AZIMUTH", "COM", "1");
        ini.writeString("AZIMUTH", "REFRESH", "1");
        ini.writeString("VCOM", "Auto Run", "1");
        ini.writeString("VCOM", "COM", "COM7");
        ini.writeString("Tracking", "Emulation", std::to_string(emulation));
        ini.writeString("Tracking", "GS-232 Answer", gs232Answer);
        hub = std::make_unique<ChildProcess>(
            KOLTVCOM_PATH, std::vector<std::string>{"--headless", "--home", home.path().string()});
        ASSERT_TRUE(hub->waitForOutput("Stop it with Ctrl+C.")) << hub->output();
        ASSERT_TRUE(std::filesystem::is_symlink(link()));
    }

    // Until the unit's first answer the door says it does not know where
    // the antenna points: a client that asks too soon gets an error, so the
    // tests wait as a tracker would.
    void waitUntilTheDoorKnows() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const int fd = test::connectTo(doorPort);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "p\n", 2), 2);
            const std::string answer = test::readFrom(fd, 64, 300);
            ::close(fd);
            if (!answer.empty() && answer.rfind("RPRT", 0) != 0) return;
            ASSERT_LT(std::chrono::steady_clock::now(), until) << answer << hub->output();
        }
    }

    std::string link() const { return (home / "ports" / "com7").string(); }
    std::string door() const { return "127.0.0.1:" + std::to_string(doorPort); }

    // rotctl as Hamlib's NET rotctl model on the hub's door: its exit
    // status and what it printed.
    std::pair<int, std::string> rotctlNet(const std::vector<std::string>& command) {
        std::vector<std::string> args = {"-m", kNetRotctl, "-r", door()};
        args.insert(args.end(), command.begin(), command.end());
        ChildProcess client(kRotctl, args);
        const auto status = client.waitForExit(15000);
        return {status.value_or(-1), client.output()};
    }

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

    // What the simulated unit has been sent, from a point of its log on.
    std::size_t unitLogSize() { return sim->outputSoFar().size(); }
    // Whether the unit gets a command that starts so, after `from` in its log.
    // It logs each arrival on a line ("koltsim: < A<CR><LF>S<CR><LF>"), which
    // may hold several of the hub's commands.
    bool unitGets(const std::string& command, std::size_t from = 0) {
        static const std::string kArrival = "koltsim: < ";
        const auto received = [&] {
            const std::string& log = sim->output();
            for (std::size_t at = log.find(kArrival, from); at != std::string::npos;
                 at = log.find(kArrival, at + 1)) {
                std::size_t start = at + kArrival.size();
                const std::size_t end = log.find('\n', start);
                if (end == std::string::npos) break;
                while (start < end) {
                    if (log.compare(start, command.size(), command) == 0) return true;
                    const std::size_t next = log.find("<LF>", start);
                    if (next == std::string::npos || next >= end) break;
                    start = next + 4;
                }
            }
            return false;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!received()) {
            if (std::chrono::steady_clock::now() > until) return false;
            sim->waitForOutput("\n", 50, sim->output().size());
        }
        return true;
    }
    // The unit's next poll after `from`: by then a command the hub sent
    // because of an earlier line has reached the unit too.
    void nextPoll(std::size_t from) { ASSERT_TRUE(unitGets("C2<CR><LF>", from)) << sim->output(); }

    // Points far off and stops on the way: the unit gets the stops.
    void pointFarAndStop(const char* model, const std::vector<std::string>& farAway,
                         const std::vector<std::string>& stops) {
        const std::size_t pointed = unitLogSize();
        rotctl(model, {"P", farAway[0], farAway[1]});
        ASSERT_TRUE(unitGets("M", pointed)) << model << ": " << sim->output().substr(pointed);
        const std::size_t from = unitLogSize();
        rotctl(model, {"S"});
        for (const std::string& stop : stops)
            EXPECT_TRUE(unitGets(stop, from)) << model << ": " << sim->output().substr(from);
    }

    test::TempDir home;
    std::uint16_t doorPort = 0;  // the rotctl door's, when it is open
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

TEST_F(RotctlTest, TheGenericGs232PointsAndReadsBack) {
    startHub(0);
    rotctl(kGs232Generic, {"P", "60", "15"});
    ASSERT_TRUE(hubShows("60, elevation 15")) << hub->output();
    EXPECT_EQ(rotctl(kGs232Generic, {"p"}), "60.00\n15.00\n");
    pointFarAndStop(kGs232Generic, {"300", "5"}, {"S<CR><LF>"});
}

TEST_F(RotctlTest, Gs232BReadsBackWithTheBAnswer) {
    startHub(0, "B");
    rotctl(kGs232b, {"P", "123", "45"});
    ASSERT_TRUE(hubShows("123, elevation 45")) << hub->output();
    EXPECT_EQ(rotctl(kGs232b, {"p"}), "123.00\n45.00\n");
    // GS-232's stop is both axes' stop, which the KOLT-USB unit has as one.
    pointFarAndStop(kGs232b, {"10", "5"}, {"S<CR><LF>"});
}

TEST_F(RotctlTest, EasyCommPointsReadsWithoutMovingAndStops) {
    startHub(2);
    rotctl(kEasyComm1, {"P", "90", "20"});
    ASSERT_TRUE(hubShows("90, elevation 20")) << hub->output();
    // EasyComm II ends its line with the elevation value.
    rotctl(kEasyComm2, {"P", "150", "30"});
    ASSERT_TRUE(hubShows("150, elevation 30")) << hub->output();
    // Its position query is the names alone; it reads and moves nothing.
    const std::size_t before = unitLogSize();
    EXPECT_EQ(rotctl(kEasyComm2, {"p"}), "150.00\n30.00\n");
    nextPoll(before);
    EXPECT_EQ(sim->output().find("koltsim: < M", before), std::string::npos)
        << sim->output().substr(before);
    EXPECT_EQ(sim->output().find("koltsim: < N", before), std::string::npos);
    for (const char* model : {kEasyComm1, kEasyComm2})
        pointFarAndStop(model, {"20", "5"}, {"A<CR><LF>", "S<CR><LF>"});
}

TEST_F(RotctlTest, Dcu1PointsAndStopsAndErcReadsTheAzimuthBack) {
    startHub(5);
    rotctl(kDcu1, {"P", "75", "0"});
    ASSERT_TRUE(hubShows("75")) << hub->output();
    const std::string read = rotctl(kErc, {"p"});
    EXPECT_EQ(read.substr(0, read.find('\n')), "75.00") << read;
    rotctl(kErc, {"P", "95", "0"});
    ASSERT_TRUE(hubShows("95")) << hub->output();
    for (const char* model : {kDcu1, kErc})
        pointFarAndStop(model, {"300", "0"}, {"A<CR><LF>"});
}

TEST_F(RotctlTest, TrackBoxGreetsTheProgramThatOpensThePort) {
    startHub(3);
    const int fd = ::open(link().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const std::string greeting = "TrackBox >>\n\r\nSelect [1-8,S,M]:\r\n";
    const std::string got = test::readFrom(fd, greeting.size(), 5000);
    ::close(fd);
    EXPECT_EQ(got, greeting);
}

TEST_F(RotctlTest, ACommandTheShellWritesTurnsTheAntennaAtOnce) {
    startHub(0);
    // printf 'M120\r' > com7: open, one write, close.
    std::ofstream(link()) << "M120\r";
    EXPECT_TRUE(unitGets("M120<CR><LF>")) << sim->output();
    EXPECT_TRUE(hubShows("120")) << hub->output();
}

TEST_F(RotctlTest, TheLinkGoesWithTheHub) {
    startHub(0);
    hub->signal(SIGTERM);
    EXPECT_EQ(hub->waitForExit(5000), 0) << hub->output();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link())));
}

TEST_F(RotctlTest, TheDoorServesHamlibsNetRotctlModel) {
    doorPort = test::freeLoopbackPort();
    startHub(0);
    waitUntilTheDoorKnows();
    // rotctl opens with "\\dump_state" and keeps what the hub advertises.
    EXPECT_EQ(rotctlNet({"P", "123", "45"}).first, 0);
    ASSERT_TRUE(hubShows("123, elevation 45")) << hub->output();
    EXPECT_EQ(rotctlNet({"p"}), std::make_pair(0, std::string("123.00\n45.00\n")));

    // Beyond the advertised range rotctl itself refuses: nothing reaches the unit.
    const std::size_t before = unitLogSize();
    const auto refused = rotctlNet({"P", "400", "10"});
    EXPECT_NE(refused.first, 0) << refused.second;
    EXPECT_NE(refused.second.find("range problem"), std::string::npos) << refused.second;
    nextPoll(before);
    EXPECT_EQ(sim->output().find("koltsim: < M", before), std::string::npos)
        << sim->output().substr(before);

    // Far away, then stopped on the way.
    EXPECT_EQ(rotctlNet({"P", "300", "5"}).first, 0);
    const std::size_t from = unitLogSize();
    EXPECT_EQ(rotctlNet({"S"}).first, 0);
    EXPECT_TRUE(unitGets("S<CR><LF>", from)) << sim->output().substr(from);
}

// What no Hamlib program sends, from clients on plain sockets: the long
// names and the extended forms, two clients at once, garbage and a line
// with no end in sight.
TEST_F(RotctlTest, TheDoorAnswersRawClientsWhateverTheySend) {
    doorPort = test::freeLoopbackPort();
    startHub(0);
    waitUntilTheDoorKnows();
    const int a = test::connectTo(doorPort);
    const int b = test::connectTo(doorPort);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const auto exchange = [](int fd, const std::string& line, const std::string& expected) {
        EXPECT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        return test::readFrom(fd, expected.size(), 5000);
    };
    const std::string state =
        "1\n2\nmin_az=0.000000\nmax_az=360.000000\nmin_el=0.000000\nmax_el=180.000000\n"
        "south_zero=0\nrot_type=AzEl\ndone\n";
    EXPECT_EQ(exchange(a, "\\dump_state\n", state), state);
    const std::string set = "set_pos: 100 20\nRPRT 0\n";
    EXPECT_EQ(exchange(a, "+\\set_pos 100 20\n", set), set);
    ASSERT_TRUE(hubShows("100, elevation 20")) << hub->output();
    const std::string get = "get_pos:;Azimuth: 100.00;Elevation: 20.00;RPRT 0\n";
    EXPECT_EQ(exchange(b, ";\\get_pos\n", get), get);

    EXPECT_EQ(exchange(b, std::string("\x01\xff\0garbage\r\n", 12), "RPRT -4\n"), "RPRT -4\n");
    const std::string endless = std::string(70000, 'P') + "\np\n";
    const std::string afterIt = "RPRT -1\n100.00\n20.00\n";
    EXPECT_EQ(exchange(a, endless, afterIt), afterIt);
    EXPECT_EQ(exchange(b, "|p\n", "get_pos:|Azimuth: 100.00|Elevation: 20.00|RPRT 0\n"),
              "get_pos:|Azimuth: 100.00|Elevation: 20.00|RPRT 0\n");
    // "q" ends one client's connection, and the other's goes on.
    EXPECT_EQ(exchange(b, "q\n", "x"), "");
    EXPECT_EQ(exchange(a, "S\n", "RPRT 0\n"), "RPRT 0\n");
    ::close(a);
    ::close(b);
}

}  // namespace
}  // namespace kolt
