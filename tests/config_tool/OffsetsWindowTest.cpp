// "Offset Adjustment": its rows, its sums, and the tables it writes.

#include "config_tool/OffsetsWindow.h"

#include <gtest/gtest.h>

#include "support/ToolOnFakes.h"

namespace kolt {
namespace {

using Commands = std::vector<std::string>;

// Mixes the gtest fixture with ToolOnFakes, whose tool, unit, dialogs and takeCommands these tests
// drive.
class OffsetsWindowTest : public ::testing::Test, public test::ToolOnFakes {
  protected:
    void live() { ASSERT_TRUE(goLive()); }
    OffsetsWindow& offsets() { return tool->offsets(); }
    SetupForm& setup() { return tool->window().form; }
    int enabledRows() {
        int n = 0;
        // Adding each bool counts the enabled boxes as 0 or 1.
        for (const TextBox& b : offsets().txtOffset)
            n += b.enabled;
        return n;
    }
};

// Rows are 20 degrees apart from the left angle. 360 gives 360/20 + 1 = 19 rows. 450 gives 23, the
// last at 22*20 = 440. 500 fills all 26. With left at 180, the tenth row is 180 + 9*20 = 360, and
// the labels then wrap.
TEST_F(OffsetsWindowTest, TheRowsFollowTheRotationAndTheLeftLimit) {
    const struct {
        const char* total;
        const char* left;
        int rows;
        const char* angles;  // the first, the 10th and the last enabled row
    } cases[] = {
        {"360", "0", 19, "0 180 360"},
        {"450", "0", 23, "0 180 440"},
        {"500", "0", 26, "0 180 500"},
        {"360", "180", 19, "180 360 180"},
    };
    for (const auto& c : cases) {
        setup().cmbTotal.text = c.total;
        setup().CmbLeft.text = c.left;
        offsets().open(0);
        EXPECT_EQ(enabledRows(), c.rows) << c.total << "/" << c.left;
        const auto last = static_cast<std::size_t>(c.rows - 1);
        EXPECT_EQ(offsets().lblOffset[0].caption + " " + offsets().lblOffset[9].caption + " " +
                      offsets().lblOffset[last].caption,
                  c.angles);
        // When fewer than 26 rows are used, the box just past the last row must be disabled.
        EXPECT_FALSE(offsets().txtOffset[last].enabled && c.rows < 26 &&
                     offsets().txtOffset[last + 1].enabled);
    }
    // 180, 200 … 360, then 20, 40 … 180.
    EXPECT_EQ(offsets().lblOffset[10].caption, "20");
    // After the loop the window still shows the last case, left 180.
    EXPECT_EQ(offsets().lblOffset[18].caption, "180");
    EXPECT_EQ(offsets().form.caption, "Offset Adjustment");
    EXPECT_EQ(offsets().frameOffsets.caption, "Azimuth Offset");
}

// lblKOLT shows the angle plus the correction: row 1 is 20 - 10 = 10, and row 2 is 40 - 99 = -59.
// A byte of 0xF6 shows as -10, and -99 is sent as 256 - 99 = 0x9D. The 27 commands are the 26
// bytes from 0x28 to 0x41, then FR.
TEST_F(OffsetsWindowTest, ACorrectionShowsSignedAndIsSavedAsItsByte) {
    live();
    tool->unit().azimuthOffsets[1] = static_cast<std::int8_t>(0xF6);
    offsets().open(0);
    EXPECT_EQ(offsets().txtOffset[1].text, "-10");
    EXPECT_EQ(offsets().lblKOLT[1].caption, "10");  // 20 - 10
    offsets().txtOffset[2].type("150");
    EXPECT_EQ(offsets().txtOffset[2].text, "0");  // a correction of 100 or more is reset
    offsets().txtOffset[2].type("-99");
    EXPECT_EQ(offsets().txtOffset[2].text, "-99");
    EXPECT_EQ(offsets().lblKOLT[2].caption, "-59");
    offsets().txtOffset[3].type("x");
    EXPECT_EQ(offsets().lblKOLT[3].caption, "60");  // not a number counts 0
    offsets().cmdSave.click();
    const Commands sent = takeCommands();
    ASSERT_EQ(sent.size(), 27u);
    EXPECT_EQ(sent[1], "FO29:F6");
    EXPECT_EQ(sent[2], "FO2A:9D");
    EXPECT_EQ(sent[3], "FO2B:00");
    EXPECT_EQ(sent[26], "FR");
    EXPECT_FALSE(offsets().form.visible);
    EXPECT_EQ(unit->stored()[0x29], 0xF6);
    EXPECT_EQ(tool->unit().azimuthOffsets[2], -99);
}

// Elevation rows are 10 degrees apart. Row 9 shows "90" and "0" even though the record holds 7,
// and that shown 0 is what gets written. The 11 commands are 0x49 to 0x52, then FR.
TEST_F(OffsetsWindowTest, TheElevationTableHasNineRowsAndNinety) {
    live();
    setup().CmdAzEl.click();
    setup().cmbTotal.text = "90";
    tool->unit().elevationOffsets[9] = 7;
    offsets().open(1);
    EXPECT_EQ(enabledRows(), 9);
    EXPECT_EQ(offsets().lblOffset[8].caption, "80");
    EXPECT_EQ(offsets().lblOffset[9].caption, "90");
    EXPECT_EQ(offsets().lblOffset[10].caption, "-");
    EXPECT_EQ(offsets().txtOffset[9].text, "0");
    offsets().txtOffset[0].type("5");
    offsets().cmdSave.click();
    const Commands sent = takeCommands();
    ASSERT_EQ(sent.size(), 11u);
    EXPECT_EQ(sent[0], "FO49:05");
    EXPECT_EQ(sent[9], "FO52:00");  // row 9 as shown
}

TEST_F(OffsetsWindowTest, DefaultZeroesTheTableAndCancelSendsNothing) {
    live();
    tool->unit().azimuthOffsets[4] = 12;
    offsets().open(0);
    offsets().cmdCancel.click();
    EXPECT_TRUE(takeCommands().empty());
    offsets().open(0);
    // Default writes the whole table as zeros and takes them into the record and the boxes.
    offsets().cmdDefault.click();
    const Commands sent = takeCommands();
    ASSERT_EQ(sent.size(), 27u);
    EXPECT_EQ(sent[4], "FO2C:00");
    EXPECT_EQ(tool->unit().azimuthOffsets[4], 0);
    EXPECT_EQ(offsets().txtOffset[4].text, "0");
}

// Azimuth offset 25 shares 0x41 with the password, so changing it asks first. No sends nothing and
// keeps the window. Yes writes all 27 commands and the password's first byte. A later save with
// the byte unchanged adds no third message.
TEST_F(OffsetsWindowTest, TheLastOffsetIsNotSavedOverAPasswordWithoutAsking) {
    sim::UnitOptions o;
    o.password = "KO";  // 0x41 holds 'K', 75
    attach(5, o);
    tool->link().storedPassword = "KO";
    open(5);
    ASSERT_TRUE(runUntilLive());
    takeCommands();
    ASSERT_EQ(tool->unit().azimuthOffsets[25], 'K');
    setup().cmbTotal.text = "500";
    offsets().open(0);
    EXPECT_EQ(offsets().txtOffset[25].text, "75");
    offsets().txtOffset[25].type("3");
    dialogs.messageAnswers = {MessageAnswer::No};
    offsets().cmdSave.click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("changes the password's first character from 'K'"),
              std::string::npos)
        << dialogs.messages[0].text;
    EXPECT_TRUE(takeCommands().empty());
    EXPECT_TRUE(offsets().form.visible);
    // Yes: both views take the new byte.
    dialogs.messageAnswers = {MessageAnswer::Yes};
    offsets().cmdSave.click();
    EXPECT_EQ(takeCommands().size(), 27u);
    EXPECT_EQ(tool->unit().password[0], 3);
    // Unchanged, the byte asks nothing.
    offsets().open(0);
    offsets().cmdSave.click();
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

}  // namespace
}  // namespace kolt
