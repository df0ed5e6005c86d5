#pragma once

#include "common/FormControls.h"
#include "hub/forms/VirtualLinePanel.h"

namespace kolt {

// The Virtual Port dialog ("Virtual Port and Emulation Setup"): the port, its
// line, the emulation and the rotor update filter.
struct VirtualPortDialog {
    VirtualPortDialog();
    VirtualPortDialog(const VirtualPortDialog&) = delete;
    VirtualPortDialog& operator=(const VirtualPortDialog&) = delete;

    FormState form;
    Label fraOuter;  // "Virtual COM Port and Associated Rotor Emulation "
    Label fraPort;   // "Virtual Port"
    VirtualLinePanel panel;
    ListControl cmbCOM;
    Button cmdAdd;  // "Create"
    Button cmdDelete;
    Button cmdReset;
    CheckBox chkRunVCOM;  // "Create Virtual at Startup"

    // "Rotor Emulation"
    Label fraEmulation;
    Label lblEmulation;  // "Rotor emulation:"
    ListControl cmbEmulacion;
    Label lblGs232Answer;  // "GS-232 answer:"
    ListControl cmbGs232Answer;
    Button cmdTrace;  // "Debug"
    bool traceOn = false;

    // "Rotor update filter"
    Label frmCmdFilter;
    CheckBox chkLimit;  // "Limit sending commands to the rotator (seconds)"
    ListControl cmbLimit;

    Button cmdSave;
    Button cmdCancel;
    Button cmdHelp;  // hidden
    Label lblHelp;   // "F1 Help"
    int helpTopic = 0;
};

}  // namespace kolt
