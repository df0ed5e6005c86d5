/*
 * Holds two forms of the configuration tool. AdvancedWindow shows a unit's option flags, brake
 * delay and password from a shared UnitParameters record; Save writes through the
 * ConfigurationLink only the memory bytes that changed, and copies the new values into the record
 * only once the link reports the write done. Boxes and record flags are paired by position,
 * through optionBoxes and optionFlags, so both must list them in the same order. filling_ marks
 * the window filling itself, so the handlers ignore that. PasswordDialog keeps the password in the
 * tool settings and sends it to the unit through the same link.
 */
#include "config_tool/AdvancedWindow.h"

#include <array>
#include <utility>
#include <vector>

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "config_tool/SharedByte.h"
#include "config_tool/ToolSettings.h"

namespace kolt {

// The constructor only sets captions and connects the handlers; the values come from the record
// when open() runs.
AdvancedWindow::AdvancedWindow(ConfigurationLink& link, Dialogs& dialogs, UnitParameters& unit)
    : link_(link), dialogs_(dialogs), unit_(unit) {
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
        // The two feedback options stay opposite: a click on one sets the other to its inverse,
        // except while the window fills itself.
        if (filling_) return;
        OptADCReverse.value = !OptADCNormal.value;
    };
    OptADCReverse.onClick = [this] {
        if (filling_) return;
        OptADCNormal.value = !OptADCReverse.value;
    };
    // The delay field and its label follow the brake box, so a delay can be typed only with the
    // brake enabled.
    chkBrake.onClick = [this] { txtBrakeDelay.enabled = lblMsec.enabled = chkBrake.value; };
    ChkPswd.onClick = [this] { presentPassword(); };
    // Each change is turned to upper case; TextBox::type has already cut it to maxLength.
    txtPswd.onChange = [this] {
        txtPswd.text = upperCase(txtPswd.text);
        // Only the operator's change: filling the field from the record is none.
        if (!filling_) passwordChanged_ = true;
    };
    cmdSave.onClick = [this] { save(); };
    cmdCancel.onClick = [this] { cancel(); };
    // The close box acts as Cancel and lets the window close.
    form.onCloseRequest = [this] {
        cancel();
        return true;
    };
    // On activation the enable rules are applied again, following the record's current firmware
    // number.
    form.onActivate = [this] {
        presentPassword();
        applyFirmwareRule();
    };
}

// The change flag is reset, so only what the operator types from now on counts as a new password.
void AdvancedWindow::open() {
    passwordChanged_ = false;
    showAdvancedOptions();
    presentPassword();
    form.visible = true;
}

namespace {

// The option flags of a record, in the order of the window's boxes.
template <typename Unit>
auto optionFlags(Unit& u) {
    // Pointers into the record, in the order of optionBoxes: reversedFeedback pairs with
    // OptADCReverse, and OptADCNormal, absent from the list, is set as its inverse.
    return std::array{&u.reversedFeedback,
                      &u.brakeEnabled,
                      &u.speedControl,
                      &u.azimuthModel,
                      &u.shortPath,
                      &u.t2x,
                      &u.pstMode,
                      &u.pwm,
                      &u.azimuth.jamProtection,
                      &u.elevation.jamProtection,
                      &u.passwordRequired};
}

}  // namespace

// Eleven boxes, one for each of the eleven flags in optionFlags.
std::vector<CheckBox*> AdvancedWindow::optionBoxes() {
    return {&OptADCReverse, &chkBrake, &ChkSpeed, &ChkPreset, &ChkAzShort, &ChkT2X,
            &chkPST,        &ChkPWM,   &ChkJamAz, &ChkJamEl,  &ChkPswd};
}

// Values are assigned directly, which fires no onClick, so the brake field's enabled state is set
// here by hand.
void AdvancedWindow::showAdvancedOptions() {
    filling_ = true;
    const auto flags = optionFlags(unit_);
    const std::vector<CheckBox*> boxes = optionBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->value = *flags[i];
    OptADCNormal.value = !unit_.reversedFeedback;
    // The 16-bit delay is shown unsigned: a stored -1 shows as 65535.
    txtBrakeDelay.text = std::to_string(static_cast<std::uint16_t>(unit_.brakeDelay));
    txtBrakeDelay.enabled = lblMsec.enabled = unit_.brakeEnabled;
    txtPswd.text = unit_.passwordText();
    filling_ = false;
    applyFirmwareRule();
}

void AdvancedWindow::applyFirmwareRule() {
    // The thresholds are exclusive: firmware equal to them keeps the boxes disabled, and a
    // disabled box keeps its value.
    ChkT2X.enabled = chkPST.enabled = unit_.firmwareNumber > firmware::kT2xAndPst;
    ChkPswd.enabled = unit_.firmwareNumber > firmware::kPassword;
    presentPassword();
}

void AdvancedWindow::presentPassword() {
    // The field is editable only with the box ticked and firmware past the password threshold.
    txtPswd.enabled = ChkPswd.value && unit_.firmwareNumber > firmware::kPassword;
}

void AdvancedWindow::save() {
    // The password first decides whether the shared byte may change at all.
    const std::string password = upperCase(txtPswd.text).substr(0, eeprom::kPasswordLength);
    // The password is written only when the operator changed the field and the result differs from
    // the record, cut to kPasswordLength.
    const bool writePassword = passwordChanged_ && password != unit_.passwordText();
    if (writePassword) {
        // The first character is what passwordChangesOffset checks, 0 for an empty password; any
        // text it returns is shown, and an answer other than Yes abandons the whole save, options
        // and delay too.
        const auto first = static_cast<std::uint8_t>(password.empty() ? 0 : password[0]);
        if (const auto loss = passwordChangesOffset(unit_, first)) {
            const MessageAnswer answer = dialogs_.message(
                {*loss + "\r\n\r\nSave the password all the same?", "Advanced Setup",
                 MessageButtons::YesNo, MessageIcon::Exclamation});
            if (answer != MessageAnswer::Yes) return;
        }
    }

    // The changes go into a copy, so the record stays untouched unless the unit accepts the write.
    UnitParameters after = unit_;
    const auto flags = optionFlags(after);
    const std::vector<CheckBox*> boxes = optionBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        *flags[i] = boxes[i]->value;
    if (writePassword) {
        // A shorter password is padded with zero bytes up to the full length.
        for (std::size_t i = 0; i < eeprom::kPasswordLength; ++i)
            after.password[i] = i < password.size() ? password[i] : '\0';
    }
    // A delay that is not numeric, or is outside 0..65535 once rounded, is ignored without a
    // message: "70000" and "-1" keep the old value, "500" gives 500.
    if (isNumericText(txtBrakeDelay.text)) {
        const auto delay = toWholeInt32(readNumber(txtBrakeDelay.text));
        if (delay && *delay >= 0 && *delay <= 0xFFFF)
            after.brakeDelay = static_cast<std::int16_t>(static_cast<std::uint16_t>(*delay));
    }
    // Cut short, the write has said so and the window stays with what was typed.
    if (!write(after, {true, writePassword})) return;
    // The change flag is cleared only after the password really reached the unit.
    if (writePassword) passwordChanged_ = false;
    dialogs_.beep();
    // The save has already happened; with the box ticked and an empty field the window only stays
    // open with a warning.
    if (ChkPswd.value && txtPswd.text.empty()) {
        dialogs_.message(
            {"You have the password option enabled without any password!\r\n"
             "You must disabled the password or enter a valid password",
             "Password required", MessageButtons::Ok, MessageIcon::Critical});
        return;
    }
    form.visible = false;
}

// Each part is compared with the record to leave out unchanged bytes; a password that is written
// always goes out in full, and the delay goes out as the two writes wordWrites builds.
MemoryWrites AdvancedWindow::writesFor(const UnitParameters& after, AdvancedParts parts) const {
    MemoryWrites writes;
    if (parts.options) {
        // The bits the tool knows, the others 0.
        const std::uint8_t b1 = optionByte1Of(after);
        const std::uint8_t b2 = optionByte2Of(after);
        if (b1 != unit_.optionByte1) writes.push_back({eeprom::kOptions1, b1});
        if (b2 != unit_.optionByte2) writes.push_back({eeprom::kOptions2, b2});
    }
    if (parts.password) {
        for (int i = 0; i < eeprom::kPasswordLength; ++i)
            writes.push_back(
                {eeprom::kPassword + i,
                 static_cast<std::uint8_t>(after.password[static_cast<std::size_t>(i)])});
    }
    // Both sides are compared as unsigned, matching how the delay is stored.
    const auto delay = static_cast<std::uint16_t>(after.brakeDelay);
    if (delay != static_cast<std::uint16_t>(unit_.brakeDelay)) {
        const MemoryWrites pair = wordWrites(eeprom::kBrakeDelay, delay);
        writes.insert(writes.end(), pair.begin(), pair.end());
    }
    return writes;
}

// The record takes the new values only after the link reports every write done; a failed write
// leaves it as it was and returns false.
bool AdvancedWindow::write(const UnitParameters& after, AdvancedParts parts) {
    // A byte the record took but the unit did not get would never be sent again.
    if (!link_.writeMemory(writesFor(after, parts)).done()) return false;
    if (parts.options) {
        const auto from = optionFlags(after);
        const auto to = optionFlags(unit_);
        for (std::size_t i = 0; i < to.size(); ++i)
            *to[i] = *from[i];
        unit_.optionByte1 = optionByte1Of(after);
        unit_.optionByte2 = optionByte2Of(after);
    }
    if (parts.password) {
        unit_.password = after.password;
        // The first password byte goes to settleSharedByte, the same byte save checked with
        // passwordChangesOffset.
        settleSharedByte(unit_, static_cast<std::uint8_t>(unit_.password[0]));
    }
    // Copied in every case; when the delay was not changed it equals the record's value anyway.
    unit_.brakeDelay = after.brakeDelay;
    return true;
}

// Hides without writing; the boxes keep their edits until the next open() fills them from the
// record again.
void AdvancedWindow::cancel() {
    form.visible = false;
}

// The dialog's values live in the tool settings; accept() stores the typed text there and sends it
// to the unit.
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
    // The link gets the value read back from the settings, not the raw field, so what is kept and
    // what is sent are the same text.
    link_.storedPassword = settings_.password();
    link_.sendToUnit(settings_.password());
    hide();
}

}  // namespace kolt
