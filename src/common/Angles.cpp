/*
 * Whole-degree helpers: wrapping a bearing into 0..359, zero-padded three-digit text, and
 * saturating a wide value into 16 bits.
 */
#include "common/Angles.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace kolt {

int wrapBearing(int degrees) {
    // The C++ remainder keeps the dividend's sign: -90 gives -90, then 270; 725 gives 5.
    const int r = degrees % 360;
    return r < 0 ? r + 360 : r;
}

std::string threeDigits(int value) {
    // The absolute value is taken on long long, so INT_MIN does not overflow.
    std::string digits = std::to_string(std::abs(static_cast<long long>(value)));
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

std::int16_t toInt16(long long value) {
    return static_cast<std::int16_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace kolt
