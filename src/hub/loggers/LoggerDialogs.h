#pragma once

#include <array>

#include "common/FormControls.h"
#include "hub/loggers/LoggerDatagrams.h"

namespace kolt {

// "N1MM Options": the listener's port and the bands whose turns are taken.
struct N1mmDialog {
    N1mmDialog();
    N1mmDialog(const N1mmDialog&) = delete;
    N1mmDialog& operator=(const N1mmDialog&) = delete;

    FormState form;
    Label fraParameters;  // "N1MM parameters"
    Label fraServer;      // "Rotator Bands Server"
    Label lblPort;        // "UDP Port:"
    TextBox txtN1MMPort;
    Label lblNote;    // grey: "By default, N1MM uses UDP Port 12040"
    Label lblAccept;  // "Accept Remote Rotor Commands on those Bands:"
    std::array<CheckBox, kLoggerBandCount> ChkBand;
    Label lblListen;  // "Listen on address:"
    TextBox txtListen;
    Label lblAllowed;  // "Allowed senders:"
    TextBox txtAllowed;
    Label lblRotorName;  // "Obey only the rotor named:"
    TextBox txtRotorName;
    CheckBox chkSharePort;
    Button cmdSave;
    Button cmdCancel;
    Button cmdHelp;  // hidden
    int helpTopic = 0;
};

// "DXLog Options": the listener's port, and DXLog's own values kept for
// the operator's reference.
struct DxlogDialog {
    DxlogDialog();
    DxlogDialog(const DxlogDialog&) = delete;
    DxlogDialog& operator=(const DxlogDialog&) = delete;

    FormState form;
    Label fraParameters;  // "DXLog parameters"
    Label fraServer;      // "Rotator Bands Server"
    Label lblPort;        // "UDP Port:"
    TextBox txtDXLogPort;
    Label lblNote;  // grey: "By default, DXLog uses UDP Port 12040"
    Label lblBroadcast;
    TextBox txtBroadcastIP;
    Label lblAntenna;
    ListControl CmbAnt;  // "1" to "8"
    Label lblName;
    TextBox txtName;
    Label lblAccept;
    std::array<CheckBox, kLoggerBandCount> ChkBand;
    Label lblListen;  // "Listen on address:"
    TextBox txtListen;
    Label lblAllowed;  // "Allowed senders:"
    TextBox txtAllowed;
    Label lblRotorName;  // "Obey only the rotor named:"
    TextBox txtRotorName;
    CheckBox chkSharePort;
    Button cmdSave;
    Button cmdCancel;
    Button cmdHelp;  // hidden
};

}  // namespace kolt
