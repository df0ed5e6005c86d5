/*
 * Maps the command-line names of the unit's parameters onto the fields of a UnitParameters record,
 * checks NAME=VALUE strings against each name's range, writes accepted changes into a record,
 * prints values back, and builds the help text. One table of descriptors serves both parsing and
 * listing, so both use the same names in the same order. That table is built from kAxisFields and
 * kOptions, plus brake delay, password and the per-axis offsets. parseParameterChanges must come
 * before applyChanges: the first yields ParameterChange values holding member pointers, and the
 * second writes through them.
 */
#include "config_tool/ParameterNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <sstream>

#include "common/CommandText.h"

namespace kolt {

namespace {

// The settable fields of an axis: the unit's own command and the range its
// memory holds.
struct AxisField {
    // The name without its axis; descriptors() prefixes it with "azimuth." or "elevation.".
    const char* name;
    char command;
    // Member pointer into AxisSetup that applyChanges writes through and parameterValue reads
    // through.
    std::int16_t AxisSetup::*field;
    // Inclusive low and high bounds handed to wholeNumber; the two axes differ only for
    // total-rotation and left-angle.
    std::array<int, 2> azimuthRange;
    std::array<int, 2> elevationRange;
    const char* help;
};

// This order sets the order of names in the listing and of lines in the help, and each entry
// becomes two names, one per axis.
constexpr std::array<AxisField, 7> kAxisFields = {{
    {"ccw-limit",
     'S',
     &AxisSetup::ccwLimit,
     {0, 1023},
     {0, 1023},
     "ADC count at the left (azimuth) or low (elevation) end of travel"},
    {"cw-limit",
     'E',
     &AxisSetup::cwLimit,
     {0, 1023},
     {0, 1023},
     "ADC count at the right or upper end of travel"},
    {"total-rotation",
     'A',
     &AxisSetup::totalRotation,
     {1, 500},
     {1, 360},
     "degrees between the two ends"},
    {"left-angle",
     'O',
     &AxisSetup::leftAngle,
     {0, 359},
     {0, 180},
     "the angle at the left or low end"},
    {"resolution", 'R', &AxisSetup::resolution, {0, 30}, {0, 30}, "pointing tolerance, degrees"},
    {"watchdog",
     'W',
     &AxisSetup::watchdog,
     {0, 180},
     {0, 180},
     "seconds a turn may last, 0 or off for none"},
    {"attempts", 'T', &AxisSetup::attempts, {0, 10}, {0, 10}, "how often a pointing is tried"},
}};

struct OptionName {
    const char* name;
    bool UnitParameters::*flag;
    // Copied unchanged into ParameterChange::firmwareAbove; nothing in this file compares it with
    // the unit's firmware.
    int firmwareAbove;
};

constexpr std::array<OptionName, 9> kOptions = {{
    {"reversed-feedback", &UnitParameters::reversedFeedback, 0},
    {"brake", &UnitParameters::brakeEnabled, 0},
    {"speed-control", &UnitParameters::speedControl, 0},
    {"azimuth-model", &UnitParameters::azimuthModel, 0},
    {"short-path", &UnitParameters::shortPath, 0},
    {"t2x", &UnitParameters::t2x, firmware::kT2xAndPst},
    {"pst", &UnitParameters::pstMode, firmware::kT2xAndPst},
    {"pwm", &UnitParameters::pwm, 0},
    {"password-required", &UnitParameters::passwordRequired, firmware::kPassword},
}};

const char* yesNo(bool b) {
    return b ? "yes" : "no";
}

// Accepts an optional leading minus and then 1 to 5 decimal digits, so stoi never sees more than
// it can hold; "007" gives 7, while "+5", "-", "" and "1.5" are refused. For example "65536"
// passes the length check but fails a high bound of 65535.
std::optional<int> wholeNumber(const std::string& text, int low, int high) {
    std::string digits = text;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int v = (negative ? -1 : 1) * std::stoi(digits);
    if (v < low || v > high) return std::nullopt;
    return v;
}

// The usual spellings, in any case.
std::optional<bool> yesOrNo(const std::string& text) {
    // Compares a lower-cased copy, so "YES" and "On" match; anything else, such as "2", gives
    // nullopt.
    std::string word = text;
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* yes : {"yes", "y", "on", "true", "1"})
        if (word == yes) return true;
    for (const char* no : {"no", "n", "off", "false", "0"})
        if (word == no) return false;
    return std::nullopt;
}

// Any axis other than 0 is named elevation.
std::string axisName(int axis) {
    return axis == 0 ? "azimuth" : "elevation";
}

}  // namespace

namespace {

// Every parameter by its name, with the values it takes.
struct Descriptor {
    // Inclusive bounds for the numeric kinds; option and password descriptors keep 0 and 0, which
    // are never read because those kinds do not go through wholeNumber.
    ParameterChange change;
    int low = 0;
    int high = 0;
};

// Order: the 7 azimuth fields, then azimuth.jam-protection, then the same 8 for elevation, then
// the 9 options, brake-delay, password, and finally the azimuth and elevation offsets.
std::vector<Descriptor> descriptors() {
    std::vector<Descriptor> all;
    for (int axis = 0; axis < 2; ++axis) {
        for (const AxisField& f : kAxisFields) {
            Descriptor d;
            d.change.kind = ParameterChange::Kind::Axis;
            d.change.name = axisName(axis) + "." + f.name;
            d.change.axis = axis;
            d.change.field = f.field;
            d.change.command = f.command;
            const auto& range = axis == 0 ? f.azimuthRange : f.elevationRange;
            d.low = range[0];
            d.high = range[1];
            all.push_back(d);
        }
        Descriptor jam;
        jam.change.kind = ParameterChange::Kind::AxisOption;
        jam.change.name = axisName(axis) + ".jam-protection";
        jam.change.axis = axis;
        jam.change.axisFlag = &AxisSetup::jamProtection;
        all.push_back(jam);
    }
    for (const OptionName& o : kOptions) {
        Descriptor d;
        d.change.kind = ParameterChange::Kind::Option;
        d.change.name = o.name;
        d.change.flag = o.flag;
        d.change.firmwareAbove = o.firmwareAbove;
        all.push_back(d);
    }
    Descriptor delay;
    delay.change.kind = ParameterChange::Kind::BrakeDelay;
    delay.change.name = "brake-delay";
    // Low stays 0, so brake-delay takes 0 to 65535.
    delay.high = 65535;
    all.push_back(delay);
    Descriptor password;
    password.change.kind = ParameterChange::Kind::Password;
    password.change.name = "password";
    password.change.firmwareAbove = firmware::kPassword;
    all.push_back(password);
    for (int axis = 0; axis < 2; ++axis) {
        // Each offset gets its own name and index, e.g. "elevation.offset.3" with index 3, limited
        // to -99..99.
        const int count = axis == 0 ? eeprom::kAzimuthOffsetCount : eeprom::kElevationOffsetCount;
        for (int i = 0; i < count; ++i) {
            Descriptor d;
            d.change.kind = ParameterChange::Kind::Offset;
            d.change.name = axisName(axis) + ".offset." + std::to_string(i);
            d.change.axis = axis;
            d.change.index = i;
            d.low = -99;
            d.high = 99;
            all.push_back(d);
        }
    }
    return all;
}

}  // namespace

ParsedChanges parseParameterChanges(const std::vector<std::string>& assignments) {
    // Built once, on the first call; lookups are a linear search by exact, case-sensitive name.
    static const std::vector<Descriptor> all = descriptors();
    ParsedChanges parsed;
    for (const std::string& a : assignments) {
        // Only the first '=' splits, so the value may itself contain '='. "password=" gives an
        // empty value.
        const std::size_t equals = a.find('=');
        if (equals == std::string::npos) {
            parsed.error = "not NAME=VALUE: " + a;
            return parsed;
        }
        const std::string name = a.substr(0, equals);
        std::string value = a.substr(equals + 1);
        const auto found = std::find_if(
            all.begin(), all.end(), [&name](const Descriptor& d) { return d.change.name == name; });
        if (found == all.end()) {
            parsed.error = "no such parameter to set: " + name + " (see koltconf --help)";
            return parsed;
        }
        // A copy of the descriptor's template; only value or text is filled in below.
        ParameterChange c = found->change;
        std::string problem;
        switch (c.kind) {
            case ParameterChange::Kind::Axis:
            case ParameterChange::Kind::Offset:
            case ParameterChange::Kind::BrakeDelay: {
                // Only the exact spellings "off" and "OFF" become 0, and only for the watchdog
                // field; "Off" is refused. Offsets and brake delay have a null field, so they
                // never match.
                if (c.field == &AxisSetup::watchdog && (value == "off" || value == "OFF"))
                    value = "0";
                // E.g. "elevation.total-rotation=400" fails the 1..360 range and yields
                // "elevation.total-rotation takes a whole number from 1 to 360".
                if (const auto v = wholeNumber(value, found->low, found->high)) {
                    c.value = *v;
                } else {
                    problem = name + " takes a whole number from " + std::to_string(found->low) +
                              " to " + std::to_string(found->high);
                }
                break;
            }
            case ParameterChange::Kind::Option:
            case ParameterChange::Kind::AxisOption:
                if (const auto v = yesOrNo(value)) {
                    c.value = *v;
                } else {
                    problem = name + " takes yes or no";
                }
                break;
            case ParameterChange::Kind::Password:
                // Upper-cased before the checks. An empty value passes both the length check and
                // all_of, so it is accepted as an empty password.
                c.text = upperCase(value);
                if (c.text.size() > static_cast<std::size_t>(eeprom::kPasswordLength) ||
                    !std::all_of(c.text.begin(), c.text.end(),
                                 [](unsigned char ch) { return std::isalnum(ch) != 0; }))
                    problem = "password takes up to 8 letters or digits (nothing to clear it)";
                break;
        }
        // The first bad assignment stops the parse; parsed.changes still holds the ones accepted
        // before it, so callers must look at error first.
        if (!problem.empty()) {
            parsed.error = problem + ", not '" + a.substr(equals + 1) + "'";
            return parsed;
        }
        // The last one given of a name wins.
        std::erase_if(parsed.changes,
                      [&name](const ParameterChange& earlier) { return earlier.name == name; });
        // The list keeps the order of each name's last occurrence: "brake=yes", "pwm=no",
        // "brake=no" gives pwm then brake=no.
        parsed.changes.push_back(c);
    }
    return parsed;
}

// Writes in list order into the caller's record; nothing is range-checked here, because the values
// came through parseParameterChanges.
void applyChanges(const std::vector<ParameterChange>& changes, UnitParameters& u) {
    for (const ParameterChange& c : changes) {
        // Taken for every kind; kinds without an axis keep axis 0 and ignore the reference.
        AxisSetup& a = u.axis(c.axis);
        switch (c.kind) {
            case ParameterChange::Kind::Axis:
                a.*c.field = static_cast<std::int16_t>(c.value);
                break;
            case ParameterChange::Kind::AxisOption:
                // Any nonzero value means yes.
                a.*c.axisFlag = c.value != 0;
                break;
            case ParameterChange::Kind::Option:
                u.*c.flag = c.value != 0;
                break;
            case ParameterChange::Kind::Offset:
                if (c.axis == 0) {
                    u.azimuthOffsets[static_cast<std::size_t>(c.index)] =
                        static_cast<std::int8_t>(c.value);
                } else {
                    u.elevationOffsets[static_cast<std::size_t>(c.index)] =
                        static_cast<std::int8_t>(c.value);
                }
                break;
            case ParameterChange::Kind::BrakeDelay:
                // Keeps the 16 bits of 0..65535 in a signed field: 40000 is stored as -25536, and
                // parameterValue turns it back into 40000.
                u.brakeDelay = static_cast<std::int16_t>(static_cast<std::uint16_t>(c.value));
                break;
            case ParameterChange::Kind::Password:
                // Zeroing first means a shorter password leaves no old letters behind, and an
                // empty one clears the field.
                u.password.fill('\0');
                std::copy(c.text.begin(), c.text.end(), u.password.begin());
                break;
        }
    }
}

// Spellings match what the parser accepts: a watchdog of 0 prints "off", flags print yes or no,
// and brake delay prints unsigned. Listed values can therefore be given back to the parser.
std::string parameterValue(const UnitParameters& u, const ParameterChange& c) {
    const AxisSetup& a = u.axis(c.axis);
    switch (c.kind) {
        case ParameterChange::Kind::Axis:
            if (c.field == &AxisSetup::watchdog && a.watchdog == 0) return "off";
            return std::to_string(a.*c.field);
        case ParameterChange::Kind::AxisOption:
            return yesNo(a.*c.axisFlag);
        case ParameterChange::Kind::Option:
            return yesNo(u.*c.flag);
        case ParameterChange::Kind::Offset:
            // to_string promotes the int8_t offset to int, so it prints a number such as "-5" and
            // not a character.
            return std::to_string(c.axis == 0
                                      ? u.azimuthOffsets[static_cast<std::size_t>(c.index)]
                                      : u.elevationOffsets[static_cast<std::size_t>(c.index)]);
        case ParameterChange::Kind::BrakeDelay:
            return std::to_string(static_cast<std::uint16_t>(u.brakeDelay));
        case ParameterChange::Kind::Password:
            return u.passwordText();
    }
    // Reached only for a kind outside the enum's listed values.
    return {};
}

// Two header lines, then every descriptor in table order, from this function's own static copy of
// the table.
std::string parameterLines(const UnitParameters& u) {
    std::ostringstream out;
    out << "firmware: " << u.version << "\n";
    out << "elevation-axis: " << yesNo(u.hasElevation) << "\n";
    static const std::vector<Descriptor> all = descriptors();
    for (const Descriptor& d : all)
        out << d.change.name << ": " << parameterValue(u, d.change) << "\n";
    return out.str();
}

// Only the azimuth lines are generated from kAxisFields; the elevation ranges and the remaining
// names are fixed text below, which must be kept in step with the tables by hand.
std::string parameterHelp() {
    std::string text;
    for (const AxisField& f : kAxisFields) {
        std::string name = std::string("  azimuth.") + f.name;
        // Pads to 30 columns so the descriptions line up; "  azimuth.total-rotation" is 24
        // characters and gets 6 spaces.
        name.resize(30, ' ');
        text += name + f.help + " (" + std::to_string(f.azimuthRange[0]) + "-" +
                std::to_string(f.azimuthRange[1]) + ")\n";
    }
    text +=
        "  elevation.…                 the same for the elevation axis; total-rotation at most\n"
        "                              360, left-angle at most 180\n"
        "  azimuth.jam-protection, elevation.jam-protection, reversed-feedback, brake,\n"
        "  speed-control, azimuth-model, short-path, t2x, pst, pwm, password-required\n"
        "                              the unit's options: yes or no (t2x and pst from\n"
        "                              firmware 2.1C, password-required from 2.1D)\n"
        "  brake-delay                 the brake relay's delay, milliseconds (0-65535)\n"
        "  password                    up to 8 letters or digits, kept in upper case\n"
        "                              (from firmware 2.1D); empty to clear it\n"
        "  azimuth.offset.0 … 25       corrections, degrees (-99 to 99), every 20 degrees from\n"
        "  elevation.offset.0 … 9      the left end, every 10 from the low end\n"
        "Azimuth offset 25 and the first letter of the unit's password are one byte of\n"
        "its memory: changing one changes the other. So set takes a password only with\n"
        "azimuth.offset.25 set to its first letter's code (password=ABC\n"
        "azimuth.offset.25=65), and azimuth.offset.25 alone only while the unit requires\n"
        "no password (or with password-required=no).\n";
    return text;
}

}  // namespace kolt
