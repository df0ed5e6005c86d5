#pragma once

#include "common/FormControls.h"

namespace kolt {

// "Remote Site Setup": one directory entry at a time.
struct RemoteSiteDialog {
    RemoteSiteDialog();
    RemoteSiteDialog(const RemoteSiteDialog&) = delete;
    RemoteSiteDialog& operator=(const RemoteSiteDialog&) = delete;

    FormState form;
    int index = 0;  // the entry on screen
    Label fraSite;  // "&Remote: 1"
    TextBox txtName;
    TextBox txtIP;
    TextBox txtPort;
    TextBox txtOffset;
    TextBox txtPassword;
    ListControl cmbModelo;
    CheckBox optAzim;  // "Azim"
    CheckBox optAzEl;  // "Az&&Elev"
    CheckBox optAuto;  // "Auto"
    Button cmdPrev;    // "<"
    Button cmdNext;    // ">"
    Button cmdConnect;
    Button cmdDisconnect;
    Button cmdSave;
    Button cmdCancel;
    int helpTopic = 0;
};

}  // namespace kolt
