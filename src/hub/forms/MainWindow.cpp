/*
 * Sets the settings window's starting state: caption and size, the six tab captions with which of
 * them are enabled, the preset boxes' limits, button captions, and the GS-232 answer list.
 * selectTab refuses a disabled tab, so whatever is disabled here cannot be chosen by the operator.
 */
#include "hub/forms/MainWindow.h"

namespace kolt {

MainWindow::MainWindow() {
    form.caption = "KOLT-Virtual COM";
    form.visible = true;
    form.width = 7800;
    form.height = 5400;
    // Both arrays follow the same index order, so index 4, "Loggers", is the one that selectTab
    // refuses.
    tabCaptions = {"Rotor", "Virtual COM", "Emulation", "IP Setup", "Loggers", "Save"};
    // The tabs whose features are still to come stay greyed.
    tabEnabled = {true, true, true, true, false, true};
    helpContext = 1600;
    // Three characters, enough for a whole-degree value such as 359.
    txtPreAz.maxLength = 3;
    txtPreEl.maxLength = 3;
    cmdGoPreAz.caption = "GO";
    cmdGoPreEl.caption = "GO";
    cmdStopPreAz.caption = "X";
    cmdStopPreEl.caption = "X";
    lblAzBusy.caption = "Az Busy";
    // The busy label starts hidden.
    lblAzBusy.visible = false;
    lblAzPort.caption = "Azim. serial port:";
    lblElPort.caption = "Elev. serial port:";
    cmdAzOpen.caption = "Open";
    cmdElOpen.caption = "open";
    chkOpenPorts.caption = "Open Com Ports at Startup";
    cmdConfig.caption = "Config";
    cmdConnect.caption = "Connect";
    cmdRemoteConfig.caption = "Config";
    chkRunVCOM.caption = "Create Virtual at Startup";
    cmdAdd.caption = "Create";
    cmdDelete.caption = "Delete";
    cmdReset.caption = "Reset";
    fraEmulation.caption = "Tracking Software Emulation ";
    lblGs232Answer.caption = "GS-232 answer:";
    // Filled in the order of kGs232AnswerChoices, so index 0 is form "A"; the index and the text
    // are set together, so form A shows as chosen.
    for (const char* choice : kGs232AnswerChoices)
        cmbGs232Answer.addItem(choice);
    cmbGs232Answer.listIndex = 0;
    cmbGs232Answer.text = kGs232AnswerChoices[0];
    chkTCPServer.caption = "TCP Server Modo";
    // Five characters hold any port number up to 65535.
    txtTCP.maxLength = 5;
    chkN1MM.caption = "N1MM Network Messages";
    chkWT.caption = "WinTest Network Messages";
    chkGraphic.caption = "Graphic";
    cmdSave.caption = "Save";
}

}  // namespace kolt
