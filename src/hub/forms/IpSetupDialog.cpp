#include "hub/forms/IpSetupDialog.h"

namespace kolt {

IpSetupDialog::IpSetupDialog() {
    form.caption = "IP Setup";
    form.centred = true;
    form.width = 5400;
    form.height = 6600;
    fraIp.caption = "IP Setup";
    chkTCPServer.caption = "TCP Server Mode";
    lblTcpPort.caption = "TCP Port:";
    txtTCP.maxLength = 5;
    lblListen.caption = "Listen on address:";
    txtListen.maxLength = 45;
    chkPassword.caption = "Password required on connection";
    txtPswd.maxLength = 8;
    chkN1MM.caption = "N1MM Network Messages";
    chkWT.caption = "WinTest Network Messages";
    chkDXLog.caption = "DXLog Network Messages";
    for (Button* b : {&cmdN1MMConfig, &cmdWTConfig, &cmdDXLogConfig})
        b->caption = "Config";
    fraRotctld.caption = "Hamlib rotctl server";
    chkRotctld.caption = "Serve Hamlib's NET rotctl protocol";
    lblRotctldPort.caption = "Port:";
    txtRotctldPort.maxLength = 5;
    lblRotctldListen.caption = "Listen on address:";
    txtRotctldListen.maxLength = 45;
    cmdSave.caption = "Save";
    cmdCancel.caption = "Cancel";
    cmdHelp.caption = "Help";
    cmdHelp.visible = false;
    lblHelp.caption = "F1 Help";
    // Hidden until the help ships: F1 leads nowhere yet.
    lblHelp.visible = false;
}

}  // namespace kolt
