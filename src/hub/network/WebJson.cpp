/*
 * Reads a request body as one JSON object and writes the web door's state as JSON text.
 * readJsonObject runs a JsonReader over the whole text and keeps only the top-level keys, each
 * with its kind, and with its value when that value is a number. Nested objects and arrays are
 * checked for syntax and depth, but their contents are dropped. readPointRequest builds on that
 * map, and webStateJson builds its output from jsonString and jsonNumber.
 */
#include "hub/network/WebJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kolt {

namespace {

// A strict reader of RFC 8259 text, deep enough for the door's bodies.
class JsonReader {
  public:
    // A top-level member's value is depth 1 and each nested container adds one, so a value
    // seventeen levels down fails; this also bounds the reader's recursion.
    static constexpr int kMaxDepth = 16;

    explicit JsonReader(std::string_view text) : text_(text) {}

    // For example, {"azimuth": 90} gives one member, azimuth, of kind Number with 90, and {} gives
    // an empty map. Any failure leaves a single reason in error.
    std::optional<std::map<std::string, JsonMember>> object(std::string* error) {
        skipBlanks();
        std::map<std::string, JsonMember> members;
        if (!take('{')) return fail(error, "the body is not a JSON object");
        skipBlanks();
        if (!take('}')) {
            for (;;) {
                skipBlanks();
                std::string key;
                if (!string(&key)) return fail(error, "the body is not JSON");
                skipBlanks();
                if (!take(':')) return fail(error, "the body is not JSON");
                JsonMember member;
                if (!value(1, &member)) return fail(error, "the body is not JSON");
                if (!members.emplace(std::move(key), member).second)
                    return fail(error, "a field is given twice");
                skipBlanks();
                if (take(',')) continue;
                if (take('}')) break;
                return fail(error, "the body is not JSON");
            }
        }
        skipBlanks();
        // The object must be the whole body: {} followed by any character other than a blank
        // fails.
        if (pos_ != text_.size()) return fail(error, "the body is not JSON");
        return members;
    }

  private:
    static std::nullopt_t fail(std::string* error, const char* why) {
        if (error) *error = why;
        return std::nullopt;
    }
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    bool take(char c) {
        // peek yields '\0' at the end, so the atEnd test keeps take('\0') from succeeding past the
        // text.
        if (peek() != c || atEnd()) return false;
        ++pos_;
        return true;
    }
    // substr stops at the end of the text, so a literal cut short just fails to match.
    bool word(std::string_view w) {
        if (text_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }
    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++pos_;
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Blanks after a value are left for the caller to skip.
    bool value(int depth, JsonMember* member) {
        if (depth > kMaxDepth) return false;
        skipBlanks();
        const char c = peek();
        if (c == '"') {
            member->kind = JsonMember::Kind::String;
            return string(nullptr);
        }
        if (c == '{') return container(depth, '}', true, member);
        if (c == '[') return container(depth, ']', false, member);
        if (word("null")) {
            member->kind = JsonMember::Kind::Null;
            return true;
        }
        // Only the kind is kept, not which of the two literals it was.
        if (word("true") || word("false")) {
            member->kind = JsonMember::Kind::Bool;
            return true;
        }
        // Anything else is tried as a number, so a stray word such as nul fails there.
        member->kind = JsonMember::Kind::Number;
        return number(&member->number);
    }

    bool container(int depth, char close, bool keyed, JsonMember* member) {
        member->kind = keyed ? JsonMember::Kind::Object : JsonMember::Kind::Array;
        // Steps over the opening bracket that value has already seen.
        ++pos_;
        skipBlanks();
        if (take(close)) return true;
        for (;;) {
            skipBlanks();
            if (keyed) {
                if (!string(nullptr)) return false;
                skipBlanks();
                if (!take(':')) return false;
            }
            JsonMember inner;
            if (!value(depth + 1, &inner)) return false;
            skipBlanks();
            if (take(',')) continue;
            // After an element, only a comma or the closer may follow. A trailing comma, as in
            // [1,], leads value onto ']', which fails as a number.
            return take(close);
        }
    }

    bool string(std::string* out) {
        if (!take('"')) return false;
        while (!atEnd()) {
            const char c = text_[pos_++];
            if (c == '"') return true;
            // Raw control characters must be escaped in JSON text, so they fail here.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                if (out) out->push_back(c);
                continue;
            }
            if (atEnd()) return false;
            const char e = text_[pos_++];
            switch (e) {
                case '"': case '\\': case '/':
                    if (out) out->push_back(e);
                    break;
                case 'b': case 'f': case 'n': case 'r': case 't':
                    // These escapes each become a space in the key read.
                    if (out) out->push_back(' ');
                    break;
                case 'u':
                    for (int i = 0; i < 4; ++i) {
                        if (atEnd() || !std::isxdigit(static_cast<unsigned char>(text_[pos_])))
                            return false;
                        ++pos_;
                    }
                    // Keys the door knows are plain ASCII: an escaped one is no key of ours.
                    if (out) out->push_back('?');
                    break;
                default:
                    return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    // Accepts an optional minus, then a lone 0 or a run of digits, then an optional fraction and
    // an optional exponent. A lone "-" fails. In "01", only the 0 is read, and the caller then
    // fails on the 1.
    bool number(double* out) {
        const std::size_t start = pos_;
        take('-');
        if (take('0')) {
        } else if (digit(peek())) {
            while (digit(peek())) ++pos_;
        } else {
            return false;
        }
        if (take('.')) {
            if (!digit(peek())) return false;
            while (digit(peek())) ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (!take('+')) take('-');
            if (!digit(peek())) return false;
            while (digit(peek())) ++pos_;
        }
        const std::string digits(text_.substr(start, pos_ - start));
        *out = std::strtod(digits.c_str(), nullptr);
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::map<std::string, JsonMember>> readJsonObject(std::string_view text,
                                                                std::string* error) {
    return JsonReader(text).object(error);
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                    out += buffer;
                } else {
                    out.push_back(c);
                }
        }
    }
    return out + "\"";
}

std::string jsonNumber(std::optional<double> value) {
    // A missing or non-finite value is written as null; any other is given one decimal, for
    // example 123.456 as 123.5.
    if (!value || !std::isfinite(*value)) return "null";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", *value);
    return buffer;
}

std::string webStateJson(const WebState& s) {
    std::string out = "{\"azimuth\": " + jsonNumber(s.azimuth) +
                      ", \"elevation\": " + jsonNumber(s.elevation) +
                      ", \"link\": " + jsonString(s.link) + ", \"target\": ";
    // target is null only when both parts are absent. With one part present, the other appears
    // inside the object as null.
    if (!s.targetAzimuth && !s.targetElevation) {
        out += "null";
    } else {
        out += "{\"azimuth\": " + jsonNumber(s.targetAzimuth) +
               ", \"elevation\": " + jsonNumber(s.targetElevation) + "}";
    }
    out += ", \"moving\": ";
    // moving has three states: true, false, or null when it is not known.
    out += s.moving ? (*s.moving ? "true" : "false") : "null";
    out += ", \"model\": " + jsonString(s.model) + ", \"antenna\": " + jsonString(s.antenna) +
           ", \"memories\": [";
    for (std::size_t i = 0; i < s.memories.size(); ++i) {
        const WebMemory& m = s.memories[i];
        if (i > 0) out += ", ";
        out += "{\"number\": " + std::to_string(m.number) + ", \"name\": " + jsonString(m.name) +
               ", \"azimuth\": " + jsonNumber(m.azimuth) + "}";
    }
    return out + "]}";
}

std::optional<PointRequest> readPointRequest(std::string_view body, std::string& error) {
    const auto members = readJsonObject(body, &error);
    if (!members) return std::nullopt;
    PointRequest request;
    for (const auto& [key, member] : *members) {
        // Only these two keys are taken; any other fails the whole request.
        std::optional<double>* field = key == "azimuth"     ? &request.azimuth
                                       : key == "elevation" ? &request.elevation
                                                            : nullptr;
        if (!field) {
            error = "unknown field \"" + key + "\": azimuth and elevation are taken";
            return std::nullopt;
        }
        // A key given as null, a string or a bool is refused, as is a number that overflowed to
        // infinity.
        if (member.kind != JsonMember::Kind::Number || !std::isfinite(member.number)) {
            error = key + " must be a number";
            return std::nullopt;
        }
        *field = member.number;
    }
    // The body {} parses, but it names neither axis and so fails.
    if (!request.azimuth && !request.elevation) {
        error = "azimuth or elevation is missing";
        return std::nullopt;
    }
    return request;
}

}  // namespace kolt
