// The setup window's model: its rules for what is typed, its lamps and
// colours, the limit buttons, the port's opening and the window's closing.

#include "config_tool/SetupWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/ToolOnFakes.h"

namespace kolt {
namespace {

using Commands = std::vector<std::string>;

class SetupWindowTest : public ::testing::Test, public test::ToolOnFakes {
  protected:
    // The accessors go back through tool on each call, so each one reaches the window, form and
    // parameters that tool holds at that moment.
    SetupWindow& window() { return tool->window(); }
    SetupForm& form() { return tool->window().form; }
    UnitParameters& parameters() { return tool->unit(); }

    // The tool at work on a simulated unit, with both axes.
    void live(const char* firmware = "2.3H") { ASSERT_TRUE(goLive(firmware)); }
    // The window shows the axis with these limits and this reading.
    void showAxis(int ccw, int cw, int total, int left, int reading) {
        // The window's current Axis is cast to an index, so showAxis writes into whichever axis
        // the window shows; a test that wants the other axis has to switch first.
        AxisSetup& a = parameters().axis(static_cast<int>(window().axis()));
        // The limits, total and left angle are narrowed to int16_t to fit the stored fields, while
        // the reading goes in unnarrowed, so a value such as 2000 reaches the view as given.
        a.ccwLimit = static_cast<std::int16_t>(ccw);
        a.cwLimit = static_cast<std::int16_t>(cw);
        a.totalRotation = static_cast<std::int16_t>(total);
        a.leftAngle = static_cast<std::int16_t>(left);
        a.liveAdc = reading;
        // The checks read only the form, so the view is refreshed here from the parameters just
        // written.
        window().refreshAxisView();
    }
};

// Each case picks an axis, commits text into one list, then checks the text shown and the single
// command sent; e.g. azimuth total "600" is bounded to 500 and sent as "FAA500", while elevation's
// bound gives 360 for "400".
TEST_F(SetupWindowTest, WhatIsTypedIntoTheListsIsBoundedThenSent) {
    live();
    const struct {
        bool elevation;
        ComboBox SetupForm::*combo;
        const char* typed;
        const char* shown;
        const char* sent;  // nothing when empty
    } cases[] = {
        {false, &SetupForm::cmbTotal, "600", "500", "FAA500"},
        {true, &SetupForm::cmbTotal, "400", "360", "FEA360"},
        {false, &SetupForm::cmbTotal, "450", "450", "FAA450"},
        {false, &SetupForm::CmbLeft, "180", "180", "FAO180"},
        {false, &SetupForm::CmbLeft, "400", "0", "FAO0"},
        {true, &SetupForm::CmbLeft, "90", "90", "FEO90"},
        {true, &SetupForm::CmbLeft, "181", "0", "FEO0"},
        {false, &SetupForm::CmbReso, "45", "30", "FAR30"},
        {true, &SetupForm::CmbReso, "45", "0", "FER0"},
        {false, &SetupForm::CmbRetray, "11", "10", "FAT10"},
        {true, &SetupForm::CmbRetray, "11", "0", "FET0"},
        {false, &SetupForm::cmbWatch, "off", "OFF", "FAW0"},
        {false, &SetupForm::cmbWatch, "90", "90", "FAW90"},
        {false, &SetupForm::cmbWatch, "200", "OFF", "FAW0"},
        {false, &SetupForm::cmbWatch, "OFF", "OFF", ""},       // already off
        {false, &SetupForm::CmbReso, "30", "30", ""},          // the value stored
        {false, &SetupForm::CmbReso, "abc", "abc", ""},        // not a number
        {false, &SetupForm::CmbReso, "-3", "-3", ""},          // below the range
        {false, &SetupForm::CmbRetray, "2.6", "2.6", "FAT3"},  // the unit gets the record's number
        {false, &SetupForm::cmbTotal, "0", "0", ""},
        {false, &SetupForm::CmbReso, "", "", ""},
    };
    // The cases share one live tool, so each case starts from what the one before stored: "OFF"
    // after "200" sends nothing because the watchdog is already 0, and reso "30" sends nothing
    // after "45" was stored as 30.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.elevation ? "el " : "az ") + c.typed);
        // A single switchAxis call is enough to bring the window to the case's axis, and it is
        // made only when the axes differ.
        if ((window().axis() == SetupWindow::Axis::Elevation) != c.elevation) window().switchAxis();
        // Drains what going live or the switch sent, so only the commit's command is compared.
        takeCommands();
        ComboBox& combo = form().*c.combo;
        combo.commit(c.typed);
        EXPECT_EQ(combo.text, c.shown);
        const Commands sent = takeCommands();
        // An empty sent string means the commit must send no command at all.
        if (*c.sent) {
            EXPECT_EQ(sent, Commands{c.sent});
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
    // Azimuth total ends at 450, the last value accepted; the later "0" was left as typed and sent
    // nothing.
    EXPECT_EQ(parameters().azimuth.totalRotation, 450);
    // Elevation's left angle is 0 because "181" was replaced by 0 and sent as "FEO0".
    EXPECT_EQ(parameters().elevation.leftAngle, 0);
    // Watchdog 0 is what "OFF" sends as "FAW0".
    EXPECT_EQ(parameters().azimuth.watchdog, 0);
}

// The lamps follow the stored limits alone, since the reading is 0 in every case; CCW 25 is green,
// 60 and 99 yellow, 100 and 120 red; CW 1000 and 994 green, 950 and 924 yellow, 900 red.
TEST_F(SetupWindowTest, TheLampsJudgeTheStoredLimits) {
    const struct {
        int ccw, cw;
        Rgb ccwLamp, cwLamp;
    } cases[] = {
        {25, 1000, kLampGreen, kLampGreen}, {60, 950, kLampYellow, kLampYellow},
        {120, 900, kLampRed, kLampRed},     {99, 924, kLampYellow, kLampYellow},
        {100, 994, kLampRed, kLampGreen},
    };
    // Each case sets both limits, so the two lamps are judged apart, as in the last case with a
    // red CCW lamp beside a green CW lamp.
    for (const auto& c : cases) {
        showAxis(c.ccw, c.cw, 360, 0, 0);
        EXPECT_EQ(form().LedCCW.colour, c.ccwLamp) << c.ccw;
        EXPECT_EQ(form().LedCW.colour, c.cwLamp) << c.cw;
    }
}

// With limits 20 and 1000, the reading alone picks the colours: CCW has no colour below 120, is
// light red from 120 to 479 and red from 480; CW is red up to 480, light red from 544 to 903 and
// has no colour from 904.
TEST_F(SetupWindowTest, TheLimitButtonsTellAPlausibleEndOfTravel) {
    const struct {
        int reading;
        // optional, because a button may have no back colour at all, and nullopt matches only
        // that.
        std::optional<Rgb> ccw, cw;
    } cases[] = {
        {100, std::nullopt, kButtonRed},    {119, std::nullopt, kButtonRed},
        {120, kButtonLightRed, kButtonRed}, {479, kButtonLightRed, kButtonRed},
        {480, kButtonRed, kButtonRed},      {544, kButtonRed, kButtonLightRed},
        {700, kButtonRed, kButtonLightRed}, {903, kButtonRed, kButtonLightRed},
        {904, kButtonRed, std::nullopt},    {950, kButtonRed, std::nullopt},
    };
    for (const auto& c : cases) {
        // The pairs 119/120, 479/480 and 903/904 pin where the colours change.
        showAxis(20, 1000, 360, 0, c.reading);
        EXPECT_EQ(form().cmdLimitCCW.backColour, c.ccw) << c.reading;
        EXPECT_EQ(form().CmdLimitCW.backColour, c.cw) << c.reading;
    }
}

// The angle is (reading - ccw) / (cw - ccw) * total + left, wrapped past 360: 300 gives
// 200/800*360+180 = 270.0, 700 gives 270+180 = 450, shown as 90.0, and 2000, clamped to 1023,
// gives 415.35+180-360 = 235.4.
TEST_F(SetupWindowTest, TheAngleSpreadsTheLimitsOverTheRotation) {
    const struct {
        int reading;
        const char* shown;
    } cases[] = {{300, "270.0º"},
                 {500, "360.0º"},
                 {700, "90.0º"},
                 {100, "180.0º"},
                 {2000, "235.4º"}};  // a reading beyond 1023 is taken as 1023
    for (const auto& c : cases) {
        showAxis(100, 900, 360, 180, c.reading);
        EXPECT_EQ(form().lblDisplay.caption, c.shown) << c.reading;
    }
    // The ADC label shows the clamped reading of the last case.
    EXPECT_EQ(form().lblADC.caption, "1023");
    // With equal limits the span is zero, and the caption shows 0.0º.
    showAxis(500, 500, 360, 0, 700);
    EXPECT_EQ(form().lblDisplay.caption, "0.0º");
    // Outside pst mode the frame gives the one reading.
    EXPECT_EQ(form().framePosition.caption, "Position Feedback: 700");
    // In pst mode the frame shows azimuth's reading as ADC1 and elevation's as ADC2; showLiveAdc
    // redraws it from the stored readings.
    parameters().pstMode = true;
    parameters().elevation.liveAdc = 321;
    window().showLiveAdc();
    EXPECT_EQ(form().framePosition.caption, "Position Feedback: ADC1:700 - ADC2:321");
}

// Azimuth lists totals 500, 450 and 360; the elevation view relabels the limit buttons Down and Up
// and lists 90 and 180, with 180 shown.
TEST_F(SetupWindowTest, TheAxisSwitchShowsTheOtherAxis) {
    live();
    EXPECT_EQ(form().frameAxis.caption, "Azimuth Setup");
    EXPECT_EQ(form().cmbTotal.items, (std::vector<std::string>{"500", "450", "360"}));
    form().CmdAzEl.click();
    EXPECT_EQ(form().frameAxis.caption, "Elevation Setup");
    EXPECT_EQ(form().CmdAzEl.caption, "Azimuth");
    EXPECT_EQ(form().cmdLimitCCW.caption, "Down");
    EXPECT_EQ(form().CmdLimitCW.caption, "Up");
    EXPECT_EQ(form().lblAzEl.caption, "El");
    EXPECT_EQ(form().cmbTotal.items, (std::vector<std::string>{"90", "180"}));
    EXPECT_EQ(form().cmbTotal.text, "180");
    EXPECT_EQ(form().CmbLeft.toolTip,
              "This is the low angle limit for the rotator. Normally it uses to be 0º");
    // Loading the controls sends nothing.
    EXPECT_TRUE(takeCommands().empty());
}

// With hasElevation false the axis switch stays disabled both before a port opens and once the
// link is live, while OK does become enabled.
TEST_F(SetupWindowTest, AUnitWithoutElevationHasNoAxisSwitch) {
    sim::UnitOptions o;
    o.hasElevation = false;
    attach(5, o);
    tool->start();
    EXPECT_FALSE(form().CmdAzEl.enabled);
    open(5);
    ASSERT_TRUE(runUntilLive());
    EXPECT_TRUE(form().cmdOK.enabled);
    EXPECT_FALSE(form().CmdAzEl.enabled);
}

// When the operator answers Ok to the limit box, the current reading 300 is sent as "FAS300",
// stored as the CCW limit and shown on the label.
TEST_F(SetupWindowTest, TheLimitButtonsTakeTheReadingOrOfferTheDefaults) {
    live();
    showAxis(20, 1000, 360, 0, 300);
    takeCommands();
    // Each queued answer replies to one message box in turn.
    dialogs.messageAnswers = {MessageAnswer::Ok};
    form().cmdLimitCCW.click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "For proper calibration, you must manually turn the antenna to the point you "
              "want to be considered as the CCW/Left limit.\r\n\r\nOnce reached this point, "
              "press OK or Cancel\r\n");
    EXPECT_EQ(takeCommands(), Commands{"FAS300"});
    EXPECT_EQ(parameters().azimuth.ccwLimit, 300);
    EXPECT_EQ(form().lblCCWLimit.caption, "Limit = 300");

    // The reading is below the CCW limit now: the CW limit cannot be there.
    parameters().azimuth.liveAdc = 200;
    // A reading of 200 is below the CCW limit 300, so the CW button offers the defaults; Ok sends
    // "FAS0" and "FAE1023", the full 0 to 1023 span.
    window().showLiveAdc();
    dialogs.messageAnswers = {MessageAnswer::Ok};
    form().CmdLimitCW.click();
    EXPECT_EQ(dialogs.messages.back().text,
              "CW/Right Limit not possible '<' or '=' than CCW/Left Limit\r\nDo you want load "
              "default parameters?");
    EXPECT_EQ(takeCommands(), (Commands{"FAS0", "FAE1023"}));
    EXPECT_EQ(parameters().azimuth.ccwLimit, 0);
    EXPECT_EQ(parameters().azimuth.cwLimit, 1023);

    // Cancel changes nothing.
    dialogs.messageAnswers = {MessageAnswer::Cancel};
    // With Cancel nothing is sent and cwLimit keeps the 1023 stored just before.
    form().CmdLimitCW.click();
    EXPECT_TRUE(takeCommands().empty());
    EXPECT_EQ(parameters().azimuth.cwLimit, 1023);

    // The sliders send the limit at once.
    form().SliderCW.move(990);
    EXPECT_EQ(takeCommands(), Commands{"FAE990"});
    EXPECT_EQ(form().lblCWLimit.caption, "Limit = 990");
}

// The argument "  /C=5", with its leading spaces, opens port 5 at once, marks the hub for restart
// and records auto connection; on exit the tool sends "T0", closes the port and starts koltvcom
// from home/bin with the same port and home.
TEST_F(SetupWindowTest, StartedWithAPortItOpensItAndStartsTheHubWhenItCloses) {
    attach(5);
    reset({"  /C=5"});
    tool->start();
    EXPECT_TRUE(tool->port().isOpen());
    EXPECT_EQ(tool->port().portNumber(), 5);
    // restartHub is set only because the argument has the leading spaces, as the next test checks.
    EXPECT_TRUE(window().restartHub());
    EXPECT_EQ(form().panels.settings, "COM: 5 Parameters:9600,N,8,1");
    EXPECT_EQ(tool->settings().file().readString("General", "Auto Connection"), "1");
    EXPECT_EQ(tool->settings().file().readString("General", "Port Setting"), "9600,N,8,1");
    ASSERT_TRUE(runUntilLive());
    takeCommands();

    form().mnuExit.click();
    EXPECT_EQ(takeCommands(), Commands{"T0"});  // the firmware wants it
    EXPECT_FALSE(tool->port().isOpen());
    ASSERT_EQ(processes.started.size(), 1u);
    // The hub is started from the tool's home and told the same port and home in its arguments.
    EXPECT_EQ(processes.started[0].program, home.path() / "bin" / "koltvcom");
    EXPECT_EQ(processes.started[0].arguments,
              (std::vector<std::string>{"/C=5", "--home", home.path().string()}));
    EXPECT_TRUE(loop.exited());
    EXPECT_EQ(loop.exitStatus(), 0);
    // Ending with the port open leaves the tool to open it next time.
    EXPECT_EQ(tool->settings().file().readString("General", "Auto Connection"), "1");
}

// Only the hub's own start ("  /C=n") brings the hub back, and only by the
// window's own end: a signal is a logout or a kill.
TEST_F(SetupWindowTest, NoHubComesBackAfterAPersonsStartOrASignal) {
    // Three runs: a signal ends either kind of start without a hub, and a plain "/C=5" start
    // brings no hub back even on a normal exit.
    const struct {
        const char* argument;
        bool bySignal;
    } cases[] = {{"/C=5", true}, {"  /C=5", true}, {"/C=5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + (c.bySignal ? " SIGTERM" : " Exit"));
        // Each run starts from a freshly attached unit on port 5 and an empty list of started
        // processes.
        serial.removeDevice(5);
        attach(5);
        processes.started.clear();
        reset({c.argument});
        tool->start();
        EXPECT_TRUE(tool->port().isOpen()) << "the port opens at once all the same";
        if (c.bySignal) {
            // closeAtOnce takes the signal's path, not the menu's.
            window().closeAtOnce();
        } else {
            form().mnuExit.click();
        }
        EXPECT_FALSE(tool->port().isOpen());
        // gtest evaluates the streamed message only when the check fails, so started[0] is read
        // only when the list is not empty.
        EXPECT_TRUE(processes.started.empty()) << processes.started[0].program;
    }
}

// Closing from the menu closes the port, shows "Port Close", enables the properties and disables
// OK, leaves the link Closed and writes Auto Connection=0.
TEST_F(SetupWindowTest, ClosingThePortFromTheMenuIsRemembered) {
    attach(5);
    open(5);
    EXPECT_TRUE(form().mnuPortOpen.checked);
    EXPECT_FALSE(form().propiedades.enabled);
    form().mnuPortOpen.click();
    EXPECT_FALSE(tool->port().isOpen());
    EXPECT_EQ(form().panels.settings, "Port Close");
    EXPECT_TRUE(form().propiedades.enabled);
    EXPECT_FALSE(form().cmdOK.enabled);
    EXPECT_EQ(tool->link().state(), LinkState::Closed);
    EXPECT_EQ(tool->settings().file().readString("General", "Auto Connection"), "0");
    // Without "/C=" the tool ends without starting the hub.
    form().form.requestClose();
    EXPECT_TRUE(processes.started.empty());
    EXPECT_TRUE(loop.exited());
}

// With 12 bytes stuck in the device's output, close waits at least 10000 ms of loop time and then
// asks Abort, Retry or Ignore; Abort keeps the port open and the tool running.
TEST_F(SetupWindowTest, DataThatCannotLeaveIsAskedAboutAfterTenSeconds) {
    attach(5);
    open(5);
    serial.device(5)->stuckOutput = 12;
    dialogs.messageAnswers = {MessageAnswer::Abort};
    const std::int64_t before = loop.elapsedMs();
    EXPECT_FALSE(window().close());
    EXPECT_GE(loop.elapsedMs() - before, 10000);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Imposible enviar los datos");
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::AbortRetryIgnore);
    EXPECT_TRUE(tool->port().isOpen());
    EXPECT_FALSE(loop.exited());
    dialogs.messageAnswers = {MessageAnswer::Retry, MessageAnswer::Ignore};
    // Retry waits and asks again and Ignore closes, which makes three boxes in all; close then
    // returns true.
    EXPECT_TRUE(window().close());
    EXPECT_EQ(dialogs.messages.size(), 3u);
    EXPECT_FALSE(tool->port().isOpen());
    EXPECT_TRUE(loop.exited());
}

// A CTS change shows in the status panel without a box and clears after 2000 ms; a framing error
// beeps once and asks, and Cancel closes the port.
TEST_F(SetupWindowTest, SerialEventsAreToldInSpanish) {
    attach(5);
    open(5);
    serial.deviceSignals(5, comm::kEvCTS);
    EXPECT_EQ(form().panels.status, "Estado:Detectado cambio en CTS");
    EXPECT_TRUE(dialogs.messages.empty());
    loop.advance(2000);
    EXPECT_EQ(form().panels.status, "Estado:");
    dialogs.messageAnswers = {MessageAnswer::Cancel};
    const int beeps = dialogs.beeps;
    serial.deviceSignals(5, comm::kEventFrame);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Error de marco");
    EXPECT_EQ(dialogs.messages[0].title,
              "Haga clic en Cancelar para salir, clic en Aceptar para ignorar.");
    EXPECT_EQ(dialogs.beeps, beeps + 1);
    EXPECT_FALSE(tool->port().isOpen());  // Cancel closes the port
    EXPECT_EQ(form().panels.settings, "Port Close");
    bool error = false;
    // An unknown code gets the general text and sets the error flag through the reference.
    EXPECT_EQ(serialEventText(1234, error), "Error o evento desconocido");
    EXPECT_TRUE(error);
}

// The connect time counts from the moment the port opens: 1000 ms shows " 00:00:01" in the panel
// with a leading space, and 3725000 ms is 1 h 2 min 5 s, "01:02:05"; the log and defaults buttons
// turn on only once the link is live.
TEST_F(SetupWindowTest, TheConnectTimeAndTheToolbarFollowTheLink) {
    attach(5);
    tool->start();
    EXPECT_FALSE(form().openLogFile.enabled);
    open(5);
    EXPECT_FALSE(form().defecto.enabled);
    loop.advance(1000);
    EXPECT_EQ(form().panels.connectTime, " 00:00:01");
    ASSERT_TRUE(runUntilLive());
    EXPECT_TRUE(form().openLogFile.enabled);
    EXPECT_TRUE(form().defecto.enabled);
    EXPECT_EQ(connectTimeText(3725000), "01:02:05");
}

// OK sends the pending "FAA450" and then "FW", after which the unit's stored byte 0x04 reads 0xC2;
// answering Yes to defaults reloads the unit and sets the total back to 360.
TEST_F(SetupWindowTest, SaveReadAndDefaultsGoToTheUnit) {
    live();
    form().cmbTotal.commit("450");
    form().cmdOK.click();
    EXPECT_EQ(takeCommands(), (Commands{"FAA450", "FW"}));
    EXPECT_EQ(unit->stored()[0x04], 0xC2);
    dialogs.messageAnswers = {MessageAnswer::Yes};
    form().mnuDefault.click();
    EXPECT_EQ(dialogs.messages.back().text,
              "Do you want to load default parameters?\r\nAll actual parameters will be lost\r\n");
    ASSERT_TRUE(runUntilLive());
    EXPECT_EQ(parameters().azimuth.totalRotation, 360);
    // The live reading keeps its pace of two a second.
    takeCommands();
    loop.advance(2000);
    const Commands polled = takeCommands();
    // Two polls a second over 2000 ms make four "CB" commands; the total count is printed if the
    // check fails.
    EXPECT_EQ(std::count(polled.begin(), polled.end(), "CB"), 4) << polled.size();
    form().cmbTotal.commit("500");
    // "500" was sent but not saved with "FW", so the unit's stored memory, read again, still holds
    // 360.
    form().CmdCancel.click();  // "Read": the unit's stored memory again
    ASSERT_TRUE(runUntilLive());
    EXPECT_EQ(parameters().azimuth.totalRotation, 360);
}

}  // namespace
}  // namespace kolt
