#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hub/core/SettingsFile.h"

namespace kolt {

// One axis of the board as calibrated: its two ends in ADC counts, the
// angle between them and at the low end, how near is near enough, how often
// to try, and the pause for its relays.
struct BoardAxisSettings {
    int adMax = 1023;
    int adMin = 0;
    int rotationAngle = 360;
    int leftAngle = 0;
    int resolution = 10;
    int maxRetray = 3;
    int delayTimer = 10;
};

inline constexpr int kCorrectionPoints = 37;  // 0, 10 ... 360 degrees

struct BoardSettings {
    unsigned baseAddress = 888;
    bool usbAdapter = false;
    // 1 azimuth only, 2 azimuth and elevation; 0 behaves as 1.
    int model = 1;
    BoardAxisSettings azimuth;
    BoardAxisSettings elevation{1023, 0, 180, 0, 5, 3, 10};
    // The pointing tolerances in ADC counts, from the resolutions.
    int azimuthTolerance = 28;
    int elevationTolerance = 28;
    std::array<double, kCorrectionPoints> corrections{};

    unsigned statusAddress() const { return baseAddress + 1; }
    unsigned controlAddress() const { return baseAddress + 2; }
};

inline constexpr std::string_view kBoardSection = "ZEBX";
inline constexpr std::string_view kBoardAzimuthSection = "ZEBX AZIMUTH-1";
inline constexpr std::string_view kBoardElevationSection = "ZEBX ELEVATION-1";
inline constexpr std::string_view kBoardOffsetSection = "ZEBX AZ OFFSET";

// How the board's numbers stand in the file: decimal, one space before a
// number that is not negative (" 1023", "-2.5").
std::string boardNumberText(double value);

// Reads every key of the board, in the file's order, putting each missing or
// invalid value's default in its place, in the file too. False, with the
// settings as far as they came, when a value cannot be taken at all (a board
// model beyond a byte).
bool loadBoardSettings(SettingsFile& file, BoardSettings& settings, std::string* why = nullptr);
void loadAzimuthCorrection(SettingsFile& file, BoardSettings& settings);

// Writes the board model, the port and one axis's calibration as they are now.
void saveBoardCalibration(SettingsFile& file, const BoardSettings& settings, bool elevation);

// An I/O address as hexadecimal text: digits 0-9 and A-F in either case,
// read from the right; any other character counts as 0.
unsigned parsePortAddress(std::string_view text);
// The same address as the operator types it: upper-case hexadecimal.
std::string portAddressText(unsigned address);

// ADC counts of a resolution in degrees, halves to even.
int toleranceCounts(const BoardAxisSettings& axis);

}  // namespace kolt
