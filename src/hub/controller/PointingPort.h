#pragma once

#include <optional>

#include "hub/controller/units/UnitCodec.h"
#include "hub/core/LinkStatus.h"

namespace kolt {

// What the selected model may be pointed to.
struct PointingLimits {
    // Bearings of the active antenna; one outside a turn wraps into it
    // (-5 points to 355, 400 to 40).
    double minAzimuth = -360;
    double maxAzimuth = 720;
    // Below the horizon the antenna waits at it.
    double minElevation = -90;
    double maxElevation = 180;
    // The rotator has an elevation axis to point.
    bool elevation = false;
};

// The one way to point the antenna: every door, the memories, the parking and
// the operator's own controls give numbers here, and only here do they become
// the selected model's commands.
class PointingPort {
  public:
    virtual ~PointingPort() = default;

    // An azimuth is a bearing of the active antenna, an elevation in degrees.
    // A value the model cannot take (not a number, infinite, outside the
    // limits) is refused and the operator told: nothing reaches the unit.
    virtual bool point(Axis axis, double value) = 0;
    // The operator's stop: the target is gone.
    virtual void stop(Axis axis) = 0;
    // A tracking program's stop, in the words the unit has for it.
    virtual void halt(Axis axis) = 0;
    // Halts every axis the rotator has.
    virtual void haltAll() = 0;
    // Both parking positions, each on an axis the rotator has.
    virtual void park() = 0;
    // -15, -5, +5 or +15 degrees from the last step's target, or from the
    // position when no step was made in the last five seconds.
    virtual void step(int degrees) = 0;
    // False when the unit has no manual turns, or not that one.
    virtual bool turn(Turn direction) = 0;
    // The last value the axis was pointed to, as asked; none before the first.
    virtual std::optional<double> lastTarget(Axis axis) const = 0;
    virtual PointingLimits limits() const = 0;
    // Of a bearing and its reverse, the one the antenna is nearer to now: a
    // two-ended antenna may take either. A value no bearing comes back as it
    // is, for point() to refuse.
    virtual double nearerEnd(double bearing) const = 0;
};

}  // namespace kolt
