#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolt {

// The text operations the emulated grammars are written in. Positions count
// from 1, as the protocols' documents count them.

// The first position of what in line at or after from; 0 when absent.
int findText(std::string_view line, std::string_view what, int from = 1);
bool containsText(std::string_view line, std::string_view what);

// length characters of line from position start (fewer at the end of the
// line, none past it). A negative length cannot be taken: nullopt, and the
// step that wanted it is left out.
std::optional<std::string> midText(std::string_view line, int start, int length);
// Everything from position start to the end.
std::string midToEnd(std::string_view line, int start);

// The value as the "000" form shows it: rounded, at least three digits.
std::string threeDigitValue(double value);

// A value stored in a 16-bit field: rounded, halves to even, saturated.
std::int16_t wholeValue(double value);

// Without the blanks, tabs, CRs and LFs at either end.
std::string_view trimmedText(std::string_view text);

// ASCII letters to upper case; other bytes as they are.
std::string upperCase(std::string_view text);

}  // namespace kolt
