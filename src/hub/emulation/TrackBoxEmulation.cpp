// TrackBox: a greeting when the port opens, "Q" for its prompt, and
// "AZ" ... "_" "EL" ... to point.

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/emulation/Emulations.h"

namespace kolt {

void greetTrackBox(EmulationHost& host) {
    host.answer("TrackBox >>\n");
    host.answer("Select [1-8,S,M]:");
}

void interpretTrackBox(std::string_view line, EmulationHost& host) {
    if (containsText(line, "Q")) host.answer("Comando:");
    if (const int p = findText(line, "AZ"); p > 0) {
        host.restartIdleCount();
        const int u = findText(line, "_", p + 2);
        // Without "_" it points again to the last target.
        PointingPort& pointing = host.pointing();
        if (const auto value = midText(line, p + 2, u - 1 - p)) {
            pointing.point(Axis::Azimuth, readNumberOrNaN(*value));
        } else if (const auto target = pointing.lastTarget(Axis::Azimuth)) {
            pointing.point(Axis::Azimuth, *target);
        }
    }
    if (const int q = findText(line, "EL"); q > 0) {
        host.restartIdleCount();
        host.pointing().point(Axis::Elevation, readNumberOrNaN(midToEnd(line, q + 2)));
    }
}

}  // namespace kolt
