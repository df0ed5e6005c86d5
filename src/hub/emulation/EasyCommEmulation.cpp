// EasyComm I and II: "AZ" and "EL" with their values; nothing is answered.

#include <algorithm>
#include <cmath>

#include "hub/core/CommandText.h"
#include "hub/core/NumericText.h"
#include "hub/emulation/Emulations.h"

namespace kolt {

namespace {

// The whole degrees of a value text, rounded down.
std::string wholeDegrees(const std::string& text) {
    return plainNumberText(std::floor(std::clamp(readNumber(text), -1e9, 1e9)));
}

}  // namespace

void interpretEasyComm(std::string_view line, EmulationHost& host) {
    if (const int p = findText(line, "AZ"); p > 0) {
        host.restartIdleCount();
        const int s = findText(line, " ", p + 2);
        // Without a blank after the value the text stays as it was.
        if (const auto value = midText(line, p + 2, s - 1 - p))
            host.setPresetAz(wholeDegrees(*value));
        host.goAzimuth();
    }
    if (const int q = findText(line, "EL"); q > 0) {
        host.restartIdleCount();
        const int s = findText(line, " ", q + 2);
        // EasyComm II ends its line with the elevation value: that value runs
        // to the end of the line.
        std::optional<std::string> value = midText(line, q + 2, s - 1 - q);
        if (s == 0 && !midToEnd(line, q + 2).empty()) value = midToEnd(line, q + 2);
        if (value) host.setPresetEl(wholeDegrees(*value));
        host.goElevation();
    }
}

}  // namespace kolt
