/*
 * Converts text between Windows-1252 and UTF-8 and makes received text printable on one trace
 * line. The table gives the code points of bytes 0x80..0x9F. windows1252ToUtf8 maps each byte
 * through codePointOf and appendUtf8; utf8ToWindows1252 decodes with decodeUtf8 and searches the
 * same table the other way, so the two directions share one mapping. Malformed UTF-8 is never
 * refused: its bytes pass through as they are.
 */
#include "common/TextForms.h"

#include <array>
#include <cstdint>
#include <utility>

namespace kolt {

namespace {

// Code points of bytes 0x80..0x9F; the five the code page leaves undefined
// stand for the control characters of the same number, as Windows maps them.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes outside 0x80..0x9F have the code point of the same number.
char32_t codePointOf(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

// Only one- to three-byte forms are written: codePointOf gives at most 0xFFFF, since the table
// holds char16_t and other bytes stay below 0x100. Byte 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point of the UTF-8 sequence at text[i], and its length; none
// (length 0) where the bytes are no well-formed sequence.
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // The lead byte is read as unsigned so that the range tests below never see a negative char.
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t c = 0;
    // Leads 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 and above lie past U+10FFFF;
    // they and stray continuation bytes fall to the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return {0, 0};
    }
    // A sequence cut off by the end of the text is not decoded.
    if (i + length > text.size()) return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // The smallest value each length may carry: a three-byte form holding less than 0x800 is
    // overlong and refused, as are surrogates and values past U+10FFFF.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
    return {c, length};
}

}  // namespace

std::string tracedText(std::string_view text, std::size_t limit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Only the first limit bytes are kept: 600 bytes with limit 512 show 512 bytes and then " ...
    // (600 bytes in all)".
    const std::string_view kept = text.substr(0, limit);
    std::string out;
    out.reserve(kept.size());
    for (const char c : kept) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // The other control bytes and DEL are written as two hex digits, such as \x1B; bytes
            // from 0x80 up pass unchanged.
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    if (kept.size() < text.size()) out += " ... (" + std::to_string(text.size()) + " bytes in all)";
    return out;
}

std::string utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // ASCII bytes are the same in both encodings.
        if (byte < 0x80) {
            out += text[i++];
            continue;
        }
        const auto [c, length] = decodeUtf8(text, i);
        // A byte that starts no valid sequence is copied alone, so a lone 0xE9 stays 0xE9 and the
        // next byte is examined afresh.
        if (length == 0) {
            // Not UTF-8: most likely the code page already.
            out += text[i++];
            continue;
        }
        i += length;
        char mapped = '?';
        // U+00A0..U+00FF keep their number as the byte; other code points are looked up in the
        // table, and one not found becomes '?', such as a four-byte character that turns into a
        // single '?'.
        if (c >= 0xA0 && c <= 0xFF) {
            mapped = static_cast<char>(c);
        } else {
            for (std::size_t k = 0; k < kHighControls.size(); ++k) {
                if (kHighControls[k] == c) mapped = static_cast<char>(0x80 + k);
            }
        }
        out += mapped;
    }
    return out;
}

std::string windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each input byte becomes one to three UTF-8 bytes.
    for (const char c : text)
        appendUtf8(out, codePointOf(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace kolt
