/*
 * Manages the virtual COM port through two sets of controls, one on the main window and one in the
 * dialog. The constructor wires the buttons and the form, and registers the port's event handlers,
 * which the destructor clears. Bytes reported by the port are pumped one at a time into the
 * RotorEmulator. Changes in the port's state update the lamps and labels of both line panels and
 * the monitor, and opening the port triggers the emulation's greeting. Creating or deleting the
 * port flips which controls are usable through showCreated, and saving writes the port settings to
 * the "VCOM" section.
 */
#include "hub/emulation/VirtualSerialPort.h"

#include "common/CommandText.h"
#include "hub/controller/units/UnitModels.h"

namespace kolt {

namespace {

// Shown by refuseUnitPort when the chosen name is the unit's own port.
constexpr const char* kUnitPortClash =
    "The Virtual COM Port is created by the KOLTVCOM program as an interface with 3rd part "
    "programs (logger, satellite tracker, etc)\r\n\r\n"
    "So it must be a different COM port than the port assigned by Windows to the KOLT-USB "
    "device.\r\n\r\n"
    "Then select a Virtual COM port on another COM port";

// Set by openDialog just before the window is shown.
constexpr int kDialogHelpTopic = 1100;

// Indexed by the codes lineControlChanged receives; a code outside these tables leaves its label
// unchanged.
constexpr std::array<const char*, 3> kStopBitsText = {"1", "1.5", "2"};
constexpr std::array<const char*, 5> kParityText = {"None", "Odd", "Even", "Mark", "Space"};

}  // namespace

VirtualSerialPort::VirtualSerialPort(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                                     VirtualPortControls controls, VirtualPortDialog& dialog,
                                     TraceLog& trace, Dialogs& dialogs, EventLoop& loop,
                                     VirtualPort& port, RotorEmulator& emulator)
    : state_(state),
      settings_(settings),
      ini_(ini),
      controls_(controls),
      dialog_(dialog),
      trace_(trace),
      dialogs_(dialogs),
      loop_(loop),
      port_(port),
      emulator_(emulator) {
    wireHandlers();
    wireEvents();
}

// The port outlives this module; nothing may call it once it is gone.
VirtualSerialPort::~VirtualSerialPort() {
    // An empty handler set, so the port no longer calls lambdas that capture this.
    port_.setEventHandlers({});
}

void VirtualSerialPort::wireHandlers() {
    controls_.cmdAdd.onClick = [this] { createVirtualPort(); };
    controls_.cmdDelete.onClick = [this] { deleteVirtualPort(); };
    controls_.cmdReset.onClick = [this] { resetVirtualPort(); };
    // The dialog's name is copied into the main window's list first, because createVirtualPort
    // reads the name from there only.
    dialog_.cmdAdd.onClick = [this] {
        controls_.cmbCOM.text = dialog_.cmbCOM.text;
        createVirtualPort();
    };
    dialog_.cmdDelete.onClick = [this] { deleteVirtualPort(); };
    dialog_.cmdReset.onClick = [this] { resetVirtualPort(); };
    dialog_.cmdSave.onClick = [this] { saveDialog(); };
    dialog_.cmdCancel.onClick = [this] { cancelDialog(); };
    // Closing the window does what Cancel does.
    dialog_.form.onCloseRequest = [this] {
        cancelDialog();
        return true;
    };
    // Each activation redraws the emulation and filter controls from the present settings.
    dialog_.form.onActivate = [this] { emulator_.refreshDialog(); };
}

void VirtualSerialPort::wireEvents() {
    VirtualPortEvents e;
    e.dataArrived = [this](int count) {
        // A zero or negative count reads nothing.
        if (count > 0) pump();
    };
    // RTS is also logged to the monitor, whereas DTR only moves its lamp.
    e.rtsChanged = [this](bool on) {
        setLamp(VirtualLinePanel::Rts, on);
        trace_.logToMonitor(on ? "RTS ON\r\n" : "RTS OFF\r\n");
    };
    e.dtrChanged = [this](bool on) { setLamp(VirtualLinePanel::Dtr, on); };
    e.openChanged = [this](bool open) { openChanged(open); };
    e.timeoutsChanged = [this](const std::array<int, 5>& t) { timeoutsChanged(t); };
    e.lineControlChanged = [this](int stop, int parity, int data) {
        lineControlChanged(stop, parity, data);
    };
    e.flowControlChanged = [this] { trace_.logToMonitor("Flow control changed\r\n"); };
    e.specialCharsChanged = [this] { trace_.logToMonitor("Special Chars changed\r\n"); };
    e.baudRateChanged = [this](int baud) {
        forBothPanels([baud](VirtualLinePanel& p) { p.lblBaud.caption = std::to_string(baud); });
    };
    // Programs open the port by its link: the operator must hear of a link
    // that went, even without a window.
    e.linkNotice = [this](const std::string& text) { trace_.tellOperator(text); };
    port_.setEventHandlers(std::move(e));
}

// Only models whose row has configButton can clash. The name is upper-cased before comparing, e.g.
// with azPortName "3", "com3" becomes "COM3" and clashes.
bool VirtualSerialPort::clashesWithUnitPort(const std::string& name) const {
    // The configuration tool is started on the unit's port name: a virtual
    // port of that name would stand between them.
    return modelRow(state_.model).configButton && upperCase(name) == "COM" + state_.azPortName;
}

void VirtualSerialPort::refuseUnitPort() {
    dialogs_.message({kUnitPortClash, "", MessageButtons::Ok, MessageIcon::Critical});
    // The dialog is opened so another port can be picked.
    openDialog();
}

void VirtualSerialPort::createVirtualPort() {
    const std::string name = controls_.cmbCOM.text;
    if (clashesWithUnitPort(name)) {
        refuseUnitPort();
        return;
    }
    // On failure the startup error is flagged and nothing is saved.
    if (!port_.create(name)) {
        created_ = false;
        state_.startupError = true;
        // The box's first line is the same whatever went wrong; the reason,
        // when the port gives one, follows it.
        std::string text = "Failed to create " + name + "Virtual Serial Port!";
        if (const std::string reason = port_.lastError(); !reason.empty()) text += "\r\n" + reason;
        dialogs_.message({text, ""});
        return;
    }
    // Only a created port's name is kept in the settings and the file.
    created_ = true;
    showCreated(true);
    settings_.virtualPortName = name;
    ini_.writeString("VCOM", "COM", name);
}

void VirtualSerialPort::deleteVirtualPort() {
    // On failure the dialog's port list, Create and Delete are all enabled again so the operator
    // can retry either way.
    if (!port_.remove()) {
        dialogs_.message({"Failed to delete Virtual Serial Port!", ""});
        for (Control* c : std::initializer_list<Control*>{&dialog_.cmbCOM, &dialog_.cmdAdd,
                                                          &dialog_.cmdDelete}) {
            c->enabled = true;
        }
        created_ = false;
        return;
    }
    showCreated(false);
    created_ = false;
}

// The dialog's port controls are enabled before the port is reset, whatever the reset's outcome;
// the main window's controls are left as they are.
void VirtualSerialPort::resetVirtualPort() {
    for (Control* c :
         std::initializer_list<Control*>{&dialog_.cmbCOM, &dialog_.cmdAdd, &dialog_.cmdDelete}) {
        c->enabled = true;
    }
    port_.reset();
    created_ = false;
}

// Which controls a port that exists, or none, leaves usable.
void VirtualSerialPort::showCreated(bool created) {
    // E.g. with created true, both name lists and both Create buttons are disabled, and both
    // Delete buttons and the six emulation controls are enabled.
    for (Control* c : std::initializer_list<Control*>{&controls_.cmbCOM, &controls_.cmdAdd,
                                                      &dialog_.cmbCOM, &dialog_.cmdAdd}) {
        c->enabled = !created;
    }
    controls_.cmdDelete.enabled = created;
    dialog_.cmdDelete.enabled = created;
    for (Control* c : std::initializer_list<Control*>{
             &dialog_.fraEmulation, &dialog_.lblEmulation, &dialog_.cmbEmulacion,
             &dialog_.lblGs232Answer, &dialog_.cmbGs232Answer, &dialog_.cmdTrace}) {
        c->enabled = created;
    }
}

void VirtualSerialPort::pump() {
    // The count is taken once, and bytes arriving later are read by the next dataArrived.
    const int n = port_.waitingCount();
    std::int64_t lastTurn = loop_.elapsedMs();
    for (int i = 0; i < n; ++i) {
        char byte = 0;
        // A read that yields nothing still uses up one of the n tries, so the loop always ends.
        if (port_.read(&byte, 1) == 0) continue;
        emulator_.acceptVirtualByte(static_cast<std::uint8_t>(byte));
        // In a long burst the other events get their turn between bytes, at
        // most once a millisecond: a command of a few bytes is not slowed.
        // A nested pump (a further arrival or poll) reads on from the same
        // port, so no byte is taken twice and the order holds.
        if (i + 1 < n && loop_.elapsedMs() - lastTurn >= kEventsTurnMs) {
            loop_.processEvents();
            lastTurn = loop_.elapsedMs();
        }
    }
}

// Applies one change to the main window's panel and then to the dialog's, so the two show the same
// line state.
void VirtualSerialPort::forBothPanels(const std::function<void(VirtualLinePanel&)>& change) {
    change(controls_.vcomPanel);
    change(dialog_.panel);
}

void VirtualSerialPort::setLamp(int signal, bool on) {
    forBothPanels([signal, on](VirtualLinePanel& p) {
        // The signal indexes Shape1: on gives kLampOn, off gives kLampOff.
        p.Shape1[static_cast<std::size_t>(signal)].colour = on ? kLampOn : kLampOff;
    });
}

void VirtualSerialPort::openChanged(bool open) {
    forBothPanels(
        [open](VirtualLinePanel& p) { p.lblStatus.caption = open ? "Opened" : "Closed"; });
    // CTS, DSR and CD are lit while the port is open and dark when it is closed; RTS and DTR
    // follow their own events.
    for (const int signal : {VirtualLinePanel::Cts, VirtualLinePanel::Dsr, VirtualLinePanel::Cd})
        setLamp(signal, open);
    trace_.logToMonitor(open ? "Open Port\r\n" : "Close Port\r\n");
    // The greeting is sent on open only, and only by an emulation that has one.
    if (open) emulator_.sendOpenGreeting();
}

void VirtualSerialPort::lineControlChanged(int stopBitsCode, int parityCode, int dataBits) {
    trace_.logToMonitor("Line control changed\r\n");
    forBothPanels([=](VirtualLinePanel& p) {
        if (stopBitsCode >= 0 && stopBitsCode < static_cast<int>(kStopBitsText.size()))
            p.lblStop.caption = kStopBitsText[static_cast<std::size_t>(stopBitsCode)];
        // An unknown parity code leaves the label as it was.
        if (parityCode >= 0 && parityCode < static_cast<int>(kParityText.size()))
            p.lblParity.caption = kParityText[static_cast<std::size_t>(parityCode)];
        // The data bits are shown as given, with no range check.
        p.lblData.caption = std::to_string(dataBits);
    });
}

void VirtualSerialPort::timeoutsChanged(const std::array<int, 5>& t) {
    static constexpr std::array<const char*, 5> names = {
        "ReadIntervalTimeout: ", "ReadTotalTimeoutMultiplier: ", "ReadTotalTimeoutConstant: ",
        "WriteTotalTimeoutMultiplier: ", "WriteTotalTimeoutConstant: "};
    // One monitor line per timeout, in the order the five values arrive.
    for (std::size_t i = 0; i < names.size(); ++i)
        trace_.logToMonitor(names[i] + std::to_string(t[i]) + "\r\n");
}

void VirtualSerialPort::openDialog() {
    dialog_.helpTopic = kDialogHelpTopic;
    dialogs_.showWindow(dialog_.form);
}

// The emulator saves the filter and emulation first. Then the auto-run choice is mirrored to the
// main checkbox and the state, and the port name is taken from the dialog's list.
void VirtualSerialPort::saveDialog() {
    emulator_.saveDialog();
    const bool atStart = dialog_.chkRunVCOM.value;
    ini_.writeString("VCOM", "Auto Run", atStart ? "1" : "0");
    controls_.chkRunVCOM.setValue(atStart);
    state_.createAtStartup = atStart;
    settings_.virtualPortName = dialog_.cmbCOM.text;
    ini_.writeString("VCOM", "COM", settings_.virtualPortName);
    dialogs_.hideWindow(dialog_.form);
}

void VirtualSerialPort::cancelDialog() {
    // Cancel only hides the window; nothing is written to the file.
    dialogs_.hideWindow(dialog_.form);
}

void VirtualSerialPort::saveMainTab() {
    // The main window's Save stores only the auto-run choice.
    ini_.writeString("VCOM", "Auto Run", controls_.chkRunVCOM.value ? "1" : "0");
    state_.createAtStartup = controls_.chkRunVCOM.value;
}

}  // namespace kolt
