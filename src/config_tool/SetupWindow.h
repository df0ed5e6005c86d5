#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/FormControls.h"
#include "config_tool/ConfigLink.h"
#include "config_tool/KoltUsbMemory.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/SerialPort.h"

namespace kolt {

class ToolSettings;

struct ToolbarButton : Button {
    std::string key;
};

// The status bar's four panels.
struct StatusPanels {
    std::string status = "Status:";
    std::string settings = "Port Close";
    std::string version;
    std::string connectTime;
};

// The colours the window shows.
inline constexpr Rgb kLampGreen{0x00, 0xC0, 0x00};
inline constexpr Rgb kLampYellow{0xFF, 0xFF, 0x00};
inline constexpr Rgb kLampRed{0xFF, 0x00, 0x00};
inline constexpr Rgb kButtonRed{0xFF, 0x00, 0x00};
inline constexpr Rgb kButtonLightRed{0xFF, 0xC0, 0xC0};

// "KOLT-USB Setup": the controls' state, as the view draws it.
struct SetupForm {
    SetupForm();

    FormState form;
    ToolbarButton openLogFile, closeLogFile, openComPort, closeComPort, propiedades, defecto;
    bool connected = false;  // the connection picture
    Handler onPicture;       // a click on either picture

    Label frameParameters;
    Label frameAxis;  // "Azimuth Setup" / "Elevation Setup"
    Label frameRotator, framePosition, framePointing;
    Label lblTotal, lblLeft, lblReso, lblRetray, lblWatch, lblActualAdc;
    ComboBox cmbTotal, CmbLeft, CmbReso, CmbRetray, cmbWatch;
    ProgressBar adcBar;
    Label lblADC, lblAzEl, lblDisplay, lblCCWLimit, lblCWLimit;
    Slider SliderCCW, SliderCW;
    Lamp LedCCW, LedCW;
    Button cmdLimitCCW, CmdLimitCW;

    Button CmdAzEl, cmdAdvance, CmdOffset, cmdCalibrate, cmdHelp, CmdCancel, cmdOK;

    StatusPanels panels;

    MenuItem mnuLoad, mnuSave, mnuDefault, mnuPassword, mnuExit;
    MenuItem mnuPortOpen, mnuProperties;
    MenuItem mnuHelpGeneral, mnuAbout;

    int helpContext = 110;
};

// What the window needs from the tool around it.
struct SetupHooks {
    Handler openAdvanced;    // modal
    Handler openPassword;    // modal
    Handler openOffsets;     // not blocking
    Handler openCalculator;  // not blocking
    Handler openProperties;  // modal
    Handler openAbout;       // modal
    Handler loadFile;        // load config from a file
    Handler saveFile;        // save config to a file
    std::function<void(int context)> openHelp;
    // The tool has closed: start the hub again on the port, when asked.
    std::function<void(int port)> restartHub;
    // Ends the program.
    std::function<void(int status)> endTool;
    // Without a window: a line error or a lost device goes here instead of
    // the window's box.
    std::function<void(int code)> lineError;
};

// The tool's main window and the exchange it runs: one axis at a time, every
// edit sent to the unit at once, the ends of travel calibrated against the
// live reading.
class SetupWindow {
  public:
    enum class Axis { Azimuth = 0, Elevation = 1 };
    static constexpr int kPauseMs = 500;
    static constexpr int kSendWaitMs = 10000;

    SetupWindow(EventLoop& loop, SerialPort& port, Dialogs& dialogs, ToolSettings& settings,
                UnitParameters& unit, EepromImage& image);
    ~SetupWindow();
    SetupWindow(const SetupWindow&) = delete;
    SetupWindow& operator=(const SetupWindow&) = delete;

    SetupForm form;
    SetupHooks hooks;
    ConfigurationLink& link() { return link_; }
    UnitParameters& unit() { return unit_; }
    EepromImage& image() { return image_; }

    // The start: settings, the command line's "/C=" port, auto-connect.
    void start(const std::vector<std::string>& arguments);
    // The one open/close action of the menu, the toolbar and the pictures.
    void togglePort();
    // The port was opened without the window (the command line's run).
    void portOpened();
    // The window's close: false when the operator chose to stay. An upload
    // under way stops there.
    bool close();
    // The same end without waiting for anyone, and without starting the hub:
    // for a termination signal.
    void closeAtOnce();

    void refreshAxisView();
    void showLiveAdc();
    void enableParameterControls();
    // On every activation of the window.
    void showCalibrateButton();

    void switchAxis();
    void readButton();
    // "Save": the unit keeps the settings its own commands changed; false
    // when the command did not go out.
    bool saveButton();
    // One of an axis's settings with the unit's own command: "FA" or "FE",
    // its letter, the value. False when it did not go out.
    bool sendAxisSetting(Axis axis, char letter, int value);
    void defaultConfiguration();
    void limitCcw();
    void limitCw();

    Axis axis() const { return axis_; }
    bool restartHub() const { return restartHub_; }
    bool autoConnect() const { return autoConnect_; }
    // The serial control's event handler.
    void serialEvent(int code);
    // Timer2's single tick.
    void statusTimerTick();
    Timer& statusTimer() { return *statusTimer_; }

  private:
    void wire();
    void fillCombos();
    void comboCommitted(ComboBox& combo);
    void sliderMoved(bool ccw, int value);
    void showPortState();
    void showConnectTime();
    void reportEvent(const std::string& text, bool error);
    void setLimit(bool ccw);

    EventLoop& loop_;
    SerialPort& port_;
    Dialogs& dialogs_;
    ToolSettings& settings_;
    UnitParameters& unit_;
    EepromImage& image_;
    ConfigurationLink link_;
    std::unique_ptr<Timer> statusTimer_;
    Axis axis_ = Axis::Azimuth;
    bool restartHub_ = false;
    bool autoConnect_ = false;
};

// The Spanish text of a serial event; empty for sends and arrivals.
std::string serialEventText(int code, bool& isError);
// The angle a reading shows: the axis's limits spread over its rotation.
double angleOfReading(const AxisSetup& axis, int reading);
// The "hh:nn:ss" of a connect time.
std::string connectTimeText(std::int64_t ms);

}  // namespace kolt
