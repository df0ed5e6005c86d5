#pragma once

#include <string>

namespace kolt::test {

// Line ends and STX spelled out, so a failed comparison shows them.
inline std::string visible(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\r') {
            out += "<CR>";
        } else if (c == '\n') {
            out += "<LF>";
        } else if (c == '\x02') {
            out += "<STX>";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace kolt::test
