// The hub's application object on the real platform layer against koltsim
// processes on real pseudo-terminals.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "hub/app/HubApplication.h"
#include "platform/HeadlessDialogs.h"
#include "platform/ProfileFile.h"
#include "platform/fake/FakeDdeLink.h"
#include "platform/fake/FakeRotatorLibrary.h"
#include "platform/qt/PtyVirtualPort.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtNetwork.h"
#include "platform/qt/QtProcesses.h"
#include "platform/qt/QtSerialPort.h"
#include "support/ChildProcess.h"
#include "support/LinkSettings.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::waitFor;

// The hub runs inside the test process, on the Qt platform classes, while the rotator units are
// koltsim processes serving pseudo-terminal links in home/ports.
class HubWithSimulatorTest : public ::testing::Test {
  protected:
    // The simulator starts at the given azimuth and turns at speed 40. With --verbose it logs
    // every command it gets as "koltsim: < " and every reply as "koltsim: > ", which the stop
    // check reads.
    std::unique_ptr<test::ChildProcess> simulate(const char* unit, int com, int azimuth = 0) {
        auto sim = std::make_unique<test::ChildProcess>(
            KOLTSIM_PATH,
            std::vector<std::string>{"--unit", unit, "--com", std::to_string(com), "--port-dir",
                                     (home / "ports").string(), "--speed", "40", "--azimuth",
                                     std::to_string(azimuth), "--verbose"});
        EXPECT_TRUE(sim->waitForOutput("linked as")) << sim->output();
        return sim;
    }

    // The azimuth trace is turned on because the unplug test reads the trace file. Graphic Active
    // 0 keeps the graphic window closed. The hub reads these settings in start(), so they must be
    // written before it is constructed.
    HubApplication& startHub(RotatorModel model, const char* azPort, const char* elPort) {
        test::writeLinkSettings(home.path(), model, azPort, elPort);
        ProfileFile ini(home / "koltvcom.ini");
        ini.writeString("AZIMUTH", "TRACE", "1");
        ini.writeString("Graphic", "Active", "0");
        hub = std::make_unique<HubApplication>(
            HubPlatform{loop, serialPorts, network, dialogs, processes, virtualPort, dde, rotators},
            HubOptions{home.path(), std::nullopt, {}, home.path()});
        hub->start();
        return *hub;
    }

    // The preset is entered as the operator does it: typed into the box, then confirmed with
    // Enter.
    void preset(const char* azimuth) {
        hub->mainWindow().txtPreAz.text = azimuth;
        hub->mainWindow().txtPreAz.pressEnter();
    }

    // Waits for a text in the simulator's output while the hub runs on.
    bool simulatorSays(test::ChildProcess& sim, const std::string& text, std::size_t from = 0) {
        // Each try waits only 10 ms on the simulator, inside waitFor's 10 s overall limit, so the
        // hub's event loop keeps running between tries.
        return waitFor([&] { return sim.waitForOutput(text, 10, from); }, 10000);
    }

    // The azimuth in the last of the unit's next `count` replies after `from`
    // in its output that carries one: "+0123+0045" (KOLT-USB) or
    // "<STX>A,?,123,." (the others; the combo unit's "B" frames carry none).
    std::optional<int> replyAzimuth(test::ChildProcess& sim, std::size_t& from, int count) {
        // Each round advances from to just past the next reply marker. Because from is a
        // reference, the caller continues where this call stopped.
        static const std::string kReply = "koltsim: > ";
        std::optional<int> azimuth;
        for (int i = 0; i < count; ++i) {
            if (!simulatorSays(sim, kReply, from)) return std::nullopt;
            from = sim.output().find(kReply, from) + kReply.size();
            const char* reply = sim.output().c_str() + from;
            for (const char* start : {"+", "<STX>A,?,"}) {
                // atoi stops at the first character that is not a digit. "+0123+0045" gives 123,
                // and "<STX>A,?,123,." gives 123 too. A reply that matches neither prefix leaves
                // the previous value in place.
                if (std::strncmp(reply, start, std::strlen(start)) == 0)
                    azimuth = std::atoi(reply + std::strlen(start));
            }
        }
        return azimuth;
    }

    // Points far off, stops on the way, and sees the antenna stay where the
    // unit says it stopped: every wait is for something the unit or the hub
    // reports, so a slow machine only makes it take longer.
    void checkStop(test::ChildProcess& sim, const char* farAway, int from,
                   const std::string& stopCommand) {
        preset(farAway);
        // The stop is sent only once the antenna has moved at least 20 degrees from its start, so
        // it lands mid-turn and not at the start or the target.
        ASSERT_TRUE(waitFor([&] { return std::abs(hub->state().azimuth - from) >= 20; }, 8000));
        hub->antennaWindow().CmdStopAz.click();
        ASSERT_TRUE(simulatorSays(sim, "koltsim: < " + stopCommand)) << sim.output();
        // Replies are counted from the stop command onwards, so none from before the stop is
        // taken.
        std::size_t seen = sim.output().find("koltsim: < " + stopCommand);
        // Two polls of each axis after the stop: the position it stopped at.
        const std::optional<int> stoppedAt = replyAzimuth(sim, seen, 4);
        ASSERT_TRUE(stoppedAt) << sim.output();
        ASSERT_TRUE(waitFor([&] { return hub->state().azimuth == *stoppedAt; }, 5000))
            << hub->state().azimuth << " against " << *stoppedAt;
        // The next two polls of each axis must report the same azimuth. Any other value means the
        // unit kept turning.
        EXPECT_EQ(replyAzimuth(sim, seen, 4), stoppedAt) << "the unit moved on after its stop";
        EXPECT_TRUE(waitFor([&] { return hub->state().azimuth == *stoppedAt; }, 5000));
        // The stopped position differs from the far target, so the stop cut the turn short.
        EXPECT_NE(std::to_string(*stoppedAt), farAway);
    }

    test::TempDir home;
    QtEventLoop loop;
    // The serial ports and the virtual port use the same folder that the simulators link into.
    QtSerialPortFactory serialPorts{PortDirectory(home / "ports")};
    QtNetwork network;
    HeadlessDialogs dialogs{"koltvcom", std::cerr};
    QtProcesses processes;
    PtyVirtualPort virtualPort{PortDirectory(home.path() / "ports")};
    FakeDdeLink dde;
    FakeRotatorLibrary rotators{loop};
    // The hub is declared last, so it is destroyed first, while the loop and the adapters it was
    // given are still alive.
    std::unique_ptr<HubApplication> hub;
};

TEST_F(HubWithSimulatorTest, SingleAzimuthAndElevationControllers) {
    auto az = simulate("az", 1, 10);
    // The elevation unit starts at 0, so reaching 30 below shows that the elevation preset took
    // effect.
    auto el = simulate("el", 2);
    HubApplication& h = startHub(RotatorModel::AzimuthElevation, "1", "2");
    ASSERT_TRUE(h.state().azPortOpen);
    ASSERT_TRUE(h.state().elPortOpen);
    EXPECT_TRUE(waitFor([&] { return h.state().azimuth == 10; }));
    preset("050");
    h.mainWindow().txtPreEl.text = "30";
    h.mainWindow().txtPreEl.pressEnter();
    EXPECT_TRUE(waitFor([&] { return h.state().azimuth == 50 && h.state().elevation == 30; }, 8000))
        << h.state().azimuth << " " << h.state().elevation;
    // The stop command is the same for the azimuth-elevation, azimuth-only and combo units; the
    // KOLT-USB unit uses "A<CR><LF>" instead.
    checkStop(*az, "300", 50, "<STX>AG977<CR>");
}

TEST_F(HubWithSimulatorTest, SingleAzimuthController) {
    auto az = simulate("az", 3, 200);
    HubApplication& h = startHub(RotatorModel::Azimuth, "3", "NONE");
    EXPECT_TRUE(waitFor([&] { return h.state().azimuth == 200; }));
    preset("170");
    EXPECT_TRUE(waitFor([&] { return h.state().azimuth == 170 && !h.state().azBusy; }, 8000));
    checkStop(*az, "010", 170, "<STX>AG977<CR>");
}

TEST_F(HubWithSimulatorTest, ComboUnit) {
    auto combo = simulate("combo", 4, 90);
    HubApplication& h = startHub(RotatorModel::Combo, "4", "NONE");
    EXPECT_TRUE(waitFor([&] { return h.state().azimuth == 90; }));
    preset("045");
    h.mainWindow().txtPreEl.text = "20";
    h.mainWindow().txtPreEl.pressEnter();
    EXPECT_TRUE(waitFor([&] { return h.state().azimuth == 45 && h.state().elevation == 20; }, 8000))
        << h.state().azimuth << " " << h.state().elevation;
    checkStop(*combo, "300", 45, "<STX>AG977<CR>");
}

TEST_F(HubWithSimulatorTest, KoltUsbUnitAndItsUnplugging) {
    auto unit = simulate("kolt-usb", 5, 120);
    HubApplication& h = startHub(RotatorModel::KoltUsb, "5", "NONE");
    EXPECT_TRUE(waitFor([&] { return h.state().unitPhase == UnitPhase::Normal; }));
    // The firmware text is taken from the simulated unit's reply once the unit reaches its normal
    // phase.
    EXPECT_EQ(h.state().firmwareText, "2.3H");
    EXPECT_TRUE(h.state().elevationShown);
    EXPECT_TRUE(waitFor([&] { return h.state().azimuth == 120; }));
    preset("150");
    EXPECT_TRUE(waitFor([&] { return h.state().shownAzimuth == 150; }, 8000));
    checkStop(*unit, "350", 150, "A<CR><LF>");

    // The unit goes away: the port closes with a trace line, the hub runs on.
    unit->signal(SIGKILL);
    EXPECT_TRUE(waitFor([&] { return !h.state().azPortOpen; }));
    // Once the port has closed, the azimuth polling timer must be stopped as well.
    EXPECT_FALSE(h.timers().TmrAz->isActive());
    // The trace line goes into the file for the event loop's current local day.
    const std::string trace = test::readFile(h.trace().dailyFile(loop.localNow()));
    EXPECT_NE(trace.find("The device of the azimuth port went away; the port is closed."),
              std::string::npos);

    // Back again: the operator opens it once more.
    unit = simulate("kolt-usb", 5, 40);
    // Unlike the headless process test, this hub does not reopen the port by itself here. The
    // operator's Open button does it, and the port is open as soon as the click returns.
    h.mainWindow().cmdAzOpen.click();
    EXPECT_TRUE(h.state().azPortOpen);
    EXPECT_TRUE(waitFor([&] { return h.state().azimuth == 40; }));
}

}  // namespace
}  // namespace kolt
