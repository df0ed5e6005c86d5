/*
 * Turns target angles into target ADC counts and steps each axis towards its target once per call,
 * using the readings BoardIo last stored. An axis always passes through an intermediate state on
 * its way to a move. For azimuth that is Ready between idle or running and the other direction,
 * and for elevation it is Hold. A reversal counts as an attempt. Arrivals within the tolerance
 * count as attempts, and once maxRetray is reached, wanted() asks for no further movement. With no
 * movement wanted, each step brings the axis one state closer to idle and clears its pointing flag
 * on reaching it.
 */
#include "hub/board/BoardLoop.h"

#include <algorithm>
#include <cstdlib>

#include "common/NumericText.h"

namespace kolt {

namespace {

// Scales degrees into counts above adMin. With adMin 20, adMax 1000 and rotation 360, 270 degrees
// gives 20 + round(980*270/360) = 755.
int span(const BoardAxisSettings& axis, double d) {
    if (axis.rotationAngle == 0) return axis.adMin;
    return axis.adMin +
           static_cast<int>(roundHalfEven((axis.adMax - axis.adMin) * d / axis.rotationAngle));
}

}  // namespace

// A target beyond the CW end stands as it is: the end-of-travel stop ends
// such a movement.
int BoardLoop::azimuthAngleToAdc(double angle, const BoardAxisSettings& axis) {
    double d = angle - axis.leftAngle;
    // Measured clockwise from leftAngle, so with a left angle of 180, a target of 90 becomes 270
    // degrees of travel.
    if (d < 0) d += 360;
    return std::clamp(span(axis, d), 0, 1023);
}

int BoardLoop::elevationAngleToAdc(double angle, const BoardAxisSettings& axis) {
    double d = angle - axis.leftAngle;
    // Elevation doesn't wrap: a target below the low angle is held at the low end, and the result
    // is kept between the two calibrated ends.
    if (d < 0) d = 0;
    return std::clamp(span(axis, d), std::min(axis.adMin, axis.adMax),
                      std::max(axis.adMin, axis.adMax));
}

void BoardLoop::startAzimuth(double angle) {
    azimuth_.targetAdc = azimuthAngleToAdc(angle, settings_.azimuth);
    azimuth_.attempts = 0;
    io_.azimuthPointing = true;
    azimuthStep();
    // An arrival found at once is finished by the next tick.
    io_.azimuthPointing = true;
}

void BoardLoop::startElevation(double angle) {
    elevation_.targetAdc = elevationAngleToAdc(angle, settings_.elevation);
    elevation_.attempts = 0;
    io_.elevationPointing = true;
    elevationStep();
    io_.elevationPointing = true;
}

void BoardLoop::stopAzimuth() {
    io_.azimuthPointing = false;
    io_.azimuthStop();
}

void BoardLoop::stopElevation() {
    io_.elevationStop();
    io_.elevationPointing = false;
}

BoardLoop::Wanted BoardLoop::wanted(AxisLoop& axis, int reading, int tolerance, int maxAttempts) {
    const int t = axis.targetAdc;
    // Up means a higher count is needed. Distance is kept so that speedClass can be fed from it.
    Wanted w = reading < t ? Wanted::Up : reading > t ? Wanted::Down : Wanted::None;
    axis.distance = std::abs(t - reading);
    if (axis.attempts >= maxAttempts) w = Wanted::None;
    // The first arrival needs a distance of 2 counts or less. After that, each settle within the
    // tolerance counts as a further attempt, and a step that settles asks for no movement even
    // when attempts are below the limit.
    if (axis.attempts == 0 && axis.distance <= 2) {
        axis.attempts = 1;  // the first arrival
        w = Wanted::None;
    } else if (axis.attempts > 0 && axis.distance <= tolerance) {
        ++axis.attempts;
        w = Wanted::None;
    }
    return w;
}

void BoardLoop::azimuthStep() {
    Wanted w =
        wanted(azimuth_, io_.azimuthAdc, settings_.azimuthTolerance, settings_.azimuth.maxRetray);
    // A stopped pointing forces the stop path even when the target is far away.
    if (!io_.azimuthPointing) w = Wanted::None;
    const int pause = settings_.azimuth.delayTimer * 100;
    const AzimuthMotor state = io_.azimuthState;
    switch (w) {
        case Wanted::Up:
            if (state == AzimuthMotor::Idle) {
                io_.azimuthReady();
            } else if (state == AzimuthMotor::TurningCcw) {
                ++azimuth_.attempts;
                io_.azimuthReady();
                io_.waitMs(pause);
            } else {
                io_.turnCw();
            }
            break;
        case Wanted::Down:
            if (state == AzimuthMotor::Idle) {
                io_.azimuthReady();
            } else if (state == AzimuthMotor::TurningCw) {
                ++azimuth_.attempts;
                io_.azimuthReady();
                io_.waitMs(pause);
            } else {
                io_.turnCcw();
            }
            break;
        case Wanted::None:
            // Only an idle motor ends the pointing. Ready is stopped, and a running motor goes
            // back to Ready first, so a stop takes up to two steps.
            if (state == AzimuthMotor::Idle) {
                io_.azimuthStop();
                io_.azimuthPointing = false;
            } else if (state == AzimuthMotor::Ready) {
                io_.azimuthStop();
                io_.waitMs(pause);
            } else {
                io_.azimuthReady();
                io_.waitMs(pause);
            }
            break;
    }
}

void BoardLoop::elevationStep() {
    const Wanted w = wanted(elevation_, io_.elevationAdc, settings_.elevationTolerance,
                            settings_.elevation.maxRetray);
    const ElevationMotor state = io_.elevationState;
    switch (w) {
        case Wanted::Up:
            if (state == ElevationMotor::Idle) {
                io_.elevationHold();
            } else if (state == ElevationMotor::Down) {
                ++elevation_.attempts;
                io_.elevationHold();
            } else {
                io_.elevationUp();
            }
            break;
        case Wanted::Down:
            if (state == ElevationMotor::Idle) {
                io_.elevationHold();
            } else if (state == ElevationMotor::Up) {
                ++elevation_.attempts;
                io_.elevationHold();
            } else {
                io_.elevationDown();
            }
            break;
        case Wanted::None:
            if (state == ElevationMotor::Idle) {
                io_.elevationPointing = false;
                io_.elevationStop();
            } else if (state == ElevationMotor::Hold) {
                io_.elevationStop();
            } else {
                io_.elevationHold();
            }
            break;
    }
}

// Distance is in ADC counts, as set by the last wanted() call.
int BoardLoop::speedClass(bool active, int distance) {
    if (!active) return 0;
    if (distance <= 9) return 1;
    if (distance >= 60) return 3;
    return 2;
}

}  // namespace kolt
