#pragma once

#include <string>
#include <vector>

#include "hub/core/SettingsFile.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/forms/IpSetupDialog.h"
#include "platform/Dialogs.h"
#include "platform/Processes.h"

namespace kolt {

// The first running program whose path and base name both hold the name
// (upper-cased: the name as stored, the paths as listed); 0 for none.
int findLoggerProcess(const std::vector<RunningProgram>& programs, const std::string& upperName);

// While the operator works in a contest logger, every pointing of the hub
// and every stop from the dial gives the keyboard back to the logger's
// window: the "Auto Focus" items of the Options menu.
class AutoFocus {
  public:
    enum class Mode { DxLog, WinTest };

    AutoFocus(SettingsFile& ini, AntennaWindow& antennaWindow, IpSetupDialog& ipDialog,
              Processes& processes, Dialogs& dialogs);
    AutoFocus(const AutoFocus&) = delete;
    AutoFocus& operator=(const AutoFocus&) = delete;

    // The program names searched for, from the settings.
    void loadSettings();
    // The menu shows what the enabled logger links offer.
    void showMenu();
    // After a pointing, or a stop from the dial: the logger's window to the front.
    void activateLogger();

    int target() const { return target_; }
    Mode mode() const { return mode_; }
    const std::string& programName(Mode mode) const {
        return mode == Mode::DxLog ? dxlogProgram_ : winTestProgram_;
    }

  private:
    void itemClicked(Mode mode);

    SettingsFile& ini_;
    AntennaWindow& antenna_;
    IpSetupDialog& ip_;
    Processes& processes_;
    Dialogs& dialogs_;
    Mode mode_ = Mode::DxLog;
    int target_ = 0;
    std::string dxlogProgram_ = "DXLOG.NET.EXE";
    std::string winTestProgram_ = "WT.EXE";
};

}  // namespace kolt
