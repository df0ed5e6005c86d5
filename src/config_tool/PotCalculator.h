#pragma once

#include <memory>

#include "common/FormControls.h"
#include "config_tool/ConfigLink.h"
#include "config_tool/KoltUsbMemory.h"
#include "config_tool/SetupWindow.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"

namespace kolt {

// The two-stage feedback amplifier of a multi-turn potentiometer: from the
// pot's voltages at both ends, the readings each trimmer must give at the
// right-hand end.
struct AmplifierTargets {
    double gain = 0;
    double offset = 0;
    double adc1 = 0;  // the offset trimmer's reading (OT-1)
    double adc2 = 0;  // the gain trimmer's reading (GT-2)
    double v1 = 0;
    double v2 = 0;
};
AmplifierTargets amplifierTargets(double ccw, double cw, double ccwEdge, double cwEdge);

// The tuning indicator: how far a live reading is from its target.
struct TuningIndicator {
    std::string text;
    Rgb colour;
};
TuningIndicator tuningIndicator(int target, int reading);

inline constexpr Rgb kCalculatorGrey{224, 224, 224};
inline constexpr Rgb kCalculatorYellow{255, 255, 0};
inline constexpr Rgb kCalculatorGreen{0, 192, 0};
inline constexpr Rgb kCalculatorOrange{255, 192, 128};
inline constexpr Rgb kBlack{0, 0, 0};

// "KOLT-USB Multi-Turn Pot calculator": the walk-through of the set-up, from
// the voltages to both ends of travel.
class PotCalculator {
  public:
    PotCalculator(EventLoop& loop, Dialogs& dialogs, ConfigurationLink& link, UnitParameters& unit,
                  SetupWindow& setup);
    ~PotCalculator();

    FormState form;
    Label frameInput, lblCCWLimit, lblCWLimit, lblCCWEdge, lblCWEdge;
    TextBox txtCCWLimit, txtCWLimit, txtCCW_off, txtCW_off;
    Label frameOutput, lblOffsetTrimmer, lblGainTrimmer, lblADC1, lblADC2;
    Label lblGainCaption, lblGain, lblOffsetCaption, lblOffset;
    Label LblMsg1a, LblMsg1b, LblMsg1c, LblMsg2, lblF1F2, lblAdc, lblOK;
    ProgressBar bar;
    Control pictureGain, pictureOffset;
    bool frameBorderShown = true;
    Button cmdDefault, cmdCalculate, cmdPrevious, cmdNext, cmdReset;

    void open();
    void hide();
    void reset();
    void defaultLimits();
    void calculate();
    void next();
    void previous();
    void showPhase();
    // The timers' ticks.
    void messageTick();
    void blinkTick();

    int phase() const { return phase_; }
    const AmplifierTargets& targets() const { return targets_; }
    int adcMax() const { return adcMax_; }
    int adcMin() const { return adcMin_; }
    Timer& blinkTimer() { return *blink_; }
    Timer& messageTimer() { return *message_; }

  private:
    int target(int which) const;
    bool confirm(const std::string& text);

    Dialogs& dialogs_;
    ConfigurationLink& link_;
    UnitParameters& unit_;
    SetupWindow& setup_;
    std::unique_ptr<Timer> blink_;
    std::unique_ptr<Timer> message_;
    int phase_ = 0;
    AmplifierTargets targets_;
    int adcMax_ = 0;
    int adcMin_ = 0;
    bool blinkOn_ = false;
};

}  // namespace kolt
