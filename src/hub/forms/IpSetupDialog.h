#pragma once

#include "common/FormControls.h"

namespace kolt {

// The "IP Setup" dialog: the control server, its password, the switches of
// the contest-logger links, and the Hamlib rotctl door.
struct IpSetupDialog {
    IpSetupDialog();
    IpSetupDialog(const IpSetupDialog&) = delete;
    IpSetupDialog& operator=(const IpSetupDialog&) = delete;

    FormState form;
    Label fraIp;            // "IP Setup"
    CheckBox chkTCPServer;  // "TCP Server Mode"
    Label lblTcpPort;       // "TCP Port:"
    TextBox txtTCP;
    Label lblListen;  // "Listen on address:"
    TextBox txtListen;
    Label lblAllowed;  // "Allowed senders:"
    TextBox txtAllowed;
    CheckBox chkPassword;  // "Password required on connection"
    TextBox txtPswd;
    CheckBox chkN1MM;
    Button cmdN1MMConfig;
    CheckBox chkWT;
    Button cmdWTConfig;
    CheckBox chkDXLog;
    Button cmdDXLogConfig;
    Label fraRotctld;  // "Hamlib rotctl server"
    CheckBox chkRotctld;
    Label lblRotctldPort;
    TextBox txtRotctldPort;
    Label lblRotctldListen;
    TextBox txtRotctldListen;
    Label lblRotctldAllowed;
    TextBox txtRotctldAllowed;
    Label lblRotctldIdle;  // "Idle timeout (s):"
    TextBox txtRotctldIdle;
    Label fraWeb;  // "Web page and JSON API"
    CheckBox chkWeb;
    Button cmdSave;
    Button cmdCancel;
    Button cmdHelp;  // hidden
    Label lblHelp;   // "F1 Help"
    int helpTopic = 0;
};

}  // namespace kolt
