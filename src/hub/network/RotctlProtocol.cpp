/*
 * Answers Hamlib's NET rotctl protocol line by line. rotctlAnswer strips blanks, takes an optional
 * extended-form prefix, parses the command through kCommands, checks its word count, calls the
 * RotctlRotator and lets Reply shape the answer. RotctlSession::receive feeds it each line its
 * LineFramer returns and stops for good after a quit. Decimals may arrive with a comma but always
 * leave with a point.
 */
#include "hub/network/RotctlProtocol.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace kolt {

namespace {

enum class Op { SetPosition, GetPosition, Stop, Park, Move, GetInfo, DumpState, Quit };

// arguments is the exact word count rotctlAnswer demands; set_pos and move are exempt from that
// check and count their own words.
struct CommandSpec {
    char letter;            // '\0': a long name only
    std::string_view name;  // after the backslash; empty: a letter only
    Op op;
    std::size_t arguments;
};

// parse keeps the last match in the table, so each letter and each long name appears once; 'q' and
// 'Q' have no long name, and dump_state has no letter.
constexpr std::array kCommands = {
    CommandSpec{'P', "set_pos", Op::SetPosition, 2},
    CommandSpec{'p', "get_pos", Op::GetPosition, 0},
    CommandSpec{'S', "stop", Op::Stop, 0},
    CommandSpec{'K', "park", Op::Park, 0},
    CommandSpec{'M', "move", Op::Move, 2},
    CommandSpec{'_', "get_info", Op::GetInfo, 0},
    CommandSpec{'\0', "dump_state", Op::DumpState, 0},
    CommandSpec{'q', "", Op::Quit, 0},
    CommandSpec{'Q', "", Op::Quit, 0},
};

// What the client sent for a command: its letter or long name, its words.
struct Request {
    const CommandSpec* command = nullptr;
    std::vector<std::string_view> words;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Leading and trailing blanks add no empty word: "  10  20 " gives "10" and "20", and an all-blank
// text gives none.
std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// A long name runs from after the backslash to the first blank. A letter is the first character
// alone, so its words may follow it directly: "P10 20" gives set_pos with "10" and "20", and "pxy"
// gives get_pos with one word, which is refused later.
Request parse(std::string_view text) {
    Request request;
    if (text.empty()) return request;
    std::string_view rest;
    if (text.front() == '\\') {
        std::size_t end = 1;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        const std::string_view name = text.substr(1, end - 1);
        for (const CommandSpec& c : kCommands) {
            if (!c.name.empty() && c.name == name) request.command = &c;
        }
        rest = text.substr(end);
    } else {
        for (const CommandSpec& c : kCommands) {
            if (c.letter != '\0' && c.letter == text.front()) request.command = &c;
        }
        rest = text.substr(1);
    }
    request.words = wordsOf(rest);
    return request;
}

// A decimal number in either notation a tracker's locale may write it in
// ("12.5", "12,5"); nothing for anything else, infinities and NaN included.
std::optional<double> numberOf(std::string_view word) {
    // The comma becomes a point only when there is no point, and only the first comma: "12,5"
    // reads 12.5, while "1.234,5" and "1,2,3" stop early and are refused.
    std::string text(word);
    if (text.find('.') == std::string::npos) {
        if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
    }
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole word must be consumed, and from_chars alone would accept "inf" and "nan".
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A base-ten int with an optional plus sign; "-1" passes, for the unchanged speed, while "16.0" or
// "16x" fails because characters remain.
std::optional<int> wholeNumberOf(std::string_view word) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// Whatever the program's locale: a client parses a point, never a comma.
std::string fixed(double value, int decimals) {
    // Sixty-four characters hold any ordinary angle; a value whose fixed form does not fit, such
    // as 1e300, comes back as "0". fixed(12.5, 2) gives "12.50".
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    if (error != std::errc()) return "0";
    return std::string(buffer.data(), end);
}

// Exactly one of the eight codes; a sum such as 2 + 8 = 10 is refused.
bool validDirection(int direction) {
    using namespace rotctl_move;
    for (const int d : {kUp, kDown, kLeft, kRight, kUpLeft, kUpRight, kDownLeft, kDownRight}) {
        if (direction == d) return true;
    }
    return false;
}

bool validSpeed(int speed) {
    return speed == rotctl_move::kSpeedUnchanged || (speed >= 1 && speed <= 100);
}

// An answer in the plain or the extended form. Plain, a query gives its
// values a line each and only a failure its "RPRT"; a setting gives its
// "RPRT". Extended, the command's name and words come first, each value
// with its label, and always the "RPRT", the parts joined by the separator
// the client chose.
class Reply {
  public:
    // A nonzero separator selects the extended form, whose header always uses the long name, even
    // for a letter command: "+P 10 20" starts with "set_pos: 10 20" and a newline.
    Reply(const Request& request, char separator) : separator_(separator) {
        if (!extended()) return;
        text_ = std::string(request.command->name) + ":";
        for (const std::string_view word : request.words)
            text_ += " " + std::string(word);
        text_ += separator_;
    }

    void value(std::string_view label, const std::string& value) {
        values_ += extended() ? std::string(label) + ": " + value + separator_ : value + "\n";
    }
    // A value that reads the same in both forms.
    void line(const std::string& value) { values_ += value + (extended() ? separator_ : '\n'); }

    // Extended: the header, then the values only on success, then the RPRT line, which always ends
    // with a newline whatever the separator. Plain: a successful query gives only its values, such
    // as "12.50" and "3.00" on two lines; anything else gives only "RPRT n".
    std::string finish(RotctlStatus status, bool query) {
        const std::string report = "RPRT " + rotctlCode(status) + "\n";
        if (extended()) return text_ + (status == RotctlStatus::Ok ? values_ : "") + report;
        if (query && status == RotctlStatus::Ok) return values_;
        return report;
    }

    // Ok is "0"; any other status is its enum value negated, so Timeout gives "-5".
    static std::string rotctlCode(RotctlStatus status) {
        const int code = static_cast<int>(status);
        return code == 0 ? "0" : "-" + std::to_string(code);
    }

  private:
    bool extended() const { return separator_ != '\0'; }

    char separator_;
    std::string text_;
    std::string values_;
};

// Both words must read as finite numbers and the azimuth must lie within the limits, ends
// included; the elevation is checked only when the rotator has one, so an azimuth-only rotator
// takes any finite elevation.
RotctlStatus setPosition(const Request& request, RotctlRotator& rotator) {
    if (request.words.size() != 2) return RotctlStatus::InvalidArgument;
    const auto azimuth = numberOf(request.words[0]);
    const auto elevation = numberOf(request.words[1]);
    if (!azimuth || !elevation) return RotctlStatus::InvalidArgument;
    const RotctlLimits limits = rotator.limits();
    if (*azimuth < limits.minAzimuth || *azimuth > limits.maxAzimuth)
        return RotctlStatus::InvalidArgument;
    if (limits.elevation && (*elevation < limits.minElevation || *elevation > limits.maxElevation))
        return RotctlStatus::InvalidArgument;
    return rotator.point(*azimuth, *elevation);
}

RotctlStatus move(const Request& request, RotctlRotator& rotator) {
    if (request.words.size() != 2) return RotctlStatus::InvalidArgument;
    const auto direction = wholeNumberOf(request.words[0]);
    const auto speed = wholeNumberOf(request.words[1]);
    if (!direction || !speed || !validDirection(*direction) || !validSpeed(*speed))
        return RotctlStatus::InvalidArgument;
    return rotator.move(*direction, *speed);
}

void dumpState(Reply& reply, const RotctlLimits& limits) {
    // Hamlib's own order: the protocol version, the model, then the limits
    // as key=value up to "done".
    reply.value("rotctld Protocol Ver", "1");
    reply.value("Rotor Model", "2");
    // An azimuth-only rotator advertises max_el equal to min_el, so its elevation range is the
    // single point min_el.
    const double maxElevation = limits.elevation ? limits.maxElevation : limits.minElevation;
    const std::pair<const char*, double> keys[] = {{"min_az", limits.minAzimuth},
                                                   {"max_az", limits.maxAzimuth},
                                                   {"min_el", limits.minElevation},
                                                   {"max_el", maxElevation}};
    for (const auto& [key, number] : keys)
        reply.line(std::string(key) + "=" + fixed(number, 6));
    reply.line("south_zero=0");
    reply.line(limits.elevation ? "rot_type=AzEl" : "rot_type=Az");
    reply.line("done");
}

}  // namespace

std::string rotctlAnswer(std::string_view line, RotctlRotator& rotator, bool& quit) {
    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start]))
        ++start;
    line.remove_prefix(start);
    if (line.empty()) return {};

    char separator = '\0';
    // '+' puts each part on its own line; ';', '|' and ',' join the parts with that character.
    if (line.front() == '+' || line.front() == ';' || line.front() == '|' || line.front() == ',') {
        separator = line.front() == '+' ? '\n' : line.front();
        line.remove_prefix(1);
    }
    const Request request = parse(line);
    // Answered before any Reply exists, so an unknown command gets a plain RPRT -4 even in the
    // extended form.
    if (!request.command) return "RPRT " + Reply::rotctlCode(RotctlStatus::NotImplemented) + "\n";

    Reply reply(request, separator);
    const Op op = request.command->op;
    // For these three, a plain success answer is their values with no RPRT. A wrong word count, as
    // in "p 10", is refused with RPRT -1 before the rotator is asked.
    const bool query = op == Op::GetPosition || op == Op::GetInfo || op == Op::DumpState;
    if (request.words.size() != request.command->arguments && op != Op::SetPosition &&
        op != Op::Move) {
        return reply.finish(RotctlStatus::InvalidArgument, query);
    }
    RotctlStatus status = RotctlStatus::Ok;
    switch (op) {
        case Op::Quit:
            quit = true;
            // Quit answers nothing, not even an RPRT.
            return {};
        case Op::SetPosition:
            status = setPosition(request, rotator);
            break;
        case Op::GetPosition: {
            RotctlPosition p;
            status = rotator.position(p);
            if (status == RotctlStatus::Ok) {
                reply.value("Azimuth", fixed(p.azimuth, 2));
                reply.value("Elevation", fixed(p.elevation, 2));
            }
            break;
        }
        case Op::Stop:
            status = rotator.stop();
            break;
        case Op::Park:
            status = rotator.park();
            break;
        case Op::Move:
            status = move(request, rotator);
            break;
        // get_info and dump_state leave the status at Ok whatever the link's state.
        case Op::GetInfo:
            reply.value("Info", rotator.info());
            break;
        case Op::DumpState:
            dumpState(reply, rotator.limits());
            break;
    }
    return reply.finish(status, query);
}

std::string RotctlSession::receive(std::string_view bytes, RotctlRotator& rotator) {
    std::string out;
    if (ended_) return out;
    // Each too-long line is answered with RPRT -1 and the dialogue goes on; after a quit, any
    // later lines in the same bytes are dropped unanswered, and every later call returns nothing.
    for (const LineFramer::Line& line : framer_.feed(bytes)) {
        if (line.tooLong) {
            out += "RPRT " + Reply::rotctlCode(RotctlStatus::InvalidArgument) + "\n";
            continue;
        }
        bool quit = false;
        out += rotctlAnswer(line.text, rotator, quit);
        if (quit) {
            ended_ = true;
            break;
        }
    }
    return out;
}

}  // namespace kolt
