// The calibration form: its lists, port choice, sliders, limit buttons with
// their refusals, lamps, axis switch, OK and Cancel.

#include <gtest/gtest.h>

#include "platform/SimulatedBoard.h"
#include "support/HubOnFakes.h"

namespace kolt {
namespace {

// The settings are written before reset(), the simulated board is handed to the hub before
// start(), and a second of loop time passes so that SetUp's assertion sees the board running
// before any test opens the form.
class BoardCalibrationTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    void SetUp() override {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "5");
        setting("ZEBX", "Model-1", "2");
        reset();
        hub->useParallelPort(board);
        hub->start();
        loop.advance(1000);
        ASSERT_TRUE(state().boardRunning);
    }
    // The board reads this many counts; the form's next tick shows it.
    void reading(int azimuthCounts) {
        board.setAzimuthCounts(azimuthCounts);
        // Advancing 600 ms of loop time is what lets that next tick run; without it the form would
        // still show the previous reading.
        loop.advance(600);
    }
    BoardCalibration& form() { return hub->boardCalibration(); }
    CalibrationWindow& w() { return form().window; }
    BoardSettings& settings() { return hub->board().settings(); }

    SimulatedBoard board{loop};
};

TEST_F(BoardCalibrationTest, ConfigOpensTheFormOnTheAzimuthPage) {
    main().cmdConfig.click();
    EXPECT_TRUE(w().form.visible);
    EXPECT_EQ(w().form.caption, "Calibration Board Nº 0");
    EXPECT_EQ(w().CmbComPort.text, "LPT1");
    EXPECT_EQ(w().txtPort.text, "378");
    EXPECT_EQ(w().lblAzEl.caption, "Az");
    EXPECT_EQ(w().Label3.caption, "Left Limit:");
    EXPECT_EQ(w().cmbTotal.items, (std::vector<std::string>{"90", "180", "360", "430", "500"}));
    EXPECT_EQ(w().cmbTotal.text, "360");
    EXPECT_EQ(w().CmbReso.text, "10");
    EXPECT_EQ(w().lblCWLimit.caption, "Limit = 1023");
    EXPECT_TRUE(w().Command1.enabled);
    EXPECT_TRUE(form().readTimer().isActive());
    reading(512);
    EXPECT_EQ(w().lblADC.caption, "512");
    EXPECT_EQ(w().adcBar.value, 512);
    // With ends 0 and 1023 over 360°, 512 counts give 512 × 360 / 1023 ≈ 180.18, shown with one
    // decimal as 180.2º.
    EXPECT_EQ(w().lblDisplay.caption, "180.2º");
}

TEST_F(BoardCalibrationTest, TheComboBoxesTakeOnlyValuesInTheirRanges) {
    main().cmdConfig.click();
    // An out-of-range value is ignored and the previous setting stays: 6 retries leaves 3, while 0
    // is accepted.
    w().CmbRetray.commit("6");
    EXPECT_EQ(settings().azimuth.maxRetray, 3);
    w().CmbRetray.commit("0");
    EXPECT_EQ(settings().azimuth.maxRetray, 0);
    // Text that is not a number and 11 are both refused, so the resolution keeps its starting 10.
    w().CmbReso.commit("abc");
    w().CmbReso.commit("11");
    EXPECT_EQ(settings().azimuth.resolution, 10);
    w().CmbReso.commit("3");
    EXPECT_EQ(settings().azimuth.resolution, 3);
    // 80 is refused and 360 stays; 430 is taken.
    w().cmbTotal.commit("80");
    EXPECT_EQ(settings().azimuth.rotationAngle, 360);
    w().cmbTotal.commit("430");
    EXPECT_EQ(settings().azimuth.rotationAngle, 430);
    // A left angle of 360 is refused, while 180 is taken.
    w().CmbLeft.commit("360");
    EXPECT_EQ(settings().azimuth.leftAngle, 0);
    w().CmbLeft.commit("180");
    EXPECT_EQ(settings().azimuth.leftAngle, 180);
    // The elevation page has its own ranges, and its own axis.
    w().Command1.click();
    EXPECT_EQ(w().lblAzEl.caption, "El");
    EXPECT_EQ(w().Label3.caption, "Down Limit:");
    EXPECT_EQ(w().Command1.caption, "Azimuth");
    // 200 is beyond the elevation page's range and leaves its 180; commits on this page leave the
    // azimuth's 430 alone.
    w().cmbTotal.commit("200");
    EXPECT_EQ(settings().elevation.rotationAngle, 180);
    w().cmbTotal.commit("90");
    EXPECT_EQ(settings().elevation.rotationAngle, 90);
    EXPECT_EQ(settings().azimuth.rotationAngle, 430);
}

TEST_F(BoardCalibrationTest, ThePortIsChosenFromTheListOrTyped) {
    main().cmdConfig.click();
    w().CmbComPort.text = "LPT3";
    w().CmbComPort.listIndex = 2;
    fireEvent(w().CmbComPort.onClick);
    // A listed port fills in its fixed hex address, 3BC for LPT3, locks the box and stores the
    // address at once.
    EXPECT_EQ(w().txtPort.text, "3BC");
    EXPECT_FALSE(w().txtPort.enabled);
    EXPECT_EQ(settings().baseAddress, 0x3BCu);
    w().CmbComPort.text = "Custom";
    fireEvent(w().CmbComPort.onClick);
    EXPECT_EQ(w().txtPort.text, "8400");
    EXPECT_TRUE(w().txtPort.enabled);
    w().txtPort.type("2F8");
    w().txtPort.leave();
    EXPECT_EQ(settings().baseAddress, 0x2F8u);
    // 2F is refused on leaving the box: the box shows 8400 again and the stored 2F8 stays.
    w().txtPort.type("2F");
    w().txtPort.leave();
    EXPECT_EQ(w().txtPort.text, "8400");
    EXPECT_EQ(settings().baseAddress, 0x2F8u);
}

TEST_F(BoardCalibrationTest, ACustomAddressShowsAsCustom) {
    // An address that matches none of the listed ports opens with Custom selected and its hex in
    // the box.
    settings().baseAddress = 0x8400;
    hub->boardCalibration().open();
    EXPECT_EQ(w().CmbComPort.text, "Custom");
    EXPECT_EQ(w().txtPort.text, "8400");
}

TEST_F(BoardCalibrationTest, TheLimitButtonsRefuseContradictingEnds) {
    // The CW end is lowered to 1000 first, so a reading of 1000 sits exactly at it.
    settings().azimuth.adMax = 1000;
    main().cmdConfig.click();
    // At the high end the low end is refused.
    reading(1000);
    w().cmdLimitCCW.click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Incorrect Left/CCW/Down Limit calibration!\n\n"
              "This limit can not be greater than the Right/CW/Up Limit");
    EXPECT_EQ(settings().azimuth.adMin, 0);

    reading(40);
    w().cmdLimitCCW.click();
    EXPECT_EQ(settings().azimuth.adMin, 40);
    EXPECT_EQ(w().lblCCWLimit.caption, "Limit = 40");
    EXPECT_EQ(w().SliderCCW.value, 40);
    loop.advance(600);
    // Between 30 and 50 counts the low end is yellow: near the pot's end, not at it.
    EXPECT_EQ(w().LedCCW.colour, (Rgb{255, 255, 0}));
    EXPECT_EQ(w().LedCW.colour, (Rgb{0, 192, 0}));
    EXPECT_EQ(w().cmdLimitCCW.backColour, std::nullopt);
    EXPECT_EQ(w().CmdLimitCW.backColour, (Rgb{255, 0, 0}));

    // A CW end at or below the CCW end is refused.
    reading(30);
    // 30 is below the new CCW end of 40, so this CW end is refused and adMax keeps 1000.
    w().CmdLimitCW.click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_NE(dialogs.messages[1].text.find("can not be smaller than the left/CCW/Down Limit"),
              std::string::npos);
    EXPECT_EQ(settings().azimuth.adMax, 1000);
    reading(600);
    w().CmdLimitCW.click();
    EXPECT_EQ(settings().azimuth.adMax, 600);
    EXPECT_EQ(w().lblCWLimit.caption, "Limit = 600");
    // An accepted CW end turns its button pink at once; after the next tick, with the reading at
    // that end, its lamp shows red.
    EXPECT_EQ(w().CmdLimitCW.backColour, (Rgb{255, 192, 192}));
    loop.advance(600);
    EXPECT_EQ(w().LedCW.colour, (Rgb{255, 0, 0}));
}

TEST_F(BoardCalibrationTest, CancelKeepsTheNewLimitsForNowButNotInTheFile) {
    main().cmdConfig.click();
    // The sliders change the settings in memory as they move.
    w().SliderCCW.move(70);
    w().SliderCW.move(950);
    EXPECT_EQ(settings().azimuth.adMin, 70);
    EXPECT_EQ(w().lblCWLimit.caption, "Limit = 950");
    // Cancel hides the form and stops its read timer, but the moved limits stay in memory while
    // the file still holds the old AD_Min of 0.
    w().cmdCancel.click();
    EXPECT_FALSE(w().form.visible);
    EXPECT_FALSE(form().readTimer().isActive());
    EXPECT_EQ(settings().azimuth.adMax, 950);
    EXPECT_EQ(setting("ZEBX AZIMUTH-1", "AD_Min"), "0");

    main().cmdConfig.click();
    w().SliderCCW.move(70);
    // OK writes both azimuth ends to the file, including the 950 kept from the cancelled session,
    // and leaves the elevation's 1023 as it was.
    w().cmdOK.click();
    EXPECT_EQ(setting("ZEBX AZIMUTH-1", "AD_Min"), "70");
    EXPECT_EQ(setting("ZEBX AZIMUTH-1", "AD_Max"), "950");
    EXPECT_EQ(setting("ZEBX ELEVATION-1", "AD_Max"), "1023");
}

}  // namespace
}  // namespace kolt
