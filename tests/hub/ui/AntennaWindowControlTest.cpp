/*
 * Tests AntennaWindowControl on the hub built from fakes. It covers how the rotator model and
 * stored settings drive the antenna window: the dial caption and font size, the size and place
 * kept under "Graphic", the layout with and without elevation, and stay-on-top around dialogs. It
 * also covers the azimuth-only switch, the digital azimuth window, the tray icon and the main
 * window's tabs. Tests usually reset, write settings, then call hub->start() or useModel(). They
 * act through control clicks, resized() and fired events, and check both the controls and the
 * stored keys.
 */
#include "hub/ui/AntennaWindowControl.h"

#include <gtest/gtest.h>

#include "hub/ui/AntennaLayout.h"
#include "support/HubOnFakes.h"

namespace kolt {
namespace {

class AntennaWindowControlTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    AntennaWindowControl& control() { return hub->antennaControl(); }
    float captionSize() {
        const Dial& d = antenna().AG_Az;
        // The size of the font that the dial's first caption points to through its fontId.
        return d.appearance.fonts[static_cast<std::size_t>(d.appearance.captions[0].fontId)].size;
    }
};

// Kolt USB shows the unit label unless the WinTest link is on, which shows the rotor name instead.
// Each other named model shows its fixed caption. Numbers outside the enumeration give an empty
// caption.
TEST_F(AntennaWindowControlTest, TheDialCaptionFollowsTheModelAndGrowsWithTheDial) {
    const struct {
        RotatorModel model;
        bool winTest;
        const char* caption;
    } cases[] = {
        {RotatorModel::KoltUsb, false, "Unit-7"},
        {RotatorModel::ZebSe, false, "ZEBX"},
        {RotatorModel::RemoteTcp, false, "Remote"},
        // A plain controller is named by its model, never by another's.
        {RotatorModel::AzimuthElevation, false, "Azimuth & Elevation"},
        {RotatorModel::Azimuth, false, "Azimuth"},
        {RotatorModel::Elevation, false, "Elevation"},
        {RotatorModel::Combo, false, "Combo (Az & El)"},
        {RotatorModel::KoltUsb, true, "Tower"},
        // A number a hand-edited settings file may hold names no model.
        {static_cast<RotatorModel>(9), false, ""},
        {static_cast<RotatorModel>(-1), false, ""},
    };
    for (const auto& c : cases) {
        reset();
        state().unitLabel = "Unit-7";
        state().rotorName = "Tower";
        control().winTestLinkOn = c.winTest;
        useModel(c.model);
        EXPECT_EQ(antenna().AG_Az.caption(), c.caption) << static_cast<int>(c.model);
    }
    // Size steps up at 2000, 3000, 4000 and 6000 wide, each boundary belonging to the larger size:
    // 1999 gives 22, 2000 gives 26, and anything from 6000 up gives 40.
    const struct {
        int width;
        float size;
    } sizes[] = {{1999, 22}, {2000, 26}, {2999, 26}, {3000, 30}, {3999, 30},
                 {4000, 34}, {5999, 34}, {6000, 40}, {9000, 40}};
    for (const auto& s : sizes) {
        antenna().AG_Az.rect.width = s.width;
        control().setDialCaption();
        EXPECT_EQ(captionSize(), s.size) << s.width;
        // The caption font is never bold at any of these sizes.
        EXPECT_FALSE(antenna().AG_Az.appearance.fonts[0].bold);
    }
}

TEST_F(AntennaWindowControlTest, AFirstStartTakesTheDefaultSizeAndLaterStartsTheSavedPlace) {
    setting("Prosistel", "Model", "1");
    hub->start();
    EXPECT_TRUE(hub->firstStart());
    EXPECT_EQ(antenna().form.width, 7500);
    EXPECT_EQ(antenna().form.height, 5400);
    EXPECT_EQ(antenna().form.caption.substr(0, 15), "Antenna 1 @ 0º");
    antenna().form.left = 1200;
    antenna().form.top = 900;
    // resized() records the new size, and Exit writes it with the place; the next start reads both
    // back.
    control().resized(8000, 6000);
    antenna().mnuExit.click();
    EXPECT_EQ(setting("Graphic", "Left"), "1200");
    EXPECT_EQ(setting("Graphic", "Width"), "8000");

    reset();
    hub->start();
    EXPECT_FALSE(hub->firstStart());
    EXPECT_EQ(antenna().form.left, 1200);
    EXPECT_EQ(antenna().form.top, 900);
    EXPECT_EQ(antenna().form.width, 8000);
    EXPECT_EQ(antenna().form.height, 6000);

    // Sizes of 1500 or less and places of 0 or less are not taken.
    setting("Graphic", "Width", "1500");
    setting("Graphic", "Left", "-40");
    reset();
    hub->start();
    EXPECT_EQ(antenna().form.width, 7500);
    EXPECT_EQ(antenna().form.left, 0);
    // A size stored before the window had a smallest one opens at that.
    setting("Graphic", "Width", "3675");
    setting("Graphic", "Height", "2460");
    reset();
    hub->start();
    EXPECT_EQ(antenna().form.width, kLayoutMinWidth);
    EXPECT_EQ(antenna().form.height, kLayoutMinHeight);
}

TEST_F(AntennaWindowControlTest, AMinimisedWindowIsNotSaved) {
    setting("Prosistel", "Model", "1");
    hub->start();
    control().resized(8000, 6000);
    antenna().form.windowState = WindowState::Minimized;
    // While minimised, resized() changes nothing, so the form keeps 8000.
    control().resized(100, 100);  // ignored while minimised
    EXPECT_EQ(antenna().form.width, 8000);
    antenna().mnuExit.click();
    // Exiting while minimised stores no size at all, not even the 8000 set before minimising.
    EXPECT_EQ(setting("Graphic", "Width"), "");
}

TEST_F(AntennaWindowControlTest, ResizingWithElevationKeepsTheProportion) {
    setting("Prosistel", "Model", "0");
    hub->start();
    ASSERT_TRUE(state().elevationShown);
    // Two to one, plus the menu bar and the row of bearing boxes.
    constexpr int kBelow = kLayoutChrome + kBoxRow;
    // With elevation shown, the height follows the width: width / 2 + kBelow.
    EXPECT_EQ(antenna().form.height, antenna().form.width / 2 + kBelow);
    control().resized(8000, antenna().form.height);
    EXPECT_EQ(antenna().form.height, 4000 + kBelow);
    // Only the height changed, so the width follows: the dials become 5000 high and the window 2 x
    // 5000 = 10000 wide.
    control().resized(8000, 5000 + kBelow);
    EXPECT_EQ(antenna().form.width, 10000);
    EXPECT_TRUE(antenna().AG_EL.visible);
    EXPECT_EQ(antenna().AG_EL.rect.width, antenna().AG_Az.rect.width);
    EXPECT_TRUE(antenna().mnuParkEl.visible);
    // With elevation there are no memory buttons.
    EXPECT_FALSE(antenna().CmdMemo[0].visible);
    // A box to type a bearing for each axis; "Go" and "Stop" sit at the dials.
    EXPECT_TRUE(antenna().txtPreset.visible);
    EXPECT_TRUE(antenna().txtPresetEl.visible);
    // Go is hidden because each dial's own Go and Stop take its place.
    EXPECT_FALSE(antenna().cmdGo.visible);
    antenna().mnuDefaultSize.click();
    EXPECT_EQ(antenna().form.width, AntennaWindow::kDefaultWidth);
    // Default Size restores the default width and the height it implies.
    EXPECT_EQ(antenna().form.height, AntennaWindow::kDefaultWidth / 2 + kBelow);
}

TEST_F(AntennaWindowControlTest, AzimuthAloneHidesTheElevationDialAndItsParking) {
    setting("Prosistel", "Model", "1");
    hub->start();
    EXPECT_FALSE(antenna().AG_EL.visible);
    EXPECT_FALSE(antenna().mnuParkEl.visible);
    EXPECT_FALSE(antenna().mnuSetParkingEl.visible);
    EXPECT_TRUE(antenna().CmdMemo[0].visible);
    EXPECT_TRUE(antenna().txtPreset.visible);
    EXPECT_EQ(antenna().AG_Az.rect.width, antenna().AG_Az.rect.height);
    // Matches the layout's rule of memory rows a sixth of the dial's height.
    EXPECT_EQ(antenna().CmdMemo[0].rect.height, antenna().AG_Az.rect.height / 6);
}

TEST_F(AntennaWindowControlTest, AlwaysActiveKeepsTheWindowOnTopAndIsStored) {
    hub->start();
    antenna().mnuAlwaysActive.click();
    EXPECT_TRUE(antenna().form.stayOnTop);
    EXPECT_TRUE(antenna().mnuAlwaysActive.checked);
    EXPECT_EQ(setting("Graphic", "On Top"), "1");
    // Dialogs from the menus come in front of it.
    antenna().mnuRotorSetup.click();
    // Each dialog opened from the menus drops stay-on-top, and closing the dialog restores it.
    EXPECT_FALSE(antenna().form.stayOnTop);
    hub->rotorSetup().cmdCancel.click();
    EXPECT_TRUE(antenna().form.stayOnTop);
    antenna().mnuEdit.click();
    EXPECT_FALSE(antenna().form.stayOnTop);
    // A box over the dialog leaves the window down until the dialog is gone.
    hub->memories().dialog().txtAngle[0].text = "400";
    hub->memories().dialog().cmdOK.click();
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_FALSE(antenna().form.stayOnTop);
    hub->memories().dialog().cmdCancel.click();
    EXPECT_TRUE(antenna().form.stayOnTop);  // the check mark still says so
    // The answer is queued before the click that asks for it. The parking input leaves stay-on-top
    // on once it returns.
    dialogs.inputAnswers.push_back("90");
    antenna().mnuSetParking.click();
    EXPECT_FALSE(dialogs.inputs.empty());
    EXPECT_TRUE(antenna().form.stayOnTop);
    antenna().mnuAntennaSetup.click();
    EXPECT_FALSE(antenna().form.stayOnTop);
    hub->antennas().dialog().cmdCancel.click();
    EXPECT_TRUE(antenna().form.stayOnTop);
    antenna().mnuAlwaysActive.click();
    // Unticking stores "0"; at the next start, "1" turns the mode back on and ticks the menu.
    EXPECT_EQ(setting("Graphic", "On Top"), "0");

    reset();
    setting("Graphic", "On Top", "1");
    hub->start();
    EXPECT_TRUE(antenna().form.stayOnTop);
    EXPECT_TRUE(antenna().mnuAlwaysActive.checked);
}

TEST_F(AntennaWindowControlTest, DisplayOnlyAzimuthPerModel) {
    // Azimuth & Elevation, Combo and Remote always offer the switch, and Azimuth and Elevation
    // never do. ZEB SE and Kolt USB offer it only when the board reports an elevation axis through
    // firmwareFlags[1] and boardAxes.
    const struct {
        RotatorModel model;
        bool elevationAxis;
        bool shown;
    } cases[] = {
        {RotatorModel::AzimuthElevation, false, true},
        {RotatorModel::Azimuth, false, false},
        {RotatorModel::Elevation, false, false},
        {RotatorModel::Combo, false, true},
        {RotatorModel::RemoteTcp, false, true},
        {RotatorModel::ZebSe, false, false},
        {RotatorModel::ZebSe, true, true},
        {RotatorModel::KoltUsb, false, false},
        {RotatorModel::KoltUsb, true, true},
    };
    for (const auto& c : cases) {
        reset();
        state().firmwareFlags[1] = c.elevationAxis ? 1 : 0;
        state().boardAxes = c.elevationAxis ? 2 : 1;
        useModel(c.model);
        EXPECT_EQ(antenna().mnuOnlyAzimuth.visible, c.shown) << static_cast<int>(c.model);
    }
    reset();
    hub->start();
    state().firmwareFlags[1] = 1;
    useModel(RotatorModel::KoltUsb);
    ASSERT_TRUE(state().elevationShown);
    // Forcing azimuth only hides the elevation dial and brings the memory buttons back. The second
    // click undoes it, and each click stores the new value.
    antenna().mnuOnlyAzimuth.click();
    EXPECT_TRUE(state().forceAzimuthOnly);
    EXPECT_TRUE(antenna().mnuOnlyAzimuth.checked);
    EXPECT_FALSE(state().elevationShown);
    EXPECT_FALSE(antenna().AG_EL.visible);
    EXPECT_TRUE(antenna().CmdMemo[0].visible);
    EXPECT_EQ(setting("General", "Force to Display Only Azimuth"), "1");
    antenna().mnuOnlyAzimuth.click();
    EXPECT_TRUE(state().elevationShown);
    EXPECT_EQ(setting("General", "Force to Display Only Azimuth"), "0");
}

TEST_F(AntennaWindowControlTest, TheDigitalAzimuthWindow) {
    hub->start();
    DigitalAzimuthWindow& d = hub->digitalAzimuth();
    EXPECT_FALSE(d.form.visible);
    activeAntennaRecord(state()).rotorAzimuth = 45;
    hub->display().updateAzimuth();
    antenna().mnuShowAz.click();
    EXPECT_TRUE(d.form.visible);
    EXPECT_TRUE(antenna().mnuShowAz.checked);
    // The big label pads the bearing to three digits with a degree sign.
    EXPECT_EQ(d.lblBig.caption, "045º");
    activeAntennaRecord(state()).rotorAzimuth = 300;
    hub->display().updateAzimuth();
    // The new bearing shows only after the loop advances 1000.
    loop.advance(1000);
    EXPECT_EQ(d.lblBig.caption, "300º");
    EXPECT_EQ(d.lblSmall.caption, "300");
    EXPECT_EQ(d.form.caption, "300");
    EXPECT_EQ(d.progressValue, 300);
    // Both the toggle key and a close request hide the window and untick its menu item.
    fireEvent(d.onToggleKey);
    EXPECT_FALSE(d.form.visible);
    EXPECT_FALSE(antenna().mnuShowAz.checked);
    antenna().mnuShowAz.click();
    d.form.requestClose();
    EXPECT_FALSE(d.form.visible);
    EXPECT_FALSE(antenna().mnuShowAz.checked);
}

TEST_F(AntennaWindowControlTest, TheDigitalAzimuthOpensBesideTheWindowThenWhereItWasPut) {
    setting("Prosistel", "Model", "1");
    setting("Graphic", "Left", "3000");
    setting("Graphic", "Top", "1500");
    hub->start();
    DigitalAzimuthWindow& d = hub->digitalAzimuth();
    antenna().mnuShowAz.click();
    // First opening: 150 to the right of the antenna window's right edge, at its top.
    EXPECT_EQ(d.form.left, 3000 + antenna().form.width + 150);
    EXPECT_EQ(d.form.top, 1500);
    // The operator moves it (as its view reports), closes and opens it again.
    d.form.left = 9000;
    d.form.top = 600;
    antenna().mnuShowAz.click();
    antenna().form.left = 4500;
    antenna().mnuShowAz.click();
    EXPECT_EQ(d.form.left, 9000);
    EXPECT_EQ(d.form.top, 600);
    // And so after the next start.
    antenna().mnuExit.click();
    reset();
    hub->start();
    antenna().mnuShowAz.click();
    EXPECT_EQ(hub->digitalAzimuth().form.left, 9000);
    EXPECT_EQ(hub->digitalAzimuth().form.top, 600);
}

TEST_F(AntennaWindowControlTest, HideClearsTheGraphicBoxAndGeneralSetupShowsTheMainWindow) {
    hub->start();
    ASSERT_TRUE(antenna().form.visible);
    // The menu item is made visible before it is clicked. Hiding unticks the main window's graphic
    // box and stores "Active" as "0".
    antenna().mnuHide.visible = true;
    antenna().mnuHide.click();
    EXPECT_FALSE(antenna().form.visible);
    EXPECT_FALSE(main().chkGraphic.value);
    EXPECT_EQ(setting("Graphic", "Active"), "0");
    antenna().mnuGeneralSetup.visible = true;
    antenna().mnuGeneralSetup.click();
    EXPECT_TRUE(main().form.visible);
}

TEST_F(AntennaWindowControlTest, TheConnectionColourIsRedForTheRemoteModel) {
    // The connection colour depends on the stored model number: "4" gives red and "6" gives blue.
    setting("Prosistel", "Model", "4");
    hub->start();
    EXPECT_EQ(antenna().AG_Az.connectionColour, (Rgb{255, 0, 0}));
    reset();
    setting("Prosistel", "Model", "6");
    hub->start();
    EXPECT_EQ(antenna().AG_Az.connectionColour, (Rgb{0, 0, 255}));
}

TEST_F(AntennaWindowControlTest, TheTrayIconMinimisesAndRestoresTheAntennaWindow) {
    hub->start();
    TrayIcon& tray = hub->trayIcon();
    // The left button toggles between minimised and normal; restore hides the main window and
    // stays in the tray.
    fireEvent(tray.onLeftButton);
    EXPECT_EQ(antenna().form.windowState, WindowState::Minimized);
    fireEvent(tray.onLeftButton);
    EXPECT_EQ(antenna().form.windowState, WindowState::Normal);
    EXPECT_TRUE(antenna().form.visible);
    main().form.visible = true;
    fireEvent(tray.onRestore);
    EXPECT_FALSE(main().form.visible);
    EXPECT_TRUE(tray.inTray);
}

TEST_F(AntennaWindowControlTest, TabsSetTheirHelpAndSaveStoresTheRotorTab) {
    hub->start();
    main().selectTab(5);
    EXPECT_EQ(main().tabIndex, 5);
    EXPECT_EQ(main().helpContext, 1500);
    // Tab 4 is refused and tab 5 stays selected; each accepted tab sets its own help context.
    main().selectTab(4);  // its feature is still to come: greyed
    EXPECT_EQ(main().tabIndex, 5);
    main().selectTab(0);
    EXPECT_EQ(main().helpContext, 1600);
    main().form.visible = true;
    main().cmbAzPort.text = "7";
    // Save hides the main window and stores the typed port under "AZIMUTH", "COM".
    main().cmdSave.click();
    EXPECT_FALSE(main().form.visible);
    EXPECT_EQ(setting("AZIMUTH", "COM"), "7");
}

}  // namespace
}  // namespace kolt
