#include "config_tool/AdvancedWindow.h"

#include <tuple>
#include <utility>
#include <vector>

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "config_tool/SharedByte.h"
#include "config_tool/ToolSettings.h"

namespace kolt {

AdvancedWindow::AdvancedWindow(EventLoop& loop, ConfigurationLink& link, Dialogs& dialogs,
                               UnitParameters& unit)
    : loop_(loop), link_(link), dialogs_(dialogs), unit_(unit) {
    form.caption = "Advanced Setup";
    form.centred = true;
    frameOptions.caption = "Advance options";
    frameFeedback.caption = "Voltage Feedback Mode";
    frameRelay.caption = "Auxiliary Relay";
    frameAzEl.caption = "Azimuth && Elevation Option";
    framePwm.caption = "PWM";
    OptADCNormal.caption = "Normal-ADC";
    OptADCReverse.caption = "Reverse-ADC";
    chkBrake.caption = "Brake enabled";
    lblMsec.caption = "msec";
    ChkSpeed.caption = "Speed Control";
    ChkPreset.caption = "Configure the unit as Azimuth Model (LCD and Keyboard)";
    ChkAzShort.caption = "Azimuth ShortPath enabled";
    ChkT2X.caption = "T2X: automatic motor reversals";
    chkPST.caption =
        "PST Rotor Controller Mode (Multi-Pot). Option only used with special "
        "ZEB-USB_AZ PCB model";
    ChkPWM.caption = "Azimuth Speed control by PWM";
    ChkJamAz.caption = "Azimuth \"Jam\" protection";
    ChkJamAz.toolTip =
        "This option will detect the motor (Az) in a jam/stuck situation and will disable it";
    ChkJamEl.caption = "Elevation \"Jam\" protection";
    ChkJamEl.toolTip =
        "This option will detect the motor (El) in a jam/stuck situation and will disable it";
    ChkPswd.caption = "Password required:";
    txtPswd.maxLength = eeprom::kPasswordLength;
    cmdCancel.caption = "Cancel";
    cmdSave.caption = "Save";

    // One of the two feedback modes.
    OptADCNormal.onClick = [this] {
        if (filling_) return;
        OptADCReverse.value = !OptADCNormal.value;
    };
    OptADCReverse.onClick = [this] {
        if (filling_) return;
        OptADCNormal.value = !OptADCReverse.value;
    };
    chkBrake.onClick = [this] { txtBrakeDelay.enabled = lblMsec.enabled = chkBrake.value; };
    ChkPswd.onClick = [this] { presentPassword(); };
    txtPswd.onChange = [this] {
        txtPswd.text = upperCase(txtPswd.text);
        // Only the operator's change: filling the field from the record is none.
        if (!filling_) passwordChanged_ = true;
    };
    cmdSave.onClick = [this] { save(); };
    cmdCancel.onClick = [this] { cancel(); };
    form.onCloseRequest = [this] {
        cancel();
        return true;
    };
    form.onActivate = [this] {
        presentPassword();
        applyFirmwareRule();
    };
}

void AdvancedWindow::open() {
    passwordChanged_ = false;
    showAdvancedOptions();
    presentPassword();
    form.visible = true;
}

std::vector<std::pair<CheckBox*, bool*>> AdvancedWindow::boxesAndFlags() {
    return {{&OptADCReverse, &unit_.reversedFeedback},
            {&chkBrake, &unit_.brakeEnabled},
            {&ChkSpeed, &unit_.speedControl},
            {&ChkPreset, &unit_.azimuthModel},
            {&ChkAzShort, &unit_.shortPath},
            {&ChkT2X, &unit_.t2x},
            {&chkPST, &unit_.pstMode},
            {&ChkPWM, &unit_.pwm},
            {&ChkJamAz, &unit_.azimuth.jamProtection},
            {&ChkJamEl, &unit_.elevation.jamProtection},
            {&ChkPswd, &unit_.passwordRequired}};
}

void AdvancedWindow::showAdvancedOptions() {
    filling_ = true;
    for (const auto& [box, flag] : boxesAndFlags())
        box->value = *flag;
    OptADCNormal.value = !unit_.reversedFeedback;
    txtBrakeDelay.text = std::to_string(static_cast<std::uint16_t>(unit_.brakeDelay));
    txtBrakeDelay.enabled = lblMsec.enabled = unit_.brakeEnabled;
    txtPswd.text = unit_.passwordText();
    filling_ = false;
    applyFirmwareRule();
}

void AdvancedWindow::applyFirmwareRule() {
    ChkT2X.enabled = chkPST.enabled = unit_.firmwareNumber > firmware::kT2xAndPst;
    ChkPswd.enabled = unit_.firmwareNumber > firmware::kPassword;
    presentPassword();
}

void AdvancedWindow::presentPassword() {
    txtPswd.enabled = ChkPswd.value && unit_.firmwareNumber > firmware::kPassword;
}

void AdvancedWindow::save() {
    bool sent = false;
    // The password first decides whether the shared byte may change at all.
    const std::string password = upperCase(txtPswd.text).substr(0, eeprom::kPasswordLength);
    const bool writePassword = passwordChanged_ && password != unit_.passwordText();
    if (writePassword) {
        const auto first = static_cast<std::uint8_t>(password.empty() ? 0 : password[0]);
        if (const auto loss = passwordChangesOffset(unit_, first)) {
            const MessageAnswer answer = dialogs_.message(
                {*loss + "\r\n\r\nSave the password all the same?", "Advanced Setup",
                 MessageButtons::YesNo, MessageIcon::Exclamation});
            if (answer != MessageAnswer::Yes) return;
        }
    }

    for (const auto& [box, flag] : boxesAndFlags())
        *flag = box->value;
    for (const auto& [address, byte, stored] :
         {std::tuple{eeprom::kOptions1, optionByte1Of(unit_), &unit_.optionByte1},
          std::tuple{eeprom::kOptions2, optionByte2Of(unit_), &unit_.optionByte2}}) {
        if (byte == *stored) continue;
        *stored = byte;
        link_.sendToUnit("FO" + hexPair(address) + ":" + hexPair(byte));
        sent = true;
    }
    if (writePassword) {
        for (std::size_t i = 0; i < eeprom::kPasswordLength; ++i) {
            const auto c = static_cast<std::uint8_t>(i < password.size() ? password[i] : 0);
            unit_.password[i] = static_cast<char>(c);
            link_.sendToUnit("FO" + hexPair(eeprom::kPassword + static_cast<int>(i)) + ":" +
                             hexPair(c));
        }
        settleSharedByte(unit_, static_cast<std::uint8_t>(unit_.password[0]));
        passwordChanged_ = false;
        sent = true;
    }
    if (isNumericText(txtBrakeDelay.text)) {
        const auto delay = toWholeInt32(readNumber(txtBrakeDelay.text));
        if (delay && *delay >= 0 && *delay <= 0xFFFF &&
            *delay != static_cast<std::uint16_t>(unit_.brakeDelay)) {
            unit_.brakeDelay = static_cast<std::int16_t>(static_cast<std::uint16_t>(*delay));
            const int low = *delay % 256;
            link_.sendToUnit("FO" + hexPair(eeprom::kBrakeDelay) + ":" + hexPair(low));
            loop_.pause(10);
            link_.sendToUnit("FO" + hexPair(eeprom::kBrakeDelay + 1) + ":" +
                             hexPair((*delay - low) / 256));
            loop_.pause(10);
            sent = true;
        }
    }
    if (sent) link_.sendToUnit("FR");
    dialogs_.beep();
    if (ChkPswd.value && txtPswd.text.empty()) {
        dialogs_.message(
            {"You have the password option enabled without any password!\r\n"
             "You must disabled the password or enter a valid password",
             "Password required", MessageButtons::Ok, MessageIcon::Critical});
        return;
    }
    form.visible = false;
}

void AdvancedWindow::cancel() {
    form.visible = false;
}

PasswordDialog::PasswordDialog(ConfigurationLink& link, ToolSettings& settings)
    : link_(link), settings_(settings) {
    form.caption = "Password";
    form.centred = true;
    framePassword.caption = "Password Access";
    lblPassword.caption = "Password:";
    txtPassword.maxLength = eeprom::kPasswordLength;
    cmdAceptar.caption = "Aceptar";
    cmdCancelar.caption = "Cancelar";
    cmdAceptar.onClick = [this] { accept(); };
    cmdCancelar.onClick = [this] { hide(); };
    form.onCloseRequest = [this] {
        hide();
        return true;
    };
}

void PasswordDialog::show() {
    // Filled once: hidden, it keeps what was last typed.
    if (!loaded_) txtPassword.text = settings_.password();
    loaded_ = true;
    form.visible = true;
}

void PasswordDialog::accept() {
    // The unit keeps its password in upper case: typed in lower case, it
    // would be refused.
    settings_.writePassword(txtPassword.text);
    link_.storedPassword = settings_.password();
    link_.sendToUnit(settings_.password());
    hide();
}

}  // namespace kolt
