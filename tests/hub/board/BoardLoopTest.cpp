// The board's pointing loop: target counts, the control steps' tables, and
// whole movements on the simulated board.

#include <gtest/gtest.h>

#include "hub/board/BoardLoop.h"
#include "platform/SimulatedBoard.h"
#include "platform/fake/VirtualEventLoop.h"

namespace kolt {
namespace {

BoardAxisSettings axis(int min, int max, int total, int left) {
    BoardAxisSettings a;
    a.adMin = min;
    a.adMax = max;
    a.rotationAngle = total;
    a.leftAngle = left;
    return a;
}

TEST(AngleToAdcTest, TargetsAreCountsBetweenTheCalibratedEnds) {
    struct Case {
        BoardAxisSettings a;
        double angle;
        int azimuth;
        int elevation;
    };
    for (const Case& c : {
             Case{axis(0, 1000, 360, 0), 90, 250, 250},
             Case{axis(0, 1000, 360, 180), 90, 750, 0},     // d = 270; elevation: d = 0
             Case{axis(100, 900, 180, 0), 200, 989, 900},   // limited to the ends (elevation)
             Case{axis(100, 900, 180, 0), -10, 1023, 100},  // azimuth: d = 350
             Case{axis(0, 1023, 360, 0), 400, 1023, 1023},
             Case{axis(0, 1000, 360, 0), 0.45, 1, 1},  // 1.25 counts, to the nearest
             Case{axis(0, 1000, 400, 0), 1, 2, 2},     // 2.5: halves to even
         }) {
        EXPECT_EQ(BoardLoop::azimuthAngleToAdc(c.angle, c.a), c.azimuth) << c.angle;
        EXPECT_EQ(BoardLoop::elevationAngleToAdc(c.angle, c.a), c.elevation) << c.angle;
    }
}

// The loop on a board whose readings the test sets.
class RecordedReadings : public ParallelPort {
  public:
    bool open(unsigned) override { return true; }
    bool isOpen() const override { return true; }
    const std::string& error() const override { return error_; }
    std::uint8_t read(unsigned) override { return 0; }
    void write(unsigned, std::uint8_t) override { ++writes; }
    int writes = 0;

  private:
    std::string error_;
};

struct BoardLoopTest : ::testing::Test {
    BoardLoopTest() {
        settings.azimuth = axis(0, 1023, 360, 0);
        settings.azimuth.delayTimer = 2;
        settings.azimuthTolerance = 5;
        settings.elevationTolerance = 5;
    }
    // One tick's step with the azimuth at this reading.
    AzimuthMotor azStep(int reading) {
        io.azimuthAdc = reading;
        loop.azimuthStep();
        return io.azimuthState;
    }
    ElevationMotor elStep(int reading) {
        io.elevationAdc = reading;
        loop.elevationStep();
        return io.elevationState;
    }
    VirtualEventLoop clock;
    RecordedReadings port;
    BoardSettings settings;
    BoardIo io{port, clock, settings};
    BoardLoop loop{io, settings};
};

TEST_F(BoardLoopTest, ANormalApproachPreparesTurnsArrivesAndRests) {
    io.azimuthAdc = 500;
    loop.startAzimuth(503 * 360.0 / 1023);  // target 503
    ASSERT_EQ(loop.azimuth().targetAdc, 503);
    EXPECT_EQ(io.azimuthState, AzimuthMotor::Ready);  // the first step only prepares
    EXPECT_TRUE(io.azimuthPointing);
    EXPECT_EQ(azStep(500), AzimuthMotor::TurningCw);
    EXPECT_EQ(loop.azimuth().distance, 3);
    EXPECT_EQ(loop.azimuth().attempts, 0);
    const std::int64_t t = clock.elapsedMs();
    EXPECT_EQ(azStep(502), AzimuthMotor::Ready);  // the first arrival, with a pause
    EXPECT_EQ(loop.azimuth().attempts, 1);
    EXPECT_EQ(clock.elapsedMs() - t, 200);
    EXPECT_EQ(azStep(503), AzimuthMotor::Idle);
    EXPECT_TRUE(io.azimuthPointing);
    EXPECT_EQ(azStep(503), AzimuthMotor::Idle);
    EXPECT_FALSE(io.azimuthPointing);
}

TEST_F(BoardLoopTest, AnOvershootWhileTurningCountsAnAttemptAndReversesThroughReady) {
    io.azimuthAdc = 500;
    loop.startAzimuth(600 * 360.0 / 1023 + 0.1);
    ASSERT_EQ(loop.azimuth().targetAdc, 600);
    EXPECT_EQ(azStep(500), AzimuthMotor::TurningCw);
    // Past the target by more than the tolerance before an arrival was seen.
    const std::int64_t t = clock.elapsedMs();
    EXPECT_EQ(azStep(620), AzimuthMotor::Ready);
    EXPECT_EQ(loop.azimuth().attempts, 1);
    EXPECT_EQ(clock.elapsedMs() - t, 200);
    EXPECT_EQ(azStep(615), AzimuthMotor::TurningCcw);
    // An arrival within the tolerance after that counts as one more attempt.
    EXPECT_EQ(azStep(604), AzimuthMotor::Ready);
    EXPECT_EQ(loop.azimuth().attempts, 2);
}

TEST_F(BoardLoopTest, AnOvershootAfterTheFirstArrivalStartsTheOtherWayFromReady) {
    io.azimuthAdc = 500;
    loop.startAzimuth(600 * 360.0 / 1023 + 0.1);
    azStep(500);
    EXPECT_EQ(azStep(599), AzimuthMotor::Ready);  // first arrival
    // It coasted on beyond the tolerance.
    EXPECT_EQ(azStep(612), AzimuthMotor::TurningCcw);
    EXPECT_EQ(loop.azimuth().attempts, 1);
}

TEST_F(BoardLoopTest, TheAttemptsLimitStopsTheLoopWhereverTheAntennaIs) {
    settings.azimuth.maxRetray = 1;
    io.azimuthAdc = 500;
    loop.startAzimuth(600 * 360.0 / 1023 + 0.1);
    azStep(500);
    EXPECT_EQ(azStep(599), AzimuthMotor::Ready);
    ASSERT_EQ(loop.azimuth().attempts, 1);
    // Far off again, but no retry: to rest and finished.
    EXPECT_EQ(azStep(640), AzimuthMotor::Idle);
    EXPECT_EQ(azStep(640), AzimuthMotor::Idle);
    EXPECT_FALSE(io.azimuthPointing);
}

TEST_F(BoardLoopTest, AStopEndsThePointingAndDropsTheRelays) {
    io.azimuthAdc = 500;
    loop.startAzimuth(10);
    azStep(500);
    ASSERT_EQ(io.azimuthState, AzimuthMotor::TurningCcw);
    loop.stopAzimuth();
    EXPECT_FALSE(io.azimuthPointing);
    EXPECT_EQ(io.azimuthState, AzimuthMotor::Idle);
    // A step after the stop leaves the relays at rest.
    EXPECT_EQ(azStep(500), AzimuthMotor::Idle);
}

TEST_F(BoardLoopTest, TheElevationStepFollowsItsOwnTable) {
    settings.model = 2;
    settings.elevation = axis(0, 1023, 180, 0);
    io.elevationAdc = 100;
    loop.startElevation(45);  // 255.75 -> 256
    ASSERT_EQ(loop.elevation().targetAdc, 256);
    EXPECT_EQ(io.elevationState, ElevationMotor::Hold);
    EXPECT_EQ(elStep(100), ElevationMotor::Up);
    EXPECT_EQ(elStep(200), ElevationMotor::Up);
    // Overshot while moving: an attempt, hold, then straight down next tick.
    EXPECT_EQ(elStep(280), ElevationMotor::Hold);
    EXPECT_EQ(loop.elevation().attempts, 1);
    EXPECT_EQ(elStep(280), ElevationMotor::Down);
    // Within the tolerance: hold one tick with the pattern in place, then stop.
    EXPECT_EQ(elStep(259), ElevationMotor::Hold);
    EXPECT_EQ(elStep(258), ElevationMotor::Idle);
    EXPECT_TRUE(io.elevationPointing);
    EXPECT_EQ(elStep(258), ElevationMotor::Idle);
    EXPECT_FALSE(io.elevationPointing);
}

TEST(BoardSpeedTest, TheNextTickComesSoonerTheNearerTheTarget) {
    EXPECT_EQ(BoardLoop::speedClass(false, 3), 0);
    EXPECT_EQ(BoardLoop::speedClass(true, 9), 1);
    EXPECT_EQ(BoardLoop::speedClass(true, 10), 2);
    EXPECT_EQ(BoardLoop::speedClass(true, 59), 2);
    EXPECT_EQ(BoardLoop::speedClass(true, 60), 3);
}

// Whole movements on the simulated rotator, read and stepped as the board
// timer does.
struct SimulatedMovementTest : ::testing::Test {
    SimulatedMovementTest() {
        board.open(888);
        settings.model = 2;
        settings.azimuthTolerance = toleranceCounts(settings.azimuth);
        settings.elevationTolerance = toleranceCounts(settings.elevation);
    }
    // Ticks until both axes rest, at most a minute and a half of board time.
    void run() {
        for (int i = 0; i < 900 && (io.azimuthPointing || io.elevationPointing); ++i) {
            clock.advance(100);
            io.readAdc(false);
            if (io.azimuthPointing) loop.azimuthStep();
            if (io.elevationPointing) loop.elevationStep();
        }
        // The rotator coasts to a stop after its relays drop.
        clock.advance(2000);
        io.readAdc(false);
    }
    VirtualEventLoop clock;
    SimulatedBoard board{clock};
    BoardSettings settings;
    BoardIo io{board, clock, settings};
    BoardLoop loop{io, settings};
};

TEST_F(SimulatedMovementTest, TheAzimuthArrivesWithinTheToleranceBothWays) {
    for (const double target : {90.0, 300.0, 45.0, 200.0}) {
        io.readAdc(false);
        loop.startAzimuth(target);
        run();
        EXPECT_FALSE(io.azimuthPointing);
        EXPECT_EQ(io.azimuthState, AzimuthMotor::Idle);
        EXPECT_NEAR(io.azimuthPosition, target, settings.azimuth.resolution) << target;
    }
}

TEST_F(SimulatedMovementTest, ATargetBeyondTheEndOfTravelStopsAtTheEnd) {
    settings.azimuth.adMax = 900;
    settings.azimuth.rotationAngle = 300;
    io.readAdc(false);
    loop.startAzimuth(330);  // 990 counts, beyond the CW end at 900
    ASSERT_GT(loop.azimuth().targetAdc, 900);
    run();
    EXPECT_FALSE(io.azimuthPointing);
    EXPECT_GE(io.azimuthAdc, 900);
    EXPECT_LT(io.azimuthAdc, 930);  // a few degrees of overrun
}

TEST_F(SimulatedMovementTest, TheElevationArrivesUpAndDown) {
    for (const double target : {60.0, 20.0}) {
        io.readAdc(false);
        loop.startElevation(target);
        run();
        EXPECT_FALSE(io.elevationPointing);
        EXPECT_NEAR(io.elevationPosition, target, settings.elevation.resolution) << target;
    }
}

}  // namespace
}  // namespace kolt
