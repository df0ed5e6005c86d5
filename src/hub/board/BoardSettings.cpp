/*
 * Reads and writes the board's settings file. Each numeric key is read with a validity test and a
 * replacement that is written back when the value is missing or bad. The file is held around each
 * group of reads or writes and released on every return, the model error included. An axis reads
 * its keys in a fixed order, because AD_Min is checked against the AD_Max just read, and the
 * tolerance needs the ends, the rotation and the resolution. Port addresses are kept as decimal
 * numbers in the file but are shown and typed as hex text.
 */
#include "hub/board/BoardSettings.h"

#include <cmath>
#include <functional>

#include "common/NumericText.h"

namespace kolt {

namespace {

// One key: what is valid given what was read before it, and what stands in
// for anything else.
struct NumberKey {
    std::string_view key;
    std::function<bool(double)> valid;
    std::function<int(double)> replacement;
};

int whole(double value) {
    const double r = roundHalfEven(value);
    // A value outside the int range becomes 0 rather than overflowing the cast.
    if (!(r > -2147483648.0 && r < 2147483647.0)) return 0;
    return static_cast<int>(r);
}

// The value of a key, or its replacement written back.
int readKey(SettingsFile& file, std::string_view section, const NumberKey& key) {
    const std::string text = file.readString(section, key.key);
    // Empty or all-space text counts as missing, and the replacement is then called with NaN.
    const bool present = text.find_first_not_of(' ') != std::string::npos;
    const double value = present ? readNumber(text) : std::nan("");
    if (present && std::isfinite(value) && key.valid(value)) return whole(value);
    const int replaced = key.replacement(value);
    file.writeString(section, key.key, boardNumberText(replaced));
    return replaced;
}

std::function<bool(double)> within(int low, int high) {
    return [low, high](double v) { return v >= low && v <= high; };
}

std::function<int(double)> always(int value) {
    return [value](double) { return value; };
}

void loadAxis(SettingsFile& file, std::string_view section, BoardAxisSettings& axis,
              const BoardAxisSettings& defaults, int maxRotation, int& tolerance) {
    axis.adMax = readKey(file, section, {"AD_Max", within(100, 1023), always(defaults.adMax)});
    axis.adMin =
        readKey(file, section, {"AD_Min", within(0, axis.adMax - 1), always(defaults.adMin)});
    axis.rotationAngle = readKey(
        file, section, {"Rotation_angle", within(30, maxRotation), always(defaults.rotationAngle)});
    axis.leftAngle =
        readKey(file, section, {"Left_angle", within(0, 359), always(defaults.leftAngle)});
    axis.resolution =
        readKey(file, section, {"Resolution", within(0, 20), always(defaults.resolution)});
    // With AD_Max 1000, AD_Min 20, resolution 3 and rotation 360, this gives round(980*3/360) = 8
    // counts.
    tolerance = toleranceCounts(axis);
    axis.maxRetray =
        readKey(file, section, {"Max_Retray", within(1, 10), always(defaults.maxRetray)});
    axis.delayTimer =
        readKey(file, section, {"Delay timer", within(0, 100), always(defaults.delayTimer)});
}

void writeAxis(SettingsFile& file, std::string_view section, const BoardAxisSettings& axis) {
    file.writeString(section, "AD_Max", boardNumberText(axis.adMax));
    file.writeString(section, "AD_Min", boardNumberText(axis.adMin));
    file.writeString(section, "Rotation_angle", boardNumberText(axis.rotationAngle));
    file.writeString(section, "Left_angle", boardNumberText(axis.leftAngle));
    file.writeString(section, "Resolution", boardNumberText(axis.resolution));
    file.writeString(section, "Max_Retray", boardNumberText(axis.maxRetray));
}

}  // namespace

std::string boardNumberText(double value) {
    const std::string text = plainNumberText(value);
    // Non-negative values get a leading space, so 5 is written as " 5" and -3 as "-3".
    return value >= 0 ? " " + text : text;
}

int toleranceCounts(const BoardAxisSettings& axis) {
    if (axis.rotationAngle == 0) return 0;
    return whole(static_cast<double>(axis.adMax - axis.adMin) * axis.resolution /
                 axis.rotationAngle);
}

bool loadBoardSettings(SettingsFile& file, BoardSettings& settings, std::string* why) {
    const BoardSettings defaults;
    file.hold();
    const int base = readKey(file, kBoardSection,
                             {"Port-1 Base Address", [](double) { return true; }, always(888)});
    // Any finite value is taken, and a negative one is stored as 0.
    settings.baseAddress = static_cast<unsigned>(base < 0 ? 0 : base);
    {
        const std::string usb = file.readString(kBoardSection, "Port-1 USB Adapter");
        if (usb.empty()) file.writeString(kBoardSection, "Port-1 USB Adapter", "0");
        settings.usbAdapter = flagOn(usb);
    }
    // The model is kept in a byte: a value beyond one is an error, not a model.
    const std::string modelText = file.readString(kBoardSection, "Model-1");
    if (!modelText.empty()) {
        const double m = readNumber(modelText);
        // Text outside 0..255 after rounding fails the whole load, and nothing after the model is
        // read.
        if (!(m >= -0.5 && m < 255.5)) {
            file.release();
            if (why) *why = "the board model \"" + modelText + "\" is no model";
            return false;
        }
    }
    settings.model =
        readKey(file, kBoardSection,
                {"Model-1", within(0, 2), [](double v) { return std::isnan(v) ? 1 : 0; }});
    loadAxis(file, kBoardAzimuthSection, settings.azimuth, defaults.azimuth, 500,
             settings.azimuthTolerance);
    loadAxis(file, kBoardElevationSection, settings.elevation, defaults.elevation, 180,
             settings.elevationTolerance);
    file.release();
    return true;
}

void loadAzimuthCorrection(SettingsFile& file, BoardSettings& settings) {
    file.hold();
    for (int k = 0; k < kCorrectionPoints; ++k) {
        const std::string name = "position-" + std::to_string(10 * k);
        const std::string text = file.readString(kBoardOffsetSection, name);
        // A missing point is no correction, and there to edit.
        if (text.empty()) file.writeString(kBoardOffsetSection, name, boardNumberText(0));
        settings.corrections[static_cast<std::size_t>(k)] = text.empty() ? 0 : readNumber(text);
    }
    file.release();
}

// Only one axis is written per call. The base address is saved only together with the azimuth.
void saveBoardCalibration(SettingsFile& file, const BoardSettings& settings, bool elevation) {
    file.hold();
    file.writeString(kBoardSection, "Model-1", boardNumberText(settings.model));
    if (elevation) {
        writeAxis(file, kBoardElevationSection, settings.elevation);
    } else {
        file.writeString(kBoardSection, "Port-1 Base Address",
                         boardNumberText(settings.baseAddress));
        writeAxis(file, kBoardAzimuthSection, settings.azimuth);
    }
    file.release();
}

unsigned parsePortAddress(std::string_view text) {
    unsigned value = 0;
    unsigned weight = 1;
    // Works right to left in base 16, and any character that isn't hex counts as digit 0 but still
    // takes its place. For example, "3BC" gives 12 + 11*16 + 3*256 = 956.
    for (auto it = text.rbegin(); it != text.rend(); ++it, weight *= 16) {
        const char c = *it;
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        value += digit * weight;
    }
    return value;
}

std::string portAddressText(unsigned address) {
    char text[16];
    // Upper case with no prefix, which is the form the calibration form compares against.
    std::snprintf(text, sizeof text, "%X", address);
    return text;
}

}  // namespace kolt
