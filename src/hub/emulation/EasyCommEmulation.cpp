// EasyComm I and II: "AZ" and "EL" with a value point that axis; without a
// value they ask for its position, and both asked in one line are answered
// in one line ("AZ EL" gets "AZ123.0 EL45.0"). "SA" and "SE" stop.

#include <algorithm>
#include <cmath>
#include <sstream>

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/emulation/Emulations.h"

namespace kolt {

namespace {

// The whole degrees of a value text, rounded down; NaN when it is no number.
double wholeDegrees(const std::string& text) {
    return std::floor(readNumberOrNaN(text));
}

// The value that follows a two-letter keyword at position p: up to the next
// blank, or to the end of the line.
std::string valueAfter(std::string_view line, int p) {
    const int s = findText(line, " ", p + 2);
    return s == 0 ? midToEnd(line, p + 2) : midText(line, p + 2, s - p - 2).value_or("");
}

std::string oneDecimal(int degrees) {
    return std::to_string(degrees) + ".0";
}

bool hasWord(std::string_view line, std::string_view word) {
    std::istringstream words{std::string(line)};
    for (std::string w; words >> w;) {
        if (w == word) return true;
    }
    return false;
}

}  // namespace

void interpretEasyComm(std::string_view line, EmulationHost& host) {
    std::string position;
    if (const int p = findText(line, "AZ"); p > 0) {
        const std::string value = valueAfter(line, p);
        if (value.empty()) {
            position = "AZ" + oneDecimal(host.antennaAzimuth());
        } else {
            host.restartIdleCount();
            host.pointing().point(Axis::Azimuth, wholeDegrees(value));
        }
    }
    if (const int q = findText(line, "EL"); q > 0) {
        const std::string value = valueAfter(line, q);
        if (value.empty()) {
            position += (position.empty() ? "EL" : " EL") + oneDecimal(host.elevation());
        } else {
            host.restartIdleCount();
            host.pointing().point(Axis::Elevation, wholeDegrees(value));
        }
    }
    if (!position.empty() && host.positionKnown()) host.answer(position);
    if (hasWord(line, "SA")) host.pointing().stop(Axis::Azimuth);
    if (hasWord(line, "SE")) host.pointing().stop(Axis::Elevation);
}

}  // namespace kolt
