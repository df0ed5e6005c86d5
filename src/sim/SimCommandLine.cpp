/*
 * Turns koltsim's arguments into a SimCommandLine, checking each option's value against its range
 * or form, and also supplies the usage text and a readable name for each unit kind. Options are
 * read left to right, and a repeated option keeps its last value, so "--com 3 --com 5" links port
 * 5. Parsing stops at the first error, which is stored in error, and settings read before it stay
 * set. Help and version only set flags, and parsing goes on after them. Once the loop ends,
 * options that only the KOLT-USB unit supports are rejected for every other kind.
 */
#include "sim/SimCommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace kolt::sim {

namespace {

// The whole text must parse as a finite double. "6" and "1e3" (1000) pass, while "6x", an empty
// string, " 6", "+6", "inf" and "nan" give nullopt: from_chars takes no leading blank or plus
// sign, and isfinite rejects the infinities and NaN it does parse.
std::optional<double> number(const std::string& text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Names must match exactly and are case-sensitive, so "AZ" or "Combo" is an unknown unit.
std::optional<UnitKind> kindOf(const std::string& name) {
    if (name == "az" || name == "azimuth") return UnitKind::Azimuth;
    if (name == "el" || name == "elevation") return UnitKind::Elevation;
    if (name == "combo") return UnitKind::Combo;
    if (name == "kolt-usb" || name == "koltusb") return UnitKind::KoltUsb;
    if (name == "gs232" || name == "gs-232") return UnitKind::Gs232;
    return std::nullopt;
}

// The unit's keypad alphabet, whatever the locale.
bool asciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// The fallback covers a value outside the enumerators, for which the switch returns nothing.
const char* unitKindName(UnitKind kind) {
    switch (kind) {
        case UnitKind::Azimuth:
            return "azimuth controller";
        case UnitKind::Elevation:
            return "elevation controller";
        case UnitKind::Combo:
            return "combo unit";
        case UnitKind::KoltUsb:
            return "KOLT-USB unit";
        case UnitKind::Gs232:
            return "GS-232A interface";
    }
    return "unit";
}

std::string simUsage() {
    return "Usage: koltsim [options]\n"
           "Poses as one rotator controller unit on a pseudo-terminal and links it as\n"
           "<port dir>/comN, where the hub and the configuration tool find port N.\n"
           "\n"
           "  --unit KIND          az, el, combo, kolt-usb or gs232 (a Yaesu\n"
           "                       GS-232A interface; default kolt-usb)\n"
           "  --com N              the port number to link (1..255, default 1)\n"
           "  --port-dir DIR       where the link goes (default: the hub's,\n"
           "                       $XDG_CONFIG_HOME/koltvcom/ports)\n"
           "  --speed DEG          degrees a second the antenna turns (default 6)\n"
           "  --azimuth DEG        start azimuth (default 0)\n"
           "  --elevation DEG      start elevation (default 0)\n"
           "  --no-elevation       a KOLT-USB unit without an elevation axis\n"
           "  --firmware TEXT      the KOLT-USB firmware version, 4 characters (default 2.3H)\n"
           "  --silent             take commands but never answer\n"
           "  --garbage N          put stray bytes before every Nth answer\n"
           "  --unplug-after SEC   vanish after SEC seconds, as a pulled USB adapter does\n"
           "  --eeprom FILE        keep the KOLT-USB unit's parameter memory in FILE\n"
           "                       (128 raw bytes, written by FW, FO and FD)\n"
           "  --password TEXT      the KOLT-USB unit asks for this password (1 to 8\n"
           "                       letters or digits, kept in upper case) before any command\n"
           "  --bad-checksum       the KOLT-USB unit's FI reports a wrong checksum\n"
           "  --verbose            print every command and the moving antenna\n"
           "  --help, --version\n"
           "\n"
           "Units: the single controllers and the combo unit take STX, an address\n"
           "(\"A\"; \"B\" for the combo unit's elevation), a command and CR: \"?\" (answers\n"
           "STX A,?,123,B CR, B while moving), \"G\" and an angle (the combo unit: four\n"
           "digits, tenths last), \"G999\", \"G977\", \"G9999\" stop. The KOLT-USB unit takes\n"
           "lines: O (banner with \"Ver\" and \"Firm:\"), C2 (+0aaa+0eee), CB (ADC-B: a b),\n"
           "FS and FI (the parameters, labelled and as address:value pairs), Mddd,\n"
           "Nddd (go), A (stop azimuth), S (stop), L R U D (turn), and the parameter\n"
           "commands FR FW FD FO<addr>:<value> FAS FAE FAA FAO FAR FAW FAT and the FE ones:\n"
           "the FA and FE ones change the working copy of the memory, FW keeps it in the\n"
           "EEPROM, FR takes the EEPROM back, FO (one byte) and FD (the defaults) write\n"
           "both. T1 and T0 are taken without an answer. A unit with a password answers\n"
           "\"Password:\" to every line until a line is the password.\n"
           "SIGINT or SIGTERM removes the link and ends it.\n";
}

SimCommandLine parseSimCommandLine(const std::vector<std::string>& arguments) {
    SimCommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Takes the following argument as this option's value and moves i past it, so the outer
        // loop does not read it again. That argument is used even when it looks like an option:
        // "--port-dir --verbose" makes "--verbose" the folder.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                line.error = a + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        // Both bounds are inclusive, and fractions are accepted: "--azimuth 359" passes and
        // "--azimuth 359.5" fails. When value() fails, its "needs a value" error is left in place.
        auto numeric = [&](double low, double high) -> std::optional<double> {
            const auto text = value();
            if (!text) return std::nullopt;
            const auto v = number(*text);
            if (!v || *v < low || *v > high) {
                line.error = a + " takes a number from " + std::to_string(static_cast<int>(low)) +
                             " to " + std::to_string(static_cast<int>(high)) + ", not '" + *text +
                             "'";
                return std::nullopt;
            }
            return v;
        };
        if (a == "--help" || a == "-h") {
            line.help = true;
        } else if (a == "--version") {
            line.version = true;
        } else if (a == "--unit") {
            const auto text = value();
            // Each break ends the whole loop with line.error already set, either here or inside
            // value() or numeric(), so no later argument is read.
            if (!text) break;
            const auto kind = kindOf(*text);
            if (!kind) {
                line.error = "unknown unit '" + *text + "' (az, el, combo, kolt-usb or gs232)";
                break;
            }
            line.unit.kind = *kind;
        } else if (a == "--com") {
            const auto v = numeric(1, 255);
            if (!v) break;
            // This runs after the range check, so "--com 2.5" fails here while "--com 1e2" passes
            // as port 100.
            if (*v != std::floor(*v)) {
                line.error = "--com takes a whole number";
                break;
            }
            line.com = static_cast<int>(*v);
        } else if (a == "--port-dir") {
            const auto text = value();
            if (!text) break;
            line.portDir = *text;
        } else if (a == "--speed") {
            const auto v = numeric(0.1, 360);
            if (!v) break;
            line.unit.speed = *v;
        } else if (a == "--azimuth") {
            const auto v = numeric(0, 359);
            if (!v) break;
            line.unit.startAzimuth = *v;
        } else if (a == "--elevation") {
            const auto v = numeric(0, 180);
            if (!v) break;
            line.unit.startElevation = *v;
        } else if (a == "--no-elevation") {
            line.unit.hasElevation = false;
        } else if (a == "--firmware") {
            const auto text = value();
            if (!text) break;
            // Size counts bytes, so a firmware text must be exactly four bytes, as "2.3H" is.
            if (text->size() != 4) {
                line.error = "--firmware takes four characters, such as 2.3H";
                break;
            }
            line.unit.firmware = *text;
        } else if (a == "--silent") {
            line.unit.silent = true;
        } else if (a == "--garbage") {
            const auto v = numeric(1, 1000000);
            if (!v) break;
            // The cast drops any fraction: "--garbage 2.7" stores 2. The lower bound of 1 means
            // the stored value is never zero.
            line.unit.garbageEvery = static_cast<int>(*v);
        } else if (a == "--unplug-after") {
            // Zero is outside the range, so an unplug time must be positive; "0.0005" fails as
            // well.
            const auto v = numeric(0.001, 1e9);
            if (!v) break;
            line.unplugAfterSeconds = *v;
        } else if (a == "--eeprom") {
            const auto text = value();
            if (!text) break;
            // An explicit empty argument ("") is a value to value() and must be rejected here.
            if (text->empty()) {
                line.error = "--eeprom needs a file name";
                break;
            }
            line.eepromFile = *text;
        } else if (a == "--password") {
            const auto text = value();
            if (!text) break;
            // Length is checked before case is changed; "abc1" passes and is stored as "ABC1".
            const bool fits = !text->empty() && text->size() <= 8 &&
                              std::all_of(text->begin(), text->end(), asciiLetterOrDigit);
            if (!fits) {
                line.error = "--password takes 1 to 8 letters or digits, not '" + *text + "'";
                break;
            }
            line.unit.password = *text;
            for (char& c : line.unit.password)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (a == "--bad-checksum") {
            line.unit.badChecksum = true;
        } else if (a == "--verbose" || a == "-v") {
            line.verbose = true;
        } else {
            // Anything not listed is rejected, positional words included, because no argument is
            // taken without an option before it.
            line.error = "unknown option '" + a + "'";
            break;
        }
    }
    // This check runs after every argument is read, so "--password X --unit az" fails just as
    // "--unit az --password X" does. When more than one memory option is set, the first in the
    // order eeprom, password, bad-checksum is the one named.
    if (line.error.empty() && line.unit.kind != UnitKind::KoltUsb) {
        const char* memoryOption = line.eepromFile               ? "--eeprom"
                                   : !line.unit.password.empty() ? "--password"
                                   : line.unit.badChecksum       ? "--bad-checksum"
                                                                 : nullptr;
        if (memoryOption)
            line.error =
                std::string(memoryOption) + " is for the KOLT-USB unit, which has the memory";
    }
    return line;
}

}  // namespace kolt::sim
