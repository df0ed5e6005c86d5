/*
 * A passing command starts a block and zeroes the count, and each tick while blocked adds one.
 * Reaching the limit ends the block, as does the limit being off.
 */
#include "hub/emulation/UpdateFilter.h"

namespace kolt {

bool UpdateFilter::pass(bool limitOn) {
    if (!limitOn) return true;
    if (blocked_) return false;
    ticks_ = 0;
    blocked_ = true;
    return true;
}

void UpdateFilter::tick(bool limitOn, int limitSeconds) {
    if (!limitOn || !blocked_) {
        ticks_ = 0;
        blocked_ = false;
        return;
    }
    ++ticks_;
    // A limit of 0 frees the filter at the next tick.
    if (ticks_ >= limitSeconds) {
        ticks_ = 0;
        blocked_ = false;
    }
}

std::string UpdateFilter::caption(int limitSeconds, int ticks) {
    // The seconds left, e.g. a limit of 10 after 3 ticks shows 7.
    return "Rotor update filter (" + std::to_string(limitSeconds - ticks) + ")";
}

}  // namespace kolt
