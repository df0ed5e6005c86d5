#pragma once

#include <array>

#include "common/FormControls.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/forms/AntennaDisplay.h"
#include "hub/forms/AntennaWindow.h"
#include "platform/Dialogs.h"

namespace kolt {

// The antenna setup dialog ("Antennas Setup"): one row per antenna.
struct AntennaSetupDialog {
    AntennaSetupDialog();
    AntennaSetupDialog(const AntennaSetupDialog&) = delete;
    AntennaSetupDialog& operator=(const AntennaSetupDialog&) = delete;

    FormState form;
    std::array<CheckBox, kAntennaItems> chkAnt;  // "Ant-n": enabled
    std::array<TextBox, kAntennaItems> txtName;
    std::array<TextBox, kAntennaItems> txtOffset;
    std::array<CheckBox, kAntennaItems> chkBidirectional;  // "Enabled"
    std::array<TextBox, kAntennaItems> txtLimit;
    Button cmdOK;
    Button cmdCancel;
    int helpTopic = 0;
};

// Up to four antennas on one rotator, each with its offset and whether it
// radiates both ways; the active one steers the pointing and the display.
class AntennaSelection {
  public:
    AntennaSelection(RotatorState& state, SettingsFile& ini, AntennaWindow& antennaWindow,
                     AntennaDisplay& display, Dialogs& dialogs);
    AntennaSelection(const AntennaSelection&) = delete;
    AntennaSelection& operator=(const AntennaSelection&) = delete;

    AntennaSetupDialog& dialog() { return dialog_; }

    void load();
    // Rebuilds the antenna items of the "&Program" menu.
    void activateAntennas();
    void select(int index);
    void redraw();

  private:
    void openDialog();
    void fillDialog();
    void acceptDialog();
    void closeDialog();

    RotatorState& state_;
    SettingsFile& ini_;
    AntennaWindow& window_;
    AntennaDisplay& display_;
    Dialogs& dialogs_;
    AntennaSetupDialog dialog_;
};

}  // namespace kolt
