/*
 * Helpers shared by the unit codecs: a guarded 16-bit field reader, the controllers' elevation
 * mapping, and the addressed frame builder.
 */
#include "hub/controller/units/UnitCodec.h"

#include "common/NumericText.h"

namespace kolt {

std::optional<std::int16_t> unitNumber(std::string_view text) {
    if (!isNumericText(text)) return std::nullopt;
    return toWholeInt16(readNumber(text));
}

int controllerElevation(int reported, bool inverted) {
    // Example: a reported 200 becomes 0; inverted, that yields 90.
    if (reported > 180) reported = 0;
    return inverted ? 90 - reported : reported;
}

std::string addressedFrame(char address, std::string_view text) {
    std::string out;
    out.reserve(text.size() + 3);
    out += kStx;
    out += address;
    out += text;
    out += kCr;
    return out;
}

}  // namespace kolt
