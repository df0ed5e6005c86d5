/*
 * Opens, closes and reopens the serial ports of the rotator controller units, and keeps the main
 * window's Rotor tab and the rotor setup dialog showing the same ports, model and captions. The
 * constructor wires the controls of both windows to this class's methods: list focus triggers
 * scanPorts, and the model lists and open buttons lead to selectModel, applyModel and the open and
 * close methods. Port state lives in the shared RotatorState (open flags, port names, model, unit
 * phase). The lost_ and openedDevice_ arrays let TmrReopen's openAgain reopen a port whose device
 * vanished, but only on the same device, with quiet_ holding back dialogs meanwhile. After each
 * successful open, openings_ is told so that the unit can be polled at once.
 */
#include "hub/controller/ControllerPorts.h"

#include <algorithm>

#include "common/Events.h"
#include "common/NumericText.h"
#include "hub/controller/units/UnitModels.h"

namespace kolt {

namespace {

// Back colours of the azimuth port lists: red while an open port locks them, green once
// giveSetupListBack hands them back.
constexpr Rgb kLightRed{255, 192, 192};
constexpr Rgb kLightGreen{128, 255, 128};
// scanPorts probes COM1 through COM32.
constexpr int kPortCount = 32;
// Handed to setSettings before every open: 9600 baud, no parity, 8 data bits, 1 stop bit.
constexpr const char* kLineSettings = "9600,n,8,1";
// The ports' names for the operator, by LinkPort.
constexpr std::array<const char*, 3> kPortNames = {"azimuth", "elevation", "combo"};

// Text from which toWholeInt16 gets no value gives port 0; a list entry such as "5" gives 5.
int portNumberOf(const std::string& name) {
    return toWholeInt16(readNumber(name)).value_or(0);
}

}  // namespace

ControllerPorts::ControllerPorts(RotatorState& state, MainWindow& mainWindow,
                                 RotorSetup& rotorSetup, AntennaWindow& antennaWindow,
                                 HubTimers& timers, TraceLog& trace, SerialPortFactory& factory,
                                 SerialControls& ports, Dialogs& dialogs, Processes& processes,
                                 SettingsFile& ini, ToolLaunch launch)
    : state_(state),
      main_(mainWindow),
      setup_(rotorSetup),
      antenna_(antennaWindow),
      timers_(timers),
      trace_(trace),
      factory_(factory),
      ports_(ports),
      dialogs_(dialogs),
      processes_(processes),
      ini_(ini),
      launch_(std::move(launch)) {
    // Wired in the constructor so that every control is handled before the first window event can
    // arrive.
    wireHandlers();
}

void ControllerPorts::wireHandlers() {
    main_.cmbAzPort.onFocus = [this] { scanPorts(PortListOwner::MainWindow); };
    setup_.cmbAzPort.onFocus = [this] { scanPorts(PortListOwner::RotorSetup); };
    main_.cmbModel.onClick = [this] { selectModel(main_.cmbModel.listIndex); };
    setup_.cmbModel.onClick = [this] { selectModel(setup_.cmbModel.listIndex); };
    main_.cmdAzOpen.onClick = [this] { azimuthButton(); };
    main_.cmdElOpen.onClick = [this] { elevationButton(); };
    setup_.cmdAzOpen.onClick = [this] {
        // The open methods read main_.cmbAzPort.text, so the setup dialog's choice is copied there
        // first; without this, the setup button would open whatever the main window showed.
        main_.cmbAzPort.text = setup_.cmbAzPort.text;
        azimuthButton();
    };
    setup_.cmdElOpen.onClick = [this] {
        main_.cmbElPort.text = setup_.cmbElPort.text;
        elevationButton();
    };
    setup_.cmbBoardAxes.onClick = [this] { boardAxesChosen(setup_.cmbBoardAxes); };
    main_.cmbBoardAxes.onClick = [this] { boardAxesChosen(main_.cmbBoardAxes); };
    setup_.cmdSave.onClick = [this] { saveRotorSetup(); };
    setup_.cmdCancel.onClick = [this] { cancelRotorSetup(); };
    // Each activation of the setup form reapplies the model, which is how a freshly shown dialog
    // gets its layout.
    setup_.form.onActivate = [this] { applyModel(); };
    // The return value decides whether the window may close: only while quitting; otherwise
    // closeRotorSetup cancels and hides it instead.
    setup_.form.onCloseRequest = [this] { return closeRotorSetup(); };
    // TmrReopen runs only while some port is marked lost; see portLost and openAgain.
    timers_.TmrReopen->setHandler([this] { openAgain(); });
    main_.cmdConfig.onClick = [this] { launchConfiguration(PortListOwner::MainWindow); };
    setup_.cmdConfig.onClick = [this] { launchConfiguration(PortListOwner::RotorSetup); };
    antenna_.mnuRotorSetup.onClick = [this] { showRotorSetup(); };
}

// A translated caption wins when set; the fallbacks differ in case between callers ("Open" or
// "open").
std::string ControllerPorts::openCaption(const char* fallback) const {
    return captions.open.empty() ? fallback : captions.open;
}

std::string ControllerPorts::closeCaption(const char* fallback) const {
    return captions.close.empty() ? fallback : captions.close;
}

void ControllerPorts::addVirtualName(ListControl& list, const std::string& name) {
    // The scan runs at every focus and the lists are not cleared, so a name
    // already there is not added again.
    if (std::find(list.items.begin(), list.items.end(), name) == list.items.end())
        list.addItem(name);
}

// Rebuilds both unit lists from "NONE". A port that opens and closes cleanly goes into both lists
// by number. A busy port goes in too, and also into the virtual port lists as "COMn (used)". Any
// other failure offers the port only as a virtual port name. For example, a busy COM3 adds "3" to
// both lists and "COM3 (used)" to cmbCOM.
void ControllerPorts::scanPorts(PortListOwner owner) {
    ListControl& azList = owner == PortListOwner::MainWindow ? main_.cmbAzPort : setup_.cmbAzPort;
    ListControl& elList = owner == PortListOwner::MainWindow ? main_.cmbElPort : setup_.cmbElPort;
    // The lists keep "NONE" at their head and the choice shown.
    azList.items.assign(1, "NONE");
    elList.items.assign(1, "NONE");
    // With no callback set, no virtual port is skipped.
    const std::string virtualName = activeVirtualPortName ? activeVirtualPortName() : "";

    // A probe of its own, so that a scan never disturbs an open link.
    const std::unique_ptr<SerialPort> probe = factory_.createSerialPort();
    for (int n = 1; n <= kPortCount; ++n) {
        const std::string name = "COM" + std::to_string(n);
        // In the rotor setup, the port the active virtual port uses is not offered to a unit.
        if (owner == PortListOwner::RotorSetup && !virtualName.empty() && name == virtualName)
            continue;
        probe->setPortNumber(n);
        const std::optional<SerialError> error = probe->open();
        if (!error) {
            probe->close();
            azList.addItem(std::to_string(n));
            elList.addItem(std::to_string(n));
        } else if (comm::isBusyError(error->code)) {
            azList.addItem(std::to_string(n));
            elList.addItem(std::to_string(n));
            addVirtualName(main_.cmbCOM, name + " (used)");
            if (virtualPortDialogList) addVirtualName(*virtualPortDialogList, name + " (used)");
        } else {
            addVirtualName(main_.cmbCOM, name);
            if (owner == PortListOwner::MainWindow && virtualPortDialogList)
                addVirtualName(*virtualPortDialogList, name);
        }
    }
}

// Undoes the lock openAzimuthPort puts on both azimuth lists and clears the shown device; called
// on a failed open and on every azimuth close.
void ControllerPorts::giveSetupListBack() {
    for (ListControl* list : {&setup_.cmbAzPort, &main_.cmbAzPort}) {
        list->enabled = true;
        list->backColour = kLightGreen;
    }
    showAzimuthDevice({});
}

// The rotor setup and the settings window's Rotor tab show an open port alike.
void ControllerPorts::showAzimuthDevice(const std::string& device) {
    setup_.lblAzDevice.caption = device;
    main_.lblAzDevice.caption = device;
}

void ControllerPorts::showElevationDevice(const std::string& device) {
    setup_.lblElDevice.caption = device;
    main_.lblElDevice.caption = device;
}

void ControllerPorts::captionAzimuthButtons(const std::string& caption) {
    main_.cmdAzOpen.caption = caption;
    setup_.cmdAzOpen.caption = caption;
}

void ControllerPorts::captionElevationButtons(const std::string& caption) {
    main_.cmdElOpen.caption = caption;
    setup_.cmdElOpen.caption = caption;
}

void ControllerPorts::enableConfigButtons() {
    main_.cmdConfig.enabled = true;
    setup_.cmdConfig.enabled = true;
}

// A combo model opens its single port instead. "NONE" leaves without opening anything or setting
// azPortOpen. On an error, the failure is logged, marked for startup, handed back to the lists and
// reported. On success, DTR and RTS go up, the device identity is stored for reopening, the lists
// are locked, and TmrAz starts polling.
void ControllerPorts::openAzimuthPort() {
    if (state_.comboModel) {
        openComboPort();
        return;
    }
    SerialPort& port = *ports_.MSComAz;
    state_.azTxCount = 0;
    trace_.logToFile(TraceChannel::Azimuth, "Opening COM Azimuth.... Refresh: " +
                                                std::to_string(timers_.TmrAz->interval()));
    state_.azPortName = main_.cmbAzPort.text;
    std::optional<SerialError> error = port.setSettings(kLineSettings);
    // Settings are applied even for "NONE", and their error is still reported.
    if (!error && state_.azPortName == "NONE") return;
    if (!error) {
        port.setPortNumber(portNumberOf(state_.azPortName));
        error = port.open();
    }
    if (error) {
        trace_.logToFile(TraceChannel::Azimuth, "Opening COM Error:" + error->description);
        // startupError is sticky. During a quiet reopen it keeps its value, so automatic retries
        // never mark a startup error.
        state_.startupError = state_.startupError || !quiet_;
        // Models whose unit has memory still enter Identify and get their configuration buttons
        // after a failed open, as after a good one.
        if (modelRow(state_.model).unitWithMemory) {
            state_.unitPhase = UnitPhase::Identify;
            enableConfigButtons();
        }
        giveSetupListBack();
        setup_.cmdAzOpen.caption = openCaption("Open");
        reportOpenError("Error Opening Com Port: " + state_.azPortName, *error);
        return;
    }
    port.setDtr(true);
    port.setRts(true);
    // Stored so that openAgain reopens this port only on the same device.
    rememberDevice(LinkPort::Azimuth, port);
    for (ListControl* list : {&setup_.cmbAzPort, &main_.cmbAzPort}) {
        list->enabled = false;
        list->backColour = kLightRed;
    }
    showAzimuthDevice(port.deviceName());
    if (modelRow(state_.model).unitWithMemory) {
        state_.unitPhase = UnitPhase::Identify;
        enableConfigButtons();
    }
    // The open flag and the timer are set before the isOpen check; the captions and lists then
    // follow what the port reports.
    state_.azPortOpen = true;
    timers_.TmrAz->start();
    if (port.isOpen()) {
        captionAzimuthButtons(closeCaption("Close"));
    } else {
        captionAzimuthButtons(openCaption("Open"));
        giveSetupListBack();
    }
    // Called last, after the timer starts, so that the first poll goes out at once rather than a
    // poll period later.
    if (openings_) openings_->portOpened(LinkPort::Azimuth);
}

// The box's fixed first line names the port as the operator chose it; the
// second says which device that is and why it would not open.
void ControllerPorts::reportOpenError(const std::string& heading, const SerialError& error) {
    // quiet_ is true during openAgain, so retries made each second never raise a box.
    if (quiet_) return;
    trace_.logToMonitor(heading + ": " + error.description);
    dialogs_.message(
        {heading + "\r\n" + error.description, "", MessageButtons::Ok, MessageIcon::None});
}

// Unlike the azimuth open, "NONE" is checked before the settings, no DTR or RTS is raised, and a
// failure leaves the lists as they are.
void ControllerPorts::openElevationPort() {
    SerialPort& port = *ports_.MSComEL;
    trace_.logToFile(TraceChannel::Elevation, "Opening COM Elevation.");
    state_.elPortName = main_.cmbElPort.text;
    if (state_.elPortName == "NONE") return;
    std::optional<SerialError> error = port.setSettings(kLineSettings);
    if (!error) {
        port.setPortNumber(portNumberOf(state_.elPortName));
        error = port.open();
    }
    if (error) {
        trace_.logToFile(TraceChannel::Elevation, "Opening COM Error:" + error->description);
        state_.startupError = state_.startupError || !quiet_;
        reportOpenError("Error Opening Com Port: " + state_.elPortName, *error);
        return;
    }
    state_.elPortOpen = true;
    rememberDevice(LinkPort::Elevation, port);
    timers_.TmrEl->start();
    showElevationDevice(port.deviceName());
    captionElevationButtons(closeCaption("close"));
    if (openings_) openings_->portOpened(LinkPort::Elevation);
}

// One port carries both axes, so both open flags are set. The device and the caption are shown on
// the azimuth controls, and TmrCombo polls.
void ControllerPorts::openComboPort() {
    SerialPort& port = *ports_.MSComcombo;
    state_.azTxCount = 0;
    trace_.logToFile(TraceChannel::Azimuth, "Opening COM Combo.... Refresh: " +
                                                std::to_string(timers_.TmrCombo->interval()));
    const std::string name = main_.cmbAzPort.text;
    state_.azPortName = name;
    std::optional<SerialError> error = port.setSettings(kLineSettings);
    // "NONE" returns after the settings, leaving both open flags false.
    if (!error && name == "NONE") return;
    if (!error) {
        port.setPortNumber(portNumberOf(name));
        error = port.open();
    }
    if (error) {
        trace_.logToFile(TraceChannel::Azimuth, "Opening COM Error:" + error->description);
        state_.startupError = state_.startupError || !quiet_;
        reportOpenError("Error Opening Combo Port: " + name, *error);
        return;
    }
    port.setDtr(true);
    port.setRts(true);
    state_.azPortOpen = true;
    state_.elPortOpen = true;
    rememberDevice(LinkPort::Combo, port);
    timers_.TmrCombo->start();
    showAzimuthDevice(port.deviceName());
    captionAzimuthButtons(closeCaption("close"));
    if (openings_) openings_->portOpened(LinkPort::Combo);
}

// A combo model closes its single port instead. DTR and RTS drop only if the port is open. The
// lists are given back before the close, whatever its result.
void ControllerPorts::closeAzimuthPort() {
    if (state_.comboModel) {
        closeComboPort();
        return;
    }
    SerialPort& port = *ports_.MSComAz;
    trace_.logToFile(TraceChannel::Azimuth, "Close COM Azimuth.");
    giveSetupListBack();
    if (port.isOpen()) {
        port.setDtr(false);
        port.setRts(false);
        port.close();
    }
    state_.azPortOpen = false;
    timers_.TmrAz->stop();
    // The caption follows what the port reports after the close, not the flag just cleared.
    captionAzimuthButtons(port.isOpen() ? closeCaption("Close") : openCaption("Open"));
    if (modelRow(state_.model).unitWithMemory) enableConfigButtons();
}

// Closes without an isOpen check and clears both axes' flags, as the combo open set them.
void ControllerPorts::closeComboPort() {
    SerialPort& port = *ports_.MSComcombo;
    trace_.logToFile(TraceChannel::Azimuth, "Close COMBO Azimuth.");
    port.setDtr(false);
    port.setRts(false);
    port.close();
    state_.azPortOpen = false;
    state_.elPortOpen = false;
    timers_.TmrCombo->stop();
    showAzimuthDevice({});
    captionAzimuthButtons(openCaption("open"));
}

// The elevation port raised no DTR or RTS, so it drops none.
void ControllerPorts::closeElevationPort() {
    ports_.MSComEL->close();
    state_.elPortOpen = false;
    showElevationDevice({});
    timers_.TmrEl->stop();
    captionElevationButtons(openCaption("open"));
}

// The reopen timer picks the port up on its next tick; azimuthButton, elevationButton and
// selectModel clear the mark.
void ControllerPorts::portLost(LinkPort port) {
    lost_[static_cast<std::size_t>(port)] = true;
    timers_.TmrReopen->start();
}

// Clearing the told flag lets a later wrong device be reported once more.
void ControllerPorts::rememberDevice(LinkPort which, const SerialPort& port) {
    const auto i = static_cast<std::size_t>(which);
    openedDevice_[i] = port.deviceIdentity();
    toldNotTheUnit_[i] = false;
}

// Whether a lost port may be opened again now: only on the device it was
// opened on, or on what the operator linked anew. Something else there is
// told once and left alone.
bool ControllerPorts::mayOpenAgain(std::size_t i, const SerialPort& control) {
    // A port with no remembered device may be opened on anything.
    if (!openedDevice_[i]) return true;
    const DeviceVerdict verdict = compareDevices(*openedDevice_[i], control.deviceIdentity());
    // For a verdict other than Other, a Gone device waits for the next tick and any other verdict
    // allows the open. Other is reported once per remembered device and then refused each tick.
    if (verdict.kind != DeviceVerdict::Kind::Other)
        return verdict.kind != DeviceVerdict::Kind::Gone;
    if (!toldNotTheUnit_[i]) {
        toldNotTheUnit_[i] = true;
        const std::string line = std::string("The ") + kPortNames[i] +
                                 " port is not opened again: " + verdict.why +
                                 ". Link the unit's port anew, or open the port when the unit is "
                                 "back.";
        // Index 1 is the elevation port, by the order of kPortNames.
        trace_.logToFile(i == 1 ? TraceChannel::Elevation : TraceChannel::Azimuth, line);
        trace_.tellOperator(line);
    }
    return false;
}

// Each second while a port's device is gone: the port opens as soon as its
// device is there again, as the operator would open it.
void ControllerPorts::openAgain() {
    // Kept true over every automatic open in the loop, and cleared before the timer is checked.
    quiet_ = true;
    for (std::size_t i = 0; i < lost_.size(); ++i) {
        if (!lost_[i]) continue;
        const auto port = static_cast<LinkPort>(i);
        // The combo and azimuth ports share azPortOpen, so either counts as open when that flag is
        // set.
        const auto isOpen = [&] {
            return port == LinkPort::Elevation ? state_.elPortOpen : state_.azPortOpen;
        };
        // The operator may have opened it meanwhile.
        if (isOpen()) {
            lost_[i] = false;
            continue;
        }
        const SerialPort& control = port == LinkPort::Elevation ? *ports_.MSComEL
                                    : port == LinkPort::Combo   ? *ports_.MSComcombo
                                                                : *ports_.MSComAz;
        if (!mayOpenAgain(i, control)) continue;
        if (port == LinkPort::Elevation) {
            openElevationPort();
        } else if (port == LinkPort::Combo) {
            openComboPort();
        } else {
            openAzimuthPort();
        }
        // A failed quiet open leaves the port lost, to be tried on the next tick.
        if (!isOpen()) continue;
        lost_[i] = false;
        trace_.tellOperator(std::string("The device of the ") + kPortNames[i] +
                            " port is back; the port is open again.");
    }
    quiet_ = false;
    // The timer stops only once no port is lost; any still-lost port keeps it ticking each second.
    if (std::none_of(lost_.begin(), lost_.end(), [](bool lost) { return lost; }))
        timers_.TmrReopen->stop();
}

// A port the operator closes is not looked for any more; one closed because
// a write failed on it still is.
void ControllerPorts::azimuthButton() {
    // The azimuth button stands for the combo port when the model is a combo one, so that mark is
    // the one cleared.
    lost_[static_cast<std::size_t>(state_.comboModel ? LinkPort::Combo : LinkPort::Azimuth)] =
        false;
    if (state_.azPortOpen) {
        closeAzimuthPort();
    } else {
        openAzimuthPort();
    }
}

void ControllerPorts::elevationButton() {
    lost_[static_cast<std::size_t>(LinkPort::Elevation)] = false;
    if (state_.elPortOpen) {
        closeElevationPort();
    } else {
        openElevationPort();
    }
}

// The list position is taken as the RotatorModel value. Lost marks from the old model are dropped,
// and the hook fires before applyModel. Remote, board and library models close any open serial
// port. Board models also force "open ports at startup" on.
void ControllerPorts::selectModel(int position) {
    // Another model: the ports of the old one are no longer looked for.
    lost_ = {};
    timers_.TmrReopen->stop();
    state_.model = static_cast<RotatorModel>(position);
    fireEvent(hooks.modelChosen);
    const ModelRow& row = modelRow(state_.model);
    // A model without serial units leaves none open.
    if (row.remoteSite || row.boardControls || row.libraryRotator) {
        if (state_.azPortOpen) closeAzimuthPort();
        if (state_.elPortOpen) closeElevationPort();
    }
    if (row.boardControls) setup_.chkOpenPorts.value = true;
    applyModel();
}

// Derives the combo and elevation flags from the model row. It then syncs both model lists and
// shows only the row's port controls, frames and configuration button, sizes the setup form, shows
// the axis controls, and lets the antenna window relayout through its hook.
void ControllerPorts::applyModel() {
    const RotatorModel m = state_.model;
    const ModelRow& row = modelRow(m);
    state_.comboModel = row.comboPort;
    state_.elevationShown = elevationShownFor(state_);

    const int index = static_cast<int>(m);
    for (ListControl* list : {&main_.cmbModel, &setup_.cmbModel}) {
        // An index outside a list leaves that list's selection as it was.
        if (index >= 0 && index < static_cast<int>(list->items.size())) {
            list->listIndex = index;
            list->text = list->items[static_cast<std::size_t>(index)];
        }
    }

    const bool azimuthPort = row.azimuthPort;
    const bool elevationPort = row.elevationPort;
    // The row's own label wins, then a translated unit port caption, then "KOLT-USB Port:".
    const std::string azLabel =
        row.azimuthPortLabel ? row.azimuthPortLabel
                             : (captions.unitPort.empty() ? "KOLT-USB Port:" : captions.unitPort);
    for (Label* label : {&main_.lblAzPort, &setup_.lblAzPort}) {
        label->caption = azLabel;
        label->visible = azimuthPort;
    }
    main_.cmbAzPort.visible = setup_.cmbAzPort.visible = azimuthPort;
    main_.cmdAzOpen.visible = setup_.cmdAzOpen.visible = azimuthPort;
    main_.lblElPort.visible = setup_.lblElPort.visible = elevationPort;
    main_.cmbElPort.visible = setup_.cmbElPort.visible = elevationPort;
    main_.cmdElOpen.visible = setup_.cmdElOpen.visible = elevationPort;
    setup_.fraRemote.visible = main_.fraRemote.visible = row.remoteSite;
    setup_.fraLibrary.visible = row.libraryRotator;
    const bool board = row.boardControls;
    main_.cmbBoardAxes.visible = setup_.cmbBoardAxes.visible = board;
    main_.cmdConfig.visible = setup_.cmdConfig.visible = row.configButton;
    if (board) enableConfigButtons();
    setup_.form.width = row.setupWidth;
    setup_.form.height = row.setupHeight;

    // The elevation controls of both windows; the antenna window shows its
    // own preset box below the azimuth dial when there is no elevation.
    const bool el = state_.elevationShown;
    const bool az = row.azimuthControls;
    main_.txtPreEl.visible = main_.cmdGoPreEl.visible = main_.cmdStopPreEl.visible =
        main_.lblEL.visible = el;
    main_.txtPreAz.visible = main_.cmdGoPreAz.visible = main_.cmdStopPreAz.visible =
        main_.lblAZ.visible = az;
    antenna_.AG_EL.visible = antenna_.cmdPresetEl.visible = antenna_.CmdStopEl.visible = el;
    antenna_.AG_Az.visible = antenna_.cmdPresetAz.visible = antenna_.CmdStopAz.visible = az;
    // Without elevation, the antenna window's single preset box and its buttons replace the
    // elevation ones.
    antenna_.txtPreset.visible = antenna_.cmdGo.visible = antenna_.CmdStop.visible = !el;
    antenna_.mnuRemote.visible = row.remoteSite;
    fireEvent(hooks.refreshAntennaLayout);
}

void ControllerPorts::boardAxesChosen(const ListControl& list) {
    // The list's index 0 gives one axis and index 1 gives two; the hook fires before applyModel
    // relayouts.
    state_.boardAxes = static_cast<std::uint8_t>(list.listIndex + 1);
    if (state_.boardAxes == 2) state_.elevationShown = true;
    fireEvent(hooks.boardAxesChosen);
    applyModel();
}

void ControllerPorts::saveRotorSetup() {
    // A setupSaving hook that returns false leaves the dialog open with nothing saved.
    if (hooks.setupSaving && !hooks.setupSaving()) return;
    // A highlighted model that Enter or a click did not choose yet is the one saved.
    const int highlighted = setup_.cmbModel.listIndex;
    // Only while the form is shown, so a save made through launchConfiguration with the form
    // hidden keeps the current model.
    if (setup_.form.visible && highlighted >= 0 && highlighted != static_cast<int>(state_.model))
        selectModel(highlighted);
    main_.chkOpenPorts.value = setup_.chkOpenPorts.value;
    state_.openPortsAtStartup = setup_.chkOpenPorts.value;
    state_.azPortName = setup_.cmbAzPort.text;
    state_.elPortName = setup_.cmbElPort.text;
    // The model written is the one in effect after any selectModel above.
    writeRotorSettings(state_.openPortsAtStartup, state_.azPortName, state_.elPortName);
    applyModel();
    hideRotorSetup();
    fireEvent(hooks.setupSaved);
}

// Same keys as a setup save, but taken from the main window's Rotor tab.
void ControllerPorts::saveRotorTab() {
    writeRotorSettings(main_.chkOpenPorts.value, main_.cmbAzPort.text, main_.cmbElPort.text);
}

void ControllerPorts::writeRotorSettings(bool openAtStart, const std::string& azPort,
                                         const std::string& elPort) {
    // The model is stored as its integer RotatorModel value.
    ini_.writeString("KOLTWIN", "Auto Run", openAtStart ? "1" : "0");
    ini_.writeString("AZIMUTH", "COM", azPort);
    ini_.writeString("ELEVATION", "COM", elPort);
    ini_.writeString("Prosistel", "Model", std::to_string(static_cast<int>(state_.model)));
}

void ControllerPorts::hideRotorSetup() {
    if (!setup_.form.visible) return;
    dialogs_.hideWindow(setup_.form);
}

// The model in effect when the dialog opened comes back, and the ports the
// other model closed open again.
void ControllerPorts::cancelRotorSetup() {
    // Does nothing when the dialog is not shown.
    if (!setup_.form.visible) return;
    if (setup_.modelOnOpen >= 0 && setup_.modelOnOpen != static_cast<int>(state_.model)) {
        selectModel(setup_.modelOnOpen);
        // Reopens ports that were open when the dialog appeared and that the other model closed.
        // Elevation is skipped for a combo model, whose azimuth open covers both axes.
        if (setup_.azPortOpenOnOpen && !state_.azPortOpen) openAzimuthPort();
        if (setup_.elPortOpenOnOpen && !state_.comboModel && !state_.elPortOpen)
            openElevationPort();
    } else {
        // Without a model change, reapplying makes the list show the model in effect instead of a
        // highlighted one.
        applyModel();  // the list shows the model in effect, not a highlight
    }
    hideRotorSetup();
}

void ControllerPorts::showRotorSetup() {
    if (setup_.form.visible) return;
    // A snapshot that cancelRotorSetup restores.
    setup_.modelOnOpen = static_cast<int>(state_.model);
    setup_.azPortOpenOnOpen = state_.azPortOpen;
    setup_.elPortOpenOnOpen = state_.elPortOpen;
    fireEvent(hooks.setupShown);
    // Shown, the window applies the model.
    dialogs_.showWindow(setup_.form);
}

bool ControllerPorts::closeRotorSetup() {
    // While quitting, the close goes ahead; otherwise the dialog is cancelled and hidden, and the
    // close itself is refused.
    if (state_.quitting) return true;
    cancelRotorSetup();
    return false;
}

// Both axes are stopped first. Board models hand off to their hook, and models without a unit with
// memory do nothing. The phase is Parameters while the question is asked. On Yes, the azimuth port
// is closed and the configurator is started. If it starts, the hub ends; if it fails, the phase is
// restored.
void ControllerPorts::launchConfiguration(PortListOwner from) {
    fireEvent(hooks.stopBothAxes);
    if (modelRow(state_.model).boardControls) {
        fireEvent(hooks.configureBoard);
        return;
    }
    if (!modelRow(state_.model).unitWithMemory) return;
    if (from == PortListOwner::RotorSetup) saveRotorSetup();
    const UnitPhase before = state_.unitPhase;
    state_.unitPhase = UnitPhase::Parameters;
    // Read before the port is closed, so that the configurator gets the number the azimuth port
    // used.
    const int port = ports_.MSComAz->portNumber();
    // Language index 2 selects the Spanish texts; any other index selects English.
    const bool spanish = languageIndex == 2;
    const std::string question =
        spanish ? "Es necesario cerrar el programa KOLTVCOM para poder cargar el configurador: "
                  "KOLTCONF.exe.\r\n\r\nDeseas continuar?"
                : "The KOLTVCOM program need to be closed for executing the configuration "
                  "program: KOLTCONF.exe.\r\n\r\nDo you want continue?";
    const MessageAnswer answer =
        dialogs_.message({question, spanish ? "Configuracion" : "Configuration",
                          MessageButtons::YesNo, MessageIcon::Question});
    // No: the hub goes on reading positions as it did before the question.
    if (answer != MessageAnswer::Yes) {
        state_.unitPhase = before;
        return;
    }

    if (ports_.MSComAz->isOpen()) closeAzimuthPort();
    // The port goes as "/C=n" after two leading spaces, followed by the home folder and, when set,
    // the port directory.
    std::vector<std::string> arguments = {"  /C=" + std::to_string(port), "--home",
                                          launch_.home.string()};
    if (launch_.portDir) {
        arguments.push_back("--port-dir");
        arguments.push_back(launch_.portDir->string());
    }
    if (!processes_.startProgram(launch_.programFolder / "koltconf", arguments)) {
        const std::string folder = launch_.programFolder.string();
        const std::string text =
            spanish ? "Fichero KOLTCONF.EXE no encontrado!\r\nEste programa es necesario para "
                      "poder configurar el KOLTUSB, comprueba que se encuentre en: \r\n -> " +
                          folder
                    : "The KOLTCONF.exe file not found!\r\nThis program is required for the "
                      "configuration and it should be located at: \r\n -> " +
                          folder;
        dialogs_.message({text, "", MessageButtons::Ok, MessageIcon::Critical});
        state_.unitPhase = before;
        return;
    }
    // The hub ends only after the configurator has started, as the question told the operator.
    fireEvent(hooks.endHub);
}

}  // namespace kolt
