#pragma once

#include <array>
#include <functional>
#include <string>

#include "common/FormControls.h"
#include "hub/forms/VirtualLinePanel.h"
#include "platform/LogBox.h"

namespace kolt {

// The GS-232 answer forms as the lists offer them: "A" first, then "B".
inline constexpr std::array<const char*, 2> kGs232AnswerChoices = {"A: +0aaa+0eee",
                                                                   "B: AZ=aaa  EL=eee"};

// The hidden settings window ("KOLT-Virtual COM"): its tabs for the rotor,
// the virtual port and emulation, TCP/IP, and saving, and the preset boxes
// through which every door points the antenna.
struct MainWindow {
    static constexpr int kTabCount = 6;

    MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    FormState form;
    int tabIndex = 0;
    std::array<std::string, kTabCount> tabCaptions;
    std::array<bool, kTabCount> tabEnabled{};
    int helpContext = 0;
    // The operator picks another tab.
    std::function<void(int from, int to)> onTabChange;
    void selectTab(int tab) {
        if (tab < 0 || tab >= kTabCount || tab == tabIndex ||
            !tabEnabled[static_cast<std::size_t>(tab)])
            return;
        const int from = tabIndex;
        tabIndex = tab;
        if (onTabChange) onTabChange(from, tab);
    }

    // Preset boxes, their stop buttons ("X"), the position labels and the
    // monitor box
    TextBox txtPreAz;
    TextBox txtPreEl;
    Button cmdGoPreAz;  // "GO"
    Button cmdGoPreEl;
    Button cmdStopPreAz;
    Button cmdStopPreEl;
    Label lblAZ;
    Label lblEL;
    Label lblAzBusy;  // "Az Busy"
    LogBox txtRX;

    // The position texts other programs read ("RA:123", "RE:045")
    std::string ddeAzimuth;
    std::string ddeElevation;

    // Rotor tab
    ListControl cmbModel;
    Label lblAzPort;
    ListControl cmbAzPort;  // "Azim. serial port:"
    Button cmdAzOpen;
    Label lblAzDevice;  // the device an open port is, as the rotor setup shows it
    Label lblElPort;
    ListControl cmbElPort;  // "Elev. serial port:"
    Button cmdElOpen;
    Label lblElDevice;
    ListControl cmbBoardAxes;
    CheckBox chkOpenPorts;  // "Open Com Ports at Startup"
    Button cmdConfig;
    Control fraRemote;  // "Remote Rotator": the sites, "Connect", "Config"
    ListControl cmbIP;
    Button cmdConnect;
    Button cmdRemoteConfig;

    // Virtual COM tab
    ListControl cmbCOM;
    Button cmdAdd;  // "Create"
    Button cmdDelete;
    Button cmdReset;
    CheckBox chkRunVCOM;         // "Create Virtual at Startup"
    VirtualLinePanel vcomPanel;  // frame frmVP

    // Emulation tab ("Tracking Software Emulation ")
    Label fraEmulation;
    std::array<CheckBox, 6> chkEmul;
    Label lblGs232Answer;  // "GS-232 answer:"
    ListControl cmbGs232Answer;

    // IP Setup tab
    CheckBox chkTCPServer;  // "TCP Server Modo"
    TextBox txtTCP;
    CheckBox chkN1MM;
    CheckBox chkWT;

    // Shows the antenna window
    CheckBox chkGraphic;
    Button cmdSave;
};

// A tray icon: its tip and whether it stands in the tray.
struct TrayIcon {
    std::string tip;
    bool inTray = false;
    Handler onLeftButton;  // mouse button 1 pressed on the icon
    Handler onRestore;     // the icon's second handled event
};

}  // namespace kolt
