#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hub/core/HubTimers.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/core/TraceLog.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/forms/MainWindow.h"
#include "hub/forms/RotorSetup.h"
#include "platform/Dialogs.h"
#include "platform/Processes.h"
#include "platform/SerialPort.h"

namespace kolt {

// The three serial controls: the azimuth (or KOLT-USB) unit, the elevation
// unit and the combo unit.
struct SerialControls {
    std::unique_ptr<SerialPort> MSComAz;
    std::unique_ptr<SerialPort> MSComEL;
    std::unique_ptr<SerialPort> MSComcombo;
};

// The captions the language file gives the port buttons and the unit's port
// label; empty ones fall back to the English defaults.
struct PortCaptions {
    std::string open;
    std::string close;
    std::string unitPort;
};

enum class PortListOwner { MainWindow, RotorSetup };

enum class LinkPort : std::size_t { Azimuth = 0, Elevation = 1, Combo = 2 };

// Who hears that a port has opened: the link, which asks the unit at once.
// The ports call down to nothing above them; the link calls the ports.
class PortOpenings {
  public:
    virtual ~PortOpenings() = default;
    virtual void portOpened(LinkPort port) = 0;
};

// What the configuration launch needs to start the tool beside the hub.
struct ToolLaunch {
    std::filesystem::path programFolder;
    std::filesystem::path home;
    std::optional<std::filesystem::path> portDir;
};

// Opens and closes the controller ports, offers the ports to choose from,
// holds the rotor setup choices and starts the configuration tool.
class ControllerPorts {
  public:
    ControllerPorts(RotatorState& state, MainWindow& mainWindow, RotorSetup& rotorSetup,
                    AntennaWindow& antennaWindow, HubTimers& timers, TraceLog& trace,
                    SerialPortFactory& factory, SerialControls& ports, Dialogs& dialogs,
                    Processes& processes, SettingsFile& ini, ToolLaunch launch);
    ControllerPorts(const ControllerPorts&) = delete;
    ControllerPorts& operator=(const ControllerPorts&) = delete;

    void scanPorts(PortListOwner owner);

    void openAzimuthPort();
    void openElevationPort();
    void openComboPort();
    void closeAzimuthPort();
    void closeElevationPort();
    void closeComboPort();
    // The device of a port went away and the port was closed: it is opened
    // again by itself once the device is back (an adapter plugged in again).
    void portLost(LinkPort port);

    void applyModel();
    void selectModel(int position);
    void saveRotorSetup();
    // The main window's rotor tab, as its "Save" and leaving its tabs store it.
    void saveRotorTab();
    void launchConfiguration(PortListOwner from);
    void showRotorSetup();

    PortCaptions captions;
    int languageIndex = 0;  // 2: Spanish
    // The name of the active virtual port ("COM5"), empty when there is none.
    std::function<std::string()> activeVirtualPortName;
    // The virtual port dialog's list of names, once that dialog exists.
    ListControl* virtualPortDialogList = nullptr;

    // Filled by the modules that own these.
    struct Hooks {
        std::function<void()> stopBothAxes;
        std::function<void()> refreshAntennaLayout;
        std::function<void()> endHub;
        // A port has just opened: the unit is asked at once, not a poll later.
        // Another model was chosen: what shows the model's choices follows.
        std::function<void()> modelChosen;
        // The rotor setup dialog opens; its Save is about to store it: false
        // keeps the dialog open, nothing stored.
        std::function<void()> setupShown;
        std::function<bool()> setupSaving;
        // The dialog was saved.
        std::function<void()> setupSaved;
        // The board's axes were chosen (state.boardAxes); its "Config" was pressed.
        std::function<void()> boardAxesChosen;
        std::function<void()> configureBoard;
    } hooks;

    // Null for none.
    void setOpenings(PortOpenings* openings) { openings_ = openings; }

  private:
    void wireHandlers();
    void giveSetupListBack();
    void showAzimuthDevice(const std::string& device);
    void showElevationDevice(const std::string& device);
    void captionAzimuthButtons(const std::string& caption);
    void captionElevationButtons(const std::string& caption);
    void enableConfigButtons();
    void azimuthButton();
    void elevationButton();
    void boardAxesChosen(const ListControl& list);
    bool closeRotorSetup();
    void hideRotorSetup();
    void cancelRotorSetup();
    void writeRotorSettings(bool openAtStart, const std::string& azPort, const std::string& elPort);
    std::string openCaption(const char* fallback) const;
    std::string closeCaption(const char* fallback) const;
    void addVirtualName(ListControl& list, const std::string& name);
    void reportOpenError(const std::string& heading, const SerialError& error);
    void openAgain();
    void rememberDevice(LinkPort which, const SerialPort& port);
    bool mayOpenAgain(std::size_t index, const SerialPort& control);

    RotatorState& state_;
    MainWindow& main_;
    RotorSetup& setup_;
    AntennaWindow& antenna_;
    HubTimers& timers_;
    TraceLog& trace_;
    SerialPortFactory& factory_;
    SerialControls& ports_;
    Dialogs& dialogs_;
    Processes& processes_;
    SettingsFile& ini_;
    ToolLaunch launch_;
    PortOpenings* openings_ = nullptr;
    std::array<bool, 3> lost_{};
    // What each port opened last: a lost port opens again only on the same
    // device (never on the machine's own port that stands in when a link
    // goes, nor on a pseudo-terminal number another program has now), or
    // on what the operator linked anew.
    std::array<std::optional<DeviceIdentity>, 3> openedDevice_{};
    // The operator was told why a lost port's device is not opened.
    std::array<bool, 3> toldNotTheUnit_{};
    // While a lost port is tried, a failure is not the operator's to hear of.
    bool quiet_ = false;
};

}  // namespace kolt
