/*
 * Tests AntennaDisplay, which adds the active antenna record's offset to its rotor azimuth, wraps
 * the sum into 0 to 359 and shows the result on the azimuth gauge, in the antenna window's caption
 * and in the main window's DDE strings. Each test gets a fresh RotatorState, MainWindow and
 * AntennaWindow, and the display is built over all three. updateAzimuth redraws only when the
 * bearing, or the elevation while it is shown, differs from what was last drawn; resetting
 * state.drawnBearing forces the next redraw. Elevation is clamped to 180, and busy flags colour
 * only the stop buttons green.
 */
#include "hub/forms/AntennaDisplay.h"

#include <gtest/gtest.h>

namespace kolt {
namespace {

// Members are initialised in declaration order, so display must stay last: it is built from the
// three members above it.
struct AntennaDisplayTest : ::testing::Test {
    RotatorState state;
    MainWindow main;
    AntennaWindow window;
    AntennaDisplay display{state, main, window};
};

// Worked number: 350 + 30 = 380, which wraps to 20; the caption reads "name @ bearing", and DDE
// gets "RA:" followed by the bearing.
TEST_F(AntennaDisplayTest, TheBearingIsTheRotorAzimuthPlusTheOffset) {
    AntennaRecord& a = activeAntennaRecord(state);
    a.name = "Beam";
    a.offset = 30;
    a.rotorAzimuth = 350;
    display.updateAzimuth();
    EXPECT_EQ(state.shownAzimuth, 20);
    EXPECT_EQ(a.bearing, 20);
    EXPECT_EQ(window.AG_Az.needle[0], 20);
    EXPECT_EQ(window.AG_Az.needleCount, 2);
    EXPECT_EQ(window.form.caption, "Beam @ 20º");
    EXPECT_EQ(main.ddeAzimuth, "RA:20");
}

TEST_F(AntennaDisplayTest, ABearingIsWrappedHoweverLargeTheOffset) {
    const struct {
        int offset;
        int rotor;
        int bearing;
    } cases[] = {{400, 350, 30}, {-1000, 10, 90}, {720, 0, 0}, {-360, 359, 359}};
    // Worked wraps: 400 + 350 = 750 gives 30; -1000 + 10 = -990 gives 90 after adding 3 × 360; 720
    // + 0 gives 0; -360 + 359 = -1 gives 359.
    for (const auto& c : cases) {
        AntennaRecord& a = activeAntennaRecord(state);
        a.offset = static_cast<std::int16_t>(c.offset);
        a.rotorAzimuth = static_cast<std::int16_t>(c.rotor);
        // Clearing the drawn bearing makes each case start as if nothing had been drawn, so no
        // case depends on the one before it.
        state.drawnBearing.reset();
        display.updateAzimuth();
        EXPECT_EQ(state.shownAzimuth, c.bearing) << c.offset;
        EXPECT_EQ(antennaBearing(state), c.bearing) << c.offset;
    }
}

// The reverse end is 270 + 180 = 450, wrapped to 90, and that back end is what shownAzimuth and
// DDE report.
TEST_F(AntennaDisplayTest, ABidirectionalAntennaShowsItsBackDirection) {
    AntennaRecord& a = activeAntennaRecord(state);
    a.bidirectional = true;
    a.rotorAzimuth = 270;
    display.updateAzimuth();
    EXPECT_EQ(window.AG_Az.needleCount, 3);
    EXPECT_EQ(window.AG_Az.needle[0], 270);
    EXPECT_EQ(window.AG_Az.needle[2], 90);
    EXPECT_EQ(state.shownAzimuth, 90);
    EXPECT_EQ(main.ddeAzimuth, "RA:90");
    // Both ends highlighted from 20 degrees before them.
    EXPECT_EQ(window.AG_Az.sectorStart(0), 250);
    EXPECT_EQ(window.AG_Az.sectorStart(1), 70);
    EXPECT_TRUE(window.AG_Az.sectorShown(1));
    a.bidirectional = false;
    a.rotorAzimuth = 10;
    display.updateAzimuth();
    EXPECT_EQ(window.AG_Az.needleCount, 2);
    // The sector start is not wrapped: 10 - 20 gives -10, not 350.
    EXPECT_EQ(window.AG_Az.sectorStart(0), -10);
    EXPECT_FALSE(window.AG_Az.sectorShown(1));
}

TEST_F(AntennaDisplayTest, ANewElevationReachesTheTitleWhileTheAzimuthStays) {
    // The order the link reports a position in: azimuth first, then elevation.
    state.elevationShown = true;
    AntennaRecord& a = activeAntennaRecord(state);
    a.name = "Beam";
    a.rotorAzimuth = 135;
    // Several polls in a row check that a later updateAzimuth with an unchanged bearing does not
    // drop the elevation from the caption.
    for (int poll = 0; poll < 3; ++poll) {
        display.updateAzimuth();
        state.displayElevation = 30;
        display.updateElevation();
    }
    EXPECT_EQ(window.form.caption, "Beam @ 135º | 30º");
    EXPECT_EQ(window.AG_EL.needle[0], 30);
}

TEST_F(AntennaDisplayTest, AnElevationTakenInBeforeTheAzimuthUpdateStillMovesItsNeedle) {
    // The remote client takes both values of a report, then draws them.
    state.elevationShown = true;
    activeAntennaRecord(state).rotorAzimuth = 135;
    // Here the elevation is stored before updateAzimuth runs, yet updateElevation must still move
    // the needle to each new value.
    for (const int elevation : {10, 30}) {
        state.displayElevation = static_cast<std::int16_t>(elevation);
        display.updateAzimuth();
        display.updateElevation();
        EXPECT_EQ(window.AG_EL.needle[0], elevation);
        EXPECT_EQ(state.shownElevation, elevation);
        EXPECT_EQ(window.form.caption, " @ 135º | " + std::to_string(elevation) + "º");
    }
}

TEST_F(AntennaDisplayTest, WithElevationShownAChangeOfElevationAloneRedrawsTheTitle) {
    state.elevationShown = true;
    AntennaRecord& a = activeAntennaRecord(state);
    a.name = "Beam";
    a.rotorAzimuth = 120;
    display.updateAzimuth();
    EXPECT_EQ(window.form.caption, "Beam @ 120º | 0º");
    state.displayElevation = 45;
    // Only the elevation changed, and while it is shown that alone is enough for updateAzimuth to
    // redraw the caption.
    display.updateAzimuth();
    EXPECT_EQ(window.form.caption, "Beam @ 120º | 45º");
    // Overwriting the caption shows whether the next call redraws it.
    window.form.caption = "untouched";
    display.updateAzimuth();  // nothing changed
    EXPECT_EQ(window.form.caption, "untouched");
    state.elevationShown = false;
    state.displayElevation = 50;
    display.updateAzimuth();  // without elevation shown the elevation does not count
    EXPECT_EQ(window.form.caption, "untouched");
}

// Nothing is drawn before the first position, so the first is drawn whatever
// it is; after it an unchanged bearing is drawn again only when asked.
TEST_F(AntennaDisplayTest, AnUnchangedBearingIsNotDrawnAgain) {
    activeAntennaRecord(state).rotorAzimuth = 33;
    display.updateAzimuth();
    EXPECT_EQ(window.AG_Az.needle[0], 33);
    EXPECT_EQ(window.form.caption, " @ 33º");
    window.form.caption = "Antenna";
    display.updateAzimuth();
    EXPECT_EQ(window.form.caption, "Antenna");
    state.drawnBearing.reset();
    display.updateAzimuth();
    EXPECT_EQ(window.form.caption, " @ 33º");
    activeAntennaRecord(state).rotorAzimuth = 34;
    display.updateAzimuth();
    EXPECT_EQ(window.form.caption, " @ 34º");
}

TEST_F(AntennaDisplayTest, ElevationAndBusyColours) {
    // 200 is clamped to 180, both in state and in the "RE:" DDE string.
    state.displayElevation = 200;
    display.updateElevation();
    EXPECT_EQ(state.shownElevation, 180);
    EXPECT_EQ(main.ddeElevation, "RE:180");
    state.azBusy = true;
    display.showAzimuthBusy();
    EXPECT_TRUE(main.lblAzBusy.visible);
    EXPECT_EQ(window.CmdStop.backColour, (Rgb{0, 192, 0}));
    EXPECT_EQ(window.cmdGo.backColour, std::nullopt);
    state.azBusy = false;
    display.showAzimuthBusy();
    EXPECT_FALSE(main.lblAzBusy.visible);
    // At rest no button is coloured, whatever the kind of unit.
    EXPECT_EQ(window.cmdPresetAz.backColour, std::nullopt);
    EXPECT_EQ(window.CmdStopAz.backColour, std::nullopt);
}

// A unit that does not say when it turns (KOLT-USB, a remote site) turns
// while its needle moves from one report to the next.
TEST_F(AntennaDisplayTest, AUnitThatDoesNotSayItTurnsIsBusyWhileItsNeedleMoves) {
    // With busy taken from movement, a stop button turns green only when a position differs from
    // the one reported just before it.
    display.setBusyFromMovement(true);
    AntennaRecord& a = activeAntennaRecord(state);
    const Rgb green{0, 192, 0};
    a.rotorAzimuth = 10;
    display.updateAzimuth();  // the first position is no movement
    EXPECT_EQ(window.CmdStopAz.backColour, std::nullopt);
    display.updateAzimuth();
    EXPECT_EQ(window.CmdStopAz.backColour, std::nullopt);
    a.rotorAzimuth = 15;
    display.updateAzimuth();
    EXPECT_EQ(window.CmdStopAz.backColour, green);
    EXPECT_EQ(window.CmdStop.backColour, green);
    EXPECT_EQ(window.cmdPresetAz.backColour, std::nullopt);
    display.updateAzimuth();  // the same position again: it rests
    EXPECT_EQ(window.CmdStopAz.backColour, std::nullopt);
    // Elevation follows the same rule: its first reported value counts as no movement, a change to
    // 20 turns the button green, and a repeat of 20 clears it.
    state.displayElevation = 10;
    display.updateElevation();
    EXPECT_EQ(window.CmdStopEl.backColour, std::nullopt);
    state.displayElevation = 20;
    display.updateElevation();
    EXPECT_EQ(window.CmdStopEl.backColour, green);
    display.updateElevation();
    EXPECT_EQ(window.CmdStopEl.backColour, std::nullopt);
}

}  // namespace
}  // namespace kolt
