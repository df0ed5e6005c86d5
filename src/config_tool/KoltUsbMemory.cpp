/*
 * Converts between the unit's 128-byte memory image and the decoded parameter record, and between
 * that image and its text forms: configuration-file pairs and framed commands. The word helpers
 * read and write sixteen-bit values low byte first. decodeImage mirrors encodeParameters and
 * encodeTables over the same addresses, and sealForUnit recomputes the checksum once encoding is
 * done. loadImagePairs fills an image from text, the checksum tests judge it, and
 * configurationFileText writes it out again. Commands and sensor lines go through the shared unit
 * codec, always on the azimuth axis.
 */
#include "config_tool/KoltUsbMemory.h"

#include <cstdio>

#include "hub/controller/units/UnitCodec.h"

namespace kolt {

namespace {

// There is no bounds check, so address + 1 must stay below 128. For example, bytes 0x2C then 0x01
// give 44 + 256 = 300.
int word(const EepromImage& image, int address) {
    return image[static_cast<std::size_t>(address)] +
           256 * image[static_cast<std::size_t>(address + 1)];
}

// Reads the unsigned word as two's complement, so 0xFFFE becomes -2.
std::int16_t signedWord(const EepromImage& image, int address) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(word(image, address)));
}

// The cast wraps negatives: -2 becomes 0xFFFE, stored as FE then FF.
void setWord(EepromImage& image, int address, int value) {
    const auto v = static_cast<std::uint16_t>(value);
    image[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(v & 0xFF);
    image[static_cast<std::size_t>(address + 1)] = static_cast<std::uint8_t>(v >> 8);
}

int digitOf(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

// Stops at the first NUL; with none, all eight characters are taken.
std::string UnitParameters::passwordText() const {
    std::string text;
    for (const char c : password) {
        if (c == '\0') break;
        text += c;
    }
    return text;
}

// Position 1, the point, is never read. "2.3H" gives 2000 + 300 + 8 = 2308. A non-digit counts as
// 0, and a lower-case letter adds nothing.
int configurationFirmwareNumber(std::string_view v) {
    if (v.empty()) return 0;
    int number = digitOf(v[0]) * 1000;
    if (v.size() > 2) number += digitOf(v[2]) * 100;
    if (v.size() > 3 && v[3] >= 'A' && v[3] <= 'Z') number += v[3] - 'A' + 1;
    return number;
}

// A single non-hex character makes the whole result 0, not just the digits before it. Empty text
// also gives 0.
int parseHex(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (d < 0) return 0;
        // A long text must not overflow: the memory's values are bytes.
        value = (value * 16 + d) & 0xFFFFFF;
    }
    return value;
}

// Only the low byte is printed, so 300 becomes "2C". The four-character buffer holds two digits
// and the NUL.
std::string hexPair(int value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value) & 0xFFu);
    return text;
}

// Each address's "AA:" key is searched across the whole text, and at most two characters after its
// first match are parsed. Because addresses go upward, lastAddress ends as the highest one found.
ImagePairs loadImagePairs(std::string_view text, EepromImage& image) {
    ImagePairs found;
    for (int address = 0; address < static_cast<int>(kImageSize); ++address) {
        const std::string key = hexPair(address) + ":";
        const std::size_t at = text.find(key);
        if (at == std::string_view::npos) continue;
        image[static_cast<std::size_t>(address)] =
            static_cast<std::uint8_t>(parseHex(text.substr(at + key.size(), 2)));
        found.lastAddress = address;
        if (address == static_cast<int>(kImageSize) - 1) found.complete = true;
    }
    return found;
}

// last is clamped to the image. Even the full image sums to at most 128 × 255, well within int.
int imageSum(const EepromImage& image, int last) {
    int sum = 0;
    for (int i = 0; i <= last && i < static_cast<int>(kImageSize); ++i)
        sum += image[static_cast<std::size_t>(i)];
    return sum;
}

int storedChecksum(const EepromImage& image) {
    return word(image, eeprom::kChecksum);
}

bool unitChecksumHolds(const EepromImage& image) {
    return storedChecksum(image) == imageSum(image, eeprom::kUnitSumEnd);
}

// The unit rule is tried first. The file rule also counts 0x7D, so if 0x7D holds 5, the file sum
// is the unit sum plus 5.
bool fileChecksumHolds(const EepromImage& image) {
    return unitChecksumHolds(image) ||
           storedChecksum(image) == imageSum(image, eeprom::kFileSumEnd);
}

// Resolution and attempts are single bytes widened into 16-bit fields, while watchdog is a word.
// The raw option bytes are kept beside the decoded flags. Offsets are read as signed, so 0xFF
// gives -1. The password is copied up to its first zero byte, and the rest stays NUL.
void decodeImage(const EepromImage& image, UnitParameters& p) {
    for (int which = 0; which < 2; ++which) {
        AxisSetup& a = p.axis(which);
        const int base = which == 0 ? eeprom::kAzimuthBase : eeprom::kElevationBase;
        a.ccwLimit = signedWord(image, base);
        a.cwLimit = signedWord(image, base + 2);
        a.totalRotation = signedWord(image, base + 4);
        a.leftAngle = signedWord(image, base + 6);
        a.resolution =
            image[which == 0 ? eeprom::kAzimuthResolution : eeprom::kElevationResolution];
        a.watchdog =
            signedWord(image, which == 0 ? eeprom::kAzimuthWatchdog : eeprom::kElevationWatchdog);
        a.attempts = image[which == 0 ? eeprom::kAzimuthAttempts : eeprom::kElevationAttempts];
    }
    p.brakeDelay = signedWord(image, eeprom::kBrakeDelay);
    p.optionByte1 = image[eeprom::kOptions1];
    p.optionByte2 = image[eeprom::kOptions2];
    const std::uint8_t o1 = p.optionByte1;
    const std::uint8_t o2 = p.optionByte2;
    p.reversedFeedback = (o1 & options1::kReversedFeedback) != 0;
    p.brakeEnabled = (o1 & options1::kBrake) != 0;
    p.speedControl = (o1 & options1::kSpeedControl) != 0;
    p.azimuthModel = (o1 & options1::kAzimuthModel) != 0;
    p.shortPath = (o1 & options1::kShortPath) != 0;
    p.t2x = (o1 & options1::kT2x) != 0;
    p.pstMode = (o1 & options1::kPst) != 0;
    p.pwm = (o2 & options2::kPwm) != 0;
    p.azimuth.jamProtection = (o2 & options2::kAzimuthJam) != 0;
    p.elevation.jamProtection = (o2 & options2::kElevationJam) != 0;
    p.passwordRequired = (o2 & options2::kPasswordRequired) != 0;
    for (std::size_t i = 0; i < p.azimuthOffsets.size(); ++i)
        p.azimuthOffsets[i] = static_cast<std::int8_t>(image[eeprom::kAzimuthOffsets + i]);
    for (std::size_t i = 0; i < p.elevationOffsets.size(); ++i)
        p.elevationOffsets[i] = static_cast<std::int8_t>(image[eeprom::kElevationOffsets + i]);
    p.password.fill('\0');
    for (std::size_t i = 0; i < p.password.size(); ++i) {
        const std::uint8_t c = image[eeprom::kPassword + i];
        if (c == 0) break;
        p.password[i] = static_cast<char>(c);
    }
}

// The raw optionByte1 and optionByte2 are written; the boolean flags are not consulted here.
// resolution and attempts are truncated to their low byte.
void encodeParameters(const UnitParameters& p, EepromImage& image) {
    for (int which = 0; which < 2; ++which) {
        const AxisSetup& a = p.axis(which);
        const int base = which == 0 ? eeprom::kAzimuthBase : eeprom::kElevationBase;
        setWord(image, base, a.ccwLimit);
        setWord(image, base + 2, a.cwLimit);
        setWord(image, base + 4, a.totalRotation);
        setWord(image, base + 6, a.leftAngle);
        image[which == 0 ? eeprom::kAzimuthResolution : eeprom::kElevationResolution] =
            static_cast<std::uint8_t>(a.resolution);
        setWord(image, which == 0 ? eeprom::kAzimuthWatchdog : eeprom::kElevationWatchdog,
                a.watchdog);
        image[which == 0 ? eeprom::kAzimuthAttempts : eeprom::kElevationAttempts] =
            static_cast<std::uint8_t>(a.attempts);
    }
    setWord(image, eeprom::kBrakeDelay, p.brakeDelay);
    image[eeprom::kOptions1] = p.optionByte1;
    image[eeprom::kOptions2] = p.optionByte2;
}

// The password loop starts at 1, so password[0] never reaches the image from the password array
// itself.
void encodeTables(const UnitParameters& p, EepromImage& image) {
    for (std::size_t i = 0; i < p.azimuthOffsets.size(); ++i)
        image[eeprom::kAzimuthOffsets + i] = static_cast<std::uint8_t>(p.azimuthOffsets[i]);
    for (std::size_t i = 0; i < p.elevationOffsets.size(); ++i)
        image[eeprom::kElevationOffsets + i] = static_cast<std::uint8_t>(p.elevationOffsets[i]);
    // The password's first byte is the last azimuth offset; both copies agree.
    for (std::size_t i = 1; i < p.password.size(); ++i)
        image[eeprom::kPassword + i] = static_cast<std::uint8_t>(p.password[i]);
}

// Byte 0x7D is neither summed nor touched. Call this after the encoders, or the stored checksum no
// longer matches the bytes.
void sealForUnit(EepromImage& image) {
    setWord(image, eeprom::kChecksum, imageSum(image, eeprom::kUnitSumEnd));
}

// Bit 0x08 has no flag, so it always comes out 0.
std::uint8_t optionByte1Of(const UnitParameters& u) {
    return static_cast<std::uint8_t>(
        (u.reversedFeedback ? options1::kReversedFeedback : 0) |
        (u.brakeEnabled ? options1::kBrake : 0) | (u.speedControl ? options1::kSpeedControl : 0) |
        (u.azimuthModel ? options1::kAzimuthModel : 0) | (u.shortPath ? options1::kShortPath : 0) |
        (u.t2x ? options1::kT2x : 0) | (u.pstMode ? options1::kPst : 0));
}

std::uint8_t optionByte2Of(const UnitParameters& u) {
    return static_cast<std::uint8_t>((u.pwm ? options2::kPwm : 0) |
                                     (u.azimuth.jamProtection ? options2::kAzimuthJam : 0) |
                                     (u.elevation.jamProtection ? options2::kElevationJam : 0) |
                                     (u.passwordRequired ? options2::kPasswordRequired : 0));
}

// The 126 pairs 0x00..0x7D give 15 lines of eight and a last line of six, with the checksum on
// that last line. The checksum is computed afresh rather than copied from 0x7E/0x7F: sum % 256 is
// the low byte and sum / 256 the high one.
std::string configurationFileText(const EepromImage& image) {
    std::string text;
    for (int address = 0; address <= eeprom::kFileSumEnd; ++address) {
        text += hexPair(address) + ":" + hexPair(image[static_cast<std::size_t>(address)]) + " ";
        if (address % 8 == 7) text += "\r\n";
    }
    const int sum = imageSum(image, eeprom::kFileSumEnd);
    text += "7E:" + hexPair(sum % 256) + " 7F:" + hexPair(sum / 256) + "\r\n";
    return text;
}

namespace unit_commands {

// The hub's polls of the same unit are these commands already.
std::string identify() {
    return koltUsbCodec().poll(UnitAxis::Azimuth, UnitPhase::Identify, 0);
}

std::string readImage() {
    return koltUsbCodec().poll(UnitAxis::Azimuth, UnitPhase::Parameters, 9999);
}

std::string readSensor() {
    return koltUsbCodec().poll(UnitAxis::Azimuth, UnitPhase::Sensor, 0);
}

// Appends CR LF and frames the text for the azimuth axis.
std::string command(std::string_view prefix, std::string_view argument) {
    return koltUsbCodec().frame(std::string(prefix) + std::string(argument) + "\r\n",
                                UnitAxis::Azimuth);
}

// writeByte(0x1C, 0x2C) gives "FO1C:2C" before framing.
std::string writeByte(int address, int value) {
    return command("FO", hexPair(address) + ":" + hexPair(value));
}

}  // namespace unit_commands

// A value of 300 gives {address, 44, 10} then {address + 1, 1, 10}.
MemoryWrites wordWrites(int address, std::uint16_t value) {
    return {{address, static_cast<std::uint8_t>(value % 256), kWordPauseMs},
            {address + 1, static_cast<std::uint8_t>(value / 256), kWordPauseMs}};
}

// Runs the line through the codec in the Sensor phase, and the first Sensor event wins. The first
// reading is 0 when that event's flag is unset, and the second is 0 when it is absent.
std::optional<SensorReadings> readSensorLine(std::string_view line) {
    std::string rx(line);
    std::vector<UnitEvent> events;
    UnitReadContext context;
    context.phase = UnitPhase::Sensor;
    koltUsbCodec().read(UnitAxis::Azimuth, rx, context, events);
    for (const UnitEvent& e : events) {
        if (e.kind != UnitEvent::Kind::Sensor) continue;
        return SensorReadings{e.flag ? e.value : 0, e.second.value_or(0)};
    }
    return std::nullopt;
}

}  // namespace kolt
