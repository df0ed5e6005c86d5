#pragma once

#include <array>

#include "common/FormControls.h"
#include "hub/forms/MainWindow.h"
#include "hub/forms/VirtualLinePanel.h"

namespace kolt {

// The settings window's controls of one door or link: each takes its own,
// not the whole window.
struct EmulationControls {
    std::array<CheckBox, 6>& chkEmul;
    ListControl& cmbGs232Answer;
    static EmulationControls of(MainWindow& m) { return {m.chkEmul, m.cmbGs232Answer}; }
};

struct VirtualPortControls {
    ListControl& cmbCOM;
    Button& cmdAdd;
    Button& cmdDelete;
    Button& cmdReset;
    CheckBox& chkRunVCOM;
    VirtualLinePanel& vcomPanel;
    static VirtualPortControls of(MainWindow& m) {
        return {m.cmbCOM, m.cmdAdd, m.cmdDelete, m.cmdReset, m.chkRunVCOM, m.vcomPanel};
    }
};

struct TcpServerControls {
    CheckBox& chkTCPServer;
    TextBox& txtTCP;
    static TcpServerControls of(MainWindow& m) { return {m.chkTCPServer, m.txtTCP}; }
};

// The remote site's row of the Rotor tab, and the position labels it fills.
struct RemoteSiteControls {
    ListControl& cmbIP;
    Button& cmdConnect;
    Button& cmdRemoteConfig;
    Label& lblAZ;
    Label& lblEL;
    static RemoteSiteControls of(MainWindow& m) {
        return {m.cmbIP, m.cmdConnect, m.cmdRemoteConfig, m.lblAZ, m.lblEL};
    }
};

}  // namespace kolt
