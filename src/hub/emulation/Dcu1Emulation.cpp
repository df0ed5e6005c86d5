// DCU-1: "AI1" asks for the azimuth, "AP1" sets the target without moving,
// "AM1;" moves to it, and "AS1;" or a ";" alone stops it.

#include <cmath>
#include <optional>
#include "common/Angles.h"

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/emulation/Emulations.h"

namespace kolt {

void interpretDcu1(std::string_view line, EmulationHost& host) {
    // "045;" and nothing more: a reader that takes four bytes an answer
    // would otherwise find the line ends at the head of the next one.
    if (containsText(line, "AI1")) {
        if (host.positionKnown()) host.answerAsIs(threeDigits(host.antennaAzimuth()) + ";");
        return;
    }
    if (const int p = findText(line, "AP1"); p > 0) {
        const double v = readNumberOrNaN(midText(line, p + 3, 3).value_or(""));
        if (v >= 0 && v <= 360) {
            host.requestedAz() = wholeValue(v);
            host.memory().dcuAzimuth = host.requestedAz();
            return;
        }
        // Unreadable: the next "AM1;" is refused, not sent to the last one.
        if (std::isnan(v)) {
            host.memory().dcuAzimuth = v;
            return;
        }
    }
    if (containsText(line, "AM1;")) {
        host.restartIdleCount();
        // What "AP1" set, or else where it was last pointed.
        PointingPort& pointing = host.pointing();
        if (const auto target = host.memory().dcuAzimuth ? host.memory().dcuAzimuth
                                                         : pointing.lastTarget(Axis::Azimuth))
            pointing.point(Axis::Azimuth, *target);
        host.memory().dcuAzimuth.reset();
        return;
    }
    if (containsText(line, "AS1;") || line == ";") host.pointing().stop(Axis::Azimuth);
}

}  // namespace kolt
