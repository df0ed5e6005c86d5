#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/FormControls.h"
#include "platform/Dialogs.h"
#include "platform/ProfileFile.h"
#include "platform/SerialPort.h"

namespace kolt {

// koltconf.ini, section "General": the line settings, the port, whether to
// open it at start, and the password the unit is given when it asks.
class ToolSettings {
  public:
    static constexpr const char* kSection = "General";
    static constexpr std::size_t kBufferSize = 127;

    explicit ToolSettings(std::filesystem::path file);

    // Applies the stored line settings and port to the serial control.
    void read(SerialPort& port, Dialogs& dialogs);

    bool autoConnect() const { return autoConnect_; }
    const std::string& password() const { return password_; }

    void writeAutoConnection(bool on);
    void writePassword(const std::string& password);
    void writePort(const std::string& settings, int port);

    ProfileFile& file() { return file_; }
    const ProfileFile& file() const { return file_; }

  private:
    ProfileFile file_;
    bool autoConnect_ = false;
    std::string password_;
};

// "Com Port properties": the port to use; the line settings are shown, not
// changed.
class PortProperties {
  public:
    static constexpr int kHighestPort = 32;

    PortProperties(SerialPort& port, Dialogs& dialogs, ToolSettings& settings);

    FormState form;
    ListControl cboPort, cboSpeed, cboDataBits, cboParity, cboStopBits;
    Label lblPort, frameSpeed, framePreferences, frameEcho, frameControl;
    CheckBox optEchoDisabled, optEchoEnabled;
    std::array<CheckBox, 4> optFlow;  // None, Xon/Xoff, RTS, Xon/RTS
    Button cmdSave, cmdCancel;

    // Fills the lists (every port is opened once to see whether it is there).
    void open();
    void save();
    void cancel();

  private:
    void listComPorts();

    SerialPort& port_;
    Dialogs& dialogs_;
    ToolSettings& settings_;
};

}  // namespace kolt
