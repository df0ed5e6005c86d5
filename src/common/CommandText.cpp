/*
 * Helpers that read and shape text with positions counted from 1, and turn numbers into the text
 * and 16-bit values the answers need. A position out of range gives 0, an empty string or nullopt;
 * nothing here throws for it.
 */
#include "common/CommandText.h"

#include <algorithm>
#include <cmath>

#include "common/Angles.h"
#include "common/NumericText.h"

namespace kolt {

int findText(std::string_view line, std::string_view what, int from) {
    // A start before 1 or past the end finds nothing, even for an empty what: findText("AZ", "",
    // 3) is 0.
    if (from < 1 || static_cast<std::size_t>(from) > line.size()) return 0;
    const std::size_t at = line.find(what, static_cast<std::size_t>(from - 1));
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

bool containsText(std::string_view line, std::string_view what) {
    return line.find(what) != std::string_view::npos;
}

std::optional<std::string> midText(std::string_view line, int start, int length) {
    if (length < 0 || start < 1) return std::nullopt;
    // A start just past the end gives an empty string rather than nullopt; substr shortens a
    // length that runs past the end.
    if (static_cast<std::size_t>(start) > line.size()) return std::string();
    return std::string(
        line.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

std::string midToEnd(std::string_view line, int start) {
    if (start < 1 || static_cast<std::size_t>(start) > line.size()) return {};
    return std::string(line.substr(static_cast<std::size_t>(start - 1)));
}

std::string threeDigitValue(double value) {
    // Saturated first: a peer's 1E300 must not overflow the conversion.
    const double bounded = std::clamp(value, -1e9, 1e9);
    return threeDigits(static_cast<int>(std::llround(bounded)));
}

std::int16_t wholeValue(double value) {
    // This rounds halves to even, while threeDigitValue rounds them away from zero: 2.5 gives 2
    // here and "003" there.
    return toInt16(static_cast<long long>(roundHalfEven(std::clamp(value, -1e9, 1e9))));
}

std::string_view trimmedText(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace kolt
