/*
 * Checks the pointing controller end to end on the fake hub. Each test sets the rotator model, the
 * active antenna record and state flags, then acts through the main window, the antenna window or
 * pointing() directly, and compares what reached the fake serial device with the expected command
 * text. taken(n) is read once before an action to clear device n, so the next read holds only that
 * action's bytes. Index 1 of a gauge's needles is the target, and it is checked against the
 * bearing asked for rather than the rotor angle sent. Timers are stopped to keep polls out of the
 * output, or advanced on the fake loop to fire the persist and step windows.
 */
#include "hub/controller/PointingControl.h"

#include <gtest/gtest.h>

#include "common/Angles.h"
#include "support/HubOnFakes.h"

namespace kolt {
namespace {

using test::stx;

// Fixture joining gtest with HubOnFakes; its two helpers reach a preset the way an operator does,
// through the main window's text boxes.
class PointingControlTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // The raw text goes in unparsed, so refusals ("abc") and wrapping ("400") are exercised on the
    // same path the operator uses.
    void presetAzimuth(const std::string& text) {
        main().txtPreAz.text = text;
        main().txtPreAz.pressEnter();
    }
    void presetElevation(const std::string& text) {
        main().txtPreEl.text = text;
        main().txtPreEl.pressEnter();
    }
};

// Expected rotor angles follow (bearing - offset) wrapped into 0..359: offset 30 and bearing 10
// give -20, hence 340; offset 1000 and bearing 10 give -990, plus 1080, hence 90. For a
// bidirectional antenna the angle or its opposite is taken, whichever lies nearer the current
// rotor azimuth across north. From rotor 0, bearing 200 gives 20 (20 away, not 160) and bearing 91
// gives 271 (89 away, not 91). Bearing 90 keeps 90 when both choices are 90 away.
TEST_F(PointingControlTest, RotorAngleForOffsetsAndBidirectionalAntennas) {
    const struct {
        int offset;
        bool bidirectional;
        int rotor;
        int bearing;
        int angle;
    } cases[] = {
        {30, false, 0, 10, 340},
        {0, false, 0, 359, 359},
        {-20, false, 0, 350, 10},
        {0, true, 0, 200, 20},
        {0, true, 0, 90, 90},
        {0, true, 0, 271, 271},
        {0, true, 0, 91, 271},
        {0, true, 300, 100, 280},
        {30, true, 0, 250, 40},
        // An offset typed into the settings may be any number.
        {1000, false, 0, 10, 90},
        {-800, false, 0, 10, 90},
        {400, false, 0, 30, 350},
    };
    // One record serves every case, and all three fields are rewritten each time, so no case
    // inherits another's values.
    for (const auto& c : cases) {
        // rotorAngleFor works from this active record; with rotor 300 and bearing 100 it gives
        // 280, which is only 20 away, instead of 100.
        AntennaRecord& a = activeAntennaRecord(state());
        a.offset = static_cast<std::int16_t>(c.offset);
        a.bidirectional = c.bidirectional;
        a.rotorAzimuth = static_cast<std::int16_t>(c.rotor);
        EXPECT_EQ(pointing().rotorAngleFor(static_cast<std::int16_t>(c.bearing)), c.angle)
            << c.offset << " " << c.bidirectional << " " << c.bearing;
    }
}

// Each model formats the same preset differently: the single-axis unit drops the leading zero (045
// becomes AG45), the combo unit writes the angle times ten in four digits (0450), and KOLT-USB
// writes three digits with CR LF, wrapping 400 to 040.
TEST_F(PointingControlTest, AzimuthPresetPerModel) {
    const struct {
        RotatorModel model;
        const char* text;
        std::string written;
    } cases[] = {
        {RotatorModel::Azimuth, "045", stx("AG45")},
        // Text that is no number is refused, never taken for north.
        {RotatorModel::Azimuth, "abc", ""},
        {RotatorModel::Combo, "045", stx("AG0450")},
        {RotatorModel::KoltUsb, "45", "M045\r\n"},
        {RotatorModel::KoltUsb, "400", "M040\r\n"},
    };
    for (const auto& c : cases) {
        // Each case starts from reset(), so an earlier preset cannot make this one look like a
        // repeat (see the next test).
        reset();
        useModel(c.model);
        openAzimuth(5);
        // Clears whatever opening the port wrote, leaving only the preset's bytes for the check.
        taken(5);
        presetAzimuth(c.text);
        EXPECT_EQ(taken(5), c.written) << c.text;
    }
}

// A preset equal to the last one is skipped only while state().azimuth already equals it; with the
// position at 100, the same 120 is written again.
TEST_F(PointingControlTest, TheSamePresetTwiceIsSentAgainOnlyWhileTheRotorIsElsewhere) {
    useModel(RotatorModel::Azimuth);
    openAzimuth(5);
    presetAzimuth("120");
    EXPECT_EQ(taken(5), stx("AG120"));
    // The reported position now matches the target, so the repeat has nothing to do.
    state().azimuth = 120;
    presetAzimuth("120");
    EXPECT_EQ(taken(5), "");
    state().azimuth = 100;
    presetAzimuth("120");
    EXPECT_EQ(taken(5), stx("AG120"));
}

// With fast stop on for the azimuth and the rotor busy, a new preset is preceded in the same write
// by the model's fast stop (999, or 9999 on the combo unit). Once the rotor is idle, only the
// preset goes out, though fastStop[0] stays set.
TEST_F(PointingControlTest, FastStopGoesBeforeANewPresetWhileBusy) {
    for (const RotatorModel model : {RotatorModel::Azimuth, RotatorModel::Combo}) {
        reset();
        useModel(model);
        openAzimuth(5);
        state().fastStop[0] = true;
        state().azBusy = true;
        presetAzimuth("045");
        const bool combo = model == RotatorModel::Combo;
        EXPECT_EQ(taken(5), combo ? stx("AG9999") + stx("AG0450") : stx("AG999") + stx("AG45"));
        // The target needle shows 45 even though a stop went first.
        EXPECT_EQ(antenna().AG_Az.needle[1], 45);
        state().azBusy = false;
        presetAzimuth("050");
        EXPECT_EQ(taken(5), combo ? stx("AG0500") : stx("AG50"));
    }
}

// With presetPersist set, each 5000 ms of fake time brings a check of tmrPersist. A rotor 20
// degrees short gets the preset again and a trace warning, a busy rotor is left alone, and 115
// against 120 counts as arrived, which stops the timer.
TEST_F(PointingControlTest, PersistSendsThePresetAgainUntilTheRotorArrives) {
    useModel(RotatorModel::Azimuth);
    openAzimuth(5);
    timers().TmrAz->stop();  // polls would clutter the line
    state().presetPersist = true;
    presetAzimuth("120");
    taken(5);
    AntennaRecord& antenna = activeAntennaRecord(state());
    // Both the rotor record and the state's azimuth are put 20 short of 120, so neither reading
    // counts as arrived.
    antenna.rotorAzimuth = 100;
    state().azimuth = 100;
    // Stopped before each advance, as at the start, so that only a persist resend reaches the
    // captured output.
    timers().TmrAz->stop();
    loop.advance(5000);
    EXPECT_EQ(taken(5), stx("AG120"));
    EXPECT_NE(traceFile().find("Warning: Persist Detection. PresetAz sent again"),
              std::string::npos);
    timers().TmrAz->stop();
    state().azBusy = true;  // still turning: no check
    loop.advance(5000);
    EXPECT_EQ(taken(5), "");
    state().azBusy = false;
    // Five degrees off is accepted by the check, so nothing is resent and the timer ends.
    antenna.rotorAzimuth = 115;
    loop.advance(5000);
    EXPECT_EQ(taken(5), "");
    EXPECT_FALSE(timers().tmrPersist->isActive());

    // A difference above 350 is the same direction across north.
    presetAzimuth("359");
    // 359 against 4 is a raw difference of 355; without the wrap rule this would resend and keep
    // the timer running.
    antenna.rotorAzimuth = 4;
    timers().TmrAz->stop();
    // Clears the new preset's own write, so only a resend would show.
    taken(5);
    loop.advance(5000);
    EXPECT_EQ(taken(5), "");
    EXPECT_FALSE(timers().tmrPersist->isActive());
}

// A normal stop from the main window writes the non-fast stop (977) and also ends the persist
// timer, so the stopped rotor is not sent back toward the old target.
TEST_F(PointingControlTest, AStopEndsPersist) {
    useModel(RotatorModel::Azimuth);
    openAzimuth(5);
    state().presetPersist = true;
    presetAzimuth("120");
    ASSERT_TRUE(timers().tmrPersist->isActive());
    taken(5);
    main().cmdStopPreAz.click();
    EXPECT_EQ(taken(5), stx("AG977"));
    EXPECT_FALSE(timers().tmrPersist->isActive());
}

// Stop commands by model and fast flag: the az-el unit stops each axis on its own port with 977 or
// 999, and the combo unit addresses the elevation with B on port 5. KOLT-USB sends A for the
// azimuth and S for the elevation, whatever the fast flag.
TEST_F(PointingControlTest, StopsPerModel) {
    const struct {
        RotatorModel model;
        bool fast;
        std::string azimuthStop;
        std::string elevationStop;
    } cases[] = {
        {RotatorModel::AzimuthElevation, false, stx("AG977"), stx("AG977")},
        {RotatorModel::AzimuthElevation, true, stx("AG999"), stx("AG999")},
        {RotatorModel::Combo, false, stx("AG977"), stx("BG977")},
        {RotatorModel::KoltUsb, false, "A\r\n", "S\r\n"},
        {RotatorModel::KoltUsb, true, "A\r\n", "S\r\n"},
    };
    for (const auto& c : cases) {
        reset();
        state().firmwareFlags[1] = 1;  // a KOLT-USB unit with its elevation axis
        useModel(c.model);
        openAzimuth(5);
        // Only the az-el model has its elevation on a second port, 6; the others carry both axes
        // on port 5.
        const int elDevice = c.model == RotatorModel::AzimuthElevation ? 6 : 5;
        if (elDevice == 6) openElevation(6);
        // Both axes get the same fast flag, so each row tests one stop kind.
        state().fastStop = {c.fast, c.fast};
        taken(5);
        antenna().CmdStopAz.click();
        EXPECT_EQ(taken(5), c.azimuthStop);
        antenna().CmdStopEl.click();
        EXPECT_EQ(taken(elDevice), c.elevationStop);
    }
}

// For an in-range value the az-el unit keeps the typed digits ("045" gives AG045, "45" gives
// AG45). An inverted unit gets 90 minus the value (30 gives 60, or 0600 on the combo unit).
// Anything below the horizon is sent as the horizon: 0, or 90 when inverted. The target needle
// shows the antenna's elevation, so 30 for the inverted row and 0 for -3.
TEST_F(PointingControlTest, ElevationPresetPerModel) {
    const struct {
        RotatorModel model;
        bool inverted;
        const char* text;
        std::string written;
        double needle;
    } cases[] = {
        {RotatorModel::AzimuthElevation, false, "045", stx("AG045"), 45},
        {RotatorModel::AzimuthElevation, false, "45", stx("AG45"), 45},
        // An inverted unit: its value counts from the zenith, the target
        // needle shows the antenna's elevation as the position needle does.
        {RotatorModel::AzimuthElevation, true, "30", stx("AG60"), 30},
        {RotatorModel::Combo, false, "45", stx("BG0450"), 45},
        {RotatorModel::Combo, true, "30", stx("BG0600"), 30},
        {RotatorModel::KoltUsb, false, "7", "N007\r\n", 7},
        // Below the horizon: the horizon, never a minus sign for the unit.
        {RotatorModel::KoltUsb, false, "-3", "N000\r\n", 0},
        {RotatorModel::AzimuthElevation, false, "-3", stx("AG0"), 0},
        {RotatorModel::AzimuthElevation, true, "-3", stx("AG90"), 0},
        {RotatorModel::Combo, false, "-0.5", stx("BG0000"), 0},
    };
    for (const auto& c : cases) {
        reset();
        state().firmwareFlags[1] = 1;
        useModel(c.model);
        openAzimuth(5);
        const int device = c.model == RotatorModel::AzimuthElevation ? 6 : 5;
        if (device == 6) openElevation(6);
        state().elevationInverted = c.inverted;
        // Clears the device that carries the elevation, port 6 or port 5.
        taken(device);
        presetElevation(c.text);
        EXPECT_EQ(taken(device), c.written) << c.text;
        EXPECT_EQ(antenna().AG_EL.needle[1], c.needle) << c.text;
    }
}

// An elevation asked of a rotator without that axis reaches no unit,
// whichever door asked: a KOLT-USB unit takes "N020" as something else.
TEST_F(PointingControlTest, NoElevationCommandReachesARotatorWithoutThatAxis) {
    // The elevation is refused for KOLT-USB without firmwareFlags[1] and for the azimuth-only
    // model; when it is refused, the target needle keeps its earlier value as well.
    const struct {
        RotatorModel model;
        bool unitHasElevation;
        int device;
        std::string written;
    } cases[] = {
        {RotatorModel::KoltUsb, false, 5, ""},
        {RotatorModel::KoltUsb, true, 5, "N020\r\n"},
        {RotatorModel::Azimuth, false, 5, ""},
    };
    for (const auto& c : cases) {
        reset();
        state().firmwareFlags[1] = c.unitHasElevation ? 1 : 0;
        useModel(c.model);
        openAzimuth(5);
        // Read before the call, so a refused elevation can be shown to leave the needle untouched.
        const double before = antenna().AG_EL.needle[1];
        // Goes straight to pointing() with an elevation of 20, with no window in between.
        pointing().point(Axis::Elevation, 20);
        EXPECT_EQ(taken(c.device), c.written) << static_cast<int>(c.model);
        if (c.written.empty()) {
            EXPECT_EQ(antenna().AG_EL.needle[1], before);
        }
    }
    // The same through a door: GS-232's "W" on the virtual port.
    reset();
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    unitAnswers(5, 0, false);
    // Adds the virtual port COM7, the door a tracking program talks through.
    main().cmbCOM.text = "COM7";
    main().cmdAdd.click();
    // The W line carries azimuth 150 and elevation 020; only the azimuth is written, and the
    // elevation is dropped.
    vport.peerSends("W150 020\r");
    EXPECT_EQ(taken(5), "M150\r\n");
}

// The target needle tells where the antenna goes in its bearings, as the
// position needle tells where it is, whatever the rotor angle sent.
TEST_F(PointingControlTest, TheTargetNeedleShowsTheBearingAskedFor) {
    // Rotor angle and needle differ by the offset: offset 30 and preset 100 write 070 but show
    // 100, and offset 90 and preset 45 write 315 (3150 on the combo unit) but show 45. In the
    // bidirectional row, the needle shows 20, the angle written, not the 200 typed.
    const struct {
        RotatorModel model;
        int offset;
        bool bidirectional;
        const char* preset;
        std::string written;
        int target;
    } cases[] = {
        {RotatorModel::KoltUsb, 30, false, "100", "M070\r\n", 100},
        {RotatorModel::KoltUsb, 30, false, "10", "M340\r\n", 10},
        {RotatorModel::Azimuth, -20, false, "350", stx("AG10"), 350},
        {RotatorModel::Combo, 90, false, "45", stx("AG3150"), 45},
        // The back direction is nearer: the rotor turns the other end there.
        {RotatorModel::KoltUsb, 0, true, "200", "M020\r\n", 20},
    };
    for (const auto& c : cases) {
        reset();
        useModel(c.model);
        openAzimuth(5);
        // Both timers are stopped, so nothing but the preset is written in between.
        timers().TmrAz->stop();
        timers().TmrCombo->stop();
        AntennaRecord& a = activeAntennaRecord(state());
        a.offset = static_cast<std::int16_t>(c.offset);
        a.bidirectional = c.bidirectional;
        taken(5);
        presetAzimuth(c.preset);
        EXPECT_EQ(taken(5), c.written) << c.preset;
        EXPECT_EQ(antenna().AG_Az.needle[1], c.target) << c.preset;
        // targetShown must be set as well as the needle value, or the target would stay hidden.
        EXPECT_TRUE(antenna().AG_Az.targetShown);
    }
}

// A stop hides the target needle on its axis, and a later redraw of the position through
// display().updateAzimuth() must not show it again.
TEST_F(PointingControlTest, AStopTakesTheTargetNeedleAway) {
    useModel(RotatorModel::AzimuthElevation);
    openAzimuth(5);
    openElevation(6);
    presetAzimuth("100");
    ASSERT_TRUE(antenna().AG_Az.targetShown);
    antenna().CmdStopAz.click();
    EXPECT_FALSE(antenna().AG_Az.targetShown);
    // A position drawn after the stop does not bring the old target back.
    activeAntennaRecord(state()).rotorAzimuth = 50;
    hub->display().updateAzimuth();
    EXPECT_FALSE(antenna().AG_Az.targetShown);
    // The elevation target is set on the gauge directly, so the stop is the only thing that can
    // hide it.
    antenna().AG_EL.setTarget(30);
    antenna().CmdStopEl.click();
    EXPECT_FALSE(antenna().AG_EL.targetShown);
}

// Two 5-degree steps chain in bearings. With offset 30 and shown bearing 30, the first step
// targets bearing 35 (rotor 5) and the second targets 40 (rotor 10), so the needle ends at 40 and
// not at a rotor angle.
TEST_F(PointingControlTest, StepsWithAnOffsetChainInBearings) {
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    timers().TmrAz->stop();
    activeAntennaRecord(state()).offset = 30;
    state().shownAzimuth = 30;  // the rotor at 0
    taken(5);
    antenna().mnuStepRight5.click();
    antenna().mnuStepRight5.click();
    EXPECT_EQ(taken(5), "M005\r\nM010\r\n");
    EXPECT_EQ(antenna().AG_Az.needle[1], 40);
}

// Steps add to the shown bearing and wrap into 0..359: 357 + 5 gives 2, 10 - 15 gives 355, and 350
// + 15 gives 5. Tmr_Preset is the chaining window: a step while it runs starts from the last
// target, and after it ends, from the position.
TEST_F(PointingControlTest, StepsWrapAndChainWithinFiveSeconds) {
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    const struct {
        int shown;
        int step;
        int target;
    } cases[] = {{357, 5, 2}, {10, -15, 355}, {0, -5, 355}, {350, 15, 5}};
    for (const auto& c : cases) {
        // Stopping the window makes each table row start from shownAzimuth instead of the previous
        // row's target.
        timers().Tmr_Preset->stop();
        state().shownAzimuth = static_cast<std::int16_t>(c.shown);
        pointing().step(c.step);
        // The main preset box is refreshed with the step's target, not only the needle.
        EXPECT_EQ(main().txtPreAz.text, threeDigits(c.target));
        EXPECT_EQ(antenna().AG_Az.needle[1], c.target);
    }
    timers().Tmr_Preset->stop();
    state().shownAzimuth = 350;
    taken(5);
    antenna().mnuStepRight5.click();
    // Four seconds later the window is still open, so the second step chains 355 + 5 to 0.
    loop.advance(4000);
    antenna().mnuStepRight5.click();
    EXPECT_EQ(main().txtPreAz.text, "000");
    // Two more seconds: six since the first step but two since the second, and the window is still
    // running.
    loop.advance(2000);
    EXPECT_TRUE(timers().Tmr_Preset->isActive());  // restarted by the second step
    // 5.1 seconds after the second step, the window has closed.
    loop.advance(3100);
    EXPECT_FALSE(timers().Tmr_Preset->isActive());
    antenna().mnuStepRight5.click();  // from the position again
    EXPECT_EQ(main().txtPreAz.text, "355");
}

// Each antenna-window way of pointing: the typed preset with Go (also mirrored into the main box),
// a click on the gauge at 200, and the Preset dialog, which opens titled "Preset:" with the last
// target, 200, as its default.
TEST_F(PointingControlTest, TheAntennaWindowsEntryPoints) {
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    taken(5);
    antenna().txtPreset.text = "123";
    antenna().cmdGo.click();
    EXPECT_EQ(taken(5), "M123\r\n");
    EXPECT_EQ(main().txtPreAz.text, "123");

    antenna().AG_Az.clickAt(200);
    EXPECT_EQ(taken(5), "M200\r\n");

    // One answer is queued; the next dialog finds none and is treated as cancelled.
    dialogs.inputAnswers.push_back("77");
    antenna().cmdPresetAz.click();
    ASSERT_EQ(dialogs.inputs.size(), 1u);
    EXPECT_EQ(dialogs.inputs[0].title, "Preset:");
    EXPECT_EQ(dialogs.inputs[0].defaultText, "200");
    EXPECT_EQ(taken(5), "M077\r\n");

    // Cancel moves nothing, and the target stays where it was.
    antenna().cmdPresetAz.click();
    EXPECT_EQ(taken(5), "");
    EXPECT_EQ(main().txtPreAz.text, "077");
    EXPECT_EQ(antenna().AG_Az.needle[1], 77);
    antenna().cmdPresetEl.click();
    EXPECT_EQ(taken(5), "");

    // Gauge button 1 sends nothing; button 2 sends this model's azimuth stop, A.
    antenna().AG_Az.pressButton(1);
    EXPECT_EQ(taken(5), "");
    antenna().AG_Az.pressButton(2);
    EXPECT_EQ(taken(5), "A\r\n");
}

}  // namespace
}  // namespace kolt
