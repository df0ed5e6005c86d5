// ORION M2: an empty line asks for the position; "A" and "E" point and pick
// the axis that "+", "-" and bare numbers act on; "S" stops.

#include <limits>

#include <cmath>
#include <optional>

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/emulation/Emulations.h"

namespace kolt {

namespace {

// A value that cannot be read goes to the pointing, which refuses it and
// says so.
void pointAzimuth(double v, EmulationHost& host) {
    if (std::isnan(v)) {
        host.pointing().point(Axis::Azimuth, v);
        return;
    }
    if (v < 0 || v > 360) return;
    host.restartIdleCount();
    host.requestedAz() = wholeValue(v);
    host.pointing().point(Axis::Azimuth, host.requestedAz());
}

// Out of range, the elevation asked for becomes 0 and nothing moves.
void pointElevation(double v, EmulationHost& host) {
    if (std::isnan(v)) {
        host.pointing().point(Axis::Elevation, v);
        return;
    }
    if (v < 0 || v > 180) {
        host.requestedEl() = 0;
        return;
    }
    host.restartIdleCount();
    host.requestedEl() = wholeValue(v);
    host.pointing().point(Axis::Elevation, host.requestedEl());
}

// The last target of an axis as the report gives it; empty before the first.
std::string targetText(EmulationHost& host, Axis axis) {
    const std::optional<double> target = host.pointing().lastTarget(axis);
    return target ? plainNumberText(*target) : std::string();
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
            host.answer("A" + targetText(host, Axis::Azimuth) + " E" +
                        targetText(host, Axis::Elevation) + " 5 MV\r");
        return;
    }
    const std::size_t n = line.size();
    switch (line.front()) {
        case 'S':
            if (n == 1) host.pointing().stop(Axis::Azimuth);
            return;
        case 'A':
            host.memory().orionAxis = OrionAxis::Azimuth;
            if (n >= 2) pointAzimuth(readNumberOrNaN(midToEnd(line, 2)), host);
            return;
        case 'E':
            host.memory().orionAxis = OrionAxis::Elevation;
            if (n >= 2) pointElevation(readNumberOrNaN(midToEnd(line, 2)), host);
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
