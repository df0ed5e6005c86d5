/*
 * Edits one axis's offset table. open fills the rows from the record and from the setup window's
 * total rotation and left angle, and each typed change recomputes the KOLT column. Save and
 * Default turn the boxes into bytes and pass them through write to writeTable. writeTable puts the
 * bytes into the shared record, uploads through the link, and restores the record if the upload
 * did not finish. For azimuth, write first asks the user when the last byte would affect the
 * password.
 */
#include "config_tool/OffsetsWindow.h"

#include <cmath>

#include "common/NumericText.h"
#include "config_tool/SetupWindow.h"
#include "config_tool/SharedByte.h"

namespace kolt {

// -1 gives 255, 2.5 rounds to 2, and -200 is clamped to -128, which gives 128.
std::uint8_t offsetByte(double v) {
    if (v >= 127) return 0;
    if (v >= 0) return static_cast<std::uint8_t>(std::lround(roundHalfEven(v)));
    // Below -128 nothing fits a signed byte: the box holds three characters,
    // so only a hand-made value could be, and it is taken as the lowest.
    return static_cast<std::uint8_t>(256 + std::max(-128L, std::lround(roundHalfEven(v))));
}

OffsetsWindow::OffsetsWindow(ConfigurationLink& link, Dialogs& dialogs, UnitParameters& unit,
                             const SetupForm& setup)
    : link_(link), dialogs_(dialogs), unit_(unit), setup_(setup) {
    form.caption = "Offset Adjustment";
    form.centred = true;
    frameOffsets.caption = "Azimuth Offset";
    for (std::size_t g = 0; g < 3; ++g) {
        lblHeaderKolt[g].caption = "KOLT";
        lblHeaderOffset[g].caption = "Offset";
        lblHeaderController[g].caption = "Controller";
    }
    lblLegend.caption =
        "KOLT: KOLT-USB Display value\nOffset: +/- Correction\nController: Rotator controller "
        "value";
    for (std::size_t i = 0; i < kRows; ++i) {
        txtOffset[i].maxLength = 3;
        txtOffset[i].onChange = [this, i] { corrected(static_cast<int>(i)); };
    }
    cmdDefault.caption = "Default";
    cmdCancel.caption = "Cancel";
    cmdSave.caption = "Save";
    cmdDefault.onClick = [this] { setDefault(); };
    cmdCancel.onClick = [this] { cancel(); };
    cmdSave.onClick = [this] { save(); };
    // Closing the window acts as Cancel, and the close is always allowed.
    form.onCloseRequest = [this] {
        cancel();
        return true;
    };
}

// Row i's angle is left + spacing × i, wrapped past 360 only when left is not 0. For azimuth with
// total 360, step is 18, so rows 0..18 are enabled. For elevation with total 90, step is 9, so
// rows 0..8 are enabled. Row 9 and the rows after it are always disabled and show 0.
void OffsetsWindow::open(int axis) {
    axis_ = axis;
    const double total = readNumber(setup_.cmbTotal.text);
    const double left = readNumber(setup_.CmbLeft.text);
    auto angle = [left](int i, int spacing) {
        double a = left + spacing * i;
        if (left != 0 && a > 360) a -= 360;
        return plainNumberText(a);
    };
    if (axis == 0) {
        const double step = total / 20;
        for (int i = 0; i < kRows; ++i) {
            const auto r = static_cast<std::size_t>(i);
            lblOffset[r].caption = angle(i, 20);
            txtOffset[r].text = std::to_string(unit_.azimuthOffsets[r]);
            const bool on = i <= step;
            lblOffset[r].enabled = txtOffset[r].enabled = lblKOLT[r].enabled = on;
        }
    } else {
        const double step = total / 10;
        for (int i = 0; i < kRows; ++i) {
            const auto r = static_cast<std::size_t>(i);
            bool on = false;
            if (i < 9) {
                lblOffset[r].caption = angle(i, 10);
                txtOffset[r].text = std::to_string(unit_.elevationOffsets[r]);
                on = i < step;
            } else {
                lblOffset[r].caption = i == 9 ? "90" : "-";
                txtOffset[r].text = "0";
            }
            lblOffset[r].enabled = txtOffset[r].enabled = lblKOLT[r].enabled = on;
        }
    }
    displayKolt();
    form.visible = true;
}

// Angle plus correction: "40" and "-3" give "37".
void OffsetsWindow::displayKolt() {
    for (std::size_t i = 0; i < kRows; ++i) {
        const double sum = readNumber(lblOffset[i].caption) + readNumber(txtOffset[i].text);
        lblKOLT[i].caption = plainNumberText(sum);
    }
}

// A magnitude of 100 or more resets the box to 0.
void OffsetsWindow::corrected(int row) {
    TextBox& box = txtOffset[static_cast<std::size_t>(row)];
    if (std::abs(readNumber(box.text)) >= 100) box.text = "0";
    displayKolt();
}

// Declining the question returns false and leaves the window open with what was typed.
bool OffsetsWindow::write(std::vector<std::uint8_t> bytes) {
    if (axis_ == 0) {
        if (const auto loss = offsetChangesPassword(unit_, bytes.back())) {
            const MessageAnswer answer = dialogs_.message(
                {*loss + "\r\n\r\nSave the offsets all the same?", "Offset Adjustment",
                 MessageButtons::YesNo, MessageIcon::Exclamation});
            if (answer != MessageAnswer::Yes) return false;
        }
    }
    // Cut short, the write has said so and the window stays with what was typed.
    if (!writeTable(axis_, bytes)) return false;
    form.visible = false;
    return true;
}

// The elevation branch reads ten bytes, and the azimuth branch at most 26, so bytes must fit the
// table. The password is restored too, because its first byte is the last azimuth offset.
bool OffsetsWindow::writeTable(int axis, const std::vector<std::uint8_t>& bytes) {
    // The link writes the record's table: a table cut short leaves it as it was.
    const UnitParameters before = unit_;
    bool done = false;
    if (axis == 0) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            unit_.azimuthOffsets[i] = static_cast<std::int8_t>(bytes[i]);
        settleSharedByte(unit_, bytes.back());
        done = link_.uploadAzimuthOffsets().done();
    } else {
        for (std::size_t i = 0; i < unit_.elevationOffsets.size(); ++i)
            unit_.elevationOffsets[i] = static_cast<std::int8_t>(bytes[i]);
        done = link_.uploadElevationOffsets().done();
    }
    if (!done) {
        unit_.azimuthOffsets = before.azimuthOffsets;
        unit_.elevationOffsets = before.elevationOffsets;
        unit_.password = before.password;
    }
    return done;
}

// write's result is ignored here; on failure the window simply stays visible.
void OffsetsWindow::save() {
    const std::size_t count =
        axis_ == 0 ? unit_.azimuthOffsets.size() : unit_.elevationOffsets.size();
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(offsetByte(readNumber(txtOffset[i].text)));
    write(bytes);
}

// The zeros are written at once, without pressing Save.
void OffsetsWindow::setDefault() {
    const std::size_t count =
        axis_ == 0 ? unit_.azimuthOffsets.size() : unit_.elevationOffsets.size();
    for (std::size_t i = 0; i < count; ++i)
        txtOffset[i].text = "0";
    displayKolt();
    write(std::vector<std::uint8_t>(count, 0));
}

// Only hides the window; the next open refills the boxes from the record.
void OffsetsWindow::cancel() {
    form.visible = false;
}

}  // namespace kolt
