#pragma once

#include <array>

#include "common/FormControls.h"
#include "hub/loggers/LoggerDatagrams.h"
#include "platform/LogBox.h"

namespace kolt {

// The band/remote matrix's bands: 10, 15, 20, 40 and 80 m (160 m has none).
inline constexpr std::size_t kMatrixColumns = 5;
inline constexpr std::size_t kMatrixRows = 6;

// "WinTest Options": the hub's place on the WinTest network, its band
// antennas, and the band/remote matrix.
struct WinTestDialog {
    WinTestDialog();
    WinTestDialog(const WinTestDialog&) = delete;
    WinTestDialog& operator=(const WinTestDialog&) = delete;

    // The built-in captions, in Spanish (language 2) or English.
    void applyCaptions(bool spanish);

    FormState form;
    Label Frame1;  // "WT parameters"
    Label Label1;  // "Network Station:"
    TextBox txtStation;
    Label Label7;  // "UDP Port:"
    TextBox txtWTPort;
    Label Label14;  // "Broadcast Address:"
    TextBox txtBroadcast;
    CheckBox chkRpt;  // disabled
    Label lblListen;  // "Listen IP Address:"
    TextBox txtListen;
    Label lblAllowed;  // "Allowed senders:"
    TextBox txtAllowed;
    Label Frame2;  // "Rotator Bands Server"
    CheckBox ChkWTServer;
    Label Label9;  // "Rotator Name:"
    TextBox txtRotorName;
    Label Label10;  // "Stack Name:"
    TextBox txtStackName;
    std::array<CheckBox, kLoggerBandCount> ChkBand;
    std::array<TextBox, kLoggerBandCount> txtAntennaName;
    std::array<Button, kLoggerBandCount> Command1;  // "+": the antenna's options
    // The band/remote matrix.
    CheckBox CheckWT;
    Label Label8;       // the note
    Label FrameBandas;  // "Band/Remote Matrix"
    Label LblInfo;
    std::array<Label, kMatrixColumns> lblBand;  // "10" … "80m"
    std::array<Label, kMatrixRows> lblRemoto;   // "Remote-1" … "Remote-6"
    std::array<Label, kMatrixRows> lbR;         // the sites' names
    std::array<std::array<CheckBox, kMatrixRows>, kMatrixColumns> ChkB;  // [column][row]
    Button cmdSave;
    Button cmdCancel;
    Button cmdHelp;  // hidden
    Label lblHelp;   // "F1 Help"
    int helpTopic = 0;
};

// "Antenna Options" of one band antenna.
struct WinTestAntennaDialog {
    WinTestAntennaDialog();
    WinTestAntennaDialog(const WinTestAntennaDialog&) = delete;
    WinTestAntennaDialog& operator=(const WinTestAntennaDialog&) = delete;

    void applyCaptions(bool spanish);

    FormState form;
    Label Frame1;  // "Antenna"
    Label Label1;  // "Antenna Offset"
    TextBox txtOffset;
    CheckBox chkBidirectional;  // disabled
    Button cmdDefault;
    Button cmdCancel;
    Button cmdOK;
    // The band antenna it shows.
    std::size_t band = 0;
};

// "WtCommunicator Module": the WinTest traffic as it arrives.
struct WinTestMonitor {
    static constexpr int kMinWidth = 4200;
    static constexpr int kMinHeight = 2200;

    WinTestMonitor();
    WinTestMonitor(const WinTestMonitor&) = delete;
    WinTestMonitor& operator=(const WinTestMonitor&) = delete;

    FormState form;
    Button ButtonOpenNetwork;
    Button ButtonCloseNetwork;
    Button cmdClear;
    CheckBox chkWtFilter;  // "Rotor command Filter"
    CheckBox ChkAutoOpen;  // "Check WT Traffic monitor"
    LogBox txtData;
};

}  // namespace kolt
