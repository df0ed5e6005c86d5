#pragma once

#include <functional>
#include <string>

#include "hub/core/HubSettings.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/core/TraceLog.h"
#include "hub/emulation/RotorEmulator.h"
#include "hub/emulation/VirtualPortDialog.h"
#include "hub/forms/DoorControls.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/VirtualPort.h"

namespace kolt {

// The hub's one virtual serial port: its create, delete and reset from the
// main window's "Virtual COM" tab and the Virtual Port dialog, the receive
// pump into the emulation, and the line state the other program sets.
class VirtualSerialPort {
  public:
    // How long a pump runs before the other waiting events get a turn.
    static constexpr std::int64_t kEventsTurnMs = 1;

    VirtualSerialPort(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                      VirtualPortControls controls, VirtualPortDialog& dialog, TraceLog& trace,
                      Dialogs& dialogs, EventLoop& loop, VirtualPort& port,
                      RotorEmulator& emulator);
    ~VirtualSerialPort();
    VirtualSerialPort(const VirtualSerialPort&) = delete;
    VirtualSerialPort& operator=(const VirtualSerialPort&) = delete;

    void createVirtualPort();
    void deleteVirtualPort();
    void resetVirtualPort();
    // Runs the emulation on every byte waiting, in arrival order.
    void pump();

    void openDialog();
    void saveDialog();
    void cancelDialog();
    // The main window's "Save": the virtual port's start-up choice.
    void saveMainTab();

    bool created() const { return created_; }
    // The name of the port while it exists; empty otherwise.
    std::string activeName() const { return created_ ? settings_.virtualPortName : ""; }

  private:
    void wireHandlers();
    void wireEvents();
    bool clashesWithUnitPort(const std::string& name) const;
    void refuseUnitPort();
    void showCreated(bool created);
    void forBothPanels(const std::function<void(VirtualLinePanel&)>& change);
    void setLamp(int signal, bool on);
    void openChanged(bool open);
    void lineControlChanged(int stopBitsCode, int parityCode, int dataBits);
    void timeoutsChanged(const std::array<int, 5>& timeouts);

    RotatorState& state_;
    HubSettings& settings_;
    SettingsFile& ini_;
    VirtualPortControls controls_;
    VirtualPortDialog& dialog_;
    TraceLog& trace_;
    Dialogs& dialogs_;
    EventLoop& loop_;
    VirtualPort& port_;
    RotorEmulator& emulator_;
    bool created_ = false;
};

}  // namespace kolt
