// Yaesu GS-232: "W" both axes, "M" azimuth, "C2" and "C" position, "S"
// stop, and the manual moves "L", "R", "U", "D".

#include <cmath>

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/emulation/Emulations.h"

namespace kolt {

namespace {

// What a position report gives: the bearing and the elevation, or the last
// targets while simulating.
double reportedAzimuth(EmulationHost& host) {
    return host.simulateAz() ? host.pointing().lastTarget(Axis::Azimuth).value_or(0)
                             : host.antennaAzimuth();
}

double reportedElevation(EmulationHost& host) {
    return host.simulateEl() ? host.pointing().lastTarget(Axis::Elevation).value_or(0)
                             : host.elevation();
}

// "C2" (with the elevation) or "C" in the answer form the client expects.
std::string positionAnswer(EmulationHost& host, bool withElevation) {
    const std::string az = threeDigitValue(reportedAzimuth(host));
    if (host.gs232Answer() == Gs232Answer::B) {
        return "AZ=" + az +
               (withElevation ? "  EL=" + threeDigitValue(reportedElevation(host)) : "");
    }
    return "+0" + az + (withElevation ? "+0" + threeDigitValue(reportedElevation(host)) : "");
}

void pointBoth(std::string_view line, int w, EmulationHost& host) {
    const int s = findText(line, " ", w + 1);
    if (s == 0) return;
    if (!host.passUpdateFilter()) return;

    // A value that cannot be read goes to the pointing, which refuses it
    // and says so; the thresholds are for numbers.
    const double a = readNumberOrNaN(midText(line, w + 1, s - 1).value_or(""));
    const int azThreshold = host.azUpdateThreshold();
    // At least the threshold for the azimuth, more than it for the elevation.
    if ((a >= 0 && a <= 360 && std::abs(a - host.antennaAzimuth()) >= azThreshold) ||
        azThreshold == 0 || std::isnan(a)) {
        host.restartIdleCount();
        host.pointing().point(Axis::Azimuth, a);
    }
    const double e = readNumberOrNaN(midToEnd(line, s + 1));
    const int elThreshold = host.elUpdateThreshold();
    if ((e >= 0 && e <= 180 && std::abs(e - host.elevation()) > elThreshold) || elThreshold == 0 ||
        std::isnan(e)) {
        host.pointing().point(Axis::Elevation, e);
    }
}

}  // namespace

void interpretGs232(std::string_view line, EmulationHost& host) {
    if (const int w = findText(line, "W"); w > 0) {
        pointBoth(line, w, host);
        return;
    }
    if (const int m = findText(line, "M"); m > 0) {
        host.restartIdleCount();
        if (!host.passUpdateFilter()) return;
        host.pointing().point(Axis::Azimuth, readNumberOrNaN(midToEnd(line, m + 1)));
        return;
    }
    // A report that is the operator's simulated preset is answered whatever
    // the link; one of the rotator's position only while it is known.
    if (containsText(line, "C2")) {
        if ((host.simulateAz() && host.simulateEl()) || host.positionKnown())
            host.answer(positionAnswer(host, true));
        return;
    }
    if (containsText(line, "C")) {
        if (host.simulateAz() || host.positionKnown()) host.answer(positionAnswer(host, false));
        return;
    }
    if (containsText(line, "S")) {
        host.pointing().haltAll();
        return;
    }
    // Manual turns, for a unit that has them.
    const struct {
        const char* letter;
        Turn turn;
    } turns[] = {{"L", Turn::Left}, {"R", Turn::Right}, {"U", Turn::Up}, {"D", Turn::Down}};
    for (const auto& t : turns) {
        if (containsText(line, t.letter)) host.pointing().turn(t.turn);
    }
}

}  // namespace kolt
