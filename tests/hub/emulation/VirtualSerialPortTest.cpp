// The virtual port's lifecycle, its line display and the receive pump, on
// the test doubles: the fake port plays the other program.

#include "hub/emulation/VirtualSerialPort.h"

#include <gtest/gtest.h>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

// Fixture on the hub built from fakes. vport is the fake virtual port: peerSends plays bytes from
// the other program, and written collects what the hub sent back.
class VirtualSerialPortTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // Settings must be written before this runs, because startup reads them; the auto-run tests
    // depend on that.
    void startHub() {
        setting("Graphic", "Active", "0");
        reset();
        hub->start();
    }
    // A KOLT-USB unit at port 5 that has answered: position queries on the
    // virtual port are answered.
    void startHubOnLiveUnit() {
        startHub();
        useModel(RotatorModel::KoltUsb);
        openAzimuth(5);
        unitAnswers(5);
        // The azimuth poll timer is stopped, so polls that go unanswered cannot mark the unit
        // silent partway through a test.
        timers().TmrAz->stop();
    }
    VirtualSerialPort& port() { return hub->virtualPort(); }
    VirtualPortDialog& dialog() { return hub->virtualPortDialog(); }
    void create(const char* name) {
        main().cmbCOM.text = name;
        main().cmdAdd.click();
    }
    // The swap empties vport.written, so each call returns only what was sent since the previous
    // call.
    std::string taken() {
        std::string out;
        out.swap(vport.written);
        return out;
    }
};

TEST_F(VirtualSerialPortTest, CreateMakesThePortUnderTheNameAndEnablesItsControls) {
    startHub();
    EXPECT_FALSE(main().cmdDelete.enabled);
    EXPECT_FALSE(dialog().cmdDelete.enabled);
    EXPECT_FALSE(dialog().cmbEmulacion.enabled);
    // The name is stored under VCOM/COM as soon as the port exists.
    create("COM7");
    EXPECT_TRUE(port().created());
    EXPECT_EQ(vport.name, "COM7");
    EXPECT_EQ(setting("VCOM", "COM"), "COM7");
    EXPECT_EQ(port().activeName(), "COM7");
    EXPECT_FALSE(main().cmbCOM.enabled);
    EXPECT_FALSE(main().cmdAdd.enabled);
    EXPECT_TRUE(main().cmdDelete.enabled);
    // Once the port exists, each dialog control that needs it is enabled, while the dialog's name
    // box and create button turn grey.
    for (const Control* c : std::initializer_list<const Control*>{
             &dialog().cmdDelete, &dialog().fraEmulation, &dialog().lblEmulation,
             &dialog().cmbEmulacion, &dialog().cmdTrace}) {
        EXPECT_TRUE(c->enabled);
    }
    EXPECT_FALSE(dialog().cmbCOM.enabled);
    EXPECT_FALSE(dialog().cmdAdd.enabled);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(VirtualSerialPortTest, ARefusedCreateSaysSoAndCountsAsAStartError) {
    startHub();
    vport.refusedNames.insert("COM7");
    create("COM7");
    EXPECT_FALSE(port().created());
    EXPECT_TRUE(state().startupError);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The name and the text are joined with no space between them, and the test pins that exact
    // string.
    EXPECT_EQ(dialogs.messages[0].text, "Failed to create COM7Virtual Serial Port!");
    EXPECT_TRUE(main().cmdAdd.enabled);
}

TEST_F(VirtualSerialPortTest, ARefusedCreateTellsThePortsReasonAfterTheBoxsOwnText) {
    startHub();
    const std::string reason =
        "COM1 is taken: /home/op/.wine/dosdevices/com1 links to /dev/ttyS0 (a link Wine makes "
        "again at every start, for a real serial port). Choose another COM number.";
    vport.refusedNames.insert("COM1");
    vport.refusalReason = reason;
    create("COM1");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The box's own text first, unchanged; then what is in the way.
    EXPECT_EQ(dialogs.messages[0].text, "Failed to create COM1Virtual Serial Port!\r\n" + reason);
    // The way out taken: another number makes the port, and says nothing.
    create("COM7");
    EXPECT_TRUE(port().created());
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(VirtualSerialPortTest, TheKoltUsbUnitsOwnPortIsRefusedBeforeTheComponentIsAsked) {
    startHub();
    state().model = RotatorModel::KoltUsb;
    state().azPortName = "4";
    create("COM4");
    // No call reaches the fake, because the hub itself catches the clash with the unit's port "4".
    EXPECT_TRUE(vport.calls.empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(dialogs.messages[0].text,
              "The Virtual COM Port is created by the KOLTVCOM program as an interface with 3rd "
              "part programs (logger, satellite tracker, etc)\r\n\r\nSo it must be a different "
              "COM port than the port assigned by Windows to the KOLT-USB device.\r\n\r\nThen "
              "select a Virtual COM port on another COM port");
    EXPECT_TRUE(dialog().form.visible);
    // Another model may use the name.
    state().model = RotatorModel::Azimuth;
    create("COM4");
    EXPECT_TRUE(port().created());
}

TEST_F(VirtualSerialPortTest, DeleteResetAndAFailedDelete) {
    startHub();
    create("COM7");
    main().cmdDelete.click();
    EXPECT_FALSE(port().created());
    EXPECT_TRUE(vport.name.empty());
    EXPECT_TRUE(main().cmdAdd.enabled);
    EXPECT_FALSE(main().cmdDelete.enabled);
    EXPECT_FALSE(dialog().cmbEmulacion.enabled);

    // Reset after a create: the main tab stays as it was.
    create("COM7");
    // Reset drops the port and re-enables the dialog's create controls, but the main tab's Add
    // stays disabled.
    dialog().cmdReset.click();
    EXPECT_FALSE(port().created());
    EXPECT_EQ(vport.calls.back(), "reset");
    EXPECT_FALSE(main().cmdAdd.enabled);
    EXPECT_TRUE(dialog().cmdAdd.enabled);
    EXPECT_TRUE(dialog().cmdDelete.enabled);
    EXPECT_TRUE(dialog().cmbCOM.enabled);

    // When the fake refuses removal, one message appears and the delete button stays enabled for
    // another try.
    vport.refuseRemove = true;
    dialog().cmdDelete.click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Failed to delete Virtual Serial Port!");
    EXPECT_TRUE(dialog().cmdDelete.enabled);
}

TEST_F(VirtualSerialPortTest, TheDialogsCreateTakesItsOwnNameBox) {
    startHub();
    dialog().cmbCOM.text = "COM9";
    dialog().cmdAdd.click();
    EXPECT_EQ(vport.name, "COM9");
    EXPECT_EQ(main().cmbCOM.text, "COM9");
}

TEST_F(VirtualSerialPortTest, WhatBecameOfTheLinkReachesTheOperatorWithoutAWindow) {
    startHub();
    state().traceVcom = true;
    std::vector<std::string> console;
    // The console callback gets the notice text unchanged, and the notice also goes to the monitor
    // and the trace file, since traceVcom is on.
    hub->trace().operatorConsole = [&](std::string_view text) { console.emplace_back(text); };
    create("COM7");
    const std::string text =
        "The virtual port's link /home/op/ports/com7 was removed; it is made again.";
    vport.linkNotice(text);
    EXPECT_EQ(console, std::vector<std::string>{text});
    EXPECT_NE(main().txtRX.text().find(text), std::string::npos);
    EXPECT_NE(traceFile().find(text), std::string::npos);
    // A link notice leaves the port in place and opens no message box.
    EXPECT_TRUE(port().created());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(VirtualSerialPortTest, BytesReachTheEmulationInOrderWithinOnePump) {
    startHubOnLiveUnit();
    create("COM7");
    activeAntennaRecord(state()).rotorAzimuth = 45;
    state().elevation = 7;
    vport.peerSends("C2\r");
    EXPECT_EQ(taken(), "+0045+0007\r\n");
    EXPECT_NE(main().txtRX.text().find("TX: +0045+0007"), std::string::npos);
    // A line split over several arrivals.
    vport.peerSends("C");
    vport.peerSends("\r");
    EXPECT_EQ(taken(), "+0045\r\n");
}

TEST_F(VirtualSerialPortTest, InALongBurstOtherEventsGetTheirTurnBetweenBytes) {
    startHubOnLiveUnit();
    create("COM7");
    // Each byte takes a millisecond here.
    vport.onRead = [this] { loop.pause(1); };
    int waitingWhenItRan = -1;
    loop.post([&] { waitingWhenItRan = vport.waitingCount(); });
    vport.peerSends("C\rC\rC\r");
    // Between 1 and 5 of the six bytes were still waiting, which shows the pump gives other events
    // a turn between bytes instead of draining the burst first.
    EXPECT_GT(waitingWhenItRan, 0);
    EXPECT_LT(waitingWhenItRan, 6);
    // Nothing is lost or answered twice for it.
    EXPECT_EQ(taken(), "+0000\r\n+0000\r\n+0000\r\n");
}

TEST_F(VirtualSerialPortTest, NothingPollsThePortWhileItWaits) {
    startHubOnLiveUnit();
    // The timer count is unchanged after create, which shows reception is driven by the fake
    // port's events, not by a polling timer.
    const std::size_t timers = loop.activeTimers();
    create("COM7");
    EXPECT_EQ(loop.activeTimers(), timers);
    vport.peerSends("C\r");
    EXPECT_EQ(taken(), "+0000\r\n");
}

TEST_F(VirtualSerialPortTest, TheLineSettingsShowOnBothSurfaces) {
    startHub();
    create("COM7");
    VirtualLineState line;
    line.baud = 9600;
    line.dataBits = 8;
    // Parity code 2 shows as "Even" and stop-bits code 2 as "2"; code 1 below shows as "1.5".
    line.parityCode = 2;
    line.stopBitsCode = 2;
    vport.peerSetsLine(line);
    for (const VirtualLinePanel* p : {&main().vcomPanel, &dialog().panel}) {
        EXPECT_EQ(p->lblStop.caption, "2");
        EXPECT_EQ(p->lblParity.caption, "Even");
        EXPECT_EQ(p->lblData.caption, "8");
        EXPECT_EQ(p->lblBaud.caption, "9600");
    }
    const std::string monitor = main().txtRX.text();
    EXPECT_NE(monitor.find("Line control changed\r\n"), std::string::npos);
    // An unknown parity code leaves the label; flow, characters and timeouts are named.
    line.parityCode = 9;
    line.stopBitsCode = 1;
    line.flow[0] = true;
    line.specialChars[0] = 0x13;
    // A read time of 5 tenths appears as 500 in both read timeouts, while the write timeout shows
    // 0.
    line.readTimeTenths = 5;
    line.readMinimum = 0;
    vport.peerSetsLine(line);
    EXPECT_EQ(dialog().panel.lblParity.caption, "Even");
    EXPECT_EQ(dialog().panel.lblStop.caption, "1.5");
    const std::string more = main().txtRX.text();
    for (const char* text :
         {"Flow control changed\r\n", "Special Chars changed\r\n", "ReadIntervalTimeout: 500\r\n",
          "ReadTotalTimeoutConstant: 500\r\n", "WriteTotalTimeoutConstant: 0\r\n"}) {
        EXPECT_NE(more.find(text), std::string::npos) << text;
    }
}

TEST_F(VirtualSerialPortTest, OpenAndCloseFollowOnTheLampsAndTrackBoxGreets) {
    setting("Tracking", "Emulation", "3");
    startHub();
    create("COM7");
    vport.peerOpens();
    for (const VirtualLinePanel* p : {&main().vcomPanel, &dialog().panel}) {
        EXPECT_EQ(p->lblStatus.caption, "Opened");
        // Opening lights CTS, DSR and CD but not RTS, which turns on only when the peer sets it,
        // as below.
        for (const int s : {VirtualLinePanel::Cts, VirtualLinePanel::Dsr, VirtualLinePanel::Cd})
            EXPECT_EQ(p->Shape1[static_cast<std::size_t>(s)].colour, kLampOn);
        EXPECT_EQ(p->Shape1[VirtualLinePanel::Rts].colour, kLampOff);
    }
    // Emulation 3 greets with its menu on open; emulation 0 sends nothing, as the end of this test
    // checks.
    EXPECT_EQ(taken(), "TrackBox >>\n\r\nSelect [1-8,S,M]:\r\n");
    EXPECT_NE(main().txtRX.text().find("Open Port\r\n"), std::string::npos);
    vport.peerCloses();
    EXPECT_EQ(dialog().panel.lblStatus.caption, "Closed");
    EXPECT_EQ(dialog().panel.Shape1[VirtualLinePanel::Cts].colour, kLampOff);
    EXPECT_NE(main().txtRX.text().find("Close Port\r\n"), std::string::npos);

    vport.peerSetsRts(true);
    EXPECT_EQ(main().vcomPanel.Shape1[VirtualLinePanel::Rts].colour, kLampOn);
    EXPECT_NE(main().txtRX.text().find("RTS ON\r\n"), std::string::npos);
    vport.peerSetsDtr(true);
    EXPECT_EQ(dialog().panel.Shape1[VirtualLinePanel::Dtr].colour, kLampOn);

    // Other emulations say nothing on open.
    hub->emulator().selectEmulation(0);
    vport.peerOpens();
    EXPECT_EQ(taken(), "");
}

TEST_F(VirtualSerialPortTest, CreatedAtStartAfterTheDelayCutToTenSeconds) {
    setting("VCOM", "Auto Run", "1");
    setting("VCOM", "COM", "COM6");
    setting("VCOM", "DELAY", "25");
    startHub();
    // The stored delay of 25 is cut to 10 and written back.
    EXPECT_EQ(setting("VCOM", "DELAY"), "10");
    EXPECT_TRUE(main().chkRunVCOM.value);
    EXPECT_TRUE(dialog().chkRunVCOM.value);
    EXPECT_EQ(dialog().cmbCOM.text, "COM6");
    // Creation happens at exactly 10000 ms, not a millisecond before.
    loop.advance(9999);
    EXPECT_FALSE(port().created());
    loop.advance(1);
    EXPECT_TRUE(port().created());
    EXPECT_EQ(vport.name, "COM6");
    EXPECT_EQ(vport.calls, std::vector<std::string>{"create COM6"});
    // A further 20 s brings no second create, so the delayed create happens only once.
    loop.advance(20000);  // once only
    EXPECT_EQ(vport.calls.size(), 1u);
}

// With no DELAY key, the port is created during start itself.
TEST_F(VirtualSerialPortTest, CreatedAtOnceWithoutADelay) {
    setting("VCOM", "Auto Run", "1");
    setting("VCOM", "COM", "COM6");
    startHub();
    EXPECT_TRUE(port().created());
}

TEST_F(VirtualSerialPortTest, TheRotorSetupScanLeavesOutThePortThatIsVirtual) {
    startHub();
    // Device 3 is taken as the virtual port COM3. The scan leaves "3" out of the azimuth list and
    // brings it back after the delete.
    serial.addDevice(3);
    create("COM3");
    hub->controllerPorts().scanPorts(PortListOwner::RotorSetup);
    const auto& items = hub->rotorSetup().cmbAzPort.items;
    EXPECT_EQ(std::find(items.begin(), items.end(), "3"), items.end());
    main().cmdDelete.click();
    hub->controllerPorts().scanPorts(PortListOwner::RotorSetup);
    EXPECT_NE(std::find(items.begin(), items.end(), "3"), items.end());
}

TEST_F(VirtualSerialPortTest, TheDialogSavesItsKeysAndCancelKeepsThem) {
    startHub();
    // The antenna form is always on top, loses that while the dialog shows, and gets it back when
    // the dialog closes.
    antenna().mnuAlwaysActive.click();
    antenna().mnuVirtualPort.click();
    EXPECT_TRUE(dialog().form.visible);
    EXPECT_EQ(dialog().helpTopic, 1100);
    EXPECT_FALSE(antenna().form.stayOnTop);
    dialog().chkRunVCOM.value = true;
    dialog().cmbCOM.text = "COM12";
    dialog().chkLimit.value = true;
    dialog().cmbLimit.text = "15";
    // Cancel writes nothing, so the keys keep their earlier values, "0" and "COM3".
    dialog().cmdCancel.click();
    EXPECT_FALSE(dialog().form.visible);
    EXPECT_TRUE(antenna().form.stayOnTop);
    EXPECT_EQ(setting("VCOM", "Limit Commands"), "0");
    EXPECT_EQ(setting("VCOM", "COM"), "COM3");

    antenna().mnuVirtualPort.click();
    // Activation shows the settings again.
    EXPECT_FALSE(dialog().chkLimit.value);
    EXPECT_EQ(dialog().cmbLimit.text, "0");
    // The limit list offers ten choices.
    EXPECT_EQ(dialog().cmbLimit.items.size(), 10u);
    EXPECT_EQ(dialog().cmbEmulacion.text, "Yaesu GS232A");
    dialog().chkRunVCOM.value = true;
    dialog().cmbCOM.text = "COM12";
    dialog().chkLimit.value = true;
    dialog().cmbLimit.text = "15";
    // Save writes all four keys, leaves the emulation at 0, and mirrors Auto Run to the main tab's
    // box.
    dialog().cmdSave.click();
    EXPECT_FALSE(dialog().form.visible);
    EXPECT_EQ(setting("VCOM", "Auto Run"), "1");
    EXPECT_EQ(setting("VCOM", "COM"), "COM12");
    EXPECT_EQ(setting("VCOM", "Limit Commands"), "1");
    EXPECT_EQ(setting("VCOM", "seconds limit"), "15");
    EXPECT_EQ(setting("Tracking", "Emulation"), "0");
    EXPECT_TRUE(main().chkRunVCOM.value);
}

TEST_F(VirtualSerialPortTest, TheMainWindowsSaveStoresTheVirtualPortAndEmulationTabs) {
    startHub();
    create("COM7");
    main().chkRunVCOM.value = true;
    // The dialog's list chooses at once and leaves the storing to a Save.
    dialog().cmbEmulacion.choose(5);
    EXPECT_EQ(hub->emulator().activeEmulation(), 5);
    EXPECT_EQ(setting("Tracking", "Emulation"), "0");
    main().cmdSave.click();
    EXPECT_EQ(setting("VCOM", "Auto Run"), "1");
    EXPECT_EQ(setting("Tracking", "Emulation"), "5");
}

}  // namespace
}  // namespace kolt
