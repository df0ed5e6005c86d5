/*
 * Simulates the board's three registers for the rotator code that drives it over a parallel port.
 * A data or control write sets the relays and clocks the ADC, and a read returns data, one bit of
 * each latched conversion, or control. Every register access and pot reading first runs both axes
 * forward to the event loop's time, so motion between calls is worked out only when asked for.
 * followRelays records when each drive changed, and move uses that time for the start delay.
 */
#include "platform/SimulatedBoard.h"

#include <algorithm>
#include <cmath>

namespace kolt {

namespace {

constexpr double kFullScale = 1023;
constexpr std::uint8_t kClock = 0x01;
constexpr std::uint8_t kSelect = 0x02;

}  // namespace

SimulatedBoard::SimulatedBoard(const EventLoop& clock, unsigned base) : clock_(clock), base_(base) {
    // 511.5 is half of full scale, the middle of the pot's travel.
    axes_[0].counts = 511.5;  // mid travel
    axes_[1].counts = 0;
    axes_[1].motion.spanDegrees = 180;
    // Starts the simulated time at construction, so no earlier time is ever run through.
    lastAdvance_ = clock_.elapsedMs();
}

bool SimulatedBoard::open(unsigned base) {
    open_ = base == base_;
    error_ = open_ ? std::string() : "no simulated board at this address";
    return open_;
}

double SimulatedBoard::azimuthCounts() {
    advanceTo(clock_.elapsedMs());
    return axes_[0].counts;
}

double SimulatedBoard::elevationCounts() {
    advanceTo(clock_.elapsedMs());
    return axes_[1].counts;
}

void SimulatedBoard::setAzimuthCounts(double counts) {
    axes_[0].counts = std::clamp(counts, 0.0, kFullScale);
}

void SimulatedBoard::setElevationCounts(double counts) {
    axes_[1].counts = std::clamp(counts, 0.0, kFullScale);
}

int SimulatedBoard::azimuthDrive() const {
    // Data bit 0 enables the azimuth motor; control bits 2 and 3 both set turn it CCW, both clear
    // turn it CW, and a mix leaves it off.
    if ((data_ & 0x01) == 0) return 0;
    switch (control_ & 0x0C) {
        case 0x0C:
            return -1;
        case 0x00:
            return 1;
        default:
            return 0;
    }
}

int SimulatedBoard::elevationDrive() const {
    // Elevation runs only with data bits 1 and 5 both set; bit 3 then picks down.
    if ((data_ & 0x22) != 0x22) return 0;
    return (data_ & 0x08) ? -1 : 1;
}

std::uint8_t SimulatedBoard::read(unsigned address) {
    // A closed board, or an address past base + 2, reads as 0xFF and changes nothing.
    if (!open_ || address < base_ || address > base_ + 2) return 0xFF;
    advanceTo(clock_.elapsedMs());
    switch (address - base_) {
        case 0:
            return data_;
        case 1: {
            // The azimuth bit comes inverted on the busy line.
            std::uint8_t status = 0x80;
            // bit_ is -1 (unselected) or 10 (just latched) outside the data bits, so status stays
            // 0x80 with no elevation bit.
            if (bit_ >= 0 && bit_ <= 9) {
                if ((latched_[0] >> bit_) & 1) status = 0x00;
                if ((latched_[1] >> bit_) & 1) status |= 0x08;
            }
            return status;
        }
        default:
            return control_;
    }
}

void SimulatedBoard::write(unsigned address, std::uint8_t value) {
    if (!open_ || address < base_ || address > base_ + 2) return;
    advanceTo(clock_.elapsedMs());
    ++writes_;
    if (address == base_) {
        data_ = value;
    } else if (address == base_ + 2) {
        const std::uint8_t was = control_;
        // Only the low four control bits are kept.
        control_ = value & 0x0F;
        // A rising select latches both rounded counts and sets bit_ to 10. Each falling clock then
        // steps one bit lower, 9 down to 0, and stops there; dropping select resets it.
        if (!(was & kSelect) && (control_ & kSelect)) {
            for (std::size_t i = 0; i < 2; ++i)
                latched_[i] = static_cast<int>(std::lround(axes_[i].counts));
            bit_ = 10;
        } else if (!(control_ & kSelect)) {
            bit_ = -1;
        } else if ((was & kClock) && !(control_ & kClock) && bit_ > 0) {
            --bit_;
        }
    }
    // Runs after every write, so a drive change is dated at the write that made it.
    followRelays();
}

void SimulatedBoard::followRelays() {
    const std::int64_t now = clock_.elapsedMs();
    const std::array<int, 2> drives = {azimuthDrive(), elevationDrive()};
    for (std::size_t i = 0; i < 2; ++i) {
        if (drives[i] != axes_[i].drive) {
            axes_[i].drive = drives[i];
            axes_[i].drivenSince = now;
        }
    }
}

void SimulatedBoard::advanceTo(std::int64_t now) {
    // Small steps, so that a long quiet spell costs little and a start delay
    // that ends within it is seen.
    while (lastAdvance_ < now) {
        const std::int64_t step = std::min<std::int64_t>(now - lastAdvance_, 10);
        lastAdvance_ += step;
        for (AxisMotion& axis : axes_)
            move(axis, static_cast<double>(step) / 1000.0, lastAdvance_);
        // Once both axes stand still and no relay drives them, the rest of the spell is skipped in
        // one jump.
        if (axes_[0].speed == 0 && axes_[1].speed == 0 && axes_[0].drive == 0 &&
            axes_[1].drive == 0) {
            lastAdvance_ = now;
        }
    }
}

void SimulatedBoard::move(AxisMotion& axis, double seconds, std::int64_t now) {
    // Counts per second at full speed: azimuth 6 * 1023 / 360 ≈ 17.05, elevation with its 180°
    // span ≈ 34.1.
    const double full = axis.motion.degreesPerSecond * kFullScale / axis.motion.spanDegrees;
    const bool running = axis.drive != 0 && now - axis.drivenSince >= axis.motion.startDelayMs;
    const double wanted = running ? axis.drive * full : 0.0;
    // The slowdown per step is enough to stop from full speed in coastMs. With 10 ms steps and 800
    // ms, that is 80 steps.
    const double change = full * seconds * 1000.0 / std::max(1, axis.motion.coastMs);
    if (running && axis.speed * wanted >= 0) {
        axis.speed = wanted;  // the motor takes its speed at once
    } else if (axis.speed < wanted) {
        axis.speed = std::min(wanted, axis.speed + change);
    } else if (axis.speed > wanted) {
        axis.speed = std::max(wanted, axis.speed - change);
    }
    axis.counts += axis.speed * seconds;
    // At either end the axis stops dead, as at a mechanical stop.
    if (axis.counts <= 0 || axis.counts >= kFullScale) {
        axis.counts = std::clamp(axis.counts, 0.0, kFullScale);
        axis.speed = 0;  // the mechanical stop
    }
}

}  // namespace kolt
