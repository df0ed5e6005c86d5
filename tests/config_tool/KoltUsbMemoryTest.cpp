/*
 * Checks the helpers that turn the unit's memory image, addresses 0x00 to 0x7F, to and from text
 * and settings. They cover firmware numbers, two-digit hex, "AA:VV" pair parsing, the unit's and
 * the file's checksum rules, the sixteen-line configuration file, the address-map decode and
 * encode, and the command strings and sensor reply. Each test compares fixed inputs with
 * hand-worked values. The tests rely on test::sealed to give an image a checksum the unit's rule
 * accepts before they alter it. No device or clock is involved.
 */
#include "config_tool/KoltUsbMemory.h"

#include <gtest/gtest.h>

#include <string>

#include "support/UnitImages.h"

namespace kolt {
namespace {

using test::sealed;

// Major times 1000 plus minor times 100 plus the upper-case letter's place in the alphabet: "2.1C"
// is 2000 + 100 + 3 = 2103 and "2.0Z" is 2026. A space, a missing letter or a lower-case letter
// adds nothing.
TEST(KoltUsbMemoryTest, FirmwareNumbers) {
    const struct {
        const char* version;
        int number;
    } cases[] = {{"2.1C", 2103}, {"2.1D", 2104}, {"2.3H", 2308}, {"2.0Z", 2026},
                 {"2.1 ", 2100}, {"2.1", 2100},  {"2.1c", 2100}, {"3.0A", 3001}};
    for (const auto& c : cases)
        EXPECT_EQ(configurationFirmwareNumber(c.version), c.number) << c.version;
}

// Either case of digit is read, so "2C" is 2*16 + 12 = 44. Any non-hex character, including a
// trailing space, makes the whole value 0 rather than stopping early.
TEST(KoltUsbMemoryTest, HexadecimalText) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"2C", 44}, {"ff", 255}, {"0A", 10}, {"E8", 232}, {"G1", 0}, {"1 ", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(parseHex(c.text), c.value) << c.text;
    EXPECT_EQ(hexPair(5), "05");
    EXPECT_EQ(hexPair(0xF6), "F6");
}

TEST(KoltUsbMemoryTest, ImagePairsInAnyNumberOfLinesFirstOneWins) {
    EepromImage image{};
    image[0x30] = 0x77;
    // The pairs span a CRLF and are still read. The second "00:99" does not overwrite the first.
    ImagePairs found = loadImagePairs("00:2C 01:00 02:e8\r\n03:03 00:99", image);
    EXPECT_FALSE(found.complete);
    EXPECT_EQ(found.lastAddress, 3);
    EXPECT_EQ(image[0x00], 0x2C);  // the first "00:" counts
    EXPECT_EQ(image[0x02], 0xE8);  // lower-case value digits are read
    EXPECT_EQ(image[0x30], 0x77);  // a missing address keeps its byte
    // In these two loads, complete is set only by the second, where an upper-case "7F:" pair
    // appears; "7f:01" is skipped.
    found = loadImagePairs("7f:01 40:zz 7F:03", image);
    EXPECT_TRUE(found.complete);  // lower-case address digits are not found
    EXPECT_EQ(image[0x40], 0);    // a bad value is 0
    EXPECT_EQ(image[0x7F], 0x03);
}

// The 16-bit sum sits with its low byte at 0x7E and its high byte at 0x7F, as the file test below
// builds it.
TEST(KoltUsbMemoryTest, TheChecksumLeavesOut0x7DOnTheUnitButNotInAFile) {
    EepromImage image{};
    image[0x00] = 44;
    image[0x02] = 0xE8;
    image[0x03] = 3;
    image = sealed(image);
    EXPECT_TRUE(unitChecksumHolds(image));
    // The unit's rule leaves 0x7D out of the sum, so changing it keeps the check true, while 0x7C
    // is counted.
    image[0x7D] = 9;
    EXPECT_TRUE(unitChecksumHolds(image));
    image[0x7C] = 1;
    EXPECT_FALSE(unitChecksumHolds(image));

    // A file written from a unit whose 0x7D is not 0 carries the sum over
    // 0x7D too: the unit's rule refuses it, a file's load takes it.
    EepromImage unit = sealed(EepromImage{});
    unit[0x10] = 5;
    unit[0x7D] = 0x21;
    unit = sealed(unit);
    EepromImage fromFile{};
    ASSERT_TRUE(loadImagePairs(configurationFileText(unit), fromFile).complete);
    EXPECT_FALSE(unitChecksumHolds(fromFile));
    EXPECT_TRUE(fileChecksumHolds(fromFile));
    fromFile[0x11] = 1;
    EXPECT_FALSE(fileChecksumHolds(fromFile));
}

TEST(KoltUsbMemoryTest, TheConfigurationFileHasSixteenLinesOfPairs) {
    EepromImage image{};
    image[0x00] = 44;
    image[0x02] = 0xE8;
    image[0x03] = 0x03;
    image[0x04] = 0x68;
    image[0x05] = 0x01;
    image[0x7E] = 0xAA;  // the image's own checksum is not what the file carries
    const std::string text = configurationFileText(image);
    EXPECT_EQ(text.substr(0, 50), "00:2C 01:00 02:E8 03:03 04:68 05:01 06:00 07:00 \r\n");
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    EXPECT_EQ(lines, 16u);
    // 44 + 232 + 3 + 104 + 1 = 384, so the file writes 7E:80 (384 % 256 = 128) and 7F:01 (384 /
    // 256). It sums anew and ignores the 0xAA held at 0x7E.
    const int sum = 44 + 0xE8 + 3 + 0x68 + 1;
    const std::string last = "78:00 79:00 7A:00 7B:00 7C:00 7D:00 7E:" + hexPair(sum % 256) +
                             " 7F:" + hexPair(sum / 256) + "\r\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EepromImage back{};
    ASSERT_TRUE(loadImagePairs(text, back).complete);
    EXPECT_TRUE(unitChecksumHolds(back));
    // Only the first 0x7E bytes are compared, because the image's 0x7E was 0xAA and the file
    // replaced it.
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 0x7E, image.begin()));
}

// Pairs are little-endian words: 00:64 01:00 is 100 and 02:84 03:03 is 0x384 = 900. Offsets are
// signed bytes, so 28:F6 is -10 and 49:80 is -128. Azimuth offset 25 lands on 0x28 + 25 = 0x41,
// the password's first byte.
TEST(KoltUsbMemoryTest, DecodingAndEncodingFollowTheAddressMap) {
    EepromImage image{};
    loadImagePairs(
        "00:64 01:00 02:84 03:03 04:68 05:01 06:B4 07:00 08:0A 09:00 0A:F4 0B:01 "
        "0C:5A 0D:00 0E:00 0F:00 10:05 12:02 14:3C 15:00 16:B4 17:00 18:03 1A:0A "
        "1C:F4 1D:01 1F:0B 20:23 28:F6 29:05 41:4B 42:4F 43:00 44:58 49:80 7F:00",
        image);
    UnitParameters p;
    p.version = "2.3H";
    decodeImage(image, p);
    EXPECT_EQ(p.azimuth.ccwLimit, 100);
    EXPECT_EQ(p.azimuth.cwLimit, 900);
    EXPECT_EQ(p.azimuth.totalRotation, 360);
    EXPECT_EQ(p.azimuth.leftAngle, 180);
    EXPECT_EQ(p.elevation.ccwLimit, 10);
    EXPECT_EQ(p.elevation.cwLimit, 500);
    EXPECT_EQ(p.elevation.totalRotation, 90);
    EXPECT_EQ(p.azimuth.resolution, 5);
    EXPECT_EQ(p.elevation.resolution, 2);
    EXPECT_EQ(p.azimuth.watchdog, 60);
    EXPECT_EQ(p.elevation.watchdog, 180);
    EXPECT_EQ(p.azimuth.attempts, 3);
    EXPECT_EQ(p.elevation.attempts, 10);
    EXPECT_EQ(p.brakeDelay, 500);
    EXPECT_TRUE(p.reversedFeedback);
    EXPECT_TRUE(p.brakeEnabled);
    EXPECT_FALSE(p.speedControl);
    EXPECT_FALSE(p.t2x);
    EXPECT_TRUE(p.pwm);
    EXPECT_TRUE(p.azimuth.jamProtection);
    EXPECT_FALSE(p.elevation.jamProtection);
    EXPECT_TRUE(p.passwordRequired);
    EXPECT_EQ(p.azimuthOffsets[0], -10);
    EXPECT_EQ(p.azimuthOffsets[1], 5);
    EXPECT_EQ(p.azimuthOffsets[25], 0x4B);  // the password's first letter
    EXPECT_EQ(p.elevationOffsets[0], -128);
    EXPECT_EQ(p.passwordText(), "KO");  // up to the first NUL
    EXPECT_EQ(p.version, "2.3H");       // what the unit said stays

    // Back into the image: only 0x00..0x20 change, bit 3 of the options
    // as it was read.
    p.azimuth.totalRotation = 450;
    p.elevation.watchdog = 0;
    EepromImage encoded = image;
    encoded[0x30] = 0x55;
    encodeParameters(p, encoded);
    // 450 = 0x1C2 splits into 0xC2 and 0x01. 0x30 lies outside what encoding writes, so it keeps
    // 0x55.
    EXPECT_EQ(encoded[0x04], 0xC2);
    EXPECT_EQ(encoded[0x05], 0x01);
    EXPECT_EQ(encoded[0x16], 0);
    EXPECT_EQ(encoded[0x1F], 0x0B);
    EXPECT_EQ(encoded[0x30], 0x55);
    encoded[0x04] = image[0x04];
    encoded[0x05] = image[0x05];
    encoded[0x16] = image[0x16];
    encoded[0x30] = image[0x30];
    // With the three edited bytes and 0x30 put back, encoding reproduces every other byte it read.
    EXPECT_EQ(encoded, image);
}

TEST(KoltUsbMemoryTest, CommandsAndTheSensorLine) {
    EXPECT_EQ(unit_commands::identify(), "O\r\n");
    EXPECT_EQ(unit_commands::readImage(), "FI\r\n");
    EXPECT_EQ(unit_commands::readSensor(), "CB\r\n");
    EXPECT_EQ(unit_commands::command("FAA", "450"), "FAA450\r\n");
    // 'K' is 0x4B; address and value are each two upper-case hex digits.
    EXPECT_EQ(unit_commands::writeByte(0x41, 'K'), "FO41:4B\r\n");
    EXPECT_EQ(unit_commands::writeByte(5, 10), "FO05:0A\r\n");

    // A leading newline is tolerated. Both numbers are needed, and with one the result is empty.
    const auto both = readSensorLine("\nADC-B: 512 498");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->first, 512);
    EXPECT_EQ(both->second, 498);
    EXPECT_FALSE(readSensorLine("ADC-B: 512"));
}

}  // namespace
}  // namespace kolt
