// DCU-1: "AI1" asks for the azimuth, "AP1" sets the target without moving,
// "AM1;" moves to it, and "AS1;" or a ";" alone stops it.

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
        const double v = readNumber(midText(line, p + 3, 3).value_or(""));
        if (v >= 0 && v <= 360) {
            host.requestedAz() = wholeValue(v);
            host.setPresetAz(std::to_string(host.requestedAz()));
            return;
        }
    }
    if (containsText(line, "AM1;")) {
        host.restartIdleCount();
        host.goAzimuth();
        return;
    }
    if (containsText(line, "AS1;") || line == ";") host.stopAzimuth();
}

}  // namespace kolt
