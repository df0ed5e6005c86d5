// The hub on the simulated ZEB-SE board, pointed through the control
// server as a client would: it arrives within the tolerance both ways, and
// stops at the calibrated end of travel for a target beyond it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <vector>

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

class BoardTest : public ::testing::Test {
  protected:
    // The board's model, its azimuth calibrated to 300 degrees over 900
    // counts (the pot at mid travel is 170 degrees), the server without a
    // password.
    void startHub(const char* axes) {
        ProfileFile ini(home / "koltvcom.ini");
        ini.writeString("Prosistel", "Model", "5");
        ini.writeString("ZEBX", "Model-1", axes);
        ini.writeString("ZEBX AZIMUTH-1", "AD_Max", "900");
        ini.writeString("ZEBX AZIMUTH-1", "Rotation_angle", "300");
        ini.writeString("IP Server", "TCP", "1");
        ini.writeString("IP Server", "TCP Port", std::to_string(port));
        ini.writeString("IP Server", "Password_required", "0");
        hub = std::make_unique<ChildProcess>(
            KOLTVCOM_PATH, std::vector<std::string>{"--headless", "--simulated-board", "--home",
                                                    home.path().string()});
        ASSERT_TRUE(hub->waitForOutput("Stop it with Ctrl+C.")) << hub->output();
        door = test::connectTo(port);
        ASSERT_GE(door, 0) << hub->output();
    }
    void TearDown() override {
        if (door >= 0) ::close(door);
    }
    void send(const std::string& line) {
        const std::string text = line + "\r\n";
        ASSERT_EQ(::write(door, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // The reports of the next seconds, azimuth and elevation, until the
    // position has stood still for four reports in a row.
    std::pair<int, int> restingPosition(int limitSeconds) {
        static const std::regex report(R"(\+0(\d{3})\+0(\d{3}))");
        std::vector<std::pair<int, int>> seen;
        std::string pending;
        const auto until = Clock::now() + std::chrono::seconds(limitSeconds);
        while (Clock::now() < until) {
            pending += test::readFrom(door, 1, 1500);
            for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                std::smatch m;
                if (std::regex_search(line, m, report))
                    seen.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
            }
            if (seen.size() >= 6 && seen.back() == seen[seen.size() - 4] &&
                seen.back() == seen[seen.size() - 2] && seen.back() == seen[seen.size() - 3])
                return seen.back();
        }
        ADD_FAILURE() << "the position did not settle: " << hub->output();
        return seen.empty() ? std::pair{-1, -1} : seen.back();
    }

    test::TempDir home;
    std::uint16_t port = test::freeLoopbackPort();
    std::unique_ptr<ChildProcess> hub;
    int door = -1;
};

TEST_F(BoardTest, TheAzimuthArrivesBothWaysAndStopsAtTheEndOfTravel) {
    startHub("1");
    const auto start = restingPosition(20);
    EXPECT_NEAR(start.first, 170, 1);
    // Resolution 10 degrees: arrivals within it, whichever way.
    for (const int target : {140, 200, 160}) {
        send("M" + std::to_string(target));
        const int at = restingPosition(60).first;
        EXPECT_NEAR(at, target, 10) << "target " << target;
    }
    // 330 degrees lies beyond the calibrated 300: the board stops at its end.
    send("M330");
    const int at = restingPosition(60).first;
    EXPECT_GE(at, 298);
    EXPECT_LE(at, 312);
    hub->signal(SIGTERM);
    EXPECT_EQ(hub->waitForExit(2000), 0) << hub->output();
}

TEST_F(BoardTest, TheElevationOfATwoAxisBoardArrivesUpAndDown) {
    startHub("2");
    EXPECT_EQ(restingPosition(20).second, 0);
    for (const int target : {40, 15}) {
        send("N" + std::string(target < 100 ? "0" : "") + std::to_string(target));
        const int at = restingPosition(40).second;
        EXPECT_NEAR(at, target, 5) << "target " << target;
    }
    hub->signal(SIGTERM);
    EXPECT_EQ(hub->waitForExit(2000), 0) << hub->output();
}

}  // namespace
}  // namespace kolt
