/*
 * Works out, from a multi-turn pot's voltages at both travel limits, the ADC readings that the
 * amplifier's gain and offset trimmers must give, then walks the operator through setting them
 * against live readings. phase_ runs 0 (enter voltages), 1 (turn to the right limit), 2 (gain
 * trimmer), 3 (offset trimmer), 4 (turn to the left limit); calculate() moves from 0 to 1, next()
 * and previous() step, and showPhase() redraws the controls for the current phase. While the
 * window is open, a 500 ms blink timer animates it and a 1 s message timer compares the record's
 * live ADC values with the targets. The last step stores the CCW limit in the shared record, sends
 * a command through the link and updates the setup window's label.
 */
#include "config_tool/PotCalculator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/NumericText.h"

namespace kolt {

namespace {

// The voltages as typed; a decimal comma is taken as a point.
double volts(const TextBox& box) {
    // Works on a copy, so the box keeps what was typed; "2,8" is read as 2.8.
    std::string text = box.text;
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    return readNumber(text);
}

// Gain and offset are shown with exactly three decimals.
std::string threeDecimals(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// Passes the value through roundHalfEven before lround, and all targets shown and compared go
// through this same path.
int rounded(double v) {
    return static_cast<int>(std::lround(roundHalfEven(v)));
}

}  // namespace

// With the defaults ccw 2.8, cw 3.3, ccwEdge 0.9, cwEdge 4.8: gain = 3.9*0.5*5.6/3.9 = 2.8, and
// offset = 3.9*2.8/2.8 - 0.9/5.6 ≈ 3.739. Equal edges would divide by zero, which calculate()
// refuses beforehand.
AmplifierTargets amplifierTargets(double ccw, double cw, double ccwEdge, double cwEdge) {
    AmplifierTargets t;
    t.gain = 3.9 * (cw - ccw) * 5.6 / (cwEdge - ccwEdge);
    t.offset = 3.9 * ccw / t.gain - ccwEdge / 5.6;
    // Step by step as the walk-through always did: the last step that fits decides.
    for (double v = ccw; v <= cw + 0.1; v += 0.1) {
        // At v = 3.3 with those numbers, f ≈ 4.596 and g = 4.8, so adc2 ≈ 941.4 and adc1 ≈ 983.0.
        // The loop may also take a step just past cw, and if no step fits, the four results stay
        // 0.
        const double f = v / t.gain * 3.9;
        const double g = (f - t.offset) * 5.6;
        if (g >= 0 && f * 1024 / 5 <= 1024) {
            t.adc2 = f * 1024 / 5;
            t.v2 = f;
            t.adc1 = g * 1024 / 5;
            t.v1 = g;
        }
    }
    return t;
}

// Example: target 941 and reading 900 give d = -41 and n = 4, orange, with four extra '>' in front
// and four spaces after. Within ±4 the text is green, at 5 to 9 yellow, and beyond that orange;
// the arrow count is capped at 20.
TuningIndicator tuningIndicator(int target, int reading) {
    const int d = reading - target;
    const int n = std::min(20, rounded(std::abs(d) / 10.0));
    const std::string b = std::to_string(reading);
    if (std::abs(d) <= 4) return {">> " + b + " <<", kCalculatorGreen};
    const Rgb colour = std::abs(d) > 9 ? kCalculatorOrange : kCalculatorYellow;
    const auto count = static_cast<std::size_t>(n);
    // Arrows on one side are balanced by spaces on the other, so the text keeps one width for a
    // given distance.
    if (reading < target)
        return {std::string(count, '>') + ">>  " + b + "  >>" + std::string(count, ' '), colour};
    return {std::string(count, ' ') + "<<  " + b + "  <<" + std::string(count, '<'), colour};
}

// Both timers are made from the loop and configured here but not started; open() starts blink_ and
// calculate() starts message_.
PotCalculator::PotCalculator(EventLoop& loop, Dialogs& dialogs, ConfigurationLink& link,
                             UnitParameters& unit, SetupWindow& setup)
    : dialogs_(dialogs),
      link_(link),
      unit_(unit),
      setup_(setup),
      blink_(loop.createTimer()),
      message_(loop.createTimer()) {
    form.caption = "KOLT-USB Multi-Turn Pot calculator";
    form.centred = true;
    frameInput.caption = "J4 Input Voltage (J4-5)";
    lblCCWLimit.caption = "CCW/Left Limit:";
    lblCWLimit.caption = "CW/Right Limit:";
    lblCCWEdge.caption = "CCW Edge Voltage:";
    lblCWEdge.caption = "CW Edge Voltage:";
    txtCCWLimit.toolTip =
        "Enter the voltage feedback of the rotor at the Left/CCW Limit you want "
        "to use";
    txtCWLimit.toolTip =
        "Enter the voltage feedback of the rotor at the Right/CW Limit you want "
        "to use";
    // The amplifier's edges are fixed by its board.
    lblCCWEdge.visible = lblCWEdge.visible = txtCCW_off.visible = txtCW_off.visible = false;
    frameOutput.caption = "ADC values calculated";
    lblOffsetTrimmer.caption = "OT-1 (Offset Trimmer):";
    lblGainTrimmer.caption = "GT-2 (Gain trimmer):";
    lblGainCaption.caption = "Amp GAIN:";
    lblOffsetCaption.caption = "Amp OFFSET:";
    // calculate() still fills lblGain and lblOffset while they are hidden.
    lblGainCaption.visible = lblGain.visible = lblOffsetCaption.visible = lblOffset.visible = false;
    bar.maximum = 1023;
    cmdDefault.caption = "Default limits";
    cmdCalculate.caption = "Calculate";
    cmdPrevious.caption = "Previous";
    cmdNext.caption = "Next";
    cmdReset.caption = "Reset";
    cmdDefault.onClick = [this] { defaultLimits(); };
    cmdCalculate.onClick = [this] { calculate(); };
    cmdPrevious.onClick = [this] { previous(); };
    cmdNext.onClick = [this] { next(); };
    cmdReset.onClick = [this] { reset(); };
    // Closing only hides the window, so its phase and targets remain until the next open() resets
    // them.
    form.onCloseRequest = [this] {
        hide();
        return true;
    };
    blink_->setInterval(500);
    blink_->setHandler([this] { blinkTick(); });
    message_->setInterval(1000);
    message_->setHandler([this] { messageTick(); });
}

PotCalculator::~PotCalculator() = default;

// Reset first, so every opening starts at phase 0 with the default voltages; the message timer
// waits for calculate().
void PotCalculator::open() {
    reset();
    form.visible = true;
    blink_->start();
}

// Hidden, it waits for nothing: its timers stop.
void PotCalculator::hide() {
    form.visible = false;
    blink_->stop();
    message_->stop();
}

void PotCalculator::reset() {
    phase_ = 0;
    defaultLimits();
    showPhase();
}

// Overwrites whatever was typed, including the hidden edge boxes.
void PotCalculator::defaultLimits() {
    txtCCWLimit.text = "2.8";
    txtCWLimit.text = "3.3";
    txtCCW_off.text = "0.9";
    txtCW_off.text = "4.8";
}

// Phase goes to 0 first, so a refusal leaves the entry phase redrawn. The limits are checked in
// this order, and each must lie strictly between 0 and 5 V.
void PotCalculator::calculate() {
    phase_ = 0;
    const double ccw = volts(txtCCWLimit);
    const double cw = volts(txtCWLimit);
    const char* refusal = nullptr;
    if (!(ccw > 0 && ccw < 5)) {
        refusal = "The Voltage at CCW/Left Limit must be > 0 and < 5V";
    } else if (!(cw > 0 && cw < 5)) {
        refusal = "The Voltage at CW/Right Limit must be > 0 and < 5V";
    } else if (!(ccw < cw)) {
        refusal =
            "The Voltage at CW/Right limit must greater than the voltage at the CCW/Left "
            "Limit.";
    }
    // Read even though their boxes are hidden, so they always hold 0.9 and 4.8 unless set by code.
    const double ccwEdge = volts(txtCCW_off);
    const double cwEdge = volts(txtCW_off);
    // Edges that are equal would divide by nothing.
    if (!refusal && !(cwEdge > ccwEdge))
        refusal = "The CW edge voltage must be greater than the CCW edge voltage.";
    if (refusal) {
        dialogs_.message({std::string(refusal) + "\r\n\r\nTry again!", "", MessageButtons::Ok,
                          MessageIcon::Critical});
        showPhase();
        return;
    }
    targets_ = amplifierTargets(ccw, cw, ccwEdge, cwEdge);
    lblGain.caption = threeDecimals(targets_.gain);
    lblOffset.caption = threeDecimals(targets_.offset);
    lblADC1.caption = std::to_string(rounded(targets_.adc1));
    lblADC2.caption = std::to_string(rounded(targets_.adc2));
    // The targets are fixed now; phase 1 begins and the once-a-second tuning check starts.
    phase_ = 1;
    showPhase();
    message_->start();
}

// 1 picks the offset trimmer's target; any other value picks the gain trimmer's.
int PotCalculator::target(int which) const {
    return rounded(which == 1 ? targets_.adc1 : targets_.adc2);
}

// Only a Yes answer counts as consent.
bool PotCalculator::confirm(const std::string& text) {
    return dialogs_.message({text + "\r\n\r\nDo you want to use this setting?", "",
                             MessageButtons::YesNo, MessageIcon::Question}) == MessageAnswer::Yes;
}

// Phase is advanced first, and each branch puts it back if the operator declines. A reading 20 or
// more away from its target asks for consent: target 941 with reading 925 passes silently, 915
// asks.
void PotCalculator::next() {
    const int left = phase_;
    ++phase_;
    // Both are read before the branch: the azimuth channel is the offset stage's reading (ADC1),
    // and the elevation channel is the gain stage's (ADC2).
    const int adc1 = unit_.azimuth.liveAdc;
    const int adc2 = unit_.elevation.liveAdc;
    if (left == 2) {
        if (std::abs(adc2 - target(2)) >= 20 &&
            !confirm("POT1 (Gain) does not seem to have been set correctly"))
            phase_ = 2;
    } else if (left == 3) {
        if (std::abs(adc1 - target(1)) >= 20 &&
            !confirm("POT2 (Offset) does not seem to have been set correctly")) {
            phase_ = 3;
            showPhase();
            return;
        }
        // The right-hand reading is kept so the left limit can be checked against it, then the
        // setup window asks for the CW limit.
        adcMax_ = adc1;
        setup_.limitCw();
    } else if (left == 4) {
        // When adcMax_ is below the reading, phase stays at 5, for which showPhase changes
        // nothing.
        if (adcMax_ >= adc1) {
            if (confirm("Calibration done correctly")) {
                adcMin_ = adc1;
                unit_.azimuth.ccwLimit = static_cast<std::int16_t>(adcMin_);
                link_.sendToUnit("FAS");
                setup_.form.lblCCWLimit.caption = "Limit = " + std::to_string(adcMin_);
                dialogs_.message(
                    {"You have adjusted correctly the rotor, you can SAVE the new "
                     "setting",
                     "", MessageButtons::Ok, MessageIcon::Information});
                hide();
            } else {
                phase_ = 4;
            }
        }
    }
    showPhase();
}

// At phase 2 or lower it does not step back; it only re-enables Calculate. From 3 or 4 it goes
// back one phase.
void PotCalculator::previous() {
    if (phase_ <= 2) {
        cmdCalculate.enabled = true;
        return;
    }
    --phase_;
    showPhase();
}

// Each case sets every control that the phase depends on, because any earlier phase may have
// changed it.
void PotCalculator::showPhase() {
    auto targetsLook = [this](bool on, const Rgb& colour) {
        lblADC1.enabled = lblADC2.enabled = on;
        lblADC1.backColour = lblADC2.backColour = colour;
    };
    auto readingShown = [this](bool on) { bar.visible = lblAdc.visible = lblOK.visible = on; };
    switch (phase_) {
        case 0:
            LblMsg1a.caption = "You must set both voltages limits you want";
            LblMsg1b.caption = "to use at the rotator limits (CCW and CW)";
            LblMsg2.caption = "Press <Calculate> when both limits are introduced.";
            cmdCalculate.enabled = cmdDefault.enabled = true;
            cmdNext.enabled = cmdPrevious.enabled = false;
            txtCCWLimit.enabled = txtCWLimit.enabled = true;
            txtCCWLimit.backColour = txtCWLimit.backColour = kCalculatorYellow;
            targetsLook(false, kCalculatorGrey);
            readingShown(false);
            pictureGain.visible = pictureOffset.visible = false;
            lblF1F2.visible = false;
            LblMsg1c.caption.clear();
            LblMsg1c.visible = true;
            break;
        case 1:
            LblMsg1a.caption = "Turn the rotator manually to the Right Limit";
            LblMsg1b.caption = "Use F1/F2 to move it";
            LblMsg2.caption = "Press <Next> when the rotor is at this Right Limit";
            lblF1F2.visible = true;
            lblF1F2.caption = "Move to the CW/Right limit";
            cmdNext.enabled = true;
            cmdCalculate.enabled = cmdDefault.enabled = cmdPrevious.enabled = false;
            targetsLook(true, kCalculatorGreen);
            txtCCWLimit.backColour = txtCWLimit.backColour = kCalculatorGrey;
            txtCCWLimit.enabled = txtCWLimit.enabled = false;
            readingShown(false);
            pictureGain.visible = pictureOffset.visible = false;
            lblGainTrimmer.bold = lblOffsetTrimmer.bold = false;
            break;
        case 2:
        case 3: {
            const bool gain = phase_ == 2;
            LblMsg1a.caption = gain ? "Adjust POT1 (Gain Trimmer) until you read:"
                                    : "Adjust POT2 (Offset Trimmer) until you read:";
            // The message line shows the target copied from the label that calculate() filled.
            LblMsg1b.caption = gain ? lblADC2.caption : lblADC1.caption;
            LblMsg2.caption = "Press <Next> when the adjustment was done";
            lblF1F2.visible = false;
            readingShown(true);
            pictureGain.visible = gain;
            pictureOffset.visible = !gain;
            lblADC1.enabled = lblADC2.enabled = true;
            lblADC2.backColour = gain ? kCalculatorYellow : kCalculatorGrey;
            lblADC1.backColour = gain ? kCalculatorGrey : kCalculatorYellow;
            lblAdc.caption = gain ? "ADC2" : "ADC1";
            lblAdc.backColour = kCalculatorYellow;
            lblGainTrimmer.bold = gain;
            lblOffsetTrimmer.bold = !gain;
            cmdNext.enabled = cmdPrevious.enabled = true;
            break;
        }
        case 4:
            LblMsg1a.caption = "Move the rotator to";
            LblMsg1b.caption = "CCW/Left Limit";
            LblMsg2.caption = "Press <Next> when the rotor is at this left limit";
            readingShown(false);
            pictureGain.visible = pictureOffset.visible = false;
            targetsLook(true, kCalculatorGrey);
            lblGainTrimmer.bold = lblOffsetTrimmer.bold = false;
            cmdNext.enabled = cmdPrevious.enabled = true;
            break;
        default:
            break;  // past the end: nothing more to show
    }
}

// Runs only while a trimmer is being set, pairing phase 2 with the elevation reading and adc2, and
// phase 3 with the azimuth reading and adc1, as next() does.
void PotCalculator::messageTick() {
    if (phase_ != 2 && phase_ != 3) return;
    const int which = phase_ == 2 ? 2 : 1;
    const int reading = which == 2 ? unit_.elevation.liveAdc : unit_.azimuth.liveAdc;
    const TuningIndicator shown = tuningIndicator(target(which), reading);
    lblOK.caption = shown.text;
    lblOK.backColour = shown.colour;
}

void PotCalculator::blinkTick() {
    blinkOn_ = !blinkOn_;
    // The frame border blinks only in phase 0 and stays shown in every other phase.
    frameBorderShown = phase_ != 0 || blinkOn_;
    if (phase_ == 0) return;
    if (phase_ == 1) {
        lblF1F2.backColour = blinkOn_ ? std::optional<Rgb>(kCalculatorGreen) : std::nullopt;
    } else if (phase_ == 2 || phase_ == 3) {
        // Mirrors the setup window's ADC bar while a trimmer is being set.
        bar.value = setup_.form.adcBar.value;
        LblMsg1b.foreColour = blinkOn_ ? kCalculatorGreen : kBlack;
    } else {
        // Phase 4 and beyond stop the flashing of the message line.
        LblMsg1b.backColour.reset();
        LblMsg1b.foreColour = kBlack;
    }
}

}  // namespace kolt
