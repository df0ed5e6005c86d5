/*
 * Runs the board's calibration form: the constructor wires each control to a handler, open() loads
 * the page once and then refreshes it on every showing, and a 500 ms timer repaints the live
 * reading. Every edit writes straight into the current axis of board_.settings(), the azimuth on
 * page 0 and the elevation on page 1, which axis() picks on each call. switchAxis() flips the page
 * and refills the controls from the other axis. OK asks the board to save the calibration before
 * hiding the form, while Cancel and the close box only stop the timer and hide it, so edits
 * already made stay in memory.
 */
#include "hub/board/BoardCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/NumericText.h"

namespace kolt {

namespace {

constexpr Rgb kGreen{0, 192, 0};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kLightRed{255, 192, 192};
constexpr Rgb kLightGreen{192, 255, 192};
constexpr Rgb kLightBlue{192, 192, 255};

constexpr const char* kCcwTitle = "Incorrect Left/CCW/Down Limit calibration!";
constexpr const char* kCwTitle = "Incorrect Right/CW/Up Limit calibration!";

std::string limitText(int value) {
    return "Limit = " + std::to_string(value);
}

// Shows the value even when no item matches it; listIndex is then -1. For example, value 7 against
// {"1", "3", "5", "10"} shows "7" with no item selected.
void setItems(ListControl& list, std::vector<std::string> items, int value) {
    list.items = std::move(items);
    list.text = std::to_string(value);
    const auto at = std::find(list.items.begin(), list.items.end(), list.text);
    list.listIndex = at == list.items.end() ? -1 : static_cast<int>(at - list.items.begin());
}

}  // namespace

CalibrationWindow::CalibrationWindow() {
    fraPort.caption = "Comunication Port";
    PortLabel.caption = "Comunicacion Port :";
    lblValue.caption = "Value :";
    txtPort.maxLength = 4;
    lblHex.caption = "(Hex)";
    CmdTest.caption = "Test";
    fraProperties.caption = "Rotator properties";
    lblTotal.caption = "Total Rotation :";
    fraAdc.caption = "ADC Value";
    lblAdcCaption.caption = "Actual ADC Value:";
    cmdLimitCCW.caption = "CCW";
    CmdLimitCW.caption = "CW";
    fraAppointment.caption = "Appointment";
    lblReso.caption = "Resolution Stop:";
    lblRetray.caption = "Max. appoinment. retray:";
    Command1.caption = "Elevation";
    cmdCancel.caption = "Cancel";
    cmdOK.caption = "OK";
}

// The timer is only configured here; activate() starts it and close() stops it, so the reading
// runs only while the form is open.
BoardCalibration::BoardCalibration(ZebBoard& board, Dialogs& dialogs, EventLoop& loop)
    : board_(board), dialogs_(dialogs), readTimer_(loop.createTimer()) {
    readTimer_->setInterval(500);
    readTimer_->setHandler([this] { readTick(); });
    CalibrationWindow& w = window;
    w.CmbComPort.onClick = [this] { portChosen(); };
    w.CmdTest.onClick = [this] { portTyped(); };
    w.txtPort.onLeave = [this] { portTyped(); };
    w.CmbLeft.onClick = [this] {
        takeCombo(window.CmbLeft, 0, 359, &BoardAxisSettings::leftAngle);
    };
    w.CmbRetray.onClick = [this] {
        takeCombo(window.CmbRetray, 0, 5, &BoardAxisSettings::maxRetray);
    };
    w.CmbReso.onClick = [this] {
        takeCombo(window.CmbReso, 0, 10, &BoardAxisSettings::resolution);
    };
    // The allowed range follows the page at the moment of the click: 45 to 180 degrees for
    // elevation, 90 to 500 for azimuth.
    w.cmbTotal.onClick = [this] {
        if (elevationPage()) {
            takeCombo(window.cmbTotal, 45, 180, &BoardAxisSettings::rotationAngle);
        } else {
            takeCombo(window.cmbTotal, 90, 500, &BoardAxisSettings::rotationAngle);
        }
    };
    // Slider moves take effect in the settings at once, with no range check beyond the slider's
    // own bounds.
    w.SliderCCW.onChange = [this](int value) {
        axis().adMin = value;
        window.lblCCWLimit.caption = limitText(value);
    };
    w.SliderCW.onChange = [this](int value) {
        axis().adMax = value;
        window.lblCWLimit.caption = limitText(value);
    };
    w.cmdLimitCCW.onClick = [this] { limitCcw(); };
    w.CmdLimitCW.onClick = [this] { limitCw(); };
    w.Command1.onClick = [this] { switchAxis(); };
    w.cmdOK.onClick = [this] { close(true); };
    w.cmdCancel.onClick = [this] { close(false); };
    w.form.onCloseRequest = [this] {
        close(false);
        return true;
    };
}

BoardAxisSettings& BoardCalibration::axis() {
    BoardSettings& s = board_.settings();
    return elevationPage() ? s.elevation : s.azimuth;
}

// load() runs only on the first open. Every open then goes through activate(), which refills from
// the current settings.
void BoardCalibration::open() {
    if (!loaded_) load();
    activate();
    dialogs_.showWindow(window.form);
}

// portAddressText gives upper-case hex, so "3BC" can match. Any other address is shown as
// "Custom".
void BoardCalibration::showPortAddress(unsigned address) {
    const std::string hex = portAddressText(address);
    window.txtPort.text = hex;
    const char* entry = hex == "378"   ? "LPT1"
                        : hex == "278" ? "LPT2"
                        : hex == "3BC" ? "LPT3"
                                       : "Custom";
    window.CmbComPort.text = entry;
    const auto& items = window.CmbComPort.items;
    const auto at = std::find(items.begin(), items.end(), entry);
    window.CmbComPort.listIndex = at == items.end() ? -1 : static_cast<int>(at - items.begin());
}

void BoardCalibration::load() {
    loaded_ = true;
    page_ = 0;
    window.adcBar.minimum = 0;
    // activate() sets this again on every open using a different test of the model, and that value
    // is the one seen after each open.
    window.Command1.enabled = board_.settings().model == 2;
    window.CmbComPort.items = {"LPT1", "LPT2", "LPT3", "Custom"};
    loadedBase_ = board_.settings().baseAddress;
    showPortAddress(loadedBase_);
    fillAxis();
}

void BoardCalibration::activate() {
    readTimer_->start();
    window.Command1.enabled = board_.settings().model != 1;
    fillAxis();
    // Shows the address read at the first load, not one set later through portChosen or portTyped.
    showPortAddress(loadedBase_);
    window.CmbComPort.enabled = window.txtPort.enabled = window.CmdTest.enabled = true;
}

// Both pages share the same controls, so every list, caption and slider is rewritten from
// whichever axis axis() now returns.
void BoardCalibration::fillAxis() {
    CalibrationWindow& w = window;
    // The hub keeps one board, and never numbers it here.
    w.form.caption = "Calibration Board Nº 0";
    const BoardAxisSettings& a = axis();
    if (elevationPage()) {
        w.fraAxis.caption = captions.elevationSetup;
        w.lblAzEl.caption = "El";
        w.Label3.caption = "Down Limit:";
        setItems(w.cmbTotal, {"45", "90", "180"}, a.rotationAngle);
        setItems(w.CmbLeft, {"0"}, a.leftAngle);
        setItems(w.CmbReso, {"0", "1", "3", "5", "10"}, a.resolution);
    } else {
        w.fraAxis.caption = captions.azimuthSetup;
        w.lblAzEl.caption = "Az";
        w.Label3.caption = "Left Limit:";
        setItems(w.cmbTotal, {"90", "180", "360", "430", "500"}, a.rotationAngle);
        setItems(w.CmbLeft, {"0", "180"}, a.leftAngle);
        setItems(w.CmbReso, {"1", "3", "5", "10"}, a.resolution);
    }
    setItems(w.CmbRetray, {"1", "2", "3", "4", "5"}, a.maxRetray);
    w.lblCCWLimit.caption = limitText(a.adMin);
    // The bounds only widen, so that the slider can hold the stored value. For example, adMin 60
    // with a maximum of 50 raises the maximum to 60.
    w.SliderCCW.maximum = std::max(w.SliderCCW.maximum, a.adMin);
    w.SliderCCW.value = a.adMin;
    w.lblCWLimit.caption = limitText(a.adMax);
    w.SliderCW.minimum = std::min(w.SliderCW.minimum, a.adMax);
    w.SliderCW.value = a.adMax;
}

// Text that isn't a number, or that rounds outside low..high, is ignored and leaves the setting as
// it was. "2.5" rounds half-to-even to 2, so it is stored in a 0..5 field.
void BoardCalibration::takeCombo(ComboBox& combo, int low, int high,
                                 int BoardAxisSettings::*field) {
    const double v = readNumberOrNaN(combo.text);
    if (std::isnan(v)) return;
    const double whole = roundHalfEven(v);
    if (whole < low || whole > high) return;
    axis().*field = static_cast<int>(whole);
}

// A named LPT entry fixes its address and locks the text box. "Custom" unlocks the box and puts
// "8400" in it when its text is shorter than four characters, but it applies no address until
// portTyped runs.
void BoardCalibration::portChosen() {
    CalibrationWindow& w = window;
    const std::string& entry = w.CmbComPort.text;
    const char* address = entry == "LPT1"   ? "378"
                          : entry == "LPT2" ? "278"
                          : entry == "LPT3" ? "3BC"
                                            : nullptr;
    if (address) {
        w.txtPort.text = address;
        w.txtPort.enabled = false;
        w.CmdTest.enabled = false;
        board_.setBaseAddress(parsePortAddress(address));
        return;
    }
    if (w.txtPort.text.size() < 4) w.txtPort.text = "8400";
    w.txtPort.enabled = true;
    w.CmdTest.enabled = false;
}

void BoardCalibration::portTyped() {
    const std::string& text = window.txtPort.text;
    // Only three or four characters are taken as a hex address; any other length resets the box to
    // "8400" and sets nothing on the board.
    if (text.size() == 3 || text.size() == 4) {
        board_.setBaseAddress(parsePortAddress(text));
    } else {
        window.txtPort.text = "8400";
    }
}

bool BoardCalibration::askAnyway(const std::string& text) {
    return dialogs_.message({text, "Calibration Form", MessageButtons::YesNo,
                             MessageIcon::Question}) == MessageAnswer::Yes;
}

void BoardCalibration::refuse(const std::string& text) {
    dialogs_.message({text, "Calibration Form", MessageButtons::Ok, MessageIcon::Critical});
}

void BoardCalibration::limitCcw() {
    CalibrationWindow& w = window;
    // Uses the reading stored by the last readTick, not a fresh read.
    const int r = adcValue_;
    // Above the slider's range the operator may still confirm the value, but the refusal below
    // cannot be overridden: the CCW end must stay below adMax.
    if (r > w.SliderCCW.maximum &&
        !askAnyway(std::string(kCcwTitle) + "\n\nThis limit should be <= than " +
                   std::to_string(w.SliderCCW.maximum) +
                   "\n\nDo you want to save it in any way?!")) {
        return;
    }
    BoardAxisSettings& a = axis();
    if (r >= a.adMax) {
        refuse(std::string(kCcwTitle) +
               "\n\nThis limit can not be greater than the Right/CW/Up Limit");
        return;
    }
    a.adMin = r;
    w.lblCCWLimit.caption = limitText(r);
    w.SliderCCW.maximum = std::max(w.SliderCCW.maximum, r);
    w.SliderCCW.value = r;
}

void BoardCalibration::limitCw() {
    CalibrationWindow& w = window;
    const int r = adcValue_;
    if (r < w.SliderCW.minimum &&
        !askAnyway(std::string(kCwTitle) + "\n\nThis limit should be => than " +
                   std::to_string(w.SliderCW.minimum) +
                   "\n\nDo you want to save it in any way?!")) {
        return;
    }
    BoardAxisSettings& a = axis();
    // Unlike the CCW end, the CW end is refused when it equals the other end.
    if (r > a.adMin) {
        a.adMax = r;
        w.lblCWLimit.caption = limitText(r);
        w.SliderCW.maximum = std::max(w.SliderCW.maximum, r);
        w.SliderCW.value = r;
    } else {
        refuse(std::string(kCwTitle) +
               "\n\nThis limit can not be smaller than the left/CCW/Down Limit\n\n"
               "Maybe you should adjust some trimmer for a proper hardware calibration!");
    }
}

// Reads no port itself; it shows the values BoardIo last stored for the current page, clamped to
// 0..1023.
void BoardCalibration::readTick() {
    CalibrationWindow& w = window;
    const BoardIo& io = board_.io();
    const BoardAxisSettings& a = axis();
    adcValue_ = std::clamp(elevationPage() ? io.elevationAdc : io.azimuthAdc, 0, 1023);
    position_ = elevationPage() ? io.elevationPosition : io.azimuthPosition;
    calMin_ = a.adMin;
    calMax_ = a.adMax;
    // Colours the calibrated ends, not the live reading. CCW is green below 30, yellow from 30 to
    // 49 and red from 50. CW is green from 994, yellow from 974 to 993 and red below 974.
    w.LedCCW.colour = calMin_ < 30 ? kGreen : calMin_ >= 50 ? kRed : kYellow;
    w.LedCW.colour = calMax_ >= 994 ? kGreen : calMax_ < 974 ? kRed : kYellow;
    w.lblADC.caption = std::to_string(adcValue_);
    w.adcBar.value = adcValue_;
    char text[32];
    std::snprintf(text, sizeof text, "%.1fº", position_);
    w.lblDisplay.caption = text;
    // The set-limit buttons warn by the live reading. CCW is plain below 120, light red from 120
    // to 479 and red from 480. CW is plain from 904, light red from 544 to 903 and red below 544.
    if (adcValue_ < 120)
        w.cmdLimitCCW.backColour.reset();
    else
        w.cmdLimitCCW.backColour = adcValue_ >= 480 ? kRed : kLightRed;
    if (adcValue_ >= 904)
        w.CmdLimitCW.backColour.reset();
    else
        w.CmdLimitCW.backColour = adcValue_ < 544 ? kRed : kLightRed;
}

// The button's caption names the page it leads to next. Leaving elevation shows "Elevation",
// because the page is now azimuth.
void BoardCalibration::switchAxis() {
    if (elevationPage()) {
        window.Command1.caption = captions.elevation;
        window.Command1.backColour = kLightBlue;
        page_ = 0;
    } else {
        window.Command1.caption = captions.azimuth;
        window.Command1.backColour = kLightGreen;
        page_ = 1;
    }
    fillAxis();
}

void BoardCalibration::close(bool save) {
    if (save) board_.saveCalibration();
    readTimer_->stop();
    dialogs_.hideWindow(window.form);
}

}  // namespace kolt
