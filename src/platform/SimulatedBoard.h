#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/EventLoop.h"
#include "platform/ParallelPort.h"

namespace kolt {

// A ZEB-SE board on a parallel port that is not there: two potentiometers
// read through the board's serial ADC, clocked bit by bit, and two motors
// switched by its relays. The motors start after a short delay and run on
// for a few degrees after their relays drop, as a rotator with its mass
// does. Time is the event loop's, so a test drives it with its clock.
class SimulatedBoard : public ParallelPort {
  public:
    struct Motion {
        // Full scale of the pot, in degrees of the axis.
        double spanDegrees = 360;
        double degreesPerSecond = 6;
        // From the relays closing to the rotator moving.
        int startDelayMs = 300;
        // From full speed to standstill once the relays drop.
        int coastMs = 800;
    };

    explicit SimulatedBoard(const EventLoop& clock, unsigned base = 888);

    bool open(unsigned base) override;
    bool isOpen() const override { return open_; }
    const std::string& error() const override { return error_; }
    std::uint8_t read(unsigned address) override;
    void write(unsigned address, std::uint8_t value) override;

    // The pots in ADC counts (0..1023), where the rotator stands now.
    double azimuthCounts();
    double elevationCounts();
    void setAzimuthCounts(double counts);
    void setElevationCounts(double counts);
    Motion& azimuthMotion() { return axes_[0].motion; }
    Motion& elevationMotion() { return axes_[1].motion; }
    // Which way the relays drive a motor now: -1 CCW or down, +1 CW or up, 0 off.
    int azimuthDrive() const;
    int elevationDrive() const;
    // Register writes so far, to see that a quiet board is left alone.
    std::uint64_t writes() const { return writes_; }

  private:
    struct AxisMotion {
        Motion motion;
        double counts = 0;
        double speed = 0;  // counts per second, signed
        int drive = 0;
        std::int64_t drivenSince = 0;
    };

    void advanceTo(std::int64_t now);
    void followRelays();
    static void move(AxisMotion& axis, double seconds, std::int64_t now);

    const EventLoop& clock_;
    unsigned base_;
    bool open_ = false;
    std::string error_;
    std::uint8_t data_ = 0;
    std::uint8_t control_ = 0;
    std::array<AxisMotion, 2> axes_;
    std::int64_t lastAdvance_ = 0;
    // The conversion latched when the chip was selected, and the bit shown.
    std::array<int, 2> latched_ = {0, 0};
    int bit_ = -1;
    std::uint64_t writes_ = 0;
};

}  // namespace kolt
