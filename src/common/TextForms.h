#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kolt {

// What the trace keeps of text received from the network: one line whatever
// the text holds (control bytes written as \r, \n, \t or \xNN), cut after
// `limit` bytes with the whole size said.
inline constexpr std::size_t kTracedTextLimit = 512;
std::string tracedText(std::string_view text, std::size_t limit = kTracedTextLimit);

// The Windows code page of Western Europe (1252), which single-byte loggers
// write their names in, and UTF-8, which the hub keeps. A character the
// code page lacks goes out as "?"; bytes that are not UTF-8 are taken as
// they would be in the code page.
std::string utf8ToWindows1252(std::string_view text);
std::string windows1252ToUtf8(std::string_view text);

}  // namespace kolt
