#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hub/board/BoardCalibration.h"
#include "hub/board/ZebBoard.h"
#include "hub/controller/ControllerLink.h"
#include "hub/controller/ControllerPorts.h"
#include "hub/controller/LibraryRotatorLink.h"
#include "hub/controller/LibrarySetup.h"
#include "hub/controller/PointingControl.h"
#include "hub/core/HubSettings.h"
#include "hub/core/HubTimers.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/core/TraceLog.h"
#include "hub/emulation/RotorEmulator.h"
#include "hub/emulation/VirtualPortDialog.h"
#include "hub/emulation/VirtualSerialPort.h"
#include "hub/forms/AntennaDisplay.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/forms/BoxesOverAntenna.h"
#include "hub/forms/IpSetupDialog.h"
#include "hub/forms/MainWindow.h"
#include "hub/forms/RotorSetup.h"
#include "hub/loggers/AutoFocus.h"
#include "hub/loggers/DxlogLink.h"
#include "hub/loggers/N1mmLink.h"
#include "hub/loggers/WinTestLink.h"
#include "hub/network/DdeItems.h"
#include "hub/network/NovaClient.h"
#include "hub/network/RemoteClient.h"
#include "hub/network/RemoteSiteDialog.h"
#include "hub/network/RotctlServer.h"
#include "hub/network/TcpControlServer.h"
#include "hub/network/WebServer.h"
#include "hub/ui/AntennaSelection.h"
#include "hub/ui/AntennaWindowControl.h"
#include "hub/ui/Memories.h"
#include "platform/DdeLink.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Network.h"
#include "platform/ParallelPort.h"
#include "platform/PortDirectory.h"
#include "platform/Processes.h"
#include "platform/RotatorLibrary.h"
#include "platform/SerialPort.h"
#include "platform/VirtualPort.h"

namespace kolt {

// What the hub needs of the machine; production and test doubles alike.
struct HubPlatform {
    EventLoop& loop;
    SerialPortFactory& serialPorts;
    Network& network;
    Dialogs& dialogs;
    Processes& processes;
    VirtualPort& virtualPort;
    DdeLink& dde;
    RotatorLibrary& rotators;
};

struct HubOptions {
    std::filesystem::path home;
    std::optional<std::filesystem::path> portDir;
    std::vector<std::string> arguments;
    // Where the hub's program file is: the configuration tool is started from here.
    std::filesystem::path programFolder;
};

// The application object: it owns the rotator state, the settings, the
// forms and the modules, wires them together and runs the start.
class HubApplication {
  public:
    HubApplication(HubPlatform platform, HubOptions options);
    ~HubApplication();
    HubApplication(const HubApplication&) = delete;
    HubApplication& operator=(const HubApplication&) = delete;

    // The start, step by step, as the main window loads.
    void start();

    // "Exit": ends the hub at once, keeping the antenna window's position.
    void exitHub();

    struct StartStep {
        const char* name;
        void (HubApplication::*run)();
    };
    static const std::vector<StartStep>& startSteps();
    // The names of the steps run so far, in order.
    const std::vector<std::string>& stepsRun() const { return stepsRun_; }

    RotatorState& state() { return state_; }
    HubSettings& settings() { return settings_; }
    SettingsFile& settingsFile() { return ini_; }
    MainWindow& mainWindow() { return mainWindow_; }
    RotorSetup& rotorSetup() { return rotorSetup_; }
    AntennaWindow& antennaWindow() { return antennaWindow_; }
    BoxesOverAntenna& boxes() { return boxes_; }
    HubTimers& timers() { return timers_; }
    TraceLog& trace() { return trace_; }
    TrayIcon& trayIcon() { return tray1_; }
    TrayIcon& secondTrayIcon() { return tray2_; }
    SerialControls& serialControls() { return ports_; }
    ControllerPorts& controllerPorts() { return controllerPorts_; }
    ControllerLink& controllerLink() { return link_; }
    PointingControl& pointing() { return pointing_; }
    AntennaDisplay& display() { return display_; }
    DigitalAzimuthWindow& digitalAzimuth() { return digital_; }
    MemoriesAndParking& memories() { return memories_; }
    AntennaSelection& antennas() { return antennas_; }
    AntennaWindowControl& antennaControl() { return windowControl_; }
    VirtualPortDialog& virtualPortDialog() { return virtualDialog_; }
    RotorEmulator& emulator() { return emulator_; }
    VirtualSerialPort& virtualPort() { return virtualPort_; }
    IpSetupDialog& ipSetupDialog() { return ipDialog_; }
    TcpControlServer& controlServer() { return server_; }
    RotctlServer& rotctlServer() { return rotctl_; }
    N1mmLink& n1mm() { return n1mm_; }
    DxlogLink& dxlog() { return dxlog_; }
    AutoFocus& autoFocus() { return autoFocus_; }
    WinTestLink& winTest() { return winTest_; }
    DdeItems& ddeItems() { return ddeItems_; }
    NovaClient& nova() { return nova_; }
    WebServer& webServer() { return web_; }
    LibraryRotatorLink& libraryRotator() { return library_; }
    LibrarySetup& librarySetup() { return librarySetup_; }
    // The console's "hamlib": with nothing, what the Hamlib link is; "list
    // words", the models that match; otherwise the model, device, speed and
    // settings to drive, as "601 COM4 9600".
    std::string hamlibCommand(const std::string& text);
    ZebBoard& board() { return board_; }
    BoardCalibration& boardCalibration() { return calibration_; }
    // The parallel port of the ZEB-SE board; without this call the hub has none.
    void useParallelPort(ParallelPort& port) { board_.setPort(port); }
    // The network doors for the console: where each listens, who may use
    // it and what it refused; and a door's allowed senders changed.
    std::string doorsText() const;
    std::string allowSenders(const std::string& door, const std::string& senders);
    // Switches a contest-logger link ("n1mm", "dxlog", "wintest") as its box
    // in IP Setup does, and keeps it so; says what it does now.
    std::string switchLogger(const std::string& link, bool on);
    // The loggers' datagrams on the console too, or not.
    void showLoggersOnConsole(bool on) { trace_.loggersOnConsole = on; }
    RemoteSiteDialog& remoteSiteDialog() { return remoteDialog_; }
    RemoteClient& remoteClient() { return remote_; }
    const PortDirectory& portDirectory() const { return portDirectory_; }
    const std::filesystem::path& home() const { return options_.home; }
    bool firstStart() const { return firstStart_; }

  private:
    void wireHandlers();
    void tidySettingsFiles();
    void reportSettingsProblem(const std::string& text);
    void hideMainWindowToTray();
    bool closeAntennaWindow();
    void graphicBoxClicked();
    void trayLeftButton();
    void tabChanged(int from, int to);
    void saveTabSettings();
    void saveButtonClicked();

    // The start steps, in their order.
    void setInitialValues();
    void readCommandLine();
    void setPaths();
    void checkFirstStart();
    void fillLists();
    void scanSerialPorts();
    void loadAntennaTable();
    void loadMainSettings();
    void loadRemoteSites();
    void loadMemoryButtons();
    void traceVersion();
    void setDialCaption();
    void showTrayIcon();
    void initVirtualPortComponent();
    void disableConfigButton();
    void openRotatorLink();
    void connectRemoteSite();
    void placeMainWindow();
    void hideMainWindowWhenReady();
    void applyModelAndReport();
    void showAntennaWindow();
    void letEventsRun();
    void openWinTestLink();
    void layOutAntennaWindow();
    void loadAutoParkingCountdown();
    void createVirtualPortAtStart();
    void createVirtualPort();
    void serveDdeItems();
    // The library's rotator opens when its model is chosen, and closes when another is.
    void followModelWithLibrary();
    void loadDdeNova();
    void loadBoard();
    void startBoard();

    HubPlatform platform_;
    HubOptions options_;
    RotatorState state_;
    HubSettings settings_;
    SettingsFile ini_;
    MainWindow mainWindow_;
    RotorSetup rotorSetup_;
    AntennaWindow antennaWindow_;
    // Every module's boxes and dialog windows come in front of the antenna window.
    BoxesOverAntenna boxes_;
    HubTimers timers_;
    TraceLog trace_;
    TrayIcon tray1_;
    TrayIcon tray2_;
    PortDirectory portDirectory_;
    SerialControls ports_;
    AntennaDisplay display_;
    ControllerPorts controllerPorts_;
    ControllerLink link_;
    PointingControl pointing_;
    LibraryRotatorLink library_;
    LibrarySetup librarySetup_;
    DigitalAzimuthWindow digital_;
    MemoriesAndParking memories_;
    AntennaSelection antennas_;
    AntennaWindowControl windowControl_;
    VirtualPortDialog virtualDialog_;
    RotorEmulator emulator_;
    VirtualSerialPort virtualPort_;
    IpSetupDialog ipDialog_;
    TcpControlServer server_;
    RotctlServer rotctl_;
    N1mmLink n1mm_;
    DxlogLink dxlog_;
    AutoFocus autoFocus_;
    SettingsFile directoryFile_;
    RemoteSiteDialog remoteDialog_;
    RemoteClient remote_;
    WinTestLink winTest_;
    DdeItems ddeItems_;
    NovaClient nova_;
    AbsentParallelPort noParallelPort_;
    ZebBoard board_;
    BoardCalibration calibration_;
    WebServer web_;
    bool firstStart_ = false;
    std::vector<std::string> stepsRun_;
    // The loop's exit clean-ups may outlive this object (a test's loop).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kolt
