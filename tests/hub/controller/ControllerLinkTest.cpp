/*
 * Tests how the controller link frames and sends commands for each rotator model, which poll it
 * sends in each unit phase, and how replies on the azimuth, elevation and combo ports update the
 * shared state, dials, labels and window title. It also tests what happens when a port is lost: a
 * failed write or an unplugged device closes the port, the reopen timer looks for the unit, and
 * the link reopens only a device it can match to the one it lost. Other tests cover the notices
 * for a silent unit and the live or not-live display. Each case calls reset and then useModel
 * before it opens any port, so no ports, phase or buffers carry over from an earlier case. The
 * tests call taken(n) to clear what device n has been sent so far and again to read what a single
 * step wrote.
 */
#include "hub/controller/ControllerLink.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

using test::stx;

// An older-style parameter report made of tab- and CRLF-separated name:value pairs for both axes.
// It is fed to a unit with firmware 313 that asked for the newer report, and El Retray:5 is the
// value checked once it has been parsed.
std::string kOlderReportForTest() {
    return "Az Min:20\tAz Max:1000\r\nAz Ang:360\tAz Off:0\r\nAz Reso:2\tAz Watch:60\r\n"
           "Az Retray:3\r\nEl Min:20\tEl Max:1000\r\nEl Ang:180\tEl Off:0\r\n"
           "El Reso:2\tEl Watch:60\r\nEl Retray:5\r\n";
}

// Combines gtest with the hub built on fake serial devices, a fake network and a manually advanced
// event loop. Time moves only when a test calls loop.advance.
class ControllerLinkTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // A fresh hub on the model, its ports open and what the opening sent taken.
    void ready(RotatorModel model) {
        reset();
        useModel(model);
        openAzimuth(5);
        // Only the AzimuthElevation model uses a second device (6) for elevation. Every other
        // model in these cases talks over device 5 alone.
        if (model == RotatorModel::AzimuthElevation) openElevation(6);
        // Clears the query sent when the port opened, so each case compares only what its own call
        // wrote.
        taken(5);
    }
};

// With AzimuthElevation each channel has its own device and both use the A prefix. Combo shares
// device 5 and chooses A or B by channel. KoltUsb writes the text unchanged on device 5 whatever
// the channel.
TEST_F(ControllerLinkTest, FramingPerModel) {
    const struct {
        RotatorModel model;
        int channel;
        const char* text;
        int device;
        const char* written;
    } cases[] = {
        {RotatorModel::AzimuthElevation, 0, "G45", 5,
         "\x02"
         "AG45\r"},
        {RotatorModel::AzimuthElevation, 1, "G30", 6,
         "\x02"
         "AG30\r"},
        {RotatorModel::Combo, 0, "G0450", 5,
         "\x02"
         "AG0450\r"},
        {RotatorModel::Combo, 1, "G0300", 5,
         "\x02"
         "BG0300\r"},
        {RotatorModel::KoltUsb, 0, "M045\r\n", 5, "M045\r\n"},
        {RotatorModel::KoltUsb, 1, "S\r\n", 5, "S\r\n"},
    };
    for (const auto& c : cases) {
        ready(c.model);
        // Channel 0 in the table stands for azimuth and any other value for elevation.
        link().send(c.text, c.channel == 0 ? LinkChannel::Azimuth : LinkChannel::Elevation);
        EXPECT_EQ(taken(c.device), c.written) << c.text;
    }
}

// A tracking program's stop: each axis's own fast or normal stop, in the
// words of the selected unit.
TEST_F(ControllerLinkTest, HaltsPerModel) {
    // The framed models send one command for a normal stop and another for a fast stop, under the
    // axis's prefix and on the axis's device. KoltUsb sends the same "S\r\n" in every case.
    const struct {
        RotatorModel model;
        UnitAxis axis;
        bool fast;
        int device;
        std::string written;
    } cases[] = {
        {RotatorModel::AzimuthElevation, UnitAxis::Azimuth, false, 5, stx("AG977")},
        {RotatorModel::AzimuthElevation, UnitAxis::Azimuth, true, 5, stx("AG999")},
        {RotatorModel::AzimuthElevation, UnitAxis::Elevation, true, 6, stx("AG999")},
        {RotatorModel::Combo, UnitAxis::Elevation, false, 5, stx("BG977")},
        {RotatorModel::Combo, UnitAxis::Azimuth, true, 5, stx("AG999")},
        {RotatorModel::KoltUsb, UnitAxis::Azimuth, false, 5, "S\r\n"},
        {RotatorModel::KoltUsb, UnitAxis::Elevation, true, 5, "S\r\n"},
    };
    for (const auto& c : cases) {
        ready(c.model);
        // Both axes get the same flag, so the case's fast value applies whichever axis is halted.
        state().fastStop = {c.fast, c.fast};
        link().halt(c.axis);
        EXPECT_EQ(taken(c.device), c.written) << static_cast<int>(c.model);
    }
}

TEST_F(ControllerLinkTest, TheRemoteModelHandsEveryCommandToTheRemoteLink) {
    useModel(RotatorModel::RemoteTcp);
    // Records every string the link hands to the station. stationReach returns a
    // default-constructed reach, which none of these checks read.
    struct Recording : RemoteTransport {
        std::vector<std::string> sent;
        void sendToStation(const std::string& text) override { sent.push_back(text); }
        RotatorReach stationReach() const override { return {}; }
    } station;
    link().setRemoteTransport(&station);
    link().send("M120\r\n", LinkChannel::Azimuth);
    // Under the remote model a poll also goes to the transport, and it is the same "C2\r\n" a
    // KoltUsb unit gets in its Normal phase.
    link().pollAzimuth();
    link().setRemoteTransport(nullptr);
    link().send("M130\r\n", LinkChannel::Azimuth);
    // M130 is missing because the transport was detached before it was sent.
    EXPECT_EQ(station.sent, (std::vector<std::string>{"M120\r\n", "C2\r\n"}));
}

// The count starts at 1 for the poll sent on opening, and three more polls bring it to 4. The next
// poll closes and reopens the port, sets the count back to 1 and sends that reopening's single
// "A?" query.
TEST_F(ControllerLinkTest, AzimuthCommandsCountAndTheFourthPollReopensThePort) {
    useModel(RotatorModel::Azimuth);
    openAzimuth(5);
    EXPECT_EQ(state().azTxCount, 1);  // the opening's own poll
    for (int i = 0; i < 3; ++i)
        link().pollAzimuth();
    EXPECT_EQ(state().azTxCount, 4);
    const std::size_t opens = serial.openAttempts.size();
    taken(5);
    link().pollAzimuth();
    // openAttempts grows by exactly one, which shows the port was reopened rather than only
    // polled.
    EXPECT_EQ(serial.openAttempts.size(), opens + 1);  // closed and opened again
    EXPECT_EQ(state().azTxCount, 1);
    EXPECT_EQ(taken(5), stx("A?"));
    EXPECT_TRUE(state().azPortOpen);
}

TEST_F(ControllerLinkTest, PollsOfTheKoltUsbUnitFollowItsPhase) {
    const struct {
        UnitPhase phase;
        double firmware;
        const char* written;
    } cases[] = {
        {UnitPhase::Identify, 0, "O\r\n"},      {UnitPhase::Parameters, 313, "FI\r\n"},
        {UnitPhase::Parameters, 312, "FS\r\n"}, {UnitPhase::Sensor, 0, "CB\r\n"},
        {UnitPhase::Normal, 0, "C2\r\n"},       {static_cast<UnitPhase>(5), 0, ""},
    };
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    // All cases share one open port, and each case clears device 5 first so that it sees only its
    // own poll.
    for (const auto& c : cases) {
        state().unitPhase = c.phase;
        state().firmwareNumber = c.firmware;
        taken(5);
        link().pollAzimuth();
        // A phase value outside the named ones writes nothing at all.
        EXPECT_EQ(taken(5), c.written) << static_cast<int>(c.phase);
    }
}

TEST_F(ControllerLinkTest, TheComboPollAlternatesBetweenItsTwoAxes) {
    useModel(RotatorModel::Combo);
    openAzimuth(5);
    // At 500 ms, advancing 1000 ms gives two ticks.
    timers().TmrCombo->setInterval(500);
    loop.advance(1000);
    // The opening asked for the azimuth: the ticks go on with the elevation.
    EXPECT_EQ(taken(5), stx("B?") + stx("A?"));
}

// The unit is asked as soon as its port opens, and a KOLT-USB unit for its
// position as soon as it has said who it is: the first position is there at
// once, not a poll period or two later.
TEST_F(ControllerLinkTest, APortJustOpenedIsAskedAtOnce) {
    const struct {
        RotatorModel model;
        bool elevationPort;
        std::string asked;
    } cases[] = {
        {RotatorModel::KoltUsb, false, "O\r\n"},
        {RotatorModel::Azimuth, false, stx("A?")},
        {RotatorModel::Elevation, true, stx("A?")},
        {RotatorModel::Combo, false, stx("A?")},
    };
    for (const auto& c : cases) {
        reset();
        useModel(c.model);
        serial.addDevice(5);
        // Both port boxes name device 5, so whichever port the case opens lands on the one fake
        // device.
        main().cmbAzPort.text = "5";
        main().cmbElPort.text = "5";
        if (c.elevationPort) {
            // The Elevation model is opened through the elevation port, and its first query still
            // uses the A prefix.
            ports().openElevationPort();
        } else {
            ports().openAzimuthPort();
        }
        EXPECT_EQ(taken(5), c.asked) << static_cast<int>(c.model);
    }
    reset();
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    // A banner with its firmware line moves the phase straight to Normal, and the position poll
    // "C2" goes out at once instead of waiting for a tick.
    serial.deviceSends(5, "ZEB-USB by TOVRA\r\nVer2.3H Firm:11\r\n");
    EXPECT_EQ(state().unitPhase, UnitPhase::Normal);
    EXPECT_EQ(taken(5), "C2\r\n");
}

TEST_F(ControllerLinkTest, SingleAzimuthReplies) {
    const struct {
        std::string reply;
        int azimuth;
        bool busy;
    } cases[] = {
        {stx("A,?,123,B"), 123, true},
        {stx("A,?,123,."), 123, false},
        {"noise" + stx("A,?,045,.,more"), 45, false},
        {stx("A,?,1x3,B"), 7, false},         // not numeric: unchanged
        {stx("A,?,1") + "23,.\r", 7, false},  // no STX for the rest: read from the start
        {stx("A,?,010,.") + stx("A,?,020,B"), 20, true},  // both frames of a batch
    };
    for (const auto& c : cases) {
        reset();
        useModel(RotatorModel::Azimuth);
        openAzimuth(5);
        // 7 is a value no reply below contains, so it shows whether a reply was rejected.
        state().azimuth = 7;
        // The fourth field of a frame is the busy flag: B means turning and a dot means at rest.
        // Text before STX is skipped. When a batch holds two frames the later one wins, so 010 at
        // rest and then 020 busy leaves 20 and busy.
        serial.deviceSends(5, c.reply);
        EXPECT_EQ(state().azimuth, c.azimuth) << c.reply;
        EXPECT_EQ(state().azBusy, c.busy) << c.reply;
        // The antenna record and the label are checked only for replies that changed the azimuth.
        if (c.azimuth != 7) {
            EXPECT_EQ(activeAntennaRecord(state()).rotorAzimuth, c.azimuth);
            EXPECT_EQ(main().lblAZ.caption, std::to_string(c.azimuth));
        }
    }
}

TEST_F(ControllerLinkTest, AFrameInPiecesIsReadWhenItsEndArrives) {
    useModel(RotatorModel::Azimuth);
    openAzimuth(5);
    // The first piece has no carriage return, so nothing is parsed yet.
    serial.deviceSends(5,
                       "\x02"
                       "A,?,2");
    serial.deviceSends(5, "70,.,xxxx");
    // The azimuth stays 0 until the closing carriage return arrives, even though the number is
    // already complete.
    EXPECT_EQ(state().azimuth, 0);
    EXPECT_TRUE(timers().TmrAz->isActive());  // polling goes on meanwhile
    serial.deviceSends(5, "\r");
    EXPECT_EQ(state().azimuth, 270);
    // The trace shows the whole frame without its STX, and the text after the busy field is kept
    // in it.
    EXPECT_NE(traceFile().find("AZIM > RXD: >A,?,270,.,xxxx\r<"), std::string::npos);
}

TEST_F(ControllerLinkTest, ElevationReplies) {
    const struct {
        std::string reply;
        bool inverted;
        int elevation;
    } cases[] = {
        {stx("A,?,45,."), false, 45},
        {stx("A,?,5,."), false, 5},
        {stx("A,?,200,."), false, 0},
        {stx("A,?,30,."), true, 60},
        {stx("A,?,1234,."), false, 77},  // four digits: not an elevation
        {"junk\r" + stx("A,?,12,."), false, 12},
    };
    // The rules shown by the cases are these: a value above 180 reads as 0, and an inverted
    // elevation is 90 minus the value, so 30 becomes 60. Four digits are rejected and leave 77 in
    // place. A junk line before the frame is skipped.
    for (const auto& c : cases) {
        reset();
        useModel(RotatorModel::AzimuthElevation);
        openElevation(6);
        state().elevation = 77;
        state().elevationInverted = c.inverted;
        serial.deviceSends(6, c.reply);
        EXPECT_EQ(state().elevation, c.elevation) << c.reply;
        // Each reply is used up completely, leaving nothing in the buffer.
        EXPECT_EQ(link().elevationReceived(), "") << c.reply;
    }
}

// Both models that have an elevation port draw the needle, keep the shown value and set the label
// from the same reply.
TEST_F(ControllerLinkTest, TheElevationControllersPositionIsShown) {
    for (const RotatorModel model : {RotatorModel::AzimuthElevation, RotatorModel::Elevation}) {
        reset();
        useModel(model);
        openElevation(6);
        serial.deviceSends(6, stx("A,?,35,."));
        EXPECT_EQ(antenna().AG_EL.needle[0], 35);
        EXPECT_EQ(state().shownElevation, 35);
        EXPECT_EQ(main().lblEL.caption, "35");
    }
}

TEST_F(ControllerLinkTest, ComboReplies) {
    useModel(RotatorModel::Combo);
    activeAntennaRecord(state()).name = "Yagi";
    // The antenna offset is added to what is shown but not to the rotor angle: 270 + 10 = 280 on
    // the dial, in the bearing and in the title.
    activeAntennaRecord(state()).offset = 10;
    openAzimuth(5);
    // On the combo port B frames carry the elevation and A frames carry the azimuth, both on
    // device 5.
    serial.deviceSends(5, stx("B,?,045,B"));
    EXPECT_EQ(state().elevation, 45);
    EXPECT_TRUE(state().elBusy);
    EXPECT_EQ(antenna().AG_EL.needle[0], 45);
    EXPECT_EQ(state().shownElevation, 45);
    serial.deviceSends(5, stx("A,?,270,."));
    EXPECT_EQ(state().azimuth, 270);
    EXPECT_FALSE(state().azBusy);
    // The same way as every unit's: the antenna's bearing on the dial, in the
    // title with the elevation, and the rotor angle for the doors and persist.
    EXPECT_EQ(activeAntennaRecord(state()).rotorAzimuth, 270);
    EXPECT_EQ(state().shownAzimuth, 280);
    EXPECT_EQ(antenna().AG_Az.needle[0], 280);
    EXPECT_EQ(antennaBearing(state()), 280);
    EXPECT_EQ(antenna().form.caption, "Yagi @ 280º | 45º");
    state().elevationInverted = true;
    serial.deviceSends(5, stx("B,?,200,."));
    // 200 is above 180, so it reads as 0, and inverted that becomes 90 - 0 = 90.
    EXPECT_EQ(state().elevation, 90);  // above 180 is 0, inverted 90
    EXPECT_FALSE(state().elBusy);
}

// A frame too short to hold an angle neither holds up the replies behind it
// nor stays; text that never makes a frame goes once it piles up.
TEST_F(ControllerLinkTest, ComboShortFramesAndJunkDoNotHoldUpReplies) {
    useModel(RotatorModel::Combo);
    openAzimuth(5);
    // The short frame is ended by the next STX, is dropped, and does not block the full frame
    // behind it.
    serial.deviceSends(5, stx("A,?,1") + stx("A,?,123,."));
    EXPECT_EQ(state().azimuth, 123);
    EXPECT_EQ(link().azimuthReceived(), "");
    // Thirty characters with no STX, followed by a carriage return, are cleared as well and not
    // kept.
    serial.deviceSends(5, std::string(30, 'x') + "\r");
    EXPECT_EQ(link().azimuthReceived(), "");
}

TEST_F(ControllerLinkTest, KoltUsbBannerIdentifiesTheUnit) {
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    EXPECT_FALSE(state().elevationShown);
    // The banner arrives in two reads, and the phase stays Identify until the firmware line ends
    // with CRLF.
    serial.deviceSends(5, "ZEB-USB by TOVRA\r\nVer1.3");
    EXPECT_EQ(state().unitPhase, UnitPhase::Identify);
    serial.deviceSends(5, "D Firm:11\r\n");
    // "1.3D" gives firmware number 313 and sets both flags. The second flag is the one that makes
    // the elevation axis and its dial show.
    EXPECT_EQ(state().firmwareText, "1.3D");
    EXPECT_EQ(state().firmwareNumber, 313);
    EXPECT_EQ(state().firmwareFlags[0], 1);
    EXPECT_EQ(state().firmwareFlags[1], 1);
    EXPECT_EQ(state().unitPhase, UnitPhase::Normal);
    EXPECT_TRUE(state().elevationShown);
    EXPECT_TRUE(antenna().AG_EL.visible);
    // 313 asks for the newer report but reads the older one.
    state().unitPhase = UnitPhase::Parameters;
    taken(5);
    // Phase Parameters with firmware 313 polls "FI", as the phase table above also shows.
    link().pollAzimuth();
    EXPECT_EQ(taken(5), "FI\r\n");
    serial.deviceSends(5, kOlderReportForTest());
    // Parsing the report moves the phase on to Sensor.
    EXPECT_EQ(state().unitPhase, UnitPhase::Sensor);
    EXPECT_EQ(link().storedParameters().elevation.retries, 5);
}

TEST_F(ControllerLinkTest, KoltUsbPositionsAndTheSensor) {
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    serial.deviceSends(5, "Ver2.3H Firm:10\r\n");
    ASSERT_EQ(state().unitPhase, UnitPhase::Normal);
    serial.deviceSends(5, "+0123+0045\r\n");
    EXPECT_EQ(state().azimuth, 123);
    // The second flag is still 0 here, so the elevation field is ignored even though the line
    // holds 45.
    EXPECT_EQ(state().elevation, 0);  // the unit has no elevation axis
    EXPECT_EQ(state().shownAzimuth, 123);
    state().firmwareFlags[1] = 1;
    // With the flag set, the elevation field is read. The trailing "?>" has no line end and
    // changes nothing.
    serial.deviceSends(5, "+0200+0030\r\n?>");
    EXPECT_EQ(state().azimuth, 200);
    EXPECT_EQ(state().elevation, 30);
    EXPECT_EQ(state().shownElevation, 30);
    // The azimuth field is not numeric, so the whole line is rejected and 200 stays.
    serial.deviceSends(5, "+0x00+0030\r\n");
    EXPECT_EQ(state().azimuth, 200);  // not a number: kept

    state().unitPhase = UnitPhase::Sensor;
    // In the Sensor phase an ADC-B line fills both sensor values, after which the parameter set
    // counts as complete.
    serial.deviceSends(5, "ADC-B: 512 300\r\n");
    EXPECT_EQ(state().sensorValue, 512);
    EXPECT_EQ(state().sensorValue2, 300);
    EXPECT_TRUE(link().parametersComplete());
}

TEST_F(ControllerLinkTest, UnconsumedTextNeverGrowsTheBuffersWithoutBound) {
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    openElevation(6);
    // The test feeds 200 KB of text with no line end into each port. Both receive buffers must
    // stay within kReceiveBufferLimit instead of growing.
    for (int i = 0; i < 200; ++i) {
        serial.deviceSends(5, std::string(1000, 'z'));
        serial.deviceSends(6, std::string(1000, 'z'));
    }
    EXPECT_LE(link().azimuthReceived().size(), kReceiveBufferLimit);
    EXPECT_LE(link().elevationReceived().size(), kReceiveBufferLimit);
}

TEST_F(ControllerLinkTest, AWriteErrorIsTracedAndClosesThatPort) {
    useModel(RotatorModel::AzimuthElevation);
    openAzimuth(5);
    openElevation(6);
    // Only device 6 fails, so the check shows that a write error closes just the port it happened
    // on.
    serial.device(6)->failWrites = true;
    link().send("G10", LinkChannel::Elevation);
    EXPECT_FALSE(state().elPortOpen);
    EXPECT_TRUE(state().azPortOpen);
    // The trace names the port and describes the error as a write timeout.
    EXPECT_NE(traceFile().find("ELEV > Error TX data COM: 1. Description: Write timeout"),
              std::string::npos);
    serial.device(5)->failWrites = true;
    link().send("G10", LinkChannel::Azimuth);
    EXPECT_FALSE(state().azPortOpen);
    // Losing the azimuth port also stops its poll timer.
    EXPECT_FALSE(timers().TmrAz->isActive());
}

TEST_F(ControllerLinkTest, AnUnpluggedUnitClosesThePortAndCanBeOpenedAgain) {
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    // Unplugging closes the port, stops its timer, puts Open back on the button and writes a trace
    // line.
    serial.unplug(5);
    EXPECT_FALSE(state().azPortOpen);
    EXPECT_FALSE(timers().TmrAz->isActive());
    EXPECT_EQ(main().cmdAzOpen.caption, "Open");
    EXPECT_NE(traceFile().find("The device of the azimuth port went away"), std::string::npos);
    // Five seconds pass with no write, because nothing polls a closed port.
    loop.advance(5000);  // nothing polls a closed port
    EXPECT_EQ(taken(5), "");
    serial.addDevice(5);
    ports().openAzimuthPort();
    EXPECT_TRUE(state().azPortOpen);
    // Opening by hand starts over with the Identify poll.
    EXPECT_EQ(taken(5), "O\r\n");
}

TEST_F(ControllerLinkTest, AUnitThatComesBackIsOpenedAgainByItself) {
    for (const RotatorModel model : {RotatorModel::KoltUsb, RotatorModel::Combo}) {
        reset();
        useModel(model);
        openAzimuth(5);
        serial.unplug(5);
        EXPECT_FALSE(state().azPortOpen);
        // A command meanwhile fails on the closed port: still looked for.
        main().txtPreAz.text = "90";
        // A command sent while the unit is away fails on the closed port without a dialog or a
        // startup error, and the port is still looked for.
        main().txtPreAz.pressEnter();
        loop.advance(5000);  // looked for each second, without a word
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_FALSE(state().startupError);
        serial.addDevice(5);
        // The reopen timer checks once a second, so within 1000 ms the port is open again. The
        // unit is queried at once and the reopen timer stops.
        loop.advance(1000);
        EXPECT_TRUE(state().azPortOpen);
        EXPECT_NE(main().txtRX.text().find("port is back; the port is open again."),
                  std::string::npos);
        EXPECT_NE(taken(5), "");  // asked at once
        EXPECT_FALSE(timers().TmrReopen->isActive());
    }
    // Its link went with it: the number now names the machine's own port,
    // which is not the unit and is never opened in its place.
    reset();
    useModel(RotatorModel::KoltUsb);
    // ports/com5 is what the link resolves to while the unit is present.
    serial.devicePaths[5] = "ports/com5";
    openAzimuth(5);
    serial.unplug(5);
    // Device 5 now resolves to another path, so it is not the unit and stays closed across three
    // checks.
    serial.devicePaths[5] = "/dev/ttyS4";
    serial.addDevice(5);
    loop.advance(3000);
    EXPECT_FALSE(state().azPortOpen);
    // Once the path matches again, the next check reopens the port.
    serial.devicePaths[5] = "ports/com5";
    loop.advance(1000);
    EXPECT_TRUE(state().azPortOpen);
    // A port the operator closed stays closed.
    reset();
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    serial.unplug(5);
    // The operator clicks Open with no device present and gets exactly one message.
    main().cmdAzOpen.click();  // the operator opens it: no device, a message
    EXPECT_EQ(dialogs.messages.size(), 1u);
    serial.addDevice(5);
    // This click opens the port by hand, so the next reopen check has nothing to announce.
    main().cmdAzOpen.click();
    loop.advance(1000);  // open already: nothing to tell
    EXPECT_EQ(main().txtRX.text().find("is back"), std::string::npos);
    // The operator closes the port. Afterwards the reopen timer does not open it again.
    main().cmdAzOpen.click();  // and closes it
    EXPECT_FALSE(state().azPortOpen);
    loop.advance(3000);
    EXPECT_FALSE(state().azPortOpen);
}

// A lost port opens again only on the device it was: a pseudo-terminal that
// closed is another program's once its number is handed out again, and a
// device of another number is not the unit; the operator hears why once. A
// link made anew is the operator's choice, and an adapter's stable name
// names the adapter whatever device number it comes back with.
TEST_F(ControllerLinkTest, ALostPortOpensAgainOnlyOnTheSameDeviceOrANewLink) {
    // The cases cover these outcomes. A pseudo-terminal whose number is handed out again is not
    // reopened. The same adapter path is reopened. Another device number under the same link is
    // not reopened. A stable by-id name is reopened whatever device number it comes back with. A
    // link made anew, with a new target and inode, is reopened.
    const struct {
        const char* what;
        bool pseudoTerminal;
        std::string linkTarget;
        std::function<void(FakeSerialDevice&)> comesBack;
        bool opened;
    } cases[] = {
        {"a pseudo-terminal number handed out again", true, "/dev/pts/5", [](FakeSerialDevice&) {},
         false},
        {"the same adapter plugged in again", false, "/dev/ttyUSB0", [](FakeSerialDevice&) {},
         true},
        {"another device under the same link", false, "/dev/ttyUSB0",
         [](FakeSerialDevice& d) { d.deviceNumber = 77; }, false},
        {"the adapter's stable name", false, "/dev/serial/by-id/usb-FTDI_A10K-if00-port0",
         [](FakeSerialDevice& d) { d.deviceNumber = 77; }, true},
        {"a link the operator made anew", true, "/dev/pts/5",
         [](FakeSerialDevice& d) {
             d.linkTarget = "/dev/pts/9";
             d.linkInode = 2;
         },
         true},
    };
    for (const auto& c : cases) {
        reset();
        useModel(RotatorModel::KoltUsb);
        FakeSerialDevice& unit = serial.addDevice(5);
        unit.pseudoTerminal = c.pseudoTerminal;
        unit.linkTarget = c.linkTarget;
        // The inode is 1 both times, so only comesBack can make the returning device differ from
        // the lost one.
        unit.linkInode = 1;
        openAzimuth(5);
        serial.unplug(5);
        FakeSerialDevice& back = serial.addDevice(5);
        back.pseudoTerminal = c.pseudoTerminal;
        back.linkTarget = c.linkTarget;
        back.linkInode = 1;
        c.comesBack(back);
        loop.advance(3000);
        EXPECT_EQ(state().azPortOpen, c.opened) << c.what;
        // When the port is not reopened, nothing is written to the device.
        EXPECT_EQ(taken(5).empty(), !c.opened) << c.what << ": nothing written to it";
        const std::string& monitor = main().txtRX.text();
        const std::string notice = "The azimuth port is not opened again: ";
        const std::size_t told = monitor.find(notice);
        EXPECT_EQ(told == std::string::npos, c.opened) << c.what << ": " << monitor;
        if (!c.opened) {
            // The refusal notice appears only once, while the reopen timer keeps looking.
            EXPECT_EQ(monitor.find(notice, told + 1), std::string::npos) << "once";
            EXPECT_TRUE(timers().TmrReopen->isActive()) << c.what << ": still looked for";
        }
    }
}

TEST_F(ControllerLinkTest, AUnitThatStopsAnsweringIsToldOnceAndAgainWhenItAnswers) {
    const struct {
        RotatorModel model;
        bool elevation;
        std::string reply;
        const char* port;
    } cases[] = {
        {RotatorModel::KoltUsb, false, "+0010+0000\r\n", "the azimuth port (5)"},
        {RotatorModel::Elevation, true, stx("A,?,10,."), "the elevation port (6)"},
        {RotatorModel::Combo, false, stx("A,?,010,."), "the combo port (5)"},
    };
    for (const auto& c : cases) {
        reset();
        useModel(c.model);
        // The phase is set to Normal so that the KoltUsb reply is read as a position.
        state().unitPhase = UnitPhase::Normal;
        if (c.elevation) {
            openElevation(6);
        } else {
            openAzimuth(5);
        }
        const auto told = [&](const std::string& what) {
            const std::string& monitor = main().txtRX.text();
            std::size_t n = 0;
            for (auto at = monitor.find(what); at != std::string::npos;
                 at = monitor.find(what, at + 1))
                ++n;
            return n;
        };
        const std::string silent = std::string("No answer from the unit on ") + c.port + ".";
        const std::string back = std::string("The unit on ") + c.port + " answers again.";
        // The timer follows the model: the combo timer for Combo, the elevation timer for the
        // elevation port, and otherwise the azimuth timer.
        const Timer& poll = c.model == RotatorModel::Combo ? *timers().TmrCombo
                            : c.elevation                  ? *timers().TmrEl
                                                           : *timers().TmrAz;
        // Two unanswered polls after the opening's poll are not yet silence.
        loop.advance(2 * poll.interval());  // two polls unanswered after the opening's
        EXPECT_EQ(told(silent), 0u) << c.port;
        EXPECT_FALSE(link().unitSilent()) << c.port;
        // Ten more intervals bring the silence notice, and it appears once however long the
        // silence lasts.
        loop.advance(10 * poll.interval());
        EXPECT_EQ(told(silent), 1u) << c.port;  // once, however long it lasts
        EXPECT_TRUE(link().unitSilent()) << c.port;
        serial.deviceSends(c.elevation ? 6 : 5, c.reply);
        // The first reply announces the recovery. A second reply adds no second notice.
        EXPECT_EQ(told(back), 1u) << c.port;
        EXPECT_FALSE(link().unitSilent()) << c.port;
        serial.deviceSends(c.elevation ? 6 : 5, c.reply);
        EXPECT_EQ(told(back), 1u) << c.port;
    }
}

// The antenna window says in words when what it shows is not the unit's now,
// and greys the needles, until the unit answers again.
TEST_F(ControllerLinkTest, TheWindowShowsWhetherThePositionIsLive) {
    activeAntennaRecord(state()).name = "Antenna 1";
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    state().unitPhase = UnitPhase::Normal;
    // The title shows the position without a note while the unit answers.
    serial.deviceSends(5, "+0200+0000\r\n");
    link().showReach();
    EXPECT_EQ(antenna().form.caption, "Antenna 1 @ 200º");
    EXPECT_TRUE(antenna().AG_Az.live);

    // Twelve poll intervals without a reply make the unit silent. The title then adds "(not live:
    // …)" with the reason from reach(), and both needles are greyed.
    loop.advance(12 * timers().TmrAz->interval());  // the unit is silent
    link().showReach();
    EXPECT_EQ(antenna().form.caption, "Antenna 1 @ 200º (not live: " + link().reach().why + ")");
    EXPECT_NE(antenna().form.caption.find("does not answer"), std::string::npos);
    EXPECT_FALSE(antenna().AG_Az.live);
    EXPECT_FALSE(antenna().AG_EL.live);

    // A closed port gives "is closed" as the reason.
    serial.unplug(5);
    link().showReach();
    EXPECT_NE(antenna().form.caption.find("is closed"), std::string::npos)
        << antenna().form.caption;
    EXPECT_FALSE(antenna().AG_Az.live);

    serial.addDevice(5);
    ports().openAzimuthPort();
    link().showReach();
    // The port is open again but the unit has not replied yet, so the display stays not live.
    EXPECT_FALSE(antenna().AG_Az.live);  // open, but nothing from the unit yet
    // Reopening starts over with the Identify poll, so the phase is set back to Normal for the
    // position line to be read.
    state().unitPhase = UnitPhase::Normal;
    serial.deviceSends(5, "+0201+0000\r\n");
    link().showReach();
    EXPECT_EQ(antenna().form.caption, "Antenna 1 @ 201º");
    EXPECT_TRUE(antenna().AG_Az.live);
}

TEST_F(ControllerLinkTest, TheTitleDropsTheElevationWithAModelWithout) {
    activeAntennaRecord(state()).name = "Antenna 1";
    useModel(RotatorModel::AzimuthElevation);
    openAzimuth(5);
    openElevation(6);
    serial.deviceSends(5, stx("A,?,200,."));
    serial.deviceSends(6, stx("A,?,10,."));
    link().showReach();
    ASSERT_EQ(antenna().form.caption, "Antenna 1 @ 200º | 10º");
    // Changing the model to Azimuth alone rewrites the title at once without the elevation, with
    // no new reply needed.
    useModel(RotatorModel::Azimuth);
    EXPECT_EQ(antenna().form.caption, "Antenna 1 @ 200º");
}

TEST_F(ControllerLinkTest, LineEventsAreTracedWithTheirNames) {
    useModel(RotatorModel::Azimuth);
    openAzimuth(5);
    // Each line event is traced under the AZIM prefix with its com event name.
    serial.deviceSignals(5, comm::kEvCTS);
    serial.deviceSignals(5, comm::kEventOverrun);
    const std::string trace = traceFile();
    EXPECT_NE(trace.find("AZIM > RX: comEvCTS"), std::string::npos);
    EXPECT_NE(trace.find("AZIM > RX: comEventOverrun"), std::string::npos);
}

}  // namespace
}  // namespace kolt
