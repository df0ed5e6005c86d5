#pragma once

#include "hub/board/BoardIo.h"
#include "hub/board/BoardSettings.h"

namespace kolt {

// The board's pointing loop: a target angle becomes a target ADC count, and
// each step switches the relays towards it, stops within the tolerance,
// counts its attempts and reverses with a pause.
class BoardLoop {
  public:
    struct AxisLoop {
        int targetAdc = 0;
        int attempts = 0;
        int distance = 0;
    };

    BoardLoop(BoardIo& io, BoardSettings& settings) : io_(io), settings_(settings) {}

    static int azimuthAngleToAdc(double angle, const BoardAxisSettings& axis);
    static int elevationAngleToAdc(double angle, const BoardAxisSettings& axis);

    void startAzimuth(double angle);
    void startElevation(double angle);
    void stopAzimuth();
    void stopElevation();

    void azimuthStep();
    void elevationStep();

    // How closely the next tick should watch an axis: 0 at rest, 1 within
    // 9 counts, 3 from 60 counts on, 2 between.
    static int speedClass(bool active, int distance);

    const AxisLoop& azimuth() const { return azimuth_; }
    const AxisLoop& elevation() const { return elevation_; }

  private:
    enum class Wanted { None, Up, Down };  // up: clockwise, or the elevation up
    Wanted wanted(AxisLoop& axis, int reading, int tolerance, int maxAttempts);

    BoardIo& io_;
    BoardSettings& settings_;
    AxisLoop azimuth_;
    AxisLoop elevation_;
};

}  // namespace kolt
