/*
 * Sets the Virtual Port dialog's captions, size and first enabled state. The handlers and the list
 * contents are filled in by the modules that use the dialog.
 */
#include "hub/emulation/VirtualPortDialog.h"

#include <initializer_list>

namespace kolt {

VirtualPortDialog::VirtualPortDialog() {
    form.caption = "Virtual Port and Emulation Setup";
    form.centred = true;
    form.width = 7200;
    form.height = 6600;
    fraOuter.caption = "Virtual COM Port and Associated Rotor Emulation ";
    fraPort.caption = "Virtual Port";
    cmdAdd.caption = "Create";
    cmdDelete.caption = "Delete";
    cmdReset.caption = "Reset";
    chkRunVCOM.caption = "Create Virtual at Startup";
    fraEmulation.caption = "Rotor Emulation";
    lblEmulation.caption = "Rotor emulation:";
    lblGs232Answer.caption = "GS-232 answer:";
    cmdTrace.caption = "Debug";
    frmCmdFilter.caption = "Rotor update filter";
    chkLimit.caption = "Limit sending commands to the rotator (seconds)";
    cmdSave.caption = "Save";
    cmdCancel.caption = "Cancel";
    cmdHelp.caption = "Help";
    // The button is hidden along with its F1 label.
    cmdHelp.visible = false;
    lblHelp.caption = "F1 Help";
    // Hidden until the help ships: F1 leads nowhere yet.
    lblHelp.visible = false;
    // No port yet: nothing to delete, and the emulation's controls wait.
    cmdDelete.enabled = false;
    // These six are enabled together with the port's Delete button by
    // VirtualSerialPort::showCreated once a port exists. Until then no emulation can be chosen and
    // the trace cannot be toggled.
    for (Control* c :
         std::initializer_list<Control*>{&fraEmulation, &lblEmulation, &cmbEmulacion,
                                         &lblGs232Answer, &cmbGs232Answer, &cmdTrace}) {
        c->enabled = false;
    }
}

}  // namespace kolt
