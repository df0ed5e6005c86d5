#pragma once

// The KOLT-USB unit's 128-byte parameter memory and the commands that read
// and write it: what the configuration tool says to the unit, on top of the
// unit's codec that the hub uses. Pure: text and bytes in, text and bytes out.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolt {

inline constexpr std::size_t kImageSize = 128;
using EepromImage = std::array<std::uint8_t, kImageSize>;

// Where things are in the memory. Sixteen-bit values are low byte first.
namespace eeprom {
inline constexpr int kAzimuthBase = 0x00;    // CCW, CW, total, left angle
inline constexpr int kElevationBase = 0x08;  // the same four for elevation
inline constexpr int kAzimuthResolution = 0x10;
inline constexpr int kElevationResolution = 0x12;
inline constexpr int kAzimuthWatchdog = 0x14;
inline constexpr int kElevationWatchdog = 0x16;
inline constexpr int kAzimuthAttempts = 0x18;
inline constexpr int kElevationAttempts = 0x1A;
inline constexpr int kBrakeDelay = 0x1C;
inline constexpr int kOptions1 = 0x1F;
inline constexpr int kOptions2 = 0x20;
inline constexpr int kAzimuthOffsets = 0x28;
inline constexpr int kAzimuthOffsetCount = 26;
// The password's first character shares its byte with the last azimuth offset.
inline constexpr int kPassword = 0x41;
inline constexpr int kPasswordLength = 8;
inline constexpr int kElevationOffsets = 0x49;
inline constexpr int kElevationOffsetCount = 10;
inline constexpr int kChecksum = 0x7E;
// The unit's checksum covers 0x00..0x7C; the file format's covers 0x7D too.
inline constexpr int kUnitSumEnd = 0x7C;
inline constexpr int kFileSumEnd = 0x7D;
}  // namespace eeprom

namespace options1 {
inline constexpr std::uint8_t kReversedFeedback = 0x01;
inline constexpr std::uint8_t kBrake = 0x02;
inline constexpr std::uint8_t kSpeedControl = 0x04;
inline constexpr std::uint8_t kAzimuthModel = 0x10;
inline constexpr std::uint8_t kShortPath = 0x20;
inline constexpr std::uint8_t kT2x = 0x40;
inline constexpr std::uint8_t kPst = 0x80;
}  // namespace options1

namespace options2 {
inline constexpr std::uint8_t kPwm = 0x01;
inline constexpr std::uint8_t kAzimuthJam = 0x02;
inline constexpr std::uint8_t kElevationJam = 0x04;
inline constexpr std::uint8_t kPasswordRequired = 0x20;
}  // namespace options2

// One axis as the tool shows and edits it.
struct AxisSetup {
    std::int16_t ccwLimit = 0;  // ADC count at the left / low end
    std::int16_t cwLimit = 0;   // ADC count at the right / upper end
    std::int16_t totalRotation = 0;
    std::int16_t leftAngle = 0;
    std::int16_t resolution = 0;
    std::int16_t watchdog = 0;  // seconds, 0 = off
    std::int16_t attempts = 0;
    int liveAdc = 0;  // the last reading; never written to the memory
    double angle = 0;
    bool jamProtection = false;
};

// The decoded memory, plus what the unit said of itself.
struct UnitParameters {
    AxisSetup azimuth;
    AxisSetup elevation;
    bool reversedFeedback = false;
    bool brakeEnabled = false;
    std::int16_t brakeDelay = 0;
    bool speedControl = false;
    bool azimuthModel = false;
    bool shortPath = false;
    bool t2x = false;
    bool pstMode = false;
    bool pwm = false;
    bool passwordRequired = false;
    // The option bytes as last decoded or written, bits the tool does not
    // know included: a file saved from them keeps what the unit had.
    std::uint8_t optionByte1 = 0;
    std::uint8_t optionByte2 = 0;
    std::string version;  // "2.3H"
    int firmwareNumber = 0;
    bool hasElevation = false;
    std::array<std::int8_t, eeprom::kAzimuthOffsetCount> azimuthOffsets{};
    std::array<std::int8_t, eeprom::kElevationOffsetCount> elevationOffsets{};
    std::array<char, eeprom::kPasswordLength> password{};

    AxisSetup& axis(int which) { return which == 0 ? azimuth : elevation; }
    const AxisSetup& axis(int which) const { return which == 0 ? azimuth : elevation; }
    // The password up to its first NUL.
    std::string passwordText() const;
};

// The tool's number for a version text of digit, point, digit and an
// optional letter: "2.1C" 2103, "2.3H" 2308, "2.1" and a non-letter 2100.
int configurationFirmwareNumber(std::string_view version);

// Thresholds of what a firmware allows.
namespace firmware {
inline constexpr int kOldest = 2100;        // below: the tool cannot work with it
inline constexpr int kT2xAndPst = 2102;     // above: T2X and PST may be edited
inline constexpr int kPassword = 2103;      // above: the unit has a password
inline constexpr int kTerminalMode = 2307;  // above: "T1" / "T0" around the readings
}  // namespace firmware

// A hexadecimal text, any length: 0 when a character is not a hex digit.
int parseHex(std::string_view text);
// Two upper-case hexadecimal digits.
std::string hexPair(int value);

// Takes the address:value pairs of an image text ("00:2C 01:00 …", in any
// number of lines, any separators); the first pair of each address wins and
// a missing address keeps its byte. Says whether the last address was there
// and the highest address found.
struct ImagePairs {
    bool complete = false;  // the pair of 0x7F was found
    int lastAddress = -1;
};
ImagePairs loadImagePairs(std::string_view text, EepromImage& image);

// The sum of the bytes 0x00..last.
int imageSum(const EepromImage& image, int last);
// The checksum the image carries at 0x7E/0x7F.
int storedChecksum(const EepromImage& image);
// The unit's own rule.
bool unitChecksumHolds(const EepromImage& image);
// A configuration file's checksum is written over 0x00..0x7D, so a file from
// a unit whose 0x7D is not 0 fails the unit's rule: a file passes with either.
bool fileChecksumHolds(const EepromImage& image);

// The parameter record from an image; what the unit said of itself
// (version, elevation axis, live readings) stays as it was in `into`.
void decodeImage(const EepromImage& image, UnitParameters& into);
// The record's limits, rotations, angles, stops, watchdogs, attempts, brake
// delay and option bytes back into 0x00..0x20; every other byte stays.
void encodeParameters(const UnitParameters& parameters, EepromImage& image);

// The offset tables and the password as the record holds them, into their
// bytes: after the windows have written them, the record is newer than the
// image last read.
void encodeTables(const UnitParameters& parameters, EepromImage& image);
// The unit's own checksum into 0x7E/0x7F.
void sealForUnit(EepromImage& image);

// The option bytes of the record's flags; bits the tool does not know are 0.
std::uint8_t optionByte1Of(const UnitParameters& unit);
std::uint8_t optionByte2Of(const UnitParameters& unit);

// The configuration file: 16 lines of "AA:VV " pairs, the last ending with
// the checksum over 0x00..0x7D as "7E:LL 7F:HH", every line ended by CR LF.
std::string configurationFileText(const EepromImage& image);

// The commands of the configuration exchange, framed for the line.
namespace unit_commands {
std::string identify();    // "O"
std::string readImage();   // "FI"
std::string readSensor();  // "CB"
// Any command: its prefix, its argument and the line end.
std::string command(std::string_view prefix, std::string_view argument = {});
// One byte of the memory: "FOAA:VV".
std::string writeByte(int address, int value);
}  // namespace unit_commands

// The pace the unit takes "FO" writes at: a millisecond after each byte, ten
// after each byte of the brake delay's pair.
inline constexpr int kBytePauseMs = 1;
inline constexpr int kWordPauseMs = 10;

// One byte for the memory and the pause after its write.
struct MemoryWrite {
    int address = 0;
    std::uint8_t value = 0;
    int pauseMs = kBytePauseMs;
    bool operator==(const MemoryWrite&) const = default;
};
// Bytes in the order they go out.
using MemoryWrites = std::vector<MemoryWrite>;
// A sixteen-bit value: low byte first, at the word's pace.
MemoryWrites wordWrites(int address, std::uint16_t value);

// The two readings of an "ADC-B:" line; nothing for a line that has only one.
struct SensorReadings {
    int first = 0;
    int second = 0;
};
std::optional<SensorReadings> readSensorLine(std::string_view line);

}  // namespace kolt
