#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/FormControls.h"
#include "config_tool/ConfigLink.h"
#include "config_tool/KoltUsbMemory.h"
#include "platform/Dialogs.h"

namespace kolt {

struct SetupForm;

// "Offset Adjustment": the correction table of the axis chosen in the setup
// window, one row per point, written whole to the unit on Save.
class OffsetsWindow {
  public:
    static constexpr int kRows = eeprom::kAzimuthOffsetCount;

    OffsetsWindow(ConfigurationLink& link, Dialogs& dialogs, UnitParameters& unit,
                  const SetupForm& setup);

    FormState form;
    Label frameOffsets;
    std::array<Label, 3> lblHeaderKolt, lblHeaderOffset, lblHeaderController;
    Label lblLegend;
    std::array<Label, kRows> lblOffset;    // the point's angle
    std::array<TextBox, kRows> txtOffset;  // its correction
    std::array<Label, kRows> lblKOLT;      // the two together
    Button cmdDefault, cmdCancel, cmdSave;

    // Opens the window on the axis: 0 azimuth, 1 elevation.
    void open(int axis);
    void save();
    void setDefault();
    void cancel();

    // The third column from the first two.
    void displayKolt();
    // The save path of the window and the command line: the axis's table
    // into the record, then written whole; false when a write did not go out.
    bool writeTable(int axis, const std::vector<std::uint8_t>& bytes);
    int axis() const { return axis_; }

  private:
    void corrected(int row);
    bool write(std::vector<std::uint8_t> bytes);

    ConfigurationLink& link_;
    Dialogs& dialogs_;
    UnitParameters& unit_;
    const SetupForm& setup_;
    int axis_ = 0;
};

// A typed correction as the byte the unit keeps: negative ones as 256 + v,
// 127 and above as 0.
std::uint8_t offsetByte(double value);

}  // namespace kolt
