/*
 * Builds the rotor setup dialog: captions and length limits, the remote and Hamlib frames hidden,
 * then load() fills the lists. Each list is cleared before load() refills it, so calling load()
 * again does not duplicate items.
 */
#include "hub/forms/RotorSetup.h"

#include "hub/core/RotatorState.h"

namespace kolt {

RotorSetup::RotorSetup() {
    form.caption = "Rotor Setup";
    lblAzPort.caption = "Azim. serial port:";
    lblElPort.caption = "Elev. serial port:";
    cmdAzOpen.caption = "Open";
    cmdElOpen.caption = "open";
    // Both frames start hidden; nothing here shows them.
    fraRemote.visible = false;
    cmdConnect.caption = "Connect";
    cmdRemoteConfig.caption = "Config";
    cmdConfig.caption = "Config";
    fraLibrary.visible = false;
    txtLibrarySpeed.maxLength = 7;
    txtLibraryPoll.maxLength = 3;
    txtLibraryConfig.maxLength = 256;
    txtLibraryFind.maxLength = 64;
    chkOpenPorts.caption = "Open Com Ports at Startup";
    cmdSave.caption = "Save";
    cmdCancel.caption = "Cancel";
    cmbModel.arrowsHighlight = true;
    // load() runs last, after captions and limits are set.
    load();
}

void RotorSetup::load() {
    cmbModel.clear();
    for (const char* caption : kModelCaptions)
        cmbModel.addItem(caption);
    cmbBoardAxes.clear();
    for (const char* caption : kBoardAxesCaptions)
        cmbBoardAxes.addItem(caption);
    cmbAzPort.clear();
    // After load() each port list holds only "NONE", at index 0.
    cmbAzPort.addItem("NONE");
    cmbElPort.clear();
    cmbElPort.addItem("NONE");
    form.centred = true;
}

}  // namespace kolt
