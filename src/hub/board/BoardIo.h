#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "hub/board/BoardSettings.h"
#include "platform/EventLoop.h"
#include "platform/ParallelPort.h"

namespace kolt {

enum class AzimuthMotor : std::uint8_t { Idle = 0, Ready = 1, TurningCcw = 2, TurningCw = 4 };
enum class ElevationMotor : std::uint8_t { Idle = 0, Hold = 1, Up = 8, Down = 22 };

// Which caption of an axis's dial is red while its motor runs; None: both grey.
enum class RedCaption { None, First, Second };

// The ZEB-SE board on its parallel port: the ADC reading of both pots, the
// positions they stand for, the stops at the ends of travel, and the relay
// patterns of the motors.
class BoardIo {
  public:
    BoardIo(ParallelPort& port, EventLoop& loop, BoardSettings& settings);

    // Clocks both ADC values in, most significant bit first, and turns them
    // into positions; stops a motor that has reached its end of travel.
    // ccw: the azimuth pot is wired the other way round.
    void readAdc(bool ccw);

    void azimuthReady();
    void turnCcw();
    void turnCw();
    void azimuthStop();
    void elevationUp();
    void elevationDown();
    void elevationStop();
    void elevationHold();

    void setPort(ParallelPort& port) { port_ = &port; }

    // Lets events run for about this long (1 ms to 10 s).
    void waitMs(int milliseconds);

    // Position in degrees, one decimal, with the azimuth correction applied.
    static double positionOf(int reading, const BoardAxisSettings& axis, double last);
    static double correctedAzimuth(double position,
                                   const std::array<double, kCorrectionPoints>& corrections);

    int azimuthAdc = 0;
    int elevationAdc = 0;
    double azimuthPosition = 0;
    double elevationPosition = 0;
    AzimuthMotor azimuthState = AzimuthMotor::Idle;
    ElevationMotor elevationState = ElevationMotor::Idle;
    bool azimuthPointing = false;
    bool elevationPointing = false;
    // The repeats of the same operation, counted for a USB adapter.
    int azimuthRepeats = 0;
    int elevationRepeats = 0;

    // The dial's captions follow the motors.
    std::function<void(bool elevation, RedCaption red)> onCaptions;

  private:
    // A control register write computed from the register as it reads now.
    void control(const std::function<std::uint8_t(std::uint8_t)>& change);
    void data(std::uint8_t value);
    // False when a USB adapter would be handed the same pattern once too often.
    bool passes(bool same, int& counter, int bound);
    void captions(bool elevation, RedCaption red);

    ParallelPort* port_;
    EventLoop& loop_;
    BoardSettings& settings_;
    std::uint8_t dataShadow_ = 0;
    std::uint8_t controlShadow_ = 0;
};

}  // namespace kolt
