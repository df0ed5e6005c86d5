#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/FormControls.h"
#include "hub/board/ZebBoard.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"

namespace kolt {

struct CalibrationTextBox : TextBox {
    Handler onLeave;
    void leave() const {
        if (reachable()) fireEvent(onLeave);
    }
};

// The "Calibration Form": the board's port, and per axis its two ends, its
// rotation, its low angle, its resolution and its attempts.
struct CalibrationWindow {
    FormState form;
    Label fraPort;
    Label PortLabel;
    ListControl CmbComPort;
    Label lblValue;
    CalibrationTextBox txtPort;
    Label lblHex;
    Button CmdTest;

    Label fraAxis;
    Label fraProperties;
    Label lblTotal;
    ComboBox cmbTotal;
    Label Label3;
    ComboBox CmbLeft;
    Label fraAdc;
    ProgressBar adcBar;
    Label lblAdcCaption;
    Label lblADC;
    Label lblAzEl;
    Label lblDisplay;
    Slider SliderCCW;
    Slider SliderCW;
    Label lblCCWLimit;
    Label lblCWLimit;
    Lamp LedCCW;
    Lamp LedCW;
    Button cmdLimitCCW;
    Button CmdLimitCW;
    Label fraAppointment;
    Label lblReso;
    ComboBox CmbReso;
    Label lblRetray;
    ComboBox CmbRetray;

    Button Command1;
    Button cmdCancel;
    Button cmdOK;

    CalibrationWindow();
};

// What the calibration form does: it edits the board's settings in place,
// shows the live reading, and writes the calibration on OK.
class BoardCalibration {
  public:
    struct Captions {
        std::string azimuthSetup = "Azimuth Setup";
        std::string elevationSetup = "Elevation Setup";
        std::string azimuth = "Azimuth";
        std::string elevation = "Elevation";
    };

    BoardCalibration(ZebBoard& board, Dialogs& dialogs, EventLoop& loop);

    // "Config" with the board as the model.
    void open();
    // The reading tick (RmrRead).
    void readTick();

    CalibrationWindow window;
    Captions captions;

    bool elevationPage() const { return page_ == 1; }
    int adcValue() const { return adcValue_; }
    Timer& readTimer() { return *readTimer_; }

  private:
    void load();
    void activate();
    void fillAxis();
    BoardAxisSettings& axis();
    void portChosen();
    void portTyped();
    void takeCombo(ComboBox& combo, int low, int high, int BoardAxisSettings::*field);
    void limitCcw();
    void limitCw();
    void switchAxis();
    void close(bool save);
    bool askAnyway(const std::string& text);
    void refuse(const std::string& text);
    void showPortAddress(unsigned address);

    ZebBoard& board_;
    Dialogs& dialogs_;
    std::unique_ptr<Timer> readTimer_;
    bool loaded_ = false;
    unsigned loadedBase_ = 0;
    int page_ = 0;
    int adcValue_ = 0;
    double position_ = 0;
    int calMin_ = 0;
    int calMax_ = 0;
};

}  // namespace kolt
