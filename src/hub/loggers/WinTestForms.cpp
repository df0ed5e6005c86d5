/*
 * Sets up the fixed look of the three WinTest forms: tooltips, captions that never change,
 * disabled or hidden controls, and the per-band and matrix control arrays. Each dialog constructor
 * ends with applyCaptions(false), so a dialog starts in English. applyCaptions sets only the
 * captions that have a Spanish form, and every other caption stays English in both languages. The
 * link code calls applyCaptions again each time a dialog is activated, passing the language read
 * from the settings.
 */
#include "hub/loggers/WinTestForms.h"

#include <string>

namespace kolt {

WinTestDialog::WinTestDialog() {
    form.centred = true;
    txtStation.toolTip = "This is the name that will be used on the WinTest network";
    txtWTPort.toolTip = "This is the port used on WinTest; by default: 9871";
    txtWTPort.maxLength = 5;
    txtBroadcast.toolTip = "This address must be the same used on the WinTest network";
    chkRpt.enabled = false;
    txtListen.toolTip =
        "The address of this machine the WinTest network is heard on; 0.0.0.0 "
        "for every address";
    txtAllowed.toolTip =
        "Addresses and networks, as 127.0.0.1, 192.168.1.0/24, ::1; empty for this machine "
        "and its own networks";
    ChkWTServer.toolTip = "If you want to accept WinTest remote rotor commands";
    txtStackName.toolTip = "This is the rotator name that will be published on the WinTest Network";
    // Each band gets one checkbox, one name box and one "+" button, all captioned from
    // kLoggerBandCaptions in the same order, so index i means the same band in all three arrays.
    for (std::size_t i = 0; i < kLoggerBandCount; ++i) {
        ChkBand[i].caption = kLoggerBandCaptions[i];
        ChkBand[i].toolTip = "Enabled this band on the WinTest network";
        txtAntennaName[i].toolTip =
            "This is the antenna name that will be announced on the WinTest Network. Each "
            "antenna must use a different name";
        Command1[i].caption = "+";
    }
    CheckWT.caption = "Automatic connection to a Remote Site peer Band detection.";
    Label8.caption = "Note:  This option is disabled if the rotator is not a Remote model (TCP/IP)";
    FrameBandas.caption = "Band/Remote Matrix";
    LblInfo.caption =
        "Reconnect to a Remote Site when a new band is detected via WT broadcast message.";
    // The headings follow the matrix's column order. A new column also needs a heading added here.
    const char* heads[kMatrixColumns] = {"10", "15", "20", "40", "80m"};
    for (std::size_t c = 0; c < kMatrixColumns; ++c)
        lblBand[c].caption = heads[c];
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        // Rows are stored from 0 but numbered from 1 on screen: row 0 reads "Remote-1" and row 5
        // reads "Remote-6".
        lblRemoto[r].caption = "Remote-" + std::to_string(r + 1);
        // Red text for the site names, which the link fills in from the remote-site directory when
        // it fills the dialog.
        lbR[r].foreColour = Rgb{255, 0, 0};
    }
    cmdSave.caption = "Save";
    cmdCancel.caption = "Cancel";
    cmdHelp.caption = "Help";
    cmdHelp.visible = false;
    lblHelp.caption = "F1 Help";
    // Hidden until the help ships, as in IP Setup.
    lblHelp.visible = false;
    // English until activation. The link then reapplies the captions in the stored language.
    applyCaptions(false);
}

// Overwrites only the language-dependent captions, so it can safely run on every activation.
void WinTestDialog::applyCaptions(bool spanish) {
    // pick takes the Spanish text first and the English text second. A swapped pair would show the
    // wrong language.
    const auto pick = [spanish](const char* es, const char* en) { return spanish ? es : en; };
    form.caption = pick("Opciones WinTest", "WinTest Options");
    Frame1.caption = pick("Parametros WT", "WT parameters");
    Label1.caption = pick("Nombre en la Red:", "Network Station:");
    Label7.caption = pick("Puerto UDP:", "UDP Port:");
    Label14.caption = pick("Dir. Broadcast:", "Broadcast Address:");
    chkRpt.caption = pick("Repetidor de Broadcasts:", "Repeater Broadcasts:");
    lblListen.caption = pick("Escuchar en IP:", "Listen IP Address:");
    lblAllowed.caption = pick("Remitentes permitidos:", "Allowed senders:");
    Frame2.caption = pick("Servidor de Rotor de Bandas", "Rotator Bands Server");
    ChkWTServer.caption = pick("Aceptar comandos de rotor en estas bandas",
                               "Accept Remote Rotor Commands on those Antennas");
    Label9.caption = pick("Nombre Rotor:", "Rotator Name:");
    Label10.caption = pick("Nombre Stack:", "Stack Name:");
}

WinTestAntennaDialog::WinTestAntennaDialog() {
    form.centred = true;
    txtOffset.maxLength = 3;
    chkBidirectional.enabled = false;
    cmdCancel.caption = "Cancel";
    cmdOK.caption = "OK";
    applyCaptions(false);
}

// Sets the same way as the main dialog: only these captions change with the language.
void WinTestAntennaDialog::applyCaptions(bool spanish) {
    const auto pick = [spanish](const char* es, const char* en) { return spanish ? es : en; };
    form.caption = pick("Opciones de Antena", "Antenna Options");
    Frame1.caption = pick("Antena", "Antenna");
    Label1.caption = pick("Offset de Antena", "Antenna Offset");
    chkBidirectional.caption = pick("Bidireccional", "Bi-directional antenna");
    cmdDefault.caption = pick("Defecto", "Default");
}

// The monitor starts with Close network disabled, because nothing is open yet. The rotor-command
// filter and the traffic-watchdog box both start ticked.
WinTestMonitor::WinTestMonitor() {
    form.caption = "WtCommunicator Module";
    form.width = 7200;
    form.height = 4800;
    ButtonOpenNetwork.caption = "Open Network";
    ButtonCloseNetwork.caption = "Close network";
    ButtonCloseNetwork.enabled = false;
    cmdClear.caption = "Clear";
    chkWtFilter.caption = "Rotor command Filter";
    chkWtFilter.value = true;
    ChkAutoOpen.caption = "Check WT Traffic monitor";
    ChkAutoOpen.value = true;
}

}  // namespace kolt
