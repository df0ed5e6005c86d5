#pragma once

#include "common/FormControls.h"

namespace kolt {

// The rotor setup dialog ("Rotor Setup"): the model, the controller ports
// and whether they open at start. Its lists and buttons are its own; the
// main window's lists are the ones the ports are opened from.
struct RotorSetup {
    RotorSetup();
    RotorSetup(const RotorSetup&) = delete;
    RotorSetup& operator=(const RotorSetup&) = delete;

    // Fills the lists and centres the dialog, as it loads.
    void load();

    FormState form;
    ListControl cmbModel;
    Label lblAzPort;
    ListControl cmbAzPort;
    Button cmdAzOpen;
    Label lblElPort;
    ListControl cmbElPort;
    Button cmdElOpen;
    // The devices the open ports' numbers name; empty while a port is closed.
    Label lblAzDevice;
    Label lblElDevice;
    Control fraRemote;  // "Remote Rotator": sites, "Connect", "Config"
    ListControl lstRemoteSites;
    Button cmdConnect;
    Button cmdRemoteConfig;
    ListControl cmbBoardAxes;
    // "Hamlib Rotator": the library's model, found by any words of its
    // number, maker or name; the device, its speed and the backend's settings.
    Control fraLibrary;
    TextBox txtLibraryFind;
    ListControl lstLibraryModels;
    Label lblLibraryModel;
    ListControl cmbLibraryDevice;
    TextBox txtLibrarySpeed;
    TextBox txtLibraryConfig;
    TextBox txtLibraryPoll;
    Button cmdConfig;
    CheckBox chkOpenPorts;  // "Open Com Ports at Startup"
    Button cmdSave;
    Button cmdCancel;
    // What was in effect when the dialog opened, for "Cancel" to restore.
    int modelOnOpen = -1;
    bool azPortOpenOnOpen = false;
    bool elPortOpenOnOpen = false;
};

}  // namespace kolt
