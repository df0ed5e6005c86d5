/*
 * Tests for ControllerPorts driven through the HubOnFakes fixture: scans fill the port lists of
 * the main window and the rotor setup dialog, and opening or closing a port changes the shared
 * state, timers, captions, colours and trace file. Each test works the fake controls (click,
 * choose, highlight, focus, requestClose) and then reads the results back through state(), main(),
 * antenna(), hub->rotorSetup() and koltvcom.ini under home. ConfigurationLaunchTest opens azimuth
 * port 5 and drains its written bytes before each test. That way the configuration tool's stop
 * commands and launch are checked against a live link.
 */
#include "hub/controller/ControllerPorts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ProfileFile.h"
#include "support/HubOnFakes.h"

namespace kolt {
namespace {

class ControllerPortsTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // True only when the item occurs exactly once, so a rescan that appended its names a second
    // time would fail the check.
    bool listed(const ListControl& list, const std::string& item) const {
        return std::count(list.items.begin(), list.items.end(), item) == 1;
    }
    // Reads the hub's ini file under the fixture's home and returns an empty string when the key
    // is absent, so "not stored" and "stored empty" look alike here.
    std::string setting(const char* section, const char* key) {
        return ProfileFile(home / "koltvcom.ini").readString(section, key, "", 200);
    }
};

// Device 1 is free and device 4 is busy. The port combos list "NONE" and every present device,
// busy or not. cmbCOM and the dialog list instead offer the names without a free device, with busy
// ones marked "(used)".
TEST_F(ControllerPortsTest, TheScanListsFreeAndBusyPortsAndOffersTheAbsentOnes) {
    serial.addDevice(1);
    serial.addDevice(4).busy = true;
    ListControl dialogList;
    // Registering the dialog's list makes the same scan fill it alongside cmbCOM.
    ports().virtualPortDialogList = &dialogList;
    // The chosen text must survive the refill of the items.
    main().cmbAzPort.text = "4";
    ports().scanPorts(PortListOwner::MainWindow);
    EXPECT_EQ(main().cmbAzPort.items, (std::vector<std::string>{"NONE", "1", "4"}));
    EXPECT_EQ(main().cmbElPort.items, (std::vector<std::string>{"NONE", "1", "4"}));
    EXPECT_EQ(main().cmbAzPort.text, "4");
    EXPECT_TRUE(listed(main().cmbCOM, "COM4 (used)"));
    EXPECT_TRUE(listed(dialogList, "COM4 (used)"));
    EXPECT_TRUE(listed(main().cmbCOM, "COM2"));
    EXPECT_TRUE(listed(dialogList, "COM32"));
    EXPECT_FALSE(listed(main().cmbCOM, "COM1"));
    // Every focus scans again; the names are not listed twice.
    main().cmbAzPort.focus();
    EXPECT_TRUE(listed(main().cmbCOM, "COM2"));
    // COM32 is listed and only COM1 is left out, so 32 names less one gives 31.
    EXPECT_EQ(main().cmbCOM.items.size(), 31u);  // all but the free COM1
}

// Scanning for the setup dialog fills only its own combos and drops the port the active virtual
// port name returns. Device 3 is present yet absent from the list, leaving NONE and 5.
TEST_F(ControllerPortsTest, TheSetupDialogsScanSkipsTheActiveVirtualPort) {
    serial.addDevice(3);
    serial.addDevice(5);
    ports().activeVirtualPortName = [] { return std::string("COM3"); };
    ports().scanPorts(PortListOwner::RotorSetup);
    EXPECT_EQ(hub->rotorSetup().cmbAzPort.items, (std::vector<std::string>{"NONE", "5"}));
    EXPECT_EQ(main().cmbAzPort.items, (std::vector<std::string>{}));  // not this dialog's
}

// The scan must not close or renumber the hub's own open azimuth link, and that port still appears
// in the list.
TEST_F(ControllerPortsTest, AScanLeavesAnOpenLinkAlone) {
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    ports().scanPorts(PortListOwner::MainWindow);
    EXPECT_TRUE(listed(main().cmbAzPort, "5"));  // ours: in use
    EXPECT_TRUE(hub->serialControls().MSComAz->isOpen());
    EXPECT_EQ(hub->serialControls().MSComAz->portNumber(), 5);
}

TEST_F(ControllerPortsTest, OpeningAndClosingTheAzimuthPort) {
    useModel(RotatorModel::KoltUsb);
    // A nonzero count beforehand shows that opening resets it to 0.
    state().azTxCount = 3;
    openAzimuth(5);
    const RotorSetup& setup = hub->rotorSetup();
    EXPECT_TRUE(state().azPortOpen);
    EXPECT_EQ(state().azTxCount, 0);
    EXPECT_EQ(state().azPortName, "5");
    EXPECT_TRUE(timers().TmrAz->isActive());
    EXPECT_FALSE(setup.cmbAzPort.enabled);
    // Open is shown as a disabled pink combo and closed as an enabled green one, in both windows.
    EXPECT_EQ(setup.cmbAzPort.backColour, (Rgb{255, 192, 192}));
    EXPECT_EQ(main().cmdAzOpen.caption, "Close");
    EXPECT_EQ(setup.cmdAzOpen.caption, "Close");
    EXPECT_TRUE(main().cmdConfig.enabled);
    // The azimuth link is opened at 9600 baud, no parity, 8 data bits, 1 stop bit.
    EXPECT_EQ(hub->serialControls().MSComAz->settings(), "9600,n,8,1");
    EXPECT_NE(traceFile().find("AZIM > Opening COM Azimuth.... Refresh: 1000"), std::string::npos);
    // The settings window's Rotor tab shows the open port as the rotor setup does.
    const auto sameLook = [&] {
        EXPECT_EQ(main().cmbAzPort.enabled, setup.cmbAzPort.enabled);
        EXPECT_EQ(main().cmbAzPort.backColour, setup.cmbAzPort.backColour);
        EXPECT_EQ(main().lblAzDevice.caption, setup.lblAzDevice.caption);
    };
    sameLook();
    EXPECT_FALSE(setup.lblAzDevice.caption.empty());

    main().cmdAzOpen.click();
    EXPECT_FALSE(state().azPortOpen);
    EXPECT_FALSE(timers().TmrAz->isActive());
    EXPECT_TRUE(setup.cmbAzPort.enabled);
    EXPECT_EQ(setup.cmbAzPort.backColour, (Rgb{128, 255, 128}));
    EXPECT_EQ(main().cmdAzOpen.caption, "Open");
    EXPECT_NE(traceFile().find("AZIM > Close COM Azimuth."), std::string::npos);
    sameLook();
    EXPECT_TRUE(main().lblAzDevice.caption.empty());

    // The port is closed here, so the next click opens it, and the button must then take the
    // changed caption text rather than a fixed "Close".
    ports().captions.close = "Cerrar";
    main().cmdAzOpen.click();
    EXPECT_EQ(main().cmdAzOpen.caption, "Cerrar");
}

// "NONE" is a choice of no port, not a failed open: no box and no startup error, for either axis.
TEST_F(ControllerPortsTest, NoneLeavesThePortClosedWithoutAMessage) {
    main().cmbAzPort.text = "NONE";
    main().cmdAzOpen.click();
    main().cmbElPort.text = "NONE";
    main().cmdElOpen.click();
    EXPECT_FALSE(state().azPortOpen);
    EXPECT_FALSE(state().elPortOpen);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(state().startupError);
}

// Port 9 has no fake device, so every open fails. Only the Combo model words its message as "Combo
// Port", and the elevation case goes through cmdElOpen.
TEST_F(ControllerPortsTest, AnOpenErrorIsTracedFlaggedAndShown) {
    const struct {
        RotatorModel model;
        bool elevation;
        const char* message;
    } cases[] = {
        {RotatorModel::KoltUsb, false, "Error Opening Com Port: 9\r\nInvalid port number"},
        {RotatorModel::Combo, false, "Error Opening Combo Port: 9\r\nInvalid port number"},
        {RotatorModel::AzimuthElevation, true, "Error Opening Com Port: 9\r\nInvalid port number"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh hub. The messages are cleared too, so the size check
        // counts only this case's box.
        reset();
        dialogs.messages.clear();
        useModel(c.model);
        state().unitPhase = UnitPhase::Normal;
        if (c.elevation) {
            main().cmbElPort.text = "9";
            main().cmdElOpen.click();
        } else {
            main().cmbAzPort.text = "9";
            main().cmdAzOpen.click();
        }
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_TRUE(state().startupError);
        EXPECT_FALSE(state().azPortOpen);
        EXPECT_FALSE(state().elPortOpen);
        EXPECT_FALSE(timers().TmrAz->isActive());
        // The error is written three ways: trace file, message box, and the txtRX monitor, which
        // outlasts the box.
        EXPECT_NE(traceFile().find("Opening COM Error:Invalid port number"), std::string::npos);
        // The monitor keeps it after the box is gone.
        EXPECT_NE(main().txtRX.text().find("Port: 9: Invalid port number"), std::string::npos)
            << main().txtRX.text();
        // Even after the failed open, a KoltUsb hub drops back to the Identify phase and keeps the
        // configuration button usable.
        if (c.model == RotatorModel::KoltUsb) {
            EXPECT_EQ(state().unitPhase, UnitPhase::Identify);
            EXPECT_TRUE(main().cmdConfig.enabled);
        }
    }
}

// In the Combo model one serial control, MSComcombo, carries both axes. Opening it marks azimuth
// and elevation open and runs TmrCombo instead of TmrAz, and its captions are lower case.
TEST_F(ControllerPortsTest, WithTheComboModelTheAzimuthButtonDrivesTheComboPort) {
    useModel(RotatorModel::Combo);
    serial.addDevice(5);
    hub->rotorSetup().cmbAzPort.text = "5";
    hub->rotorSetup().cmdAzOpen.click();  // copies its list into the main window's
    EXPECT_EQ(main().cmbAzPort.text, "5");
    EXPECT_TRUE(hub->serialControls().MSComcombo->isOpen());
    EXPECT_FALSE(hub->serialControls().MSComAz->isOpen());
    EXPECT_TRUE(state().azPortOpen);
    EXPECT_TRUE(state().elPortOpen);
    EXPECT_TRUE(timers().TmrCombo->isActive());
    EXPECT_EQ(main().cmdAzOpen.caption, "close");
    main().cmdAzOpen.click();
    EXPECT_FALSE(hub->serialControls().MSComcombo->isOpen());
    EXPECT_FALSE(state().azPortOpen);
    EXPECT_FALSE(state().elPortOpen);
    EXPECT_FALSE(timers().TmrCombo->isActive());
    EXPECT_EQ(main().cmdAzOpen.caption, "open");
}

// Choosing ZebSe from the list closes both open serial ports at once. It then ticks chkOpenPorts,
// shows the board-axes combo and hides the main window's azimuth port.
TEST_F(ControllerPortsTest, ChoosingTheRemoteOrBoardModelClosesThePorts) {
    useModel(RotatorModel::AzimuthElevation);
    openAzimuth(5);
    openElevation(6);
    hub->rotorSetup().cmbModel.choose(static_cast<int>(RotatorModel::ZebSe));
    EXPECT_EQ(state().model, RotatorModel::ZebSe);
    EXPECT_FALSE(state().azPortOpen);
    EXPECT_FALSE(state().elPortOpen);
    EXPECT_TRUE(hub->rotorSetup().chkOpenPorts.value);
    EXPECT_TRUE(hub->rotorSetup().cmbBoardAxes.visible);
    EXPECT_FALSE(main().cmbAzPort.visible);
}

// One row per model gives the elevation flag, port label and which port combos show. Only
// RemoteTcp shows the remote frame and menu, only Combo sets comboModel, and the list index equals
// the enum value.
TEST_F(ControllerPortsTest, TheModelDecidesWhatIsShown) {
    const struct {
        RotatorModel model;
        bool elevationShown;
        const char* portLabel;
        bool azPort;
        bool elPort;
    } cases[] = {
        {RotatorModel::AzimuthElevation, true, "Azim. serial port:", true, true},
        {RotatorModel::Azimuth, false, "Azim. serial port:", true, false},
        {RotatorModel::Elevation, true, "Azim. serial port:", false, true},
        {RotatorModel::Combo, true, "Combo serial port:", true, false},
        {RotatorModel::RemoteTcp, false, "Azim. serial port:", false, false},
        {RotatorModel::ZebSe, false, "Azim. serial port:", false, false},
        {RotatorModel::KoltUsb, false, "KOLT-USB Port:", true, false},
    };
    for (const auto& c : cases) {
        useModel(c.model);
        const RotorSetup& setup = hub->rotorSetup();
        EXPECT_EQ(state().elevationShown, c.elevationShown) << static_cast<int>(c.model);
        EXPECT_EQ(state().comboModel, c.model == RotatorModel::Combo);
        EXPECT_EQ(setup.lblAzPort.caption, c.portLabel);
        EXPECT_EQ(setup.cmbAzPort.visible, c.azPort);
        EXPECT_EQ(setup.cmbElPort.visible, c.elPort);
        EXPECT_EQ(setup.fraRemote.visible, c.model == RotatorModel::RemoteTcp);
        EXPECT_EQ(antenna().mnuRemote.visible, c.model == RotatorModel::RemoteTcp);
        EXPECT_EQ(antenna().AG_EL.visible, c.elevationShown);
        // "Elevation" alone has no azimuth to show, nor to point.
        const bool azimuth = c.model != RotatorModel::Elevation;
        EXPECT_EQ(antenna().AG_Az.visible, azimuth);
        EXPECT_EQ(antenna().cmdPresetAz.visible, azimuth);
        EXPECT_EQ(antenna().CmdStopAz.visible, azimuth);
        EXPECT_EQ(antenna().txtPreset.visible, azimuth);
        EXPECT_EQ(setup.cmbModel.listIndex, static_cast<int>(c.model));
    }
    // The remote peer, the board's axes and the unit's flags show the elevation.
    state().remoteHasElevation = true;
    useModel(RotatorModel::RemoteTcp);
    EXPECT_TRUE(state().elevationShown);
    state().firmwareFlags[1] = 1;
    useModel(RotatorModel::KoltUsb);
    EXPECT_TRUE(state().elevationShown);
    state().forceAzimuthOnly = true;
    useModel(RotatorModel::KoltUsb);
    EXPECT_FALSE(state().elevationShown);
    state().forceAzimuthOnly = false;
    useModel(RotatorModel::ZebSe);
    hub->rotorSetup().cmbBoardAxes.choose(1);
    // Index 1 of cmbBoardAxes is two axes, which is enough to show the elevation.
    EXPECT_EQ(state().boardAxes, 2);
    EXPECT_TRUE(state().elevationShown);
}

// Every model here shows an elevation dial, from its own ports, the remote peer or the unit's
// flag. The menu toggles it off and back on for all of them alike, and the choice is saved as "1"
// in the General section.
TEST_F(ControllerPortsTest, DisplayOnlyAzimuthHidesTheElevationWhereverItIsOffered) {
    const struct {
        RotatorModel model;
        bool remoteElevation;
        bool unitElevation;
    } cases[] = {
        {RotatorModel::AzimuthElevation, false, false},
        {RotatorModel::Combo, false, false},
        {RotatorModel::RemoteTcp, true, false},
        {RotatorModel::KoltUsb, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.model));
        reset();
        // Each case starts the hub anew after reset, before the model is set.
        hub->start();
        state().remoteHasElevation = c.remoteElevation;
        state().firmwareFlags[1] = c.unitElevation ? 1 : 0;
        useModel(c.model);
        ASSERT_TRUE(antenna().mnuOnlyAzimuth.visible);
        ASSERT_TRUE(antenna().AG_EL.visible);
        antenna().mnuOnlyAzimuth.click();
        EXPECT_TRUE(antenna().mnuOnlyAzimuth.checked);
        EXPECT_FALSE(state().elevationShown);
        EXPECT_FALSE(antenna().AG_EL.visible);
        EXPECT_TRUE(antenna().txtPreset.visible);
        // The first memory button shows only while azimuth alone is displayed.
        EXPECT_TRUE(antenna().CmdMemo[0].visible);
        EXPECT_EQ(setting("General", "Force to Display Only Azimuth"), "1");
        antenna().mnuOnlyAzimuth.click();
        EXPECT_TRUE(state().elevationShown);
        EXPECT_TRUE(antenna().AG_EL.visible);
        EXPECT_FALSE(antenna().CmdMemo[0].visible);
    }
}

// While the setup dialog is open the antenna window drops stay-on-top, and Save restores it. Save
// writes the model's index ("3" for Combo), both ports and Auto Run, and copies the
// open-at-startup tick to the main window. Cancel writes nothing.
TEST_F(ControllerPortsTest, SaveStoresTheChoicesAndCancelDoesNot) {
    RotorSetup& setup = hub->rotorSetup();
    antenna().mnuAlwaysActive.click();
    antenna().mnuRotorSetup.click();
    EXPECT_TRUE(setup.form.visible);
    EXPECT_FALSE(antenna().form.stayOnTop);
    setup.cmbModel.choose(static_cast<int>(RotatorModel::Combo));
    setup.cmbAzPort.text = "7";
    setup.cmbElPort.text = "NONE";
    setup.chkOpenPorts.value = true;
    setup.cmdSave.click();
    EXPECT_FALSE(setup.form.visible);
    EXPECT_TRUE(antenna().form.stayOnTop);
    EXPECT_TRUE(main().chkOpenPorts.value);
    EXPECT_TRUE(state().openPortsAtStartup);
    EXPECT_EQ(setting("KOLTWIN", "Auto Run"), "1");
    EXPECT_EQ(setting("AZIMUTH", "COM"), "7");
    EXPECT_EQ(setting("ELEVATION", "COM"), "NONE");
    EXPECT_EQ(setting("Prosistel", "Model"), "3");

    antenna().mnuRotorSetup.click();
    setup.cmbAzPort.text = "9";
    setup.cmdCancel.click();
    EXPECT_FALSE(setup.form.visible);
    EXPECT_EQ(setting("AZIMUTH", "COM"), "7");
    // Its close box hides it; while the hub quits it closes.
    antenna().mnuRotorSetup.click();
    // The close box hides the dialog and refuses to close it, unless the hub is quitting.
    EXPECT_FALSE(setup.form.requestClose());
    EXPECT_FALSE(setup.form.visible);
    state().quitting = true;
    EXPECT_TRUE(setup.form.requestClose());
}

// Highlighting a model only moves the selection, while choosing one applies it at once and may
// close ports. Cancel or the close box then restores the model in effect and reopens its port, and
// Save applies the highlighted entry ("1" for Azimuth).
TEST_F(ControllerPortsTest, AHighlightedModelIsNotChosenAndCancelRestoresTheModelInEffect) {
    RotorSetup& setup = hub->rotorSetup();
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    antenna().mnuRotorSetup.click();
    // Walking the list past "Remote TCP/IP" and "ZEB-SE on LPT" closes nothing.
    for (const RotatorModel passed : {RotatorModel::ZebSe, RotatorModel::RemoteTcp,
                                      RotatorModel::Combo, RotatorModel::Azimuth}) {
        setup.cmbModel.highlight(static_cast<int>(passed));
        EXPECT_EQ(state().model, RotatorModel::KoltUsb);
        EXPECT_TRUE(state().azPortOpen);
    }
    setup.cmdCancel.click();
    EXPECT_EQ(setup.cmbModel.listIndex, static_cast<int>(RotatorModel::KoltUsb));

    // A chosen model that closed the port: Cancel brings both back.
    antenna().mnuRotorSetup.click();
    setup.cmbModel.choose(static_cast<int>(RotatorModel::RemoteTcp));
    ASSERT_FALSE(state().azPortOpen);
    setup.cmdCancel.click();
    EXPECT_EQ(state().model, RotatorModel::KoltUsb);
    EXPECT_TRUE(state().azPortOpen);
    EXPECT_TRUE(hub->serialControls().MSComAz->isOpen());
    EXPECT_EQ(setup.cmbModel.listIndex, static_cast<int>(RotatorModel::KoltUsb));
    // The close box is a Cancel too.
    antenna().mnuRotorSetup.click();
    setup.cmbModel.choose(static_cast<int>(RotatorModel::Azimuth));
    EXPECT_FALSE(setup.form.requestClose());
    EXPECT_EQ(state().model, RotatorModel::KoltUsb);

    // "Save" takes the highlighted model.
    antenna().mnuRotorSetup.click();
    setup.cmbModel.highlight(static_cast<int>(RotatorModel::Azimuth));
    setup.cmdSave.click();
    EXPECT_EQ(state().model, RotatorModel::Azimuth);
    EXPECT_EQ(setting("Prosistel", "Model"), "1");
}

// Before each launch test: a KoltUsb hub with azimuth port 5 open and its bytes so far drained by
// taken(5). The endHub hook is replaced so ending the hub only sets a flag.
class ConfigurationLaunchTest : public ControllerPortsTest {
  protected:
    void SetUp() override {
        useModel(RotatorModel::KoltUsb);
        openAzimuth(5);
        taken(5);
        ports().hooks.endHub = [this] { ended = true; };
    }
    bool ended = false;
};

// Asking the question already stops both axes. Answering No keeps the phase, the open port and the
// polling, and a later poll writes "C2\r\n" as usual.
TEST_F(ConfigurationLaunchTest, NoLeavesTheHubReadingPositionsAsBefore) {
    state().unitPhase = UnitPhase::Normal;
    dialogs.messageAnswers.push_back(MessageAnswer::No);
    main().cmdConfig.click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const MessageRequest& q = dialogs.messages[0];
    EXPECT_EQ(q.title, "Configuration");
    EXPECT_EQ(q.buttons, MessageButtons::YesNo);
    EXPECT_EQ(q.text,
              "The KOLTVCOM program need to be closed for executing the configuration program: "
              "KOLTCONF.exe.\r\n\r\nDo you want continue?");
    EXPECT_EQ(taken(5), "A\r\nS\r\n");  // both axes stopped first
    EXPECT_EQ(state().unitPhase, UnitPhase::Normal);
    EXPECT_TRUE(state().azPortOpen);
    EXPECT_TRUE(processes.started.empty());
    EXPECT_FALSE(ended);
    link().pollAzimuth();
    EXPECT_EQ(taken(5), "C2\r\n");
}

// Language index 2 gives the Spanish title. The tool is started from home's bin folder with the
// open port number after two spaces and the home path, then the hub ends.
TEST_F(ConfigurationLaunchTest, YesStartsTheToolBesideTheHubAndEndsTheHub) {
    dialogs.messageAnswers.push_back(MessageAnswer::Yes);
    ports().languageIndex = 2;
    main().cmdConfig.click();
    EXPECT_EQ(dialogs.messages[0].title, "Configuracion");
    EXPECT_FALSE(state().azPortOpen);
    ASSERT_EQ(processes.started.size(), 1u);
    EXPECT_EQ(processes.started[0].program, home.path() / "bin" / "koltconf");
    EXPECT_EQ(processes.started[0].arguments,
              (std::vector<std::string>{"  /C=5", "--home", home.path().string()}));
    EXPECT_TRUE(ended);
}

// When the process cannot be started, a second box names the bin folder, and endHub is never
// called.
TEST_F(ConfigurationLaunchTest, AMissingToolIsReportedAndTheHubStays) {
    dialogs.messageAnswers.push_back(MessageAnswer::Yes);
    processes.startSucceeds = false;
    main().cmdConfig.click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text,
              "The KOLTCONF.exe file not found!\r\nThis program is required for the "
              "configuration and it should be located at: \r\n -> " +
                  (home.path() / "bin").string());
    EXPECT_FALSE(ended);
}

// Launching from the setup dialog stores its choices first: the KoltUsb index "6" and azimuth port
// 5.
TEST_F(ConfigurationLaunchTest, FromTheSetupDialogTheChoicesAreSavedFirst) {
    dialogs.messageAnswers.push_back(MessageAnswer::No);
    hub->rotorSetup().cmbAzPort.text = "5";
    hub->rotorSetup().cmdConfig.click();
    EXPECT_EQ(setting("Prosistel", "Model"), "6");
    EXPECT_EQ(setting("AZIMUTH", "COM"), "5");
}

}  // namespace
}  // namespace kolt
