/*
 * The main setup window owns the form, the configuration link to the unit and a status timer. It
 * wires every button, menu item, combo and slider to actions that edit the shared UnitParameters
 * record and send axis commands. start() prepares the combos and settings and may open the port;
 * togglePort() and showPortState() keep the form, the link and the stored auto-connect choice in
 * step with the port. The link calls back through LinkHooks to redraw the axis view, live reading,
 * connect time and enabled controls; other windows are reached only through the hooks. One axis at
 * a time, chosen by axis_, is shown and edited. close() waits for pending output before closing,
 * while closeAtOnce() does not.
 */
#include "config_tool/SetupWindow.h"

#include "config_tool/ToolCommandLine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "config_tool/ToolCommandLine.h"
#include "config_tool/ToolSettings.h"

namespace kolt {

namespace {

// Replaces the items, sets the shown text and leaves no item selected.
void fill(ListControl& list, std::initializer_list<const char*> items, const char* text) {
    list.items.assign(items.begin(), items.end());
    list.text = text;
    list.listIndex = -1;
}

}  // namespace

// isError is set before the switch to true for any code above 1000, and the default case forces it
// to true for unknown codes. Send and receive give empty text, which makes serialEvent stop early.
std::string serialEventText(int code, bool& isError) {
    isError = code > 1000;
    switch (code) {
        case comm::kEvSend:
        case comm::kEvReceive:
            return {};
        case comm::kEvCTS:
            return "Detectado cambio en CTS";
        case comm::kEvDSR:
            return "Detectado cambio en DSR";
        case comm::kEvCD:
            return "Detectado cambio en CD";
        case comm::kEvRing:
            return "El teléfono está sonando";
        case comm::kEvEOF:
            return "Detectado el final del archivo";
        case comm::kEventBreak:
            return "Parada recibida";
        case comm::kEventCtsTimeout:
            return "Soprepasado el tiempo de espera de CTS";
        case comm::kEventDsrTimeout:
            return "Sobrepasado el tiempo de espera de DSR";
        case comm::kEventFrame:
            return "Error de marco";
        case comm::kEventOverrun:
            return "Error de sobrecarga";
        case comm::kEventCdTimeout:
            return "Sobrepasado el tiempo de espera de detección de portadora";
        case comm::kEventRxOver:
            return "Desbordamiento en el búfer de recepción";
        case comm::kEventRxParity:
            return "Error de paridad";
        case comm::kEventTxFull:
            return "Búfer de transmisión lleno";
        case comm::kEventDCB:
            return "Error recibiendo DCB";
        case comm::kEventDeviceLost:
            return "El dispositivo se ha desconectado";
        default:
            isError = true;
            return "Error o evento desconocido";
    }
}

// Maps the reading linearly from [ccwLimit, cwLimit] onto [leftAngle, leftAngle + totalRotation].
// Limits 0 and 1023, total 360, left 180 and reading 512 give about 360.18, which wraps once to
// 0.18. Equal limits return 0 rather than divide by zero.
double angleOfReading(const AxisSetup& a, int reading) {
    if (a.cwLimit == a.ccwLimit) return 0.0;
    double angle = static_cast<double>(reading - a.ccwLimit) * a.totalRotation /
                       static_cast<double>(a.cwLimit - a.ccwLimit) +
                   a.leftAngle;
    // Only one turn is taken off and small angles are never raised, so readings below ccwLimit can
    // give negative angles.
    if (angle > 360) angle -= 360;
    return angle;
}

// Negative times show as 00:00:00, and hours wrap at 24. 3,725,000 ms gives 01:02:05.
std::string connectTimeText(std::int64_t ms) {
    const std::int64_t s = std::max<std::int64_t>(0, ms / 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600 % 24),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

SetupForm::SetupForm() {
    form.caption = "KOLT-USB Setup";
    form.centred = true;
    struct Tool {
        ToolbarButton* button;
        const char* key;
        const char* tip;
    };
    // Each toolbar button gets its key and tip from one table.
    for (const Tool& t : {Tool{&openLogFile, "OpenLogFile", "Load configuration from a file"},
                          Tool{&closeLogFile, "CloseLogFile", "Save configuration to a file"},
                          Tool{&openComPort, "OpenComPort", "Open COM Port"},
                          Tool{&closeComPort, "CloseComPort", "Close COM Port"},
                          Tool{&propiedades, "Propiedades", "Com Port Properties"},
                          Tool{&defecto, "Defecto", "Default configuration"}}) {
        t.button->key = t.key;
        t.button->toolTip = t.tip;
    }
    closeComPort.enabled = false;
    frameParameters.caption = "KOLT-USB Parameters";
    frameAxis.caption = "Azimuth Setup";
    frameRotator.caption = "Rotator properties";
    framePosition.caption = "Position Feedback";
    framePointing.caption = "Pointing Parameters";
    lblTotal.caption = "Total Rotation :";
    lblLeft.caption = "Left limit :";
    lblReso.caption = "Resolution Stop:";
    lblRetray.caption = "Max. Attempts :";
    lblWatch.caption = "Watch Dog timer:";
    lblActualAdc.caption = "Actual ADC Value:";
    lblAzEl.caption = "Az";
    lblDisplay.caption = "000.0º";
    lblCCWLimit.caption = "Limit = 000";
    lblCWLimit.caption = "Limit = 1023";
    lblADC.caption = "0";
    SliderCCW.maximum = 400;
    SliderCW.minimum = 600;
    SliderCW.value = 1023;
    cmdLimitCCW.caption = "CCW";
    CmdLimitCW.caption = "CW";
    CmdAzEl.caption = "Elevation";
    cmdAdvance.caption = "Advanced";
    CmdOffset.caption = "Offsets";
    cmdCalibrate.caption = "Calculator";
    cmdHelp.caption = "Help";
    CmdCancel.caption = "Read";
    cmdOK.caption = "Save";
    mnuLoad.caption = "&Load config from file";
    mnuSave.caption = "&Save config to file";
    mnuDefault.caption = "Default Configuration";
    mnuPassword.caption = "Password";
    mnuExit.caption = "&Exit";
    mnuPortOpen.caption = "&Port Open";
    mnuPortOpen.checkable = true;
    mnuProperties.caption = "Pr&operties";
    mnuHelpGeneral.caption = "&General";
    mnuAbout.caption = "About";
}

// link_ shares this window's loop, port, dialogs, record and image. The status timer clears the
// status panel 2 s after an event.
SetupWindow::SetupWindow(EventLoop& loop, SerialPort& port, Dialogs& dialogs,
                         ToolSettings& settings, UnitParameters& unit, EepromImage& image)
    : loop_(loop),
      port_(port),
      dialogs_(dialogs),
      settings_(settings),
      unit_(unit),
      image_(image),
      link_(loop, port, dialogs, unit, image),
      statusTimer_(loop.createTimer()) {
    statusTimer_->setInterval(2000);
    statusTimer_->setHandler([this] { statusTimerTick(); });
    port_.setEventHandler([this](int code) { serialEvent(code); });
    wire();
}

// Removes the handler so the port cannot call into a destroyed window.
SetupWindow::~SetupWindow() {
    port_.setEventHandler(nullptr);
}

void SetupWindow::wire() {
    SetupForm& f = form;
    f.openComPort.onClick = [this] { togglePort(); };
    f.closeComPort.onClick = [this] { togglePort(); };
    f.mnuPortOpen.onClick = [this] { togglePort(); };
    f.onPicture = [this] { togglePort(); };
    // Help context is 100 only while the properties dialog runs and 110 afterwards.
    auto properties = [this] {
        form.helpContext = 100;
        fireEvent(hooks.openProperties);
        form.helpContext = 110;
    };
    f.propiedades.onClick = properties;
    f.mnuProperties.onClick = properties;
    f.openLogFile.onClick = [this] { fireEvent(hooks.loadFile); };
    f.mnuLoad.onClick = [this] { fireEvent(hooks.loadFile); };
    f.closeLogFile.onClick = [this] { fireEvent(hooks.saveFile); };
    f.mnuSave.onClick = [this] { fireEvent(hooks.saveFile); };
    f.defecto.onClick = [this] { defaultConfiguration(); };
    f.mnuDefault.onClick = [this] { defaultConfiguration(); };
    f.mnuPassword.onClick = [this] { fireEvent(hooks.openPassword); };
    f.mnuExit.onClick = [this] {
        if (close()) return;
    };
    f.mnuAbout.onClick = [this] { fireEvent(hooks.openAbout); };
    auto help = [this] {
        form.helpContext = 110;
        if (hooks.openHelp) hooks.openHelp(form.helpContext);
    };
    f.cmdHelp.onClick = help;
    f.mnuHelpGeneral.onClick = help;
    f.CmdAzEl.onClick = [this] { switchAxis(); };
    f.cmdAdvance.onClick = [this] { fireEvent(hooks.openAdvanced); };
    f.CmdOffset.onClick = [this] { fireEvent(hooks.openOffsets); };
    f.cmdCalibrate.onClick = [this] { fireEvent(hooks.openCalculator); };
    f.CmdCancel.onClick = [this] { readButton(); };
    f.cmdOK.onClick = [this] { saveButton(); };
    f.cmdLimitCCW.onClick = [this] { limitCcw(); };
    f.CmdLimitCW.onClick = [this] { limitCw(); };
    f.SliderCCW.onChange = [this](int v) { sliderMoved(true, v); };
    f.SliderCW.onChange = [this](int v) { sliderMoved(false, v); };
    for (ComboBox* c : {&f.cmbTotal, &f.CmbLeft, &f.CmbReso, &f.CmbRetray, &f.cmbWatch})
        c->onClick = [this, c] { comboCommitted(*c); };
    f.form.onCloseRequest = [this] { return close(); };
    f.form.onActivate = [this] { showCalibrateButton(); };

    LinkHooks& h = link_.hooks;
    h.tickShown = [this] { showConnectTime(); };
    h.showLiveAdc = [this] { showLiveAdc(); };
    // Re-enables the file buttons that togglePort and portOpened turned off, once the unit has
    // reported its version.
    h.versionHandled = [this] {
        form.panels.version = "Ver. " + unit_.version;
        form.openLogFile.enabled = true;
        form.closeLogFile.enabled = true;
        form.defecto.enabled = true;
    };
    h.imageDecoded = [this] { refreshAxisView(); };
    h.stateChanged = [this] { enableParameterControls(); };
    h.firmwareRefused = [this] {
        // Ends the tool with code 1, where the close paths use 0.
        if (hooks.endTool) hooks.endTool(1);
    };
}

// These are the azimuth choices; refreshAxisView swaps the total-rotation items per axis.
void SetupWindow::fillCombos() {
    fill(form.cmbTotal, {"500", "450", "360"}, "360");
    fill(form.CmbLeft, {"0", "180"}, "0");
    fill(form.CmbReso, {"10", "5", "3", "1", "0"}, "10");
    fill(form.cmbWatch, {"OFF", "30", "60", "90", "120", "180"}, "OFF");
    fill(form.CmbRetray, {"5", "4", "3", "2", "1"}, "5");
}

void SetupWindow::start(const std::vector<std::string>& arguments) {
    restartHub_ = false;
    form.mnuLoad.enabled = false;
    form.mnuSave.enabled = false;
    form.mnuDefault.enabled = false;
    form.openLogFile.enabled = false;
    form.closeLogFile.enabled = false;
    fillCombos();
    link_.setSendingAllowed(true);
    form.connected = false;
    form.form.visible = true;
    // Settings are read first, so a /C= argument below can override the stored auto-connect
    // choice.
    settings_.read(port_, dialogs_);
    autoConnect_ = settings_.autoConnect();
    link_.storedPassword = settings_.password();
    // "/C=" may appear anywhere in an argument, and the last one wins. Auto-connect is forced even
    // when the number does not parse and the port number stays as it was.
    for (const std::string& a : arguments) {
        const std::size_t at = a.find("/C=");
        if (at == std::string::npos) continue;
        if (const auto n = toWholeInt16(readNumber(std::string_view(a).substr(at + 3))))
            port_.setPortNumber(*n);
        autoConnect_ = true;
    }
    // A person who typed the port did not come from the hub.
    restartHub_ = startedByTheHub(arguments);
    enableParameterControls();
    if (autoConnect_) togglePort();
}

// The file buttons stay off until versionHandled turns them on. When opening fails, the error is
// shown and the form still redraws.
void SetupWindow::togglePort() {
    form.openLogFile.enabled = false;
    form.closeLogFile.enabled = false;
    form.defecto.enabled = false;
    if (port_.isOpen()) {
        link_.sayGoodbye();
        port_.close();
    } else if (const auto error = port_.open()) {
        dialogs_.message({error->description, "", MessageButtons::Ok, MessageIcon::Exclamation});
    }
    showPortState();
}

void SetupWindow::portOpened() {
    form.openLogFile.enabled = false;
    form.closeLogFile.enabled = false;
    form.defecto.enabled = false;
    showPortState();
}

void SetupWindow::showPortState() {
    const bool open = port_.isOpen();
    form.mnuPortOpen.checked = open;
    form.openComPort.enabled = !open;
    form.propiedades.enabled = !open;
    form.closeComPort.enabled = open;
    form.mnuLoad.enabled = open;
    form.mnuSave.enabled = open;
    form.mnuDefault.enabled = open;
    form.mnuProperties.enabled = !open;
    form.connected = open;
    // The link is told only when the port and the link disagree; if they already agree, the method
    // returns before enableParameterControls.
    if (open == (link_.state() != LinkState::Closed)) return;
    if (open) {
        form.panels.settings =
            "COM: " + std::to_string(port_.portNumber()) + " Parameters:" + port_.settings();
        // Each new connection starts on the azimuth axis.
        axis_ = Axis::Azimuth;
        link_.portOpened();
        // Stores whether the port was left open.
        settings_.writeAutoConnection(true);
    } else {
        link_.portClosed();
        form.panels.settings = "Port Close";
        form.panels.connectTime.clear();
        form.panels.version.clear();
        settings_.writeAutoConnection(false);
    }
    enableParameterControls();
}

void SetupWindow::showConnectTime() {
    form.panels.connectTime = " " + connectTimeText(link_.connectedMs());
}

// E.g. elevation, letter 'A' and 180 send command("FE", "A180"); returns the link's answer.
bool SetupWindow::sendAxisSetting(Axis axis, char letter, int value) {
    const char* prefix = axis == Axis::Azimuth ? "FA" : "FE";
    return link_.sendWrite(unit_commands::command(prefix, letter + std::to_string(value)));
}

void SetupWindow::refreshAxisView() {
    // Sending is switched off from here to the last line, so nothing reaches the unit while the
    // controls take the record's values.
    link_.setSendingAllowed(false);
    SetupForm& f = form;
    const bool az = axis_ == Axis::Azimuth;
    const AxisSetup& a = unit_.axis(static_cast<int>(axis_));
    f.frameAxis.caption = az ? "Azimuth Setup" : "Elevation Setup";
    f.CmdAzEl.caption = az ? "Elevation" : "Azimuth";
    f.cmdLimitCCW.caption = az ? "CCW" : "Down";
    f.CmdLimitCW.caption = az ? "CW" : "Up";
    f.lblAzEl.caption = az ? "Az" : "El";
    const char* name = az ? "Azimuth" : "Elevation";
    f.CmbLeft.toolTip =
        az ? "This is the left or CCW angle limit for the rotator"
           : "This is the low angle limit for the rotator. Normally it uses to be 0º";
    f.cmbTotal.toolTip = az ? "This is the total angle that the rotator can use. Normally it uses "
                              "to be 360º in most models"
                            : "This is the total angle that the rotator can use. Normally it uses "
                              "to be 90 or 180º";
    f.SliderCCW.toolTip = std::string(
                              "This is the min. ADC range value that we can use for the "
                              "calibration (") +
                          name + ") and it must be equal to the " +
                          (az ? "CCW/Left limit" : "Down limit");
    f.SliderCW.toolTip = std::string(
                             "This is the max. ADC range value that we can use for the "
                             "calibration (") +
                         name + ") and it must be equal to the " +
                         (az ? "CW/Right limit" : "Up limit");
    f.CmbReso.toolTip =
        "Angle tolerance accepted as correct for the pointing. On HF we suggest "
        "around 5-10 meanwhile on V/UHF 1-5";
    f.cmbWatch.toolTip = "This is a watch-dog timer (sec) that avoid overheating the rotator.";
    f.CmbRetray.toolTip = "Number of retries can be made for an appointing. We suggest 1-3";
    if (az) {
        f.cmbTotal.items = {"500", "450", "360"};
    } else {
        f.cmbTotal.items = {"90", "180"};
    }
    f.cmbTotal.text = std::to_string(a.totalRotation);
    f.CmbLeft.text = std::to_string(a.leftAngle);
    f.CmbReso.text = std::to_string(a.resolution);
    f.cmbWatch.text = std::to_string(a.watchdog);
    f.CmbRetray.text = std::to_string(a.attempts);
    f.lblCCWLimit.caption = "Limit = " + std::to_string(a.ccwLimit);
    f.lblCWLimit.caption = "Limit = " + std::to_string(a.cwLimit);
    f.SliderCCW.minimum = 0;
    // The slider ranges widen to hold the stored limit: a ccwLimit of 450 raises the CCW maximum
    // from 400 to 450, and a cwLimit of 550 lowers the CW minimum to 550.
    f.SliderCCW.maximum = std::max<int>(400, a.ccwLimit);
    f.SliderCCW.value = a.ccwLimit;
    f.SliderCW.minimum = std::min<int>(600, a.cwLimit);
    f.SliderCW.maximum = 1023;
    f.SliderCW.value = a.cwLimit;
    // CCW lamp: green below 30, yellow from 30 to 99, red from 100. CW lamp: green from 994,
    // yellow from 924 to 993, red below 924.
    f.LedCCW.colour = a.ccwLimit < 30 ? kLampGreen : a.ccwLimit >= 100 ? kLampRed : kLampYellow;
    f.LedCW.colour = a.cwLimit >= 994 ? kLampGreen : a.cwLimit < 924 ? kLampRed : kLampYellow;
    showLiveAdc();
    link_.setSendingAllowed(true);
}

void SetupWindow::showLiveAdc() {
    SetupForm& f = form;
    const bool az = axis_ == Axis::Azimuth;
    AxisSetup& a = unit_.axis(static_cast<int>(axis_));
    // The reading is clamped to 0..1023, and its angle is stored back into the record.
    const int r = std::clamp(a.liveAdc, 0, 1023);
    a.angle = angleOfReading(a, r);
    f.lblADC.caption = std::to_string(r);
    f.adcBar.value = r;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.1fº", a.angle);
    f.lblDisplay.caption = shown;
    f.framePosition.caption = unit_.pstMode
                                  ? "Position Feedback: ADC1:" + std::to_string(r) +
                                        " - ADC2:" + std::to_string(unit_.elevation.liveAdc)
                                  : "Position Feedback: " + std::to_string(r);
    (void)az;
    // CCW button: no colour below 120, light red from 120 to 479, red from 480. CW button: no
    // colour from 904, light red from 544 to 903, red below 544.
    f.cmdLimitCCW.backColour = r < 120    ? std::nullopt
                               : r >= 480 ? std::optional<Rgb>(kButtonRed)
                                          : std::optional<Rgb>(kButtonLightRed);
    f.CmdLimitCW.backColour = r >= 904  ? std::nullopt
                              : r < 544 ? std::optional<Rgb>(kButtonRed)
                                        : std::optional<Rgb>(kButtonLightRed);
}

void SetupWindow::enableParameterControls() {
    // The parameter controls are usable only while the link reads the image or shows live
    // readings.
    const bool on = link_.state() == LinkState::ReadImage || link_.state() == LinkState::LiveAdc;
    SetupForm& f = form;
    for (Control* c : std::initializer_list<Control*>{
             &f.frameAxis,    &f.framePosition, &f.frameRotator, &f.framePointing, &f.lblTotal,
             &f.lblLeft,      &f.lblReso,       &f.lblRetray,    &f.lblWatch,      &f.lblActualAdc,
             &f.cmbTotal,     &f.CmbLeft,       &f.CmbReso,      &f.CmbRetray,     &f.cmbWatch,
             &f.adcBar,       &f.lblADC,        &f.lblAzEl,      &f.lblDisplay,    &f.lblCCWLimit,
             &f.lblCWLimit,   &f.SliderCCW,     &f.SliderCW,     &f.cmdLimitCCW,   &f.CmdLimitCW,
             &f.cmdCalibrate, &f.CmdOffset,     &f.cmdAdvance,   &f.cmdOK,         &f.CmdCancel,
             &f.CmdAzEl})
        c->enabled = on;
    f.LedCCW.visible = on;
    f.LedCW.visible = on;
    // Runs after the loop, because its Az/El rule reads CmdCancel.enabled as just set.
    showCalibrateButton();
}

void SetupWindow::showCalibrateButton() {
    form.cmdCalibrate.visible = unit_.pstMode;
    // Without an elevation axis there is nothing to switch to.
    form.CmdAzEl.enabled = form.CmdCancel.enabled && unit_.hasElevation;
    // The password menu needs firmware above firmware::kPassword.
    form.mnuPassword.enabled = unit_.firmwareNumber > firmware::kPassword;
}

// Clamps the typed text per combo, writes the whole number into the axis record and sends it, but
// only when it differs from the stored value. Non-numeric text is ignored.
void SetupWindow::comboCommitted(ComboBox& combo) {
    SetupForm& f = form;
    const bool az = axis_ == Axis::Azimuth;
    AxisSetup& a = unit_.axis(static_cast<int>(axis_));
    std::string& text = combo.text;
    const double value = readNumber(text);
    std::int16_t* field = nullptr;
    char command = 0;
    std::string argument = text;
    if (&combo == &f.cmbTotal) {
        if (az && value > 500) text = "500";
        if (!az && value > 360) text = "360";
        field = &a.totalRotation;
        command = 'A';
    } else if (&combo == &f.CmbLeft) {
        if (value > (az ? 359 : 180)) text = "0";
        field = &a.leftAngle;
        command = 'O';
    } else if (&combo == &f.CmbReso) {
        // Azimuth clamps to the top of the range while elevation falls to 0: 45 typed on elevation
        // becomes "0" and is sent as R0 if the record held something else.
        if (value > 30) text = az ? "30" : "0";
        field = &a.resolution;
        command = 'R';
    } else if (&combo == &f.CmbRetray) {
        if (value > 10) text = az ? "10" : "0";
        field = &a.attempts;
        command = 'T';
    } else if (&combo == &f.cmbWatch) {
        // Any case of "off", or more than 180, shows OFF and is sent as 0.
        if (upperCase(text) == "OFF" || value > 180) text = "OFF";
        field = &a.watchdog;
        command = 'W';
    } else {
        return;
    }
    argument = text;
    if (&combo == &f.cmbWatch && upperCase(text) == "OFF") argument = "0";
    if (argument.empty() || !isNumericText(argument)) return;
    const auto rounded = toWholeInt16(readNumber(argument));
    // Below the range nothing fits the unit's memory; a rotation needs a degree.
    const int lowest = &combo == &f.cmbTotal ? 1 : 0;
    if (!rounded || *rounded < lowest || *rounded == *field) return;
    *field = *rounded;
    // The whole number the record now holds, so the unit and the window agree.
    sendAxisSetting(axis_, command, *rounded);
}

// Writes the limit, sends S or E and redraws; the redraw also sets the slider ranges again.
void SetupWindow::sliderMoved(bool ccw, int value) {
    AxisSetup& a = unit_.axis(static_cast<int>(axis_));
    (ccw ? a.ccwLimit : a.cwLimit) = static_cast<std::int16_t>(value);
    sendAxisSetting(axis_, ccw ? 'S' : 'E', value);
    refreshAxisView();
}

// Uses the reading last shown in lblADC, which is already clamped. A CCW limit must be below the
// stored CW limit, and a CW limit above the stored CCW limit.
void SetupWindow::setLimit(bool ccw) {
    if (!port_.isOpen()) return;
    const bool az = axis_ == Axis::Azimuth;
    AxisSetup& a = unit_.axis(static_cast<int>(axis_));
    const int r = static_cast<int>(readNumber(form.lblADC.caption));
    const bool possible = ccw ? r < a.cwLimit : r > a.ccwLimit;
    if (possible) {
        const std::string point = ccw ? (az ? "CCW/Left" : "Low") : (az ? "CW/Right" : "Upper");
        const std::string text =
            "For proper calibration, you must manually turn the antenna to "
            "the point you want to be considered as the " +
            point + " limit.\r\n\r\nOnce reached this point, press OK or Cancel\r\n";
        if (dialogs_.message({text, "", MessageButtons::OkCancel, MessageIcon::None}) ==
            MessageAnswer::Ok) {
            (ccw ? a.ccwLimit : a.cwLimit) = static_cast<std::int16_t>(r);
            sendAxisSetting(axis_, ccw ? 'S' : 'E', r);
            (ccw ? form.lblCCWLimit : form.lblCWLimit).caption = "Limit = " + std::to_string(r);
        }
    } else {
        const std::string refusal =
            ccw ? (az ? "CCW Limit not possible '=' or '>' than CW Limit"
                      : "Low Limit not possible '=' or '>' than Upper Limit")
                : (az ? "CW/Right Limit not possible '<' or '=' than CCW/Left Limit"
                      : "Upper Limit not possible '<' or '=' than Low Limit");
        if (dialogs_.message({refusal + "\r\nDo you want load default parameters?", "",
                              MessageButtons::OkCancel, MessageIcon::None}) == MessageAnswer::Ok) {
            // Defaults are the full range 0 and 1023, sent as two commands 200 ms apart.
            a.ccwLimit = 0;
            a.cwLimit = 1023;
            sendAxisSetting(axis_, 'S', 0);
            loop_.pause(200);
            sendAxisSetting(axis_, 'E', 1023);
        }
    }
    refreshAxisView();
}

void SetupWindow::limitCcw() {
    setLimit(true);
}

void SetupWindow::limitCw() {
    setLimit(false);
}

void SetupWindow::switchAxis() {
    axis_ = axis_ == Axis::Azimuth ? Axis::Elevation : Axis::Azimuth;
    refreshAxisView();
    showLiveAdc();
}

void SetupWindow::readButton() {
    link_.readAgain();
}

// Returns false if the link refuses the FW command; otherwise it waits, showing progress.
bool SetupWindow::saveButton() {
    if (!link_.sendWrite(unit_commands::command("FW"))) return false;
    link_.waitWithProgress();
    return true;
}

void SetupWindow::defaultConfiguration() {
    const MessageAnswer answer = dialogs_.message(
        {"Do you want to load default parameters?\r\nAll actual parameters will be lost\r\n", "",
         MessageButtons::YesNo, MessageIcon::Question});
    if (answer != MessageAnswer::Yes) return;
    // After the wait the image is read again, so the window shows the unit's restored values.
    link_.sendToUnit("FD");
    loop_.pause(kPauseMs);
    link_.waitWithProgress();
    link_.readImage();
}

// Returns false only on Abort, which leaves the tool running.
bool SetupWindow::close() {
    link_.abandonUpload();
    link_.sayGoodbye();
    if (port_.isOpen()) {
        std::int64_t waitedFrom = loop_.elapsedMs();
        // After kSendWaitMs without draining, the operator chooses: Abort stops, Ignore closes
        // anyway, Retry waits again. processEvents keeps the loop running meanwhile.
        while (port_.isOpen() && port_.outputPending() > 0) {
            if (loop_.elapsedMs() - waitedFrom >= kSendWaitMs) {
                const MessageAnswer answer =
                    dialogs_.message({"Imposible enviar los datos", "",
                                      MessageButtons::AbortRetryIgnore, MessageIcon::Question});
                if (answer == MessageAnswer::Abort) return false;
                if (answer == MessageAnswer::Ignore) break;
                waitedFrom = loop_.elapsedMs();
            }
            loop_.processEvents();
            loop_.pause(10);
        }
        port_.close();
    }
    link_.portClosed();
    // Restarts the hub only when start() found the tool was started by the hub.
    if (restartHub_ && hooks.restartHub) hooks.restartHub(port_.portNumber());
    if (hooks.endTool) hooks.endTool(0);
    return true;
}

void SetupWindow::closeAtOnce() {
    link_.abandonUpload();
    link_.sayGoodbye();
    if (port_.isOpen()) port_.close();
    link_.portClosed();
    // A signal is a logout or a kill: no window may come up after it.
    if (hooks.endTool) hooks.endTool(0);
}

void SetupWindow::serialEvent(int code) {
    // The link sees every event first, including send and receive, which show nothing here.
    link_.serialEvent(code);
    bool isError = false;
    const std::string text = serialEventText(code, isError);
    if (text.empty()) return;
    form.panels.status = "Estado:" + text;
    // An error goes to the lineError hook when one is set; otherwise a dialog asks, and Cancel
    // closes the port.
    if (isError && hooks.lineError) {
        hooks.lineError(code);
    } else if (isError) {
        dialogs_.beep();
        const MessageAnswer answer = dialogs_.message(
            {text, "Haga clic en Cancelar para salir, clic en Aceptar para ignorar.",
             MessageButtons::OkCancel, MessageIcon::None});
        if (answer == MessageAnswer::Cancel && port_.isOpen()) port_.close();
    }
    // A port that is gone, or that the operator closed here, shows closed.
    if (!port_.isOpen()) showPortState();
    // Every shown event restarts the 2 s countdown, so the status text stays up to 2 s after the
    // latest event.
    statusTimer_->start();
}

void SetupWindow::statusTimerTick() {
    form.panels.status = "Estado:";
    // Stopping here makes the timer fire once per event.
    statusTimer_->stop();
}

}  // namespace kolt
