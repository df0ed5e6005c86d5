// Yaesu GS-232: "W" both axes, "M" azimuth, "C2" and "C" position, "S"
// stop, and the manual moves "L", "R", "U", "D".

#include <cmath>

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/emulation/Emulations.h"

namespace kolt {

namespace {

// What a position report gives: the bearing and the elevation, or the preset
// texts while simulating.
double reportedAzimuth(const EmulationHost& host) {
    return host.simulateAz() ? readNumber(host.presetAz()) : host.antennaAzimuth();
}

double reportedElevation(const EmulationHost& host) {
    return host.simulateEl() ? readNumber(host.presetEl()) : host.elevation();
}

// "C2" (with the elevation) or "C" in the answer form the client expects.
std::string positionAnswer(const EmulationHost& host, bool withElevation) {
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

    const double a = readNumber(midText(line, w + 1, s - 1).value_or(""));
    const int azThreshold = host.azUpdateThreshold();
    // At least the threshold for the azimuth, more than it for the elevation.
    if ((a >= 0 && a <= 360 && std::abs(a - host.antennaAzimuth()) >= azThreshold) ||
        azThreshold == 0) {
        host.restartIdleCount();
        host.setPresetAz(plainNumberText(a));
        host.goAzimuth();
    }
    const double e = readNumber(midToEnd(line, s + 1));
    const int elThreshold = host.elUpdateThreshold();
    if ((e >= 0 && e <= 180 && std::abs(e - host.elevation()) > elThreshold) || elThreshold == 0) {
        host.setPresetEl(plainNumberText(e));
        host.goElevation();
    }
}

void stopBoth(EmulationHost& host) {
    if (host.model() == RotatorModel::RemoteTcp) {
        host.stopAzimuth();
        if (host.remoteHasElevation()) host.stopElevation();
        return;
    }
    for (int axis = 0; axis < 2; ++axis)
        host.haltAxis(axis);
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
        host.setPresetAz(plainNumberText(readNumber(midToEnd(line, m + 1))));
        host.goAzimuth();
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
        stopBoth(host);
        return;
    }
    // Only the KOLT-USB unit has manual moves of its own.
    for (const char* letter : {"L", "R", "U", "D"}) {
        if (containsText(line, letter) && host.model() == RotatorModel::KoltUsb)
            host.sendToUnit(std::string(letter) + "\r\n", 0);
    }
}

}  // namespace kolt
