/*
 * Drives the board through its parallel port: readAdc() clocks in both 10-bit pot readings, turns
 * them into one-decimal positions, and stops any motor that has reached a calibrated end. The
 * motor methods change relays through read-modify-write of the control register and through a
 * shadowed data byte. The data byte holds the bits of both axes, so each axis keeps the other's
 * bits. Each motor method first asks passes(), which drops a repeat of the current state once a
 * USB adapter has been sent it often enough. The methods then record the new state and report
 * caption changes through onCaptions.
 */
#include "hub/board/BoardIo.h"

#include <algorithm>
#include <cmath>

#include "common/NumericText.h"

namespace kolt {

BoardIo::BoardIo(ParallelPort& port, EventLoop& loop, BoardSettings& settings)
    : port_(&port), loop_(loop), settings_(settings) {}

// Runs pending events while it waits, so handlers, timers included, may run in the middle of any
// relay sequence that calls it. A delayTimer of 0 still waits 1 ms.
void BoardIo::waitMs(int milliseconds) {
    const int ms = std::clamp(milliseconds, 1, 10000);
    const std::int64_t start = loop_.elapsedMs();
    while (loop_.elapsedMs() - start < ms) {
        loop_.processEvents();
        loop_.pause(1);
    }
}

void BoardIo::readAdc(bool ccw) {
    const unsigned controlAddress = settings_.controlAddress();
    std::uint8_t c = port_->read(controlAddress);
    waitMs(1);
    // Clearing bit 1 and then pulsing bit 0 starts the conversion. Each loop pass then lowers bit
    // 0, samples the status byte and raises bit 0 again.
    c &= 0x0D;
    port_->write(controlAddress, c);
    waitMs(1);
    int az = 0;
    int el = 0;
    c = static_cast<std::uint8_t>((c & 0x0E) | 0x01);
    port_->write(controlAddress, c);
    waitMs(1);
    c = static_cast<std::uint8_t>((c & 0x0D) | 0x02);
    port_->write(controlAddress, c);
    for (int bit = 0; bit < 10; ++bit) {
        az *= 2;
        el *= 2;
        c &= 0x0E;
        port_->write(controlAddress, c);
        const std::uint8_t s = port_->read(settings_.statusAddress());
        // The azimuth bit is read inverted and the elevation bit is read as it is. The two shift
        // left together, so the first bit read ends as bit 9.
        if ((s & 0x80) == 0) ++az;
        if ((s & 0x08) != 0) ++el;
        c = static_cast<std::uint8_t>((c & 0x0E) | 0x01);
        port_->write(controlAddress, c);
    }
    // Mirrors the reading before the end stops and positions see it. For example, 100 becomes 923.
    if (ccw) az = 1023 - az;
    c &= 0x0D;
    port_->write(controlAddress, c);
    controlShadow_ = c;
    azimuthAdc = az;
    elevationAdc = el;

    double azPosition = positionOf(az, settings_.azimuth, azimuthPosition);
    const double elPosition = positionOf(el, settings_.elevation, elevationPosition);

    const BoardAxisSettings& a = settings_.azimuth;
    // Stops a motor only when it is running towards the end it has reached, so the motor can still
    // be driven away from that end.
    if ((az <= a.adMin && azimuthState == AzimuthMotor::TurningCcw) ||
        (az >= a.adMax && azimuthState == AzimuthMotor::TurningCw)) {
        azimuthStop();
        azimuthPointing = false;
    }
    const BoardAxisSettings& e = settings_.elevation;
    if ((el <= e.adMin && elevationState == ElevationMotor::Down) ||
        (el >= e.adMax && elevationState == ElevationMotor::Up)) {
        elevationStop();
        elevationPointing = false;
    }
    // With an uncalibrated axis, positionOf already returned the last position, which is not
    // corrected a second time.
    if (a.adMax != a.adMin) azPosition = correctedAzimuth(azPosition, settings_.corrections);
    // Rounds half-to-even at one decimal. For example, 12.25 gives 122.5, which rounds to 122 and
    // gives 12.2.
    azimuthPosition = roundHalfEven(azPosition * 10) / 10;
    elevationPosition = roundHalfEven(elPosition * 10) / 10;
}

// Scales the counts above adMin over the rotation and adds leftAngle, then wraps once past 360.
// With adMin 20, adMax 1000, rotation 360 and left 180, reading 530 gives 510*360/980+180 =
// 367.35, which wraps to 7.35.
double BoardIo::positionOf(int reading, const BoardAxisSettings& axis, double last) {
    // A calibration whose ends are one count has no angle per count.
    if (axis.adMax == axis.adMin) return last;
    int d = reading - axis.adMin;
    // A reading below adMin maps to leftAngle rather than to a negative angle.
    if (d < 0 || d > 1023) d = 0;
    double position =
        static_cast<double>(axis.rotationAngle) * d / (axis.adMax - axis.adMin) + axis.leftAngle;
    if (position > 360) position -= 360;
    return position;
}

// Interpolates between correction points 10 degrees apart. At 47.3 degrees, a = 7 and k = 4, so
// the result is 47.3 + c[4] + 7*(c[5]-c[4])/10. Points outside the array count as 0, and positions
// outside 0..360 pass through unchanged.
double BoardIo::correctedAzimuth(double position,
                                 const std::array<double, kCorrectionPoints>& corrections) {
    if (!(position >= 0 && position <= 360)) return position;
    const int a = static_cast<int>(roundHalfEven(position)) % 10;
    const int k = static_cast<int>(roundHalfEven((position - a) / 10));
    const auto at = [&](int i) {
        return i >= 0 && i < kCorrectionPoints ? corrections[static_cast<std::size_t>(i)] : 0.0;
    };
    return position + at(k) + a * (at(k + 1) - at(k)) / 10;
}

void BoardIo::control(const std::function<std::uint8_t(std::uint8_t)>& change) {
    const unsigned address = settings_.controlAddress();
    // Computes from the register as it reads now, not from controlShadow_, so bits changed
    // elsewhere are kept.
    controlShadow_ = change(port_->read(address));
    port_->write(address, controlShadow_);
}

void BoardIo::data(std::uint8_t value) {
    dataShadow_ = value;
    port_->write(settings_.baseAddress, value);
}

// A change of state always passes and resets the counter. A repeat always passes without a USB
// adapter. With one, a repeat passes only `bound` times in a row: once for most operations and
// twice for azimuthStop.
bool BoardIo::passes(bool same, int& counter, int bound) {
    if (!same) {
        counter = 0;
        return true;
    }
    if (!settings_.usbAdapter) return true;
    if (counter < bound) {
        ++counter;
        return true;
    }
    return false;
}

void BoardIo::captions(bool elevation, RedCaption red) {
    if (onCaptions) onCaptions(elevation, red);
}

void BoardIo::azimuthReady() {
    if (!passes(azimuthState == AzimuthMotor::Ready, azimuthRepeats, 1)) return;
    control([](std::uint8_t c) { return static_cast<std::uint8_t>(c & 0x0B); });
    control([](std::uint8_t c) { return static_cast<std::uint8_t>((c & 0x07) | 0x08); });
    if (settings_.model == 2) {
        data(static_cast<std::uint8_t>((dataShadow_ & 0xAA) | 0x55));
    } else {
        // An azimuth-only board leaves the shadow as it was.
        port_->write(settings_.baseAddress, 0xF5);
    }
    azimuthState = AzimuthMotor::Ready;
}

void BoardIo::turnCcw() {
    if (!passes(azimuthState == AzimuthMotor::TurningCcw, azimuthRepeats, 1)) return;
    control([](std::uint8_t c) { return static_cast<std::uint8_t>((c & 0x07) | 0x08); });
    control([](std::uint8_t c) { return static_cast<std::uint8_t>((c & 0x0B) | 0x04); });
    azimuthState = AzimuthMotor::TurningCcw;
    captions(false, RedCaption::Second);
}

void BoardIo::turnCw() {
    if (!passes(azimuthState == AzimuthMotor::TurningCw, azimuthRepeats, 1)) return;
    control([](std::uint8_t c) { return static_cast<std::uint8_t>(c & 0x0B); });
    control([](std::uint8_t c) { return static_cast<std::uint8_t>(c & 0x07); });
    azimuthState = AzimuthMotor::TurningCw;
    captions(false, RedCaption::First);
}

void BoardIo::azimuthStop() {
    if (!passes(azimuthState == AzimuthMotor::Idle, azimuthRepeats, 2)) return;
    const int pause = settings_.azimuth.delayTimer * 100;
    // A running motor is first released in its direction and then given the delay, before the data
    // byte drops its azimuth bits. An idle or ready motor skips the wait.
    if (azimuthState == AzimuthMotor::TurningCcw) {
        control([](std::uint8_t c) { return static_cast<std::uint8_t>(c & 0x0B); });
        waitMs(pause);
    } else if (azimuthState == AzimuthMotor::TurningCw) {
        control([](std::uint8_t c) { return static_cast<std::uint8_t>((c & 0x07) | 0x08); });
        waitMs(pause);
    }
    data(static_cast<std::uint8_t>(dataShadow_ & 0xBA));
    azimuthState = AzimuthMotor::Idle;
    captions(false, RedCaption::None);
}

void BoardIo::elevationUp() {
    if (!passes(elevationState == ElevationMotor::Up, elevationRepeats, 1)) return;
    data(static_cast<std::uint8_t>((dataShadow_ & 0xD5) | 0x22));
    elevationState = ElevationMotor::Up;
    captions(true, RedCaption::Second);
    // The elevation delay is in tens of milliseconds here, while the azimuth pauses use hundreds.
    waitMs(settings_.elevation.delayTimer * 10);
}

void BoardIo::elevationDown() {
    if (!passes(elevationState == ElevationMotor::Down, elevationRepeats, 1)) return;
    data(static_cast<std::uint8_t>((dataShadow_ & 0xDD) | 0x2A));
    elevationState = ElevationMotor::Down;
    captions(true, RedCaption::First);
}

void BoardIo::elevationStop() {
    if (!passes(elevationState == ElevationMotor::Idle, elevationRepeats, 1)) return;
    // Two writes in this order: the first clears bits 1 and 5 of the data byte, and the second
    // then also clears bit 3.
    data(static_cast<std::uint8_t>(dataShadow_ & 0xDD));
    data(static_cast<std::uint8_t>(dataShadow_ & 0xD5));
    elevationState = ElevationMotor::Idle;
    captions(true, RedCaption::None);
}

// Only changes the state and resets the repeat counter; no port is written, so any relay pattern
// already set stays as it is.
void BoardIo::elevationHold() {
    elevationRepeats = 0;
    elevationState = ElevationMotor::Hold;
}

}  // namespace kolt
