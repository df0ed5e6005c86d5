// "Advanced Setup" and the "Password" dialog.

#include "config_tool/AdvancedWindow.h"

#include <gtest/gtest.h>

#include "config_tool/SharedByte.h"

#include "support/ToolOnFakes.h"

namespace kolt {
namespace {

using Commands = std::vector<std::string>;

// Tests drive the tool's advanced window against fakes. live() records a fatal failure if the tool
// cannot go live with the given firmware text, which defaults to "2.3H".
class AdvancedWindowTest : public ::testing::Test, public test::ToolOnFakes {
  protected:
    void live(const char* firmware = "2.3H") { ASSERT_TRUE(goLive(firmware)); }
    AdvancedWindow& advanced() { return tool->advanced(); }
};

// The first save writes byte 1F because the unknown bit differs from what the tool writes. A
// second save with nothing touched sends nothing and still closes the window.
TEST_F(AdvancedWindowTest, TheOptionBytesAreWrittenOnlyWhenTheyChange) {
    live();
    tool->unit().optionByte1 = 0x08;  // a bit the tool does not know
    advanced().open();
    advanced().cmdSave.click();
    // 0x08 is written as 0 whenever the tool writes the byte.
    EXPECT_EQ(takeCommands(), (Commands{"FO1F:00", "FR"}));
    advanced().open();
    advanced().cmdSave.click();
    EXPECT_TRUE(takeCommands().empty());  // nothing changed, nothing sent
    EXPECT_FALSE(advanced().form.visible);

    tool->unit().optionByte1 = 0x08;
    advanced().open();
    advanced().OptADCReverse.click();
    EXPECT_FALSE(advanced().OptADCNormal.value);
    advanced().chkBrake.click();
    EXPECT_TRUE(advanced().txtBrakeDelay.enabled);
    advanced().ChkJamEl.click();
    advanced().cmdSave.click();
    // The brake alone gives 02 in the next test, so reversed feedback is bit 01 of byte 1F, and
    // jam protection is bit 04 of byte 20.
    EXPECT_EQ(takeCommands(), (Commands{"FO1F:03", "FO20:04", "FR"}));
    EXPECT_TRUE(tool->unit().reversedFeedback);
    EXPECT_TRUE(tool->unit().elevation.jamProtection);
}

TEST_F(AdvancedWindowTest, TheBrakeDelayGoesAsTwoBytes) {
    live();
    advanced().open();
    advanced().txtBrakeDelay.type("500");  // only with the brake on
    EXPECT_EQ(advanced().txtBrakeDelay.text, "0");
    advanced().chkBrake.click();
    advanced().txtBrakeDelay.type("500");
    advanced().cmdSave.click();
    // 500 is 0x01F4, written low byte first: 1C gets F4 and 1D gets 01.
    EXPECT_EQ(takeCommands(), (Commands{"FO1F:02", "FO1C:F4", "FO1D:01", "FR"}));
    EXPECT_EQ(tool->unit().brakeDelay, 500);
    advanced().open();
    advanced().txtBrakeDelay.type("fast");  // not a number: nothing sent
    advanced().cmdSave.click();
    EXPECT_TRUE(takeCommands().empty());
    EXPECT_EQ(tool->unit().brakeDelay, 500);
    // Above 32767 it is still milliseconds, not a negative number.
    advanced().txtBrakeDelay.type("40000");
    advanced().cmdSave.click();
    // 40000 is 0x9C40, so 1C gets 40 and 1D gets 9C. Byte 1F is not sent again because the brake
    // bit did not change.
    EXPECT_EQ(takeCommands(), (Commands{"FO1C:40", "FO1D:9C", "FR"}));
    advanced().open();
    EXPECT_EQ(advanced().txtBrakeDelay.text, "40000");
}

TEST_F(AdvancedWindowTest, APasswordIsWrittenWholeInUpperCase) {
    live();
    advanced().open();
    EXPECT_TRUE(advanced().ChkPswd.enabled);
    EXPECT_FALSE(advanced().txtPswd.enabled);
    advanced().ChkPswd.click();
    EXPECT_TRUE(advanced().txtPswd.enabled);
    advanced().txtPswd.type("ab");
    EXPECT_EQ(advanced().txtPswd.text, "AB");
    advanced().cmdSave.click();
    // Byte 20 takes the password bit 20, then bytes 41 to 48 hold the letters, padded with 00.
    EXPECT_EQ(takeCommands(), (Commands{"FO20:20", "FO41:41", "FO42:42", "FO43:00", "FO44:00",
                                        "FO45:00", "FO46:00", "FO47:00", "FO48:00", "FR"}));
    EXPECT_EQ(unit->stored()[0x41], 'A');
    EXPECT_EQ(tool->unit().passwordText(), "AB");
    EXPECT_EQ(tool->unit().azimuthOffsets[25], 'A');  // the shared byte, in both views
}

TEST_F(AdvancedWindowTest, APasswordRequiredWithoutAPasswordIsToldAndTheWindowStays) {
    live();
    advanced().open();
    advanced().ChkPswd.click();
    advanced().cmdSave.click();
    EXPECT_EQ(takeCommands(), (Commands{"FO20:20", "FR"}));  // sent all the same
    // Exactly one message is shown, and the window does not close.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Password required");
    EXPECT_EQ(dialogs.messages[0].text,
              "You have the password option enabled without any password!\r\nYou must disabled "
              "the password or enter a valid password");
    EXPECT_TRUE(advanced().form.visible);
}

TEST_F(AdvancedWindowTest, TheFirmwareDecidesWhatMayBeChanged) {
    const struct {
        const char* firmware;
        bool t2xAndPst;
        bool password;
    } cases[] = {{"2.1B", false, false}, {"2.1C", true, false}, {"2.1D", true, true}};
    // 2.1B allows neither option, 2.1C adds T2X and PST, and 2.1D adds the password, in the main
    // window's menu as well.
    for (const auto& c : cases) {
        reset();
        serial.removeDevice(5);
        live(c.firmware);
        advanced().open();
        EXPECT_EQ(advanced().ChkT2X.enabled, c.t2xAndPst) << c.firmware;
        EXPECT_EQ(advanced().chkPST.enabled, c.t2xAndPst) << c.firmware;
        EXPECT_EQ(advanced().ChkPswd.enabled, c.password) << c.firmware;
        EXPECT_EQ(tool->window().form.mnuPassword.enabled, c.password) << c.firmware;
    }
}

// An offset of 0 is a correction too: a password over it is asked about,
// in the words of the one rule the command line states.
TEST_F(AdvancedWindowTest, APasswordOverAnOffsetIsAskedAbout) {
    for (const int offset : {-5, 0}) {
        SCOPED_TRACE(offset);
        dialogs.messages.clear();
        reset();
        serial.removeDevice(5);
        live();
        // Offset 25 is the same stored byte as the password's first letter, and "Z" is 90, the
        // value the message names.
        tool->unit().azimuthOffsets[25] = static_cast<std::int8_t>(offset);
        advanced().open();
        // The box is clicked only when unchecked, because a click on a checked box would turn the
        // option off.
        if (!advanced().ChkPswd.value) advanced().ChkPswd.click();
        advanced().txtPswd.type("Z");
        // Answering No drops the save, so no commands go out.
        dialogs.messageAnswers = {MessageAnswer::No};
        advanced().cmdSave.click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // rfind from position 0 checks that the message starts with the rule text.
        EXPECT_EQ(dialogs.messages[0].text.rfind(kSharedByteRule, 0), 0u);
        EXPECT_NE(dialogs.messages[0].text.find("changes azimuth offset 25 from " +
                                                std::to_string(offset) + " to 90"),
                  std::string::npos)
            << dialogs.messages[0].text;
        EXPECT_TRUE(takeCommands().empty());
    }
}

// A unit with a password prompts for it. The typed password is kept in the settings under
// General/Password, and the tool then goes live knowing that the unit requires it.
TEST_F(AdvancedWindowTest, TheUnitAskingForItsPasswordGetsTheDialogsAnswer) {
    sim::UnitOptions o;
    o.password = "KOLT7";
    attach(5, o);
    open(5);
    loop.advance(1000);  // "O" is answered "Password:"
    ASSERT_TRUE(tool->passwordDialog().form.visible);
    tool->passwordDialog().txtPassword.type("KOLT7");
    tool->passwordDialog().cmdAceptar.click();
    EXPECT_FALSE(tool->passwordDialog().form.visible);
    EXPECT_EQ(tool->settings().file().readString("General", "Password"), "KOLT7");
    ASSERT_TRUE(runUntilLive(20000));
    EXPECT_TRUE(tool->unit().passwordRequired);
    EXPECT_EQ(tool->unit().passwordText(), "KOLT7");
}

}  // namespace
}  // namespace kolt
