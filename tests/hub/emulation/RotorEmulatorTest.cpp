// The emulation in the hub, on the test doubles: selection, the update
// filter on the virtual clock, and commands that reach the unit.

#include "hub/emulation/RotorEmulator.h"

#include <gtest/gtest.h>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

class RotorEmulatorTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // A hub on a KOLT-USB unit at port 5, its virtual port COM7 created.
    void startOnKoltUsb() {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "6");
        reset();
        hub->start();
        openAzimuth(5);
        unitAnswers(5);
        timers().TmrAz->stop();
        main().cmbCOM.text = "COM7";
        main().cmdAdd.click();
        ASSERT_TRUE(hub->virtualPort().created()) << dialogs.messages.size();
    }
    RotorEmulator& emulator() { return hub->emulator(); }
    VirtualPortDialog& dialog() { return hub->virtualPortDialog(); }
    std::string answered() {
        std::string out;
        out.swap(vport.written);
        return out;
    }
};

TEST_F(RotorEmulatorTest, CommandsReachTheUnitThroughThePointingControl) {
    startOnKoltUsb();
    vport.peerSends("M123\r");
    EXPECT_EQ(taken(5), "M123\r\n");
    EXPECT_EQ(main().txtPreAz.text, "123");
    vport.peerSends("W200 030\r");
    EXPECT_EQ(taken(5), "M200\r\nN030\r\n");
    // The KOLT-USB unit has one stop for both axes' stops.
    vport.peerSends("S\r");
    EXPECT_EQ(taken(5), "S\r\nS\r\n");
    vport.peerSends("L\r");
    EXPECT_EQ(taken(5), "L\r\n");
}

// A controller whose rotator link is down does not answer, and a tracker
// then says it timed out: so does the virtual port while the unit's port is
// closed or the unit is silent, for as long as that lasts, and the operator
// hears of it once. Commands are still taken.
TEST_F(RotorEmulatorTest, PositionQueriesGoUnansweredWhileTheUnitCannotBeReached) {
    startOnKoltUsb();
    const auto told = [this](const std::string& what) {
        const std::string& monitor = main().txtRX.text();
        std::size_t n = 0;
        for (auto at = monitor.find(what); at != std::string::npos; at = monitor.find(what, at + 1))
            ++n;
        return n;
    };
    vport.peerSends("C2\r");
    EXPECT_EQ(answered(), "+0000+0000\r\n");
    ports().closeAzimuthPort();
    vport.peerSends("C2\rC\rM100\rC2\r");
    EXPECT_EQ(answered(), "");
    EXPECT_EQ(main().txtPreAz.text, "100");
    EXPECT_EQ(told("leaves position queries unanswered: the KOLT-USB port is closed."), 1u);
    // Open again: the unit's first answer, not the old position, is served.
    openAzimuth(5);
    vport.peerSends("C2\r");
    EXPECT_EQ(answered(), "");
    unitAnswers(5, 42);
    vport.peerSends("C2\r");
    EXPECT_EQ(answered(), "+0042+0000\r\n");
    EXPECT_EQ(told("answers position queries again."), 1u);
    // Silent: three polls without an answer.
    timers().TmrAz->start();
    loop.advance(5 * timers().TmrAz->interval());
    vport.peerSends("C2\r");
    EXPECT_EQ(answered(), "");
    EXPECT_EQ(told("unanswered: the unit on the KOLT-USB port does not answer."), 1u);
    // The operator's simulated report is the last target, whatever the link.
    state().simulateAz = state().simulateEl = true;
    state().firmwareFlags[1] = 1;
    hub->pointing().point(Axis::Elevation, 10);
    vport.peerSends("C2\r");
    EXPECT_EQ(answered(), "+0100+0010\r\n");
}

TEST_F(RotorEmulatorTest, ATrackingCommandRestartsTheAutoParkingIdleCount) {
    startOnKoltUsb();
    state().autoParkingIdle = 50;
    vport.peerSends("C2\r");
    EXPECT_EQ(state().autoParkingIdle, 50);
    vport.peerSends("M10\r");
    EXPECT_EQ(state().autoParkingIdle, 0);
}

TEST_F(RotorEmulatorTest, TheUpdateFilterLetsOneCommandThroughInItsSeconds) {
    setting("VCOM", "Limit Commands", "1");
    setting("VCOM", "seconds limit", "10");
    startOnKoltUsb();
    loop.advance(500);  // between two ticks of the filter
    vport.peerSends("W123 045\r");
    EXPECT_EQ(taken(5), "M123\r\nN045\r\n");
    std::vector<std::string> captions;
    for (int s = 0; s < 3; ++s) {
        loop.advance(1000);
        captions.push_back(dialog().frmCmdFilter.caption);
    }
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Rotor update filter (9)", "Rotor update filter (8)",
                                        "Rotor update filter (7)"}));
    vport.peerSends("W150 050\r");
    vport.peerSends("M160\r");
    EXPECT_EQ(taken(5), "");  // dropped, without an answer
    EXPECT_EQ(answered(), "");
    loop.advance(7000);  // the tenth tick
    EXPECT_FALSE(emulator().updateFilter().blocked());
    EXPECT_EQ(dialog().frmCmdFilter.caption, "Rotor update filter (10)");
    vport.peerSends("W150 050\r");
    EXPECT_EQ(taken(5), "M150\r\nN050\r\n");
    // Queries are never filtered.
    vport.peerSends("C2\r");
    EXPECT_NE(answered(), "");
}

TEST_F(RotorEmulatorTest, SwitchingTheLimitOffOpensTheFilterAtTheNextTick) {
    setting("VCOM", "Limit Commands", "1");
    setting("VCOM", "seconds limit", "60");
    startOnKoltUsb();
    vport.peerSends("M10\r");
    EXPECT_TRUE(emulator().updateFilter().blocked());
    hub->settings().limitCommands = false;
    loop.advance(1000);
    EXPECT_FALSE(emulator().updateFilter().blocked());
}

TEST_F(RotorEmulatorTest, AnAntennaWithAnOffsetIsAnsweredAndComparedInBearings) {
    startOnKoltUsb();
    // The rotor at 100 turns an antenna with an offset of 29 to 129.
    activeAntennaRecord(state()).offset = 29;
    activeAntennaRecord(state()).rotorAzimuth = 100;
    state().azimuth = 100;
    vport.peerSends("C2\r");
    EXPECT_EQ(answered(), "+0129+0000\r\n");
    // 100 is a turn of 29 degrees for the antenna, though the rotor stands there.
    vport.peerSends("W100 000\r");
    EXPECT_EQ(taken(5), "M071\r\n");
    // One degree from the antenna's bearing stays under the threshold.
    vport.peerSends("W130 000\r");
    EXPECT_EQ(taken(5), "");
}

TEST_F(RotorEmulatorTest, GsAnswerFormBIsChosenOnTheTabOrInTheDialog) {
    startOnKoltUsb();
    activeAntennaRecord(state()).rotorAzimuth = 123;
    state().elevation = 45;
    EXPECT_EQ(main().cmbGs232Answer.listIndex, 0);
    main().cmbGs232Answer.choose(1);
    EXPECT_EQ(setting("Tracking", "GS-232 Answer"), "B");
    vport.peerSends("C2\r");
    EXPECT_EQ(answered(), "AZ=123  EL=045\r\n");
    // The dialog shows the choice, and its own takes effect at once and is
    // stored by its Save.
    dialog().form.activate();
    EXPECT_EQ(dialog().cmbGs232Answer.listIndex, 1);
    dialog().cmbGs232Answer.choose(0);
    vport.peerSends("C2\r");
    EXPECT_EQ(answered(), "+0123+0045\r\n");
    EXPECT_EQ(main().cmbGs232Answer.listIndex, 0);
    EXPECT_EQ(setting("Tracking", "GS-232 Answer"), "B");
    dialog().cmdSave.click();
    EXPECT_EQ(setting("Tracking", "GS-232 Answer"), "A");
}

TEST_F(RotorEmulatorTest, TheStoredGsAnswerFormHoldsFromTheStart) {
    setting("Tracking", "GS-232 Answer", "B");
    startOnKoltUsb();
    EXPECT_EQ(main().cmbGs232Answer.listIndex, 1);
    vport.peerSends("C\r");
    EXPECT_EQ(answered(), "AZ=000\r\n");
}

TEST_F(RotorEmulatorTest, EasyCommPositionQueriesMoveNothing) {
    setting("Tracking", "Emulation", "2");
    startOnKoltUsb();
    activeAntennaRecord(state()).offset = 10;
    activeAntennaRecord(state()).rotorAzimuth = 90;
    state().elevation = 30;
    main().txtPreAz.text = "200";
    vport.peerSends("AZ EL \n");
    EXPECT_EQ(answered(), "AZ100.0 EL30.0\r\n");
    vport.peerSends("AZ\nEL\n");
    EXPECT_EQ(answered(), "AZ100.0\r\nEL30.0\r\n");
    EXPECT_EQ(taken(5), "");
    EXPECT_EQ(main().txtPreAz.text, "200");
    // A value alone on its line points; a negative elevation points to the
    // horizon, never "N-003".
    vport.peerSends("AZ100.0\n");
    EXPECT_EQ(taken(5), "M090\r\n");
    vport.peerSends("EL-3\n");
    EXPECT_EQ(taken(5), "N000\r\n");
    vport.peerSends("SA SE \n");
    EXPECT_EQ(taken(5), "A\r\nS\r\n");
}

TEST_F(RotorEmulatorTest, Dcu1Stops) {
    setting("Tracking", "Emulation", "5");
    startOnKoltUsb();
    vport.peerSends("AS1;");
    EXPECT_EQ(taken(5), "A\r\n");
    vport.peerSends(";");
    EXPECT_EQ(taken(5), "A\r\n");
}

TEST_F(RotorEmulatorTest, TheMainWindowsBoxesChooseOneEmulationAndStoreIt) {
    startOnKoltUsb();
    EXPECT_TRUE(main().chkEmul[0].value);
    main().chkEmul[5].click();
    EXPECT_EQ(emulator().activeEmulation(), 5);
    EXPECT_EQ(setting("Tracking", "Emulation"), "5");
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(main().chkEmul[i].value, i == 5) << i;
    // A click on the ticked box keeps it ticked.
    main().chkEmul[5].click();
    EXPECT_TRUE(main().chkEmul[5].value);
    // TrackBox's box is greyed; the dialog's list picks it.
    main().chkEmul[3].click();
    EXPECT_EQ(emulator().activeEmulation(), 5);
    dialog().cmbEmulacion.choose(3);
    EXPECT_EQ(emulator().activeEmulation(), 3);
    vport.peerSends("Q\r");
    EXPECT_EQ(answered(), "Comando:\r\n");
}

TEST_F(RotorEmulatorTest, TheStoredEmulationTicksItsBoxAtStart) {
    setting("Tracking", "Emulation", "2");
    startOnKoltUsb();
    EXPECT_EQ(emulator().activeEmulation(), 2);
    EXPECT_TRUE(main().chkEmul[2].value);
    EXPECT_FALSE(main().chkEmul[0].value);
    vport.peerSends("AZ123.0 EL45.0\n");
    EXPECT_EQ(taken(5), "M123\r\nN045\r\n");
    // An index beyond the six reads no grammar.
    hub->settings().emulation = 9;
    vport.peerSends("M123\r");
    EXPECT_EQ(taken(5), "");
}

TEST_F(RotorEmulatorTest, Dcu1KeepsTheCaseOfItsSemicolonLines) {
    setting("Tracking", "Emulation", "5");
    startOnKoltUsb();
    vport.peerSends("ap1123;");
    EXPECT_EQ(state().requestedAz, 0);
    vport.peerSends("AP1123;");
    EXPECT_EQ(state().requestedAz, 123);
    EXPECT_EQ(taken(5), "");  // not moving yet
    vport.peerSends("AM1;");
    EXPECT_EQ(taken(5), "M123\r\n");
    // The active antenna's azimuth: the rotor's plus the antenna's offset.
    activeAntennaRecord(state()).rotorAzimuth = 45;
    activeAntennaRecord(state()).offset = 10;
    vport.peerSends("ai1\r");
    EXPECT_EQ(answered(), "055;");
}

TEST_F(RotorEmulatorTest, ProsistelFramesStartWithStx) {
    setting("Tracking", "Emulation", "4");
    startOnKoltUsb();
    activeAntennaRecord(state()).rotorAzimuth = 45;
    vport.peerSends(
        "\x02"
        "A?\r");
    EXPECT_EQ(answered(),
              "\x02"
              "A,?,045\r\r\n");
    vport.peerSends(
        "\x02"
        "AG123\r");
    EXPECT_EQ(taken(5), "M123\r\n");
    vport.peerSends(
        "\x02"
        "AG977\r");
    EXPECT_EQ(taken(5), "A\r\n");  // the KOLT-USB unit's azimuth stop
}

TEST_F(RotorEmulatorTest, AnOverLongLineIsAnsweredError) {
    startOnKoltUsb();
    vport.peerSends(std::string(81, 'x'));
    EXPECT_EQ(answered(), "Error\r\r\n");
}

TEST_F(RotorEmulatorTest, TheDebugButtonShowsAndHidesTheTraceWindow) {
    startOnKoltUsb();
    dialog().cmdTrace.click();
    EXPECT_TRUE(hub->trace().traceWindowOn);
    EXPECT_TRUE(hub->trace().window().form.visible);
    vport.peerSends("C\r");
    EXPECT_NE(hub->trace().window().txtRX.text().find("RX: C<ENTER>"), std::string::npos);
    dialog().cmdTrace.click();
    EXPECT_FALSE(hub->trace().traceWindowOn);
    EXPECT_FALSE(hub->trace().window().form.visible);
}

}  // namespace
}  // namespace kolt
