// ProSisTel "D": "A?" and "B?" ask for the position, "AG" points the azimuth
// (977: stop). The STX of each frame is dropped by the line assembly.

#include <cmath>
#include <optional>
#include "common/Angles.h"

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/emulation/Emulations.h"

namespace kolt {

void interpretProsistelD(std::string_view line, EmulationHost& host) {
    const bool asked = containsText(line, "A?") || containsText(line, "B?");
    const bool known = asked && host.positionKnown();
    if (known && containsText(line, "A?"))
        host.answer(
            "\x02"
            "A,?," +
            threeDigits(host.antennaAzimuth()) + "\r");
    if (known && containsText(line, "B?"))
        host.answer(
            "\x02"
            "B,?," +
            threeDigits(host.elevation()) + "\r");
    if (containsText(line, "AG")) {
        // The value stands at fixed positions 3 to 5.
        const double v = readNumberOrNaN(midText(line, 3, 3).value_or(""));
        // A value that cannot be read goes to the pointing, which refuses it
        // and says so.
        if ((v >= 0 && v <= 360) || std::isnan(v)) {
            host.restartIdleCount();
            host.pointing().point(Axis::Azimuth, v);
        } else if (v == 977) {
            host.pointing().stop(Axis::Azimuth);
        }
    }
}

}  // namespace kolt
