/*
 * Sets the fixed captions, tooltips and starting state of the two logger options dialogs; no
 * setting values are read or written here, they are filled in later by the links. Each constructor
 * captions its own rows, then calls two shared helpers. One captions the six band boxes from the
 * shared band list. The other captions the door rows (listen address, allowed senders, rotor name,
 * port sharing) by member name, so any dialog type given to it must have those members.
 */
#include "hub/loggers/LoggerDialogs.h"

#include <string>

namespace kolt {

namespace {

// The door's rows, the same in every logger's options.
template <typename Dialog>
void captionDoor(Dialog& d, const char* logger) {
    // A template, so one body serves both dialog types; it compiles for any type with these eight
    // member names.
    d.lblRotorName.caption = "Obey only the rotor named:";
    d.txtRotorName.toolTip = std::string("Empty: every rotor ") + logger +
                             " names. Set, only that name turns or stops this hub "
                             "(any letter case)";
    d.chkSharePort.caption = "Share the port with other programs";
    d.chkSharePort.toolTip =
        "Only for broadcasts: a datagram sent to this machine alone reaches just one of the "
        "programs sharing the port";
    d.lblListen.caption = "Listen on address:";
    d.txtListen.toolTip = "One address of this machine; empty for every address";
    d.lblAllowed.caption = "Allowed senders:";
    d.txtAllowed.toolTip =
        "Addresses and networks, as 127.0.0.1, 192.168.1.0/24, ::1; empty for this machine "
        "and its own networks";
}

// Box i gets caption i of kLoggerBandCaptions, so box 0 is 10 m and box 5 is 160 m; both arrays
// have kLoggerBandCount entries.
void captionBands(std::array<CheckBox, kLoggerBandCount>& boxes, const char* tip) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i].caption = kLoggerBandCaptions[i];
        boxes[i].toolTip = tip;
    }
}

}  // namespace

N1mmDialog::N1mmDialog() {
    form.caption = "N1MM Options";
    form.centred = true;
    fraParameters.caption = "N1MM parameters";
    fraServer.caption = "Rotator Bands Server";
    lblPort.caption = "UDP Port:";
    // Five characters hold the largest port, 65535.
    txtN1MMPort.maxLength = 5;
    txtN1MMPort.toolTip = "This is the UDP port used on N1MM; by default: 12040";
    lblNote.caption = "By default, N1MM uses UDP Port 12040";
    lblNote.foreColour = Rgb{128, 128, 128};
    lblAccept.caption = "Accept Remote Rotor Commands on those Bands:";
    captionBands(ChkBand, "Enabled this band on the N1MM network");
    captionDoor(*this, "N1MM");
    cmdSave.caption = "Save";
    cmdCancel.caption = "Cancel";
    cmdHelp.caption = "Help";
    // The help button is never shown, though the link still sets helpTopic when this form
    // activates.
    cmdHelp.visible = false;
}

DxlogDialog::DxlogDialog() {
    form.caption = "DXLog Options";
    form.centred = true;
    fraParameters.caption = "DXLog parameters";
    fraServer.caption = "Rotator Bands Server";
    lblPort.caption = "UDP Port:";
    txtDXLogPort.maxLength = 5;
    lblNote.caption = "By default, DXLog uses UDP Port 12040";
    lblNote.foreColour = Rgb{128, 128, 128};
    lblBroadcast.caption = "Broadcast address:";
    lblAntenna.caption = "Antenna:";
    lblName.caption = "Controller Name:";
    for (TextBox* box : {&txtDXLogPort, &txtBroadcastIP, &txtName})
        box->toolTip = "This is the UDP port used on DXLog; by default: 12040";
    lblAccept.caption = "Accept Remote Rotor Commands on those Bands:";
    captionBands(ChkBand, "Enabled this band on the DXLog network");
    ChkBand[0].toolTip = "Enabled this band on the N1MM network";
    captionDoor(*this, "DXLog");
    // The items are added in order, so item index i names antenna i + 1.
    for (int i = 1; i <= 8; ++i)
        CmbAnt.addItem(std::to_string(i));
    cmdSave.caption = "Save";
    cmdCancel.caption = "Cancel";
    cmdHelp.caption = "Help";
    cmdHelp.visible = false;
}

}  // namespace kolt
