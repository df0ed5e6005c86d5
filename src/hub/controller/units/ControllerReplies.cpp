/*
 * Parses controller replies held in a text buffer: appends are bounded, firmware version text
 * becomes one comparable number, and two parameter layouts fill StoredParameters. The layout
 * readers take fields from the buffer only once they are whole and erase what they consume, so a
 * caller appends each arrival with appendBounded and calls the reader again.
 */
#include "hub/controller/units/ControllerReplies.h"

#include <array>
#include <cctype>

#include "common/NumericText.h"

namespace kolt {

// The oldest text is dropped, never the newest: only the last kReceiveBufferLimit characters
// remain.
void appendBounded(std::string& buffer, std::string_view text) {
    buffer.append(text);
    if (buffer.size() > kReceiveBufferLimit) buffer.erase(0, buffer.size() - kReceiveBufferLimit);
}

namespace {

// A version character's value: 1..9 as themselves, letters from 10; 0 and
// anything else are not accepted.
std::optional<int> versionDigit(char c) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= '1' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'Z') return u - 'A' + 10;
    return std::nullopt;
}

}  // namespace

// Reads "D.DD": "2.13" gives major 1, then 1 and 3, so 10000 + 100 + 3 = 10103. A wrong character
// where a digit or the dot is needed, 0 included, gives 0. Characters after the fourth are
// ignored.
int firmwareNumberOf(std::string_view v) {
    if (v.empty()) return 0;
    const std::optional<int> first = versionDigit(v[0]);
    if (!first) return 0;
    // The first character counts from 1: "1.x" is below "2.x" by 10000.
    const int major = *first <= 9 ? *first - 1 : *first;
    if (v.size() < 2 || v[1] != '.') return 0;
    const std::optional<int> third = v.size() > 2 ? versionDigit(v[2]) : std::nullopt;
    if (!third) return 0;
    const std::optional<int> fourth = v.size() > 3 ? versionDigit(v[3]) : std::nullopt;
    if (!fourth) return 0;
    return major * 10000 + *third * 100 + *fourth;
}

// High digit first, either case: "1F" gives 1*16 + 15 = 31. Any other length or character gives
// none.
std::optional<int> hexByte(std::string_view two) {
    if (two.size() != 2) return std::nullopt;
    int value = 0;
    for (const char c : two) {
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                      : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                                  : -1;
        if (d < 0) return std::nullopt;
        value = value * 16 + d;
    }
    return value;
}

namespace {

struct Label {
    const char* text;
    char end;  // TAB or CR
    std::int16_t AxisParameters::*field;
};

// Each end is the separator after the value in the reply. Retray comes last, and
// readOlderParameterLayout treats it as the end of an axis's block.
constexpr std::array<Label, 7> kAxisLabels = {{
    {"Min:", '\t', &AxisParameters::minimum},
    {"Max:", '\r', &AxisParameters::maximum},
    {"Ang:", '\t', &AxisParameters::angle},
    {"Off:", '\r', &AxisParameters::offset},
    {"Reso:", '\t', &AxisParameters::resolution},
    {"Watch:", '\r', &AxisParameters::watchdog},
    {"Retray:", '\r', &AxisParameters::retries},
}};

// One labelled value: taken only once its end has arrived; a value that does
// not convert keeps the previous one.
bool takeLabel(std::string& rx, const std::string& label, char end, std::int16_t& field) {
    const std::size_t at = rx.find(label);
    if (at == std::string::npos) return false;
    const std::size_t start = at + label.size();
    const std::size_t stop = rx.find(end, start);
    if (stop == std::string::npos) return false;
    if (const auto v = toWholeInt16(readNumber(std::string_view(rx).substr(start, stop - start))))
        field = *v;
    // The TAB or CR itself stays. Any text before the label goes with this erase, including labels
    // not yet read.
    rx.erase(0, stop);
    return true;
}

}  // namespace

// Tries every label of both axes once per call. True once Retray is taken for elevation, or for
// azimuth when there is no elevation axis.
bool readOlderParameterLayout(std::string& rx, StoredParameters& p, bool hasElevation) {
    bool complete = false;
    for (const auto& [prefix, axis] :
         {std::pair<const char*, AxisParameters*>{"Az ", &p.azimuth}, {"El ", &p.elevation}}) {
        for (const Label& label : kAxisLabels) {
            const bool taken =
                takeLabel(rx, std::string(prefix) + label.text, label.end, axis->*label.field);
            if (taken && label.field == &AxisParameters::retries) {
                if (axis == &p.elevation || !hasElevation) complete = true;
            }
        }
    }
    return complete;
}

void readNewerParameterLayout(std::string& rx, StoredParameters& p) {
    // Two bytes, low first, make the azimuth minimum: "02:10 02:01 " gives 16 + 255*1 = 271. If
    // either byte is missing, the minimum stays as it was.
    std::array<std::optional<int>, 2> values;
    for (std::optional<int>& value : values) {
        const std::size_t at = rx.find("02:");
        // The trailing space must have arrived; otherwise the search stops and the text waits.
        // Text that is not hex is still consumed.
        if (at == std::string::npos || at + 5 >= rx.size() || rx[at + 5] != ' ') break;
        value = hexByte(std::string_view(rx).substr(at + 3, 2));
        rx.erase(0, at + 6);
    }
    // 255, not 256: the unit's own rule for the two bytes.
    if (values[0] && values[1])
        p.azimuth.minimum = static_cast<std::int16_t>(*values[0] + 255 * *values[1]);
}

}  // namespace kolt
