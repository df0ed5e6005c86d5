// The board's keys in the settings file.

#include <gtest/gtest.h>

#include "hub/board/BoardSettings.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

// Each test gets a new temporary directory, so the settings file starts empty, along with a
// default BoardSettings that the load fills in.
struct BoardSettingsTest : ::testing::Test {
    std::string key(std::string_view section, std::string_view name) {
        // Reads a key back as text. A key the file lacks reads as an empty string, and the save
        // test relies on that to tell a written key from an unwritten one.
        return ini.readString(section, name);
    }
    test::TempDir home;
    SettingsFile ini{home / "koltvcom.ini"};
    BoardSettings settings;
};

TEST_F(BoardSettingsTest, AnEmptyFileGetsEveryKeyWithItsDefault) {
    // The load writes every missing key with its default, so the reads below check the file itself
    // and not only the struct.
    ASSERT_TRUE(loadBoardSettings(ini, settings));
    EXPECT_EQ(key("ZEBX", "Port-1 Base Address"), "888");
    EXPECT_EQ(key("ZEBX", "Port-1 USB Adapter"), "0");
    EXPECT_EQ(key("ZEBX", "Model-1"), "1");
    const std::vector<std::pair<const char*, const char*>> az = {
        {"AD_Max", "1023"},   {"AD_Min", "0"},     {"Rotation_angle", "360"}, {"Left_angle", "0"},
        {"Resolution", "10"}, {"Max_Retray", "3"}, {"Delay timer", "10"}};
    for (const auto& [name, value] : az)
        EXPECT_EQ(key("ZEBX AZIMUTH-1", name), value) << name;
    EXPECT_EQ(key("ZEBX ELEVATION-1", "Rotation_angle"), "180");
    EXPECT_EQ(key("ZEBX ELEVATION-1", "Resolution"), "5");
    // Written as the file has always held them: a space before the number.
    const std::string text = test::readFile(home / "koltvcom.ini");
    // The raw text is searched because key() returns the value without the space that the writer
    // puts after the equals sign.
    EXPECT_NE(text.find("AD_Max= 1023"), std::string::npos) << text;
    EXPECT_NE(text.find("Port-1 Base Address= 888"), std::string::npos) << text;
    EXPECT_EQ(boardNumberText(-2.5), "-2.5");
    EXPECT_EQ(settings.baseAddress, 888u);
    // The status and control addresses follow the base address: 888 gives 889 and 890.
    EXPECT_EQ(settings.statusAddress(), 889u);
    EXPECT_EQ(settings.controlAddress(), 890u);
    EXPECT_EQ(settings.model, 1);
    // 1023 counts over 360 degrees, 10 degrees: 28.4 counts.
    EXPECT_EQ(settings.azimuthTolerance, 28);
    // Elevation's defaults are 1023 counts over 180 degrees at a 5-degree resolution: 1023 * 5 /
    // 180 = 28.4, cut to 28.
    EXPECT_EQ(settings.elevationTolerance, 28);
}

TEST_F(BoardSettingsTest, InvalidValuesAreReplacedByTheirDefaultsInTheFileToo) {
    struct Case {
        const char* section;
        const char* name;
        const char* stored;
        const char* after;
    };
    // Each stored value lies outside the key's range, and after is what the load leaves in the
    // file. Model-1 "3" becomes 0, while an empty Model-1 gets its default of 1.
    const std::vector<Case> cases = {
        {"ZEBX AZIMUTH-1", "AD_Max", "50", "1023"},
        {"ZEBX AZIMUTH-1", "Rotation_angle", "501", "360"},
        {"ZEBX AZIMUTH-1", "Left_angle", "360", "0"},
        {"ZEBX AZIMUTH-1", "Resolution", "21", "10"},
        {"ZEBX AZIMUTH-1", "Max_Retray", "0", "3"},
        {"ZEBX AZIMUTH-1", "Delay timer", "101", "10"},
        {"ZEBX ELEVATION-1", "Rotation_angle", "181", "180"},
        {"ZEBX ELEVATION-1", "AD_Max", "1024", "1023"},
        {"ZEBX", "Model-1", "3", "0"},
        {"ZEBX", "Model-1", "", "1"},
    };
    // All cases share one file, so each load also sees the keys that earlier cases already
    // corrected. Only the key just written is checked.
    for (const Case& c : cases) {
        ini.writeString(c.section, c.name, c.stored);
        // Out-of-range values do not fail the load: they are replaced, not reported.
        ASSERT_TRUE(loadBoardSettings(ini, settings)) << c.name;
        EXPECT_EQ(key(c.section, c.name), c.after) << c.section << " " << c.name << c.stored;
    }
    // Valid values stand as they are, read by their value.
    ini.writeString("ZEBX AZIMUTH-1", "AD_Max", "900");
    ini.writeString("ZEBX AZIMUTH-1", "Rotation_angle", "450");
    ini.writeString("ZEBX", "Model-1", "2");
    ini.writeString("ZEBX", "Port-1 USB Adapter", "1");
    // 450 is kept for azimuth while 181 was rejected for elevation, so each axis has its own upper
    // limit.
    ASSERT_TRUE(loadBoardSettings(ini, settings));
    EXPECT_EQ(settings.azimuth.adMax, 900);
    EXPECT_EQ(settings.azimuth.rotationAngle, 450);
    EXPECT_EQ(settings.model, 2);
    EXPECT_TRUE(settings.usbAdapter);
    EXPECT_EQ(key("ZEBX AZIMUTH-1", "AD_Max"), "900");
}

TEST_F(BoardSettingsTest, TheLowEndMustLieBelowTheHighEnd) {
    // AD_Min must lie strictly below AD_Max and must not be negative. Equal (700), above (800) and
    // -1 all fall back to 0 in both the struct and the file, while 699 stays.
    for (const char* min : {"700", "800", "-1"}) {
        ini.writeString("ZEBX AZIMUTH-1", "AD_Max", "700");
        ini.writeString("ZEBX AZIMUTH-1", "AD_Min", min);
        ASSERT_TRUE(loadBoardSettings(ini, settings));
        EXPECT_EQ(settings.azimuth.adMin, 0) << min;
        EXPECT_EQ(key("ZEBX AZIMUTH-1", "AD_Min"), "0");
    }
    ini.writeString("ZEBX AZIMUTH-1", "AD_Min", "699");
    ASSERT_TRUE(loadBoardSettings(ini, settings));
    EXPECT_EQ(settings.azimuth.adMin, 699);
}

// The tolerance uses the span AD_Max - AD_Min, not AD_Max alone: (900 - 100) * 9 / 360 = 20. A
// resolution of 0 gives a tolerance of 0, and the load still succeeds.
TEST_F(BoardSettingsTest, TheTolerancesFollowTheCalibration) {
    ini.writeString("ZEBX AZIMUTH-1", "AD_Max", "900");
    ini.writeString("ZEBX AZIMUTH-1", "AD_Min", "100");
    ini.writeString("ZEBX AZIMUTH-1", "Rotation_angle", "360");
    ini.writeString("ZEBX AZIMUTH-1", "Resolution", "9");
    ini.writeString("ZEBX ELEVATION-1", "Resolution", "0");
    ASSERT_TRUE(loadBoardSettings(ini, settings));
    EXPECT_EQ(settings.azimuthTolerance, 20);  // 800 * 9 / 360
    EXPECT_EQ(settings.elevationTolerance, 0);
}

// 300 does not fit in a byte, so the load fails, names the value in its reason and leaves the key
// in the file as it was, unlike the replaced values above.
TEST_F(BoardSettingsTest, AModelBeyondAByteIsAnErrorNotAModel) {
    ini.writeString("ZEBX", "Model-1", "300");
    std::string why;
    EXPECT_FALSE(loadBoardSettings(ini, settings, &why));
    EXPECT_NE(why.find("300"), std::string::npos);
    EXPECT_EQ(key("ZEBX", "Model-1"), "300");
}

// Keys are named position-N with N in degrees, and the array index is N / 10, so 180 lands at 18
// and 360 at 36. A missing key reads as 0 and is written back as "0".
TEST_F(BoardSettingsTest, TheCorrectionTableIsReadByItsTenDegreeKeys) {
    ini.writeString("ZEBX AZ OFFSET", "position-180", "2");
    ini.writeString("ZEBX AZ OFFSET", "position-360", "-1.5");
    loadAzimuthCorrection(ini, settings);
    EXPECT_DOUBLE_EQ(settings.corrections[18], 2);
    EXPECT_DOUBLE_EQ(settings.corrections[36], -1.5);
    EXPECT_DOUBLE_EQ(settings.corrections[0], 0);
    EXPECT_EQ(key("ZEBX AZ OFFSET", "position-0"), "0");
}

// With the last argument false, only the ZEBX section and the azimuth section are written. The
// elevation's AD_Max appears only after a save with true.
TEST_F(BoardSettingsTest, TheCalibrationIsSavedAxisByAxis) {
    settings.model = 2;
    settings.baseAddress = 0x278;
    settings.azimuth.adMin = 40;
    settings.elevation.adMax = 990;
    settings.azimuth.delayTimer = 55;
    saveBoardCalibration(ini, settings, false);
    EXPECT_EQ(key("ZEBX", "Model-1"), "2");
    // The base address is written in decimal: 0x278 becomes 632.
    EXPECT_EQ(key("ZEBX", "Port-1 Base Address"), "632");
    EXPECT_EQ(key("ZEBX AZIMUTH-1", "AD_Min"), "40");
    EXPECT_EQ(key("ZEBX ELEVATION-1", "AD_Max"), "");
    // The delay timer is the file's: only a load that finds it invalid writes it.
    EXPECT_EQ(key("ZEBX AZIMUTH-1", "Delay timer"), "");
    saveBoardCalibration(ini, settings, true);
    EXPECT_EQ(key("ZEBX ELEVATION-1", "AD_Max"), "990");
}

// Each character is taken as a hex digit from the right, one per place, and a character that is
// not a hex digit counts as 0 in its place. So "2G8" is 0x208, "x1" is 1 and an empty text is 0.
// Upper and lower case read alike.
TEST(PortAddressTest, HexadecimalIsReadFromTheRight) {
    struct Case {
        const char* text;
        unsigned value;
    };
    for (const Case& c :
         {Case{"378", 0x378}, Case{"3bc", 0x3BC}, Case{"3BC", 0x3BC}, Case{"8400", 0x8400},
          Case{"", 0}, Case{"2G8", 0x208}, Case{"x1", 1}, Case{"FFFF", 0xFFFF}}) {
        EXPECT_EQ(parsePortAddress(c.text), c.value) << c.text;
    }
    // The address is written back in uppercase hex with no prefix.
    EXPECT_EQ(portAddressText(0x3BC), "3BC");
}

}  // namespace
}  // namespace kolt
