// The multi-turn pot calculator: its figures, its indicator and its walk.

#include "config_tool/PotCalculator.h"

#include <gtest/gtest.h>

#include "support/ToolOnFakes.h"

namespace kolt {
namespace {

// Mixes the gtest fixture with ToolOnFakes, which provides the tool, unit, dialogs and
// takeCommands.
class PotCalculatorTest : public ::testing::Test, public test::ToolOnFakes {
  protected:
    PotCalculator& calculator() { return tool->calculator(); }
};

// Calculate with the untouched fields fills the four figures and moves the walk from phase 0 to 1.
// It disables Calculate and enables Next.
TEST_F(PotCalculatorTest, TheDefaultLimitsGiveTheTrimmersTargets) {
    calculator().open();
    calculator().cmdCalculate.click();
    EXPECT_EQ(calculator().lblGain.caption, "2.800");
    EXPECT_EQ(calculator().lblOffset.caption, "3.739");
    EXPECT_EQ(calculator().lblADC1.caption, "983");
    EXPECT_EQ(calculator().lblADC2.caption, "941");
    EXPECT_EQ(calculator().phase(), 1);
    EXPECT_EQ(calculator().LblMsg1a.caption, "Turn the rotator manually to the Right Limit");
    EXPECT_TRUE(calculator().cmdNext.enabled);
    EXPECT_FALSE(calculator().cmdCalculate.enabled);
    EXPECT_EQ(calculator().lblADC1.backColour, kCalculatorGreen);
}

// Each voltage must lie strictly between 0 and 5, and CW must exceed CCW. Each refusal appends a
// blank line and "Try again!" and leaves the phase at 0.
TEST_F(PotCalculatorTest, VoltagesOutOfRangeAreRefused) {
    const struct {
        const char* ccw;
        const char* cw;
        const char* says;
    } cases[] = {
        {"5", "3.3", "The Voltage at CCW/Left Limit must be > 0 and < 5V"},
        {"0", "3.3", "The Voltage at CCW/Left Limit must be > 0 and < 5V"},
        {"2.8", "5.1", "The Voltage at CW/Right Limit must be > 0 and < 5V"},
        {"3", "3",
         "The Voltage at CW/Right limit must greater than the voltage at the CCW/Left "
         "Limit."},
    };
    calculator().open();
    for (const auto& c : cases) {
        dialogs.messages.clear();
        calculator().txtCCWLimit.text = c.ccw;
        calculator().txtCWLimit.text = c.cw;
        calculator().cmdCalculate.click();
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.ccw;
        EXPECT_EQ(dialogs.messages[0].text, std::string(c.says) + "\r\n\r\nTry again!");
        EXPECT_EQ(calculator().phase(), 0);
    }
    // A decimal comma reads as a point.
    calculator().txtCCWLimit.text = "2,8";
    calculator().txtCWLimit.text = "3,3";
    calculator().cmdCalculate.click();
    EXPECT_EQ(calculator().lblADC2.caption, "941");
}

// Against a target of 941, readings 937 and 944 count as on target, shown green between ">>" and
// "<<". Readings off target point arrows toward it, and their count and padding change with the
// distance. 950 is yellow, while 900, 1023 and 0 are orange.
TEST_F(PotCalculatorTest, TheTuningIndicator) {
    const struct {
        int reading;
        const char* text;
        Rgb colour;
    } cases[] = {
        {950, " <<  950  <<<", kCalculatorYellow},
        {944, ">> 944 <<", kCalculatorGreen},
        {937, ">> 937 <<", kCalculatorGreen},
        {900, ">>>>>>  900  >>    ", kCalculatorOrange},
        {1023, "        <<  1023  <<<<<<<<<<", kCalculatorOrange},
        {0, ">>>>>>>>>>>>>>>>>>>>>>  0  >>                    ", kCalculatorOrange},
    };
    for (const auto& c : cases) {
        const TuningIndicator shown = tuningIndicator(941, c.reading);
        EXPECT_EQ(shown.text, c.text) << c.reading;
        EXPECT_EQ(shown.colour, c.colour) << c.reading;
    }
}

// The walk reads the elevation's live value as ADC2 while the gain is set, then the azimuth's as
// ADC1 for the offset.
TEST_F(PotCalculatorTest, TheWalkTakesBothEndsAsTheAzimuthLimits) {
    attach(5);
    open(5);
    ASSERT_TRUE(runUntilLive());
    calculator().open();
    calculator().cmdCalculate.click();
    calculator().cmdNext.click();  // at the right end: adjust the gain
    EXPECT_EQ(calculator().phase(), 2);
    EXPECT_EQ(calculator().lblAdc.caption, "ADC2");
    EXPECT_TRUE(calculator().pictureGain.visible);
    tool->unit().elevation.liveAdc = 900;
    calculator().messageTick();
    EXPECT_EQ(calculator().lblOK.caption, ">>>>>>  900  >>    ");

    // Far from the target: asked, and No stays.
    dialogs.messageAnswers = {MessageAnswer::No};
    calculator().cmdNext.click();
    EXPECT_EQ(dialogs.messages.back().text,
              "POT1 (Gain) does not seem to have been set correctly\r\n\r\nDo you want to use "
              "this setting?");
    EXPECT_EQ(calculator().phase(), 2);
    tool->unit().elevation.liveAdc = 941;
    calculator().cmdNext.click();
    EXPECT_EQ(calculator().phase(), 3);
    EXPECT_EQ(calculator().lblAdc.caption, "ADC1");

    // The offset set: the reading becomes the CW limit through the setup window.
    tool->unit().azimuth.liveAdc = 983;
    // The CW limit is taken through the setup window, so its live reading is refreshed before
    // Next.
    tool->window().showLiveAdc();
    dialogs.messageAnswers = {MessageAnswer::Ok};
    takeCommands();
    calculator().cmdNext.click();
    EXPECT_EQ(calculator().adcMax(), 983);
    EXPECT_EQ(tool->unit().azimuth.cwLimit, 983);
    EXPECT_EQ(calculator().phase(), 4);
    EXPECT_EQ(calculator().LblMsg1b.caption, "CCW/Left Limit");

    // At the left end.
    tool->unit().azimuth.liveAdc = 40;
    // The answers are used in order: Yes for the left limit's prompt, Ok for the closing message.
    dialogs.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Ok};
    calculator().cmdNext.click();
    EXPECT_EQ(tool->unit().azimuth.ccwLimit, 40);
    EXPECT_EQ(tool->window().form.lblCCWLimit.caption, "Limit = 40");
    EXPECT_EQ(dialogs.messages.back().text,
              "You have adjusted correctly the rotor, you can SAVE the new setting");
    EXPECT_FALSE(calculator().form.visible);
    const auto sent = takeCommands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "FAE983"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "FAS"), sent.end());
    // Hidden, it keeps no timer running.
    EXPECT_FALSE(calculator().blinkTimer().isActive());
    EXPECT_FALSE(calculator().messageTimer().isActive());
}

// A left-end reading of 990, above the right end's 983, moves to phase 5 without any dialog.
// Previous steps back to 4, and Reset returns to 0 with Calculate enabled again.
TEST_F(PotCalculatorTest, ALeftEndAboveTheRightEndShowsNothingMore) {
    calculator().open();
    calculator().cmdCalculate.click();
    tool->unit().elevation.liveAdc = 941;
    tool->unit().azimuth.liveAdc = 983;
    dialogs.messageAnswers = {MessageAnswer::Cancel};  // the CW limit's prompt
    calculator().cmdNext.click();
    calculator().cmdNext.click();
    calculator().cmdNext.click();
    ASSERT_EQ(calculator().phase(), 4);
    tool->unit().azimuth.liveAdc = 990;
    const std::size_t asked = dialogs.messages.size();
    calculator().cmdNext.click();
    EXPECT_EQ(calculator().phase(), 5);
    EXPECT_EQ(dialogs.messages.size(), asked);
    calculator().cmdPrevious.click();
    EXPECT_EQ(calculator().phase(), 4);
    calculator().cmdReset.click();
    EXPECT_EQ(calculator().phase(), 0);
    EXPECT_TRUE(calculator().cmdCalculate.enabled);
}

}  // namespace
}  // namespace kolt
