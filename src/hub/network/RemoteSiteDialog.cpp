/*
 * Sets up the Remote Site Setup form's fixed look: its size, the text boxes' length limits, the
 * button captions and the model list, with the list and the Azim and Az&Elev options disabled and
 * Auto checked.
 */
#include "hub/network/RemoteSiteDialog.h"

#include <array>

namespace kolt {

RemoteSiteDialog::RemoteSiteDialog() {
    form.caption = "Remote Site Setup";
    form.centred = true;
    form.width = 5700;
    form.height = 4200;
    txtName.maxLength = 15;
    txtIP.maxLength = 30;
    txtPort.maxLength = 6;
    txtOffset.maxLength = 6;
    txtPassword.maxLength = 8;
    constexpr std::array<const char*, 7> models = {
        "Azimuth & Elevation", "Azimuth", "Elevation", "Combo (Az & El)", " --- ",
        "ZEB-SE on LPT",       "KOLT-USB"};
    // The seventh entry, index 6, is KOLT-USB, the value RemoteSite::model holds by default.
    for (const char* m : models)
        cmbModelo.addItem(m);
    cmbModelo.enabled = false;
    optAzim.caption = "Azim";
    optAzEl.caption = "Az&&Elev";
    optAuto.caption = "Auto";
    optAzim.enabled = false;
    optAzEl.enabled = false;
    optAuto.value = true;
    cmdPrev.caption = "<";
    cmdNext.caption = ">";
    cmdConnect.caption = "Connect";
    cmdDisconnect.caption = "Disconnect";
    cmdSave.caption = "Save";
    cmdCancel.caption = "Cancel";
}

}  // namespace kolt
