#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config_tool/AdvancedWindow.h"
#include "config_tool/ConfigFiles.h"
#include "config_tool/KoltUsbMemory.h"
#include "config_tool/OffsetsWindow.h"
#include "config_tool/PotCalculator.h"
#include "config_tool/SetupWindow.h"
#include "config_tool/ToolSettings.h"
#include "config_tool/UploadRecord.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Processes.h"
#include "platform/SerialPort.h"

namespace kolt {

struct ToolPlatform {
    EventLoop& loop;
    SerialPortFactory& serialPorts;
    Dialogs& dialogs;
    Processes& processes;
};

struct ToolOptions {
    std::filesystem::path home;
    std::optional<std::filesystem::path> portDir;
    std::filesystem::path programFolder;
    std::vector<std::string> arguments;
};

// The tool's boxes: "Loading Data ..." is modal and would sit on top of a
// box shown while it is up, taking the click meant for it, so it closes
// first (the next line from the unit shows it again).
class BoxesOverProgress : public Dialogs {
  public:
    explicit BoxesOverProgress(Dialogs& inner) : inner_(inner) {}
    ProgressWindow* progress = nullptr;
    // The views bring the screen up to date before the box appears.
    Handler beforeBox;

    MessageAnswer message(const MessageRequest& request) override;
    std::optional<std::string> input(const InputRequest& request) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    void beep() override { inner_.beep(); }

  private:
    void closeProgress();
    Dialogs& inner_;
};

// The configuration tool put together: the record, the port, the settings,
// the windows, and the way back to the hub.
class ConfigTool {
  public:
    ConfigTool(ToolPlatform platform, ToolOptions options);
    ~ConfigTool();
    ConfigTool(const ConfigTool&) = delete;
    ConfigTool& operator=(const ConfigTool&) = delete;

    // The window's start: settings, "/C=", auto-connect.
    void start();

    UnitParameters& unit() { return unit_; }
    EepromImage& image() { return image_; }
    SerialPort& port() { return *port_; }
    ToolSettings& settings() { return settings_; }
    UploadRecord& uploadRecord() { return uploadRecord_; }
    SetupWindow& window() { return *window_; }
    ConfigurationLink& link() { return window_->link(); }
    PortProperties& properties() { return *properties_; }
    ConfigFiles& files() { return *files_; }
    OffsetsWindow& offsets() { return *offsets_; }
    AdvancedWindow& advanced() { return *advanced_; }
    PasswordDialog& passwordDialog() { return *password_; }
    PotCalculator& calculator() { return *calculator_; }
    const std::filesystem::path& portDirectory() const { return portDirectory_; }
    BoxesOverProgress& boxes() { return boxes_; }

    // The tool's settings into the port and the link.
    void readSettings();
    // A warning when koltconf.ini holds the unit's password and other users
    // may read it; empty otherwise. Said, never changed unasked.
    std::string privacyWarning() const;
    // Starts the hub on the port: false when it cannot be started.
    bool restartHub(int port);

  private:
    void wire();
    void wireUploads();
    void openHelp(int context);

    ToolPlatform platform_;
    ToolOptions options_;
    BoxesOverProgress boxes_;
    std::filesystem::path portDirectory_;
    UnitParameters unit_;
    EepromImage image_{};
    std::unique_ptr<SerialPort> port_;
    ToolSettings settings_;
    UploadRecord uploadRecord_;
    std::unique_ptr<SetupWindow> window_;
    std::unique_ptr<PortProperties> properties_;
    std::unique_ptr<ConfigFiles> files_;
    std::unique_ptr<OffsetsWindow> offsets_;
    std::unique_ptr<AdvancedWindow> advanced_;
    std::unique_ptr<PasswordDialog> password_;
    std::unique_ptr<PotCalculator> calculator_;
};

}  // namespace kolt
