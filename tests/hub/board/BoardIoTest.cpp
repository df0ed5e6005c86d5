// The board's registers, readings, positions and relay patterns.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hub/board/BoardIo.h"
#include "platform/SimulatedBoard.h"
#include "platform/fake/VirtualEventLoop.h"

namespace kolt {
namespace {

// A parallel port that records every access; the status register gives a
// fixed byte, the others what was last written.
class RecordingPort : public ParallelPort {
  public:
    bool open(unsigned) override { return true; }
    bool isOpen() const override { return true; }
    const std::string& error() const override { return error_; }
    // Address 889 gives the fixed status byte, 890 the control shadow and every other address the
    // data shadow; each read is logged as R and the address.
    std::uint8_t read(unsigned address) override {
        log.push_back("R " + std::to_string(address));
        if (address == 889) return status;
        return address == 890 ? control : data;
    }
    // Each write is logged as W, the decimal address and the byte in two hex digits, then kept as
    // the control byte for 890 or the data byte for any other address.
    void write(unsigned address, std::uint8_t value) override {
        char text[32];
        std::snprintf(text, sizeof text, "W %u %02X", address, value);
        log.emplace_back(text);
        (address == 890 ? control : data) = value;
    }
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        for (const auto& l : log)
            if (l[0] == 'W') out.push_back(l);
        return out;
    }
    std::uint8_t status = 0;
    std::uint8_t control = 0;
    std::uint8_t data = 0;
    std::vector<std::string> log;

  private:
    std::string error_;
};

// io is declared after the port, loop and settings, so those members exist by the time it is
// constructed from them.
struct BoardIoTest : ::testing::Test {
    VirtualEventLoop loop;
    RecordingPort port;
    BoardSettings settings;
    BoardIo io{port, loop, settings};
};

TEST_F(BoardIoTest, AReadingClocksTheAdcInTheRecordedRegisterSequence) {
    port.control = 0x0C;  // the azimuth relays at rest, kept through the reading
    const std::int64_t before = loop.elapsedMs();
    io.readAdc(false);

    // The control byte is read first and its 0C relay bits stay in every write; after 0C, 0D and
    // 0F, each of the ten bits takes a 0E write, a status read and a 0F write, and 0D comes last.
    std::vector<std::string> expected = {"R 890", "W 890 0C", "W 890 0D", "W 890 0F"};
    for (int bit = 0; bit < 10; ++bit) {
        expected.insert(expected.end(), {"W 890 0E", "R 889", "W 890 0F"});
    }
    expected.push_back("W 890 0D");
    EXPECT_EQ(port.log, expected);
    // 3 opening writes, 2 per bit for ten bits and 1 closing write make 24.
    EXPECT_EQ(port.writes().size(), 24u);
    // Three waits of a millisecond each.
    EXPECT_EQ(loop.elapsedMs() - before, 3);
}

TEST_F(BoardIoTest, TheStatusLinesGiveBothReadings) {
    struct Case {
        std::uint8_t status;
        bool ccw;
        int azimuth;
        int elevation;
    };
    // Status 0x00 reads 1023 for azimuth and 0 for elevation, 0x80 drops the azimuth to 0 and 0x88
    // also lifts the elevation to 1023, so azimuth follows bit 7 inverted and elevation bit 3 as
    // it is; the ccw flag turns the azimuth's 1023 into 0.
    for (const Case& c : {Case{0x00, false, 1023, 0}, Case{0x88, false, 0, 1023},
                          Case{0x00, true, 0, 0}, Case{0x80, false, 0, 0}}) {
        port.status = c.status;
        io.readAdc(c.ccw);
        EXPECT_EQ(io.azimuthAdc, c.azimuth) << int{c.status};
        EXPECT_EQ(io.elevationAdc, c.elevation) << int{c.status};
    }
}

TEST(BoardPositionTest, ReadingsBecomeAnglesBetweenTheCalibratedEnds) {
    struct Case {
        int min, max, total, left, reading;
        double position;
    };
    // With ends 100 and 900 over 360°, 500 is halfway, 180°; a left angle of 180 adds to that and
    // gives 360, kept as 360, while 700 gives 270 + 180 = 450, brought back to 90; 50, below the
    // CCW end, gives 0.
    for (const Case& c : {Case{100, 900, 360, 0, 500, 180.0}, Case{100, 900, 360, 180, 500, 360.0},
                          Case{100, 900, 360, 180, 700, 90.0}, Case{100, 900, 360, 0, 50, 0.0},
                          Case{0, 1023, 180, 0, 1023, 180.0}}) {
        BoardAxisSettings axis;
        axis.adMin = c.min;
        axis.adMax = c.max;
        axis.rotationAngle = c.total;
        axis.leftAngle = c.left;
        EXPECT_DOUBLE_EQ(BoardIo::positionOf(c.reading, axis, -1), c.position)
            << c.reading << " left " << c.left;
    }
    BoardAxisSettings flat;
    flat.adMin = flat.adMax = 400;
    // When both ends are equal the span is zero and the fallback passed in, 12.5, comes back
    // whatever the reading.
    EXPECT_DOUBLE_EQ(BoardIo::positionOf(700, flat, 12.5), 12.5);
}

TEST(BoardPositionTest, TheCorrectionTableIsInterpolatedBetweenItsTenDegreePoints) {
    std::array<double, kCorrectionPoints> corr{};
    corr[18] = 2;
    corr[19] = 4;
    // 185° lies halfway between point 18 (180°) and point 19 (190°), so it gains (2 + 4) / 2 = 3;
    // at 170° point 17 is zero and nothing is added.
    EXPECT_DOUBLE_EQ(BoardIo::correctedAzimuth(185.0, corr), 188.0);
    EXPECT_DOUBLE_EQ(BoardIo::correctedAzimuth(180.0, corr), 182.0);
    EXPECT_DOUBLE_EQ(BoardIo::correctedAzimuth(190.0, corr), 194.0);
    EXPECT_DOUBLE_EQ(BoardIo::correctedAzimuth(170.0, corr), 170.0);
    corr[36] = -3;
    // Point 36 stands for 360°, so the -3 there gives 357.
    EXPECT_DOUBLE_EQ(BoardIo::correctedAzimuth(360.0, corr), 357.0);
    // Beyond the table's turn nothing is corrected.
    EXPECT_DOUBLE_EQ(BoardIo::correctedAzimuth(365.0, corr), 365.0);
}

TEST(BoardReadingTest, ASimulatedBoardIsReadBitByBitIntoCorrectedPositions) {
    VirtualEventLoop loop;
    SimulatedBoard board(loop);
    ASSERT_TRUE(board.open(888));
    BoardSettings settings;
    settings.azimuth.adMin = 100;
    settings.azimuth.adMax = 900;
    settings.corrections[18] = 2;
    settings.corrections[19] = 4;
    settings.elevation.adMin = 100;
    settings.elevation.adMax = 900;
    BoardIo io(board, loop, settings);
    board.setAzimuthCounts(500);
    board.setElevationCounts(700);
    io.readAdc(false);
    EXPECT_EQ(io.azimuthAdc, 500);
    EXPECT_EQ(io.elevationAdc, 700);
    // (500 − 100) / 800 × 360 = 180, plus the 2 at point 18, gives 182; the elevation's 700 is
    // three quarters of its span and reads 135.
    EXPECT_DOUBLE_EQ(io.azimuthPosition, 182.0);
    EXPECT_DOUBLE_EQ(io.elevationPosition, 135.0);
    // Positions keep one decimal.
    board.setAzimuthCounts(312);
    io.readAdc(false);
    // (312 − 100) / 800 × 360 = 95.4, with no correction set near 90°.
    EXPECT_DOUBLE_EQ(io.azimuthPosition, 95.4);
    io.readAdc(true);
    // With the ccw flag the azimuth count is inverted: 1023 − 312 = 711.
    EXPECT_EQ(io.azimuthAdc, 711);
}

TEST_F(BoardIoTest, EachMotorOperationWritesItsBitPatterns) {
    struct Case {
        const char* name;
        int model;
        std::uint8_t control;
        std::uint8_t dataShadowFrom;  // reached by an elevation operation first
        std::function<void(BoardIo&)> setUp;
        std::function<void(BoardIo&)> run;
        std::vector<std::string> writes;
    };
    const auto none = [](BoardIo&) {};
    // Each case gives the model, the control byte the port starts with, the operations that set
    // the state up and the one whose writes are compared; control writes go to 890 and data writes
    // to 888.
    const std::vector<Case> cases = {
        {"ready, one axis",
         1,
         0x0F,
         0,
         none,
         [](BoardIo& b) { b.azimuthReady(); },
         {"W 890 0B", "W 890 0B", "W 888 F5"}},
        {"ready, two axes",
         2,
         0x04,
         0,
         [](BoardIo& b) { b.elevationDown(); },
         [](BoardIo& b) { b.azimuthReady(); },
         {"W 890 00", "W 890 08", "W 888 7F"}},
        {"ccw", 1, 0x00, 0, none, [](BoardIo& b) { b.turnCcw(); }, {"W 890 08", "W 890 0C"}},
        {"cw", 1, 0x0F, 0, none, [](BoardIo& b) { b.turnCw(); }, {"W 890 0B", "W 890 03"}},
        {"stop after ccw",
         2,
         0x0C,
         0,
         [](BoardIo& b) {
             b.turnCcw();
             b.elevationDown();
         },
         [](BoardIo& b) { b.azimuthStop(); },
         {"W 890 08", "W 888 2A"}},
        {"stop after cw",
         2,
         0x00,
         0,
         [](BoardIo& b) {
             b.turnCw();
             b.elevationUp();
         },
         [](BoardIo& b) { b.azimuthStop(); },
         {"W 890 08", "W 888 22"}},
        {"stop at rest", 1, 0x08, 0, none, [](BoardIo& b) { b.azimuthStop(); }, {"W 888 00"}},
        {"up",
         2,
         0x00,
         0,
         [](BoardIo& b) { b.elevationDown(); },
         [](BoardIo& b) { b.elevationUp(); },
         {"W 888 22"}},
        {"down", 2, 0x00, 0, none, [](BoardIo& b) { b.elevationDown(); }, {"W 888 2A"}},
        {"elevation stop",
         2,
         0x00,
         0,
         [](BoardIo& b) { b.elevationDown(); },
         [](BoardIo& b) { b.elevationStop(); },
         {"W 888 08", "W 888 00"}},
        {"hold",
         2,
         0x00,
         0,
         [](BoardIo& b) { b.elevationDown(); },
         [](BoardIo& b) { b.elevationHold(); },
         {}},
    };
    // Each case gets its own port and BoardIo, so shadows and states from an earlier case carry
    // nothing over; the log is cleared after setUp so only the run's writes are compared.
    for (const Case& c : cases) {
        RecordingPort p;
        BoardSettings s;
        s.model = c.model;
        BoardIo b(p, loop, s);
        p.control = c.control;
        c.setUp(b);
        p.log.clear();
        c.run(b);
        EXPECT_EQ(p.writes(), c.writes) << c.name;
    }
}

TEST_F(BoardIoTest, TheMotorOperationsSetTheAxisStatesAndTheCaptions) {
    std::vector<std::pair<bool, RedCaption>> shown;
    // Records each caption report as the axis flag, true for elevation, and the caption to show
    // red.
    io.onCaptions = [&](bool el, RedCaption red) { shown.emplace_back(el, red); };
    io.azimuthReady();
    EXPECT_EQ(io.azimuthState, AzimuthMotor::Ready);
    io.turnCcw();
    EXPECT_EQ(io.azimuthState, AzimuthMotor::TurningCcw);
    io.turnCw();
    EXPECT_EQ(io.azimuthState, AzimuthMotor::TurningCw);
    io.azimuthStop();
    EXPECT_EQ(io.azimuthState, AzimuthMotor::Idle);
    io.elevationUp();
    io.elevationDown();
    io.elevationHold();
    EXPECT_EQ(io.elevationState, ElevationMotor::Hold);
    io.elevationStop();
    EXPECT_EQ(io.elevationState, ElevationMotor::Idle);
    const std::vector<std::pair<bool, RedCaption>> expected = {
        {false, RedCaption::Second}, {false, RedCaption::First}, {false, RedCaption::None},
        {true, RedCaption::Second},  {true, RedCaption::First},  {true, RedCaption::None}};
    // Eight calls give six reports, three per axis in the order Second, First, None.
    EXPECT_EQ(shown, expected);
}

TEST_F(BoardIoTest, TheStopPausesForTheDelayTimerOnlyAfterATurn) {
    // The azimuth delay counts in 100 ms, so 7 makes a 700 ms pause, taken only when the stop
    // follows a turn; a stop from Ready returns at once.
    settings.azimuth.delayTimer = 7;
    io.azimuthReady();
    std::int64_t t = loop.elapsedMs();
    io.azimuthStop();
    EXPECT_EQ(loop.elapsedMs() - t, 0);
    io.azimuthReady();
    io.turnCw();
    t = loop.elapsedMs();
    io.azimuthStop();
    EXPECT_EQ(loop.elapsedMs() - t, 700);
    // The elevation delay counts in 10 ms: 3 makes elevationUp wait 30 ms.
    settings.elevation.delayTimer = 3;
    t = loop.elapsedMs();
    io.elevationUp();
    EXPECT_EQ(loop.elapsedMs() - t, 30);
}

TEST_F(BoardIoTest, AUsbAdapterIsSparedRepeatsOfTheSamePattern) {
    struct Case {
        const char* name;
        std::function<void(BoardIo&)> op;
        int writingCalls;  // of five calls in a row
    };
    // writingCalls is how many of five identical calls still write with the USB adapter: two for
    // each operation but three for the azimuth stop; without the adapter all five write.
    const std::vector<Case> cases = {
        {"cw", [](BoardIo& b) { b.turnCw(); }, 2},
        {"ccw", [](BoardIo& b) { b.turnCcw(); }, 2},
        {"ready", [](BoardIo& b) { b.azimuthReady(); }, 2},
        {"stop", [](BoardIo& b) { b.azimuthStop(); }, 3},
        {"up", [](BoardIo& b) { b.elevationUp(); }, 2},
        {"down", [](BoardIo& b) { b.elevationDown(); }, 2},
        {"elevation stop", [](BoardIo& b) { b.elevationStop(); }, 2},
    };
    for (const bool usb : {true, false}) {
        for (const Case& c : cases) {
            RecordingPort p;
            BoardSettings s;
            s.usbAdapter = usb;
            BoardIo b(p, loop, s);
            // From another state, so the first call is no repeat.
            b.azimuthState = AzimuthMotor::Ready;
            // Ready is the state the ready case would repeat, so that case starts from Idle
            // instead.
            if (std::string(c.name) == "ready") b.azimuthState = AzimuthMotor::Idle;
            b.elevationState = ElevationMotor::Hold;
            int writing = 0;
            for (int i = 0; i < 5; ++i) {
                p.log.clear();
                c.op(b);
                if (!p.writes().empty()) ++writing;
            }
            EXPECT_EQ(writing, usb ? c.writingCalls : 5) << c.name << (usb ? " usb" : "");
        }
    }
    // Another operation in between starts the count again.
    settings.usbAdapter = true;
    io.turnCw();
    io.turnCw();
    io.turnCw();
    // After three CW turns, a Ready in between makes the next CW turn write again.
    io.azimuthReady();
    port.log.clear();
    io.turnCw();
    EXPECT_FALSE(port.writes().empty());
}

TEST_F(BoardIoTest, AMotorAtItsEndOfTravelIsStoppedByTheReading) {
    settings.azimuth.adMax = 1000;
    settings.azimuth.delayTimer = 0;
    io.azimuthPointing = true;
    io.azimuthReady();
    io.turnCw();
    // 1023 is above the CW end of 1000 while turning CW, so the reading stops the motor and ends
    // the pointing.
    port.status = 0x00;  // 1023: beyond the CW end
    io.readAdc(false);
    EXPECT_EQ(io.azimuthState, AzimuthMotor::Idle);
    EXPECT_FALSE(io.azimuthPointing);

    // Turning away from an end is not stopped there.
    io.azimuthPointing = true;
    io.azimuthReady();
    io.turnCcw();
    // The same 1023 while turning CCW moves away from the CW end and leaves the motor turning.
    io.readAdc(false);
    EXPECT_EQ(io.azimuthState, AzimuthMotor::TurningCcw);

    // With model 2 and the elevation's low end at 10, a downward move that reads 0 is stopped the
    // same way.
    settings.model = 2;
    settings.elevation.adMin = 10;
    io.elevationPointing = true;
    io.elevationDown();
    io.readAdc(false);  // elevation 0, below its low end
    EXPECT_EQ(io.elevationState, ElevationMotor::Idle);
    EXPECT_FALSE(io.elevationPointing);
}

}  // namespace
}  // namespace kolt
