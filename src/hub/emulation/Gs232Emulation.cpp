// Yaesu GS-232: "W" both axes, "M" azimuth, "C2" and "C" position, "S"
// stop, and the manual moves "L", "R", "U", "D".

#include <cmath>

#include "hub/core/CommandText.h"
#include "hub/core/NumericText.h"
#include "hub/emulation/Emulations.h"

namespace kolt {

namespace {

// The azimuth of a position report: the preset text while simulating.
std::string reportedAzimuth(const EmulationHost& host) {
    return "+0" + (host.simulateAz() ? threeDigitValue(readNumber(host.presetAz()))
                                     : threeDigitValue(host.azimuth()));
}

std::string reportedElevation(const EmulationHost& host) {
    return "+0" + (host.simulateEl() ? threeDigitValue(readNumber(host.presetEl()))
                                     : threeDigitValue(host.elevation()));
}

void pointBoth(std::string_view line, int w, EmulationHost& host) {
    const int s = findText(line, " ", w + 1);
    if (s == 0) return;
    if (!host.passUpdateFilter()) return;

    const double a = readNumber(midText(line, w + 1, s - 1).value_or(""));
    const int azThreshold = host.azUpdateThreshold();
    // At least the threshold for the azimuth, more than it for the elevation.
    if ((a >= 0 && a <= 360 && std::abs(a - host.azimuth()) >= azThreshold) || azThreshold == 0) {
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
        host.sendToUnit(host.fastStop(axis) ? "G999" : "G977", axis);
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
    if (containsText(line, "C2")) {
        host.answer(reportedAzimuth(host) + reportedElevation(host));
        return;
    }
    if (containsText(line, "C")) {
        host.answer(reportedAzimuth(host));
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
