#pragma once

#include <utility>
#include <vector>

#include "common/FormControls.h"
#include "config_tool/ConfigLink.h"
#include "config_tool/KoltUsbMemory.h"
#include "platform/Dialogs.h"

namespace kolt {

class ToolSettings;

// Which of the window's parts a save writes; the brake delay goes whenever
// it changed.
struct AdvancedParts {
    bool options = true;
    bool password = false;
};

// "Advanced Setup": the unit's option bits, the brake delay and its password,
// each written with "FO" when it changed.
class AdvancedWindow {
  public:
    AdvancedWindow(ConfigurationLink& link, Dialogs& dialogs, UnitParameters& unit);

    FormState form;
    Label frameOptions, frameFeedback, frameRelay, frameAzEl, framePwm;
    CheckBox OptADCNormal, OptADCReverse;
    CheckBox chkBrake;
    TextBox txtBrakeDelay;
    Label lblMsec;
    CheckBox ChkSpeed, ChkPreset, ChkAzShort, ChkT2X, chkPST;
    CheckBox ChkPWM, ChkJamAz, ChkJamEl;
    CheckBox ChkPswd;
    TextBox txtPswd;
    Button cmdCancel, cmdSave;

    void open();
    // Every control from the record.
    void showAdvancedOptions();
    // The password field follows its box and the firmware.
    void presentPassword();
    void save();
    void cancel();
    bool passwordChanged() const { return passwordChanged_; }

    // What a save of `after` writes, in the order it goes out: the option
    // bytes that differ from the stored ones, the password, the brake delay
    // when it differs.
    MemoryWrites writesFor(const UnitParameters& after, AdvancedParts parts) const;
    // The save path of the window and the command line: writes them and takes
    // them into the record, only when every byte went out.
    bool write(const UnitParameters& after, AdvancedParts parts);

  private:
    void applyFirmwareRule();
    // Each option's box, in the order of the record's flags it shows.
    std::vector<CheckBox*> optionBoxes();

    ConfigurationLink& link_;
    Dialogs& dialogs_;
    UnitParameters& unit_;
    bool passwordChanged_ = false;
    bool filling_ = false;
};

// "Password": what the tool answers when the unit asks for its password.
class PasswordDialog {
  public:
    PasswordDialog(ConfigurationLink& link, ToolSettings& settings);

    FormState form;
    Label framePassword, lblPassword;
    TextBox txtPassword;
    Button cmdAceptar, cmdCancelar;

    void show();
    void accept();
    void hide() { form.visible = false; }

  private:
    ConfigurationLink& link_;
    ToolSettings& settings_;
    bool loaded_ = false;
};

}  // namespace kolt
