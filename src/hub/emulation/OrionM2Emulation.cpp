// ORION M2: an empty line asks for the position; "A" and "E" point and pick
// the axis that "+", "-" and bare numbers act on; "S" stops.

#include <limits>

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/emulation/Emulations.h"

namespace kolt {

namespace {

void pointAzimuth(double v, EmulationHost& host) {
    if (v < 0 || v > 360) return;
    host.restartIdleCount();
    host.requestedAz() = wholeValue(v);
    host.setPresetAz(std::to_string(host.requestedAz()));
    host.goAzimuth();
}

// Out of range, the elevation asked for becomes 0 and nothing moves.
void pointElevation(double v, EmulationHost& host) {
    if (v < 0 || v > 180) {
        host.requestedEl() = 0;
        host.setPresetEl("0");
        return;
    }
    host.restartIdleCount();
    host.requestedEl() = wholeValue(v);
    host.setPresetEl(std::to_string(host.requestedEl()));
    host.goElevation();
}

// One degree up or down on the chosen axis, held at the ends of the field.
void nudge(int step, EmulationHost& host) {
    std::int16_t& value =
        host.memory().orionAxis == OrionAxis::Azimuth ? host.requestedAz() : host.requestedEl();
    if (step > 0 && value < std::numeric_limits<std::int16_t>::max()) ++value;
    if (step < 0 && value > std::numeric_limits<std::int16_t>::min()) --value;
}

}  // namespace

void interpretOrionM2(std::string_view line, EmulationHost& host) {
    if (line.empty()) {
        if (host.positionKnown())
            host.answer("A" + host.presetAz() + " E" + host.presetEl() + " 5 MV\r");
        return;
    }
    const std::size_t n = line.size();
    switch (line.front()) {
        case 'S':
            if (n == 1) host.stopAzimuth();
            return;
        case 'A':
            host.memory().orionAxis = OrionAxis::Azimuth;
            if (n >= 2) pointAzimuth(readNumber(midToEnd(line, 2)), host);
            return;
        case 'E':
            host.memory().orionAxis = OrionAxis::Elevation;
            if (n >= 2) pointElevation(readNumber(midToEnd(line, 2)), host);
            return;
        case '+':
            nudge(1, host);
            return;
        case '-':
            nudge(-1, host);
            return;
        case 'U':
        case 'N':
            return;
        default:
            break;
    }
    if (!isNumericText(line)) return;
    const double v = readNumber(line);
    if (host.memory().orionAxis == OrionAxis::Azimuth) {
        pointAzimuth(v, host);
    } else {
        pointElevation(v, host);
    }
}

}  // namespace kolt
