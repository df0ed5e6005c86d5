/*
 * Sets up the IP Setup dialog's fixed look: its caption, centring and size, the labels and
 * tick-box captions, the length limits and tool tips of the text boxes, and the hidden help
 * controls. It reads no settings and fills no values, so the boxes' contents come from elsewhere.
 */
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
    // Five characters hold any port number up to 65535.
    txtTCP.maxLength = 5;
    lblListen.caption = "Listen on address:";
    // Room for the longest written form of an IPv6 address.
    txtListen.maxLength = 45;
    txtListen.toolTip =
        "One address of this machine; empty for every address while a password "
        "is required, for this machine alone while none is";
    lblAllowed.caption = "Allowed senders:";
    txtAllowed.toolTip = "Addresses and networks, as 127.0.0.1, 192.168.1.0/24, ::1; empty for any";
    chkPassword.caption = "Password required on connection";
    txtPswd.maxLength = 8;
    chkN1MM.caption = "N1MM Network Messages";
    chkWT.caption = "WinTest Network Messages";
    chkDXLog.caption = "DXLog Network Messages";
    // One loop gives all three logger buttons the same "Config" caption.
    for (Button* b : {&cmdN1MMConfig, &cmdWTConfig, &cmdDXLogConfig})
        b->caption = "Config";
    fraRotctld.caption = "Hamlib rotctl server";
    chkRotctld.caption = "Serve Hamlib's NET rotctl protocol";
    lblRotctldPort.caption = "Port:";
    txtRotctldPort.maxLength = 5;
    lblRotctldListen.caption = "Listen on address:";
    txtRotctldListen.maxLength = 45;
    lblRotctldAllowed.caption = "Allowed senders:";
    // Unlike the control server's list, this tip gives an empty box the meaning "this machine and
    // its own networks".
    txtRotctldAllowed.toolTip =
        "Addresses and networks, as 127.0.0.1, 192.168.1.0/24, ::1; empty "
        "for this machine and its own networks";
    lblRotctldIdle.caption = "Idle timeout (s):";
    txtRotctldIdle.maxLength = 5;
    txtRotctldIdle.toolTip = "A client that sends nothing this long is closed";
    fraWeb.caption = "Web page and JSON API";
    chkWeb.caption = "Serve the antenna to browsers and scripts ([Web] in koltvcom.ini)";
    cmdSave.caption = "Save";
    cmdCancel.caption = "Cancel";
    cmdHelp.caption = "Help";
    // The Help button stays hidden together with the F1 label below.
    cmdHelp.visible = false;
    lblHelp.caption = "F1 Help";
    // Hidden until the help ships: F1 leads nowhere yet.
    lblHelp.visible = false;
}

}  // namespace kolt
