// Model 5 in the hub: the board behind the pointing port, its timer, its
// readings drawn as every unit's, and a machine without a parallel port.

#include <gtest/gtest.h>

#include "platform/SimulatedBoard.h"
#include "platform/WtCom.h"
#include "support/HubOnFakes.h"

namespace kolt {
namespace {

class ZebBoardTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    void startOnTheBoard(bool simulated, const char* axes = "1") {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "5");
        setting("ZEBX", "Model-1", axes);
        setting("IP Server", "TCP", "1");
        setting("IP Server", "Password_required", "0");
        reset();
        if (simulated) hub->useParallelPort(board);
        hub->start();
        client = std::make_unique<test::NetClient>(net);
        client->socket->connectToHost("127.0.0.1", 6000);
        loop.processEvents();
        loop.processEvents();
    }
    std::size_t toldOfTheBoard() {
        const std::string& monitor = main().txtRX.text();
        std::size_t n = 0;
        for (auto at = monitor.find("ZEB-SE board: "); at != std::string::npos;
             at = monitor.find("ZEB-SE board: ", at + 1))
            ++n;
        return n;
    }
    SimulatedBoard board{loop};
    std::unique_ptr<test::NetClient> client;
};

TEST_F(ZebBoardTest, WithoutAParallelPortTheHubSaysSoOnceAndItsDoorsWork) {
    startOnTheBoard(false);
    loop.advance(5000);
    EXPECT_EQ(toldOfTheBoard(), 1u) << main().txtRX.text();
    EXPECT_NE(main().txtRX.text().find("no parallel port"), std::string::npos);
    EXPECT_EQ(main().form.caption, "ZEBX Error");
    EXPECT_FALSE(state().boardRunning);
    // The board timer keeps trying, slowly.
    EXPECT_EQ(hub->board().timer().interval(), 500);
    // The control server answers, and says why it has no position.
    const std::string report = client->take();
    EXPECT_NE(report.find("Rotor model: ZEB Board"), std::string::npos) << report;
    EXPECT_NE(report.find("Rotor status: the board is not running"), std::string::npos) << report;
    EXPECT_EQ(report.find("+0"), std::string::npos) << report;
    // A pointing goes nowhere and breaks nothing.
    EXPECT_TRUE(hub->pointing().point(Axis::Azimuth, 90));
    loop.advance(1000);
    EXPECT_EQ(toldOfTheBoard(), 1u);
}

TEST_F(ZebBoardTest, TheBoardIsPointedThroughThePointingPortAndReported) {
    startOnTheBoard(true);
    loop.advance(1000);
    ASSERT_TRUE(state().boardRunning) << main().txtRX.text();
    EXPECT_NE(main().form.caption, "ZEBX Error");
    EXPECT_EQ(state().azimuth, 180);  // the simulated pot at mid travel
    EXPECT_FALSE(state().azBusy);
    client->take();

    ASSERT_TRUE(hub->pointing().point(Axis::Azimuth, 120));
    loop.advance(2000);
    EXPECT_TRUE(state().azBusy);
    EXPECT_EQ(board.azimuthDrive(), -1);
    EXPECT_LT(state().azimuth, 180);
    loop.advance(20000);
    EXPECT_FALSE(state().azBusy);
    EXPECT_NEAR(state().azimuth, 120, 10);
    EXPECT_FALSE(hub->board().io().azimuthPointing);
    const std::string reports = client->take();
    EXPECT_NE(reports.find("+0" + threeDigits(state().azimuth) + "+0000"), std::string::npos)
        << reports;
    // At rest the board is read every half second and nothing else runs for it.
    EXPECT_EQ(hub->board().timer().interval(), 500);

    // A stop while turning drops the relays at once.
    ASSERT_TRUE(hub->pointing().point(Axis::Azimuth, 300));
    loop.advance(1500);
    ASSERT_EQ(board.azimuthDrive(), 1);
    hub->pointing().stop(Axis::Azimuth);
    EXPECT_EQ(board.azimuthDrive(), 0);
    EXPECT_FALSE(hub->board().io().azimuthPointing);
}

// With the WinTest link on, each board tick announces where the board
// points, not only the link's own interval.
TEST_F(ZebBoardTest, WinTestHearsTheBoardAtEachTick) {
    setting("WT", "Enabled WT feature", "1");
    setting("WT", "Rotor Band 20m", "1");
    setting("WT", "Timer interval", "60");
    startOnTheBoard(true);
    loop.advance(1000);
    ASSERT_TRUE(state().boardRunning) << main().txtRX.text();
    net.sentDatagrams.clear();
    loop.advance(2000);  // four ticks at rest
    std::size_t heard = 0;
    for (const auto& d : net.sentDatagrams)
        if (const auto line = wtcom::lineOf(d.data); line && line->find("READAZIMUTH") == 0) {
            ++heard;
            EXPECT_NE(line->find(" 180 180"), std::string::npos) << *line;
        }
    EXPECT_GE(heard, 3u);
}

TEST_F(ZebBoardTest, TwoAxesShowAndPointTheElevation) {
    board.setElevationCounts(0);
    startOnTheBoard(true, "2");
    loop.advance(1000);
    ASSERT_TRUE(state().boardRunning);
    EXPECT_TRUE(state().elevationShown);
    EXPECT_EQ(main().cmbBoardAxes.listIndex, 1);
    // One axis chosen in the settings window, kept by its save.
    main().cmbBoardAxes.listIndex = 0;
    fireEvent(main().cmbBoardAxes.onClick);
    EXPECT_EQ(hub->board().settings().model, 1);
    main().cmdSave.click();
    EXPECT_EQ(setting("ZEBX", "Model-1"), "1");
    main().cmbBoardAxes.listIndex = 1;
    fireEvent(main().cmbBoardAxes.onClick);
    EXPECT_EQ(hub->board().settings().model, 2);
    ASSERT_TRUE(hub->pointing().point(Axis::Elevation, 30));
    loop.advance(20000);
    EXPECT_NEAR(state().elevation, 30, 5);
    EXPECT_FALSE(state().elBusy);
}

TEST_F(ZebBoardTest, AnotherModelStopsTheBoardTimer) {
    startOnTheBoard(true);
    loop.advance(1000);
    ASSERT_TRUE(hub->board().timer().isActive());
    ports().selectModel(static_cast<int>(RotatorModel::Azimuth));
    EXPECT_FALSE(hub->board().timer().isActive());
    EXPECT_FALSE(state().boardRunning);
    ports().selectModel(static_cast<int>(RotatorModel::ZebSe));
    EXPECT_TRUE(hub->board().timer().isActive());
    loop.advance(1000);
    EXPECT_TRUE(state().boardRunning);
}

}  // namespace
}  // namespace kolt
