/*
 * Simulates a rotator controller as pure state: bytes go in through receive and answers come out,
 * and advanceTo moves the antenna at a fixed speed. receive frames the bytes by unit kind and
 * passes each command to the KOLT-USB, GS-232A or addressed single-axis handlers. These handlers
 * set axis targets, report positions, or read and edit the parameter memory. The memory exists
 * twice: eeprom_ is the working copy that field commands edit, and stored_ is the EEPROM that FW,
 * FD and FO write. Each edit reseals the 16-bit checksum.
 */
#include "sim/SimUnit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace kolt::sim {

namespace {

constexpr char kStx = '\x02';
constexpr char kCr = '\r';

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// atoi is given digit strings only, because allDigits or a length check runs first at every call.
int toInt(std::string_view s) {
    return std::atoi(std::string(s).c_str());
}

// Zero-pads to the given width, so padded(7, 3) gives "007" and padded(180, 4) gives "0180".
std::string padded(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

std::string hex2(int value) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%02X", value & 0xFF);
    return buffer;
}

// Takes one or two hex digits in either case, so "7" gives 7 and "7e" gives 126. Empty, longer or
// non-hex text gives nullopt.
std::optional<int> parseHex(std::string_view s) {
    if (s.empty() || s.size() > 2) return std::nullopt;
    int v = 0;
    for (const char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 16 + (std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    }
    return v;
}

constexpr std::size_t kChecksum = 0x7E;
constexpr std::size_t kOptionBits = 0x20;
constexpr std::uint8_t kPasswordRequired = 0x20;
constexpr std::size_t kPassword = 0x41;
constexpr std::size_t kPasswordLength = 8;

// Sums bytes 0x00 through 0x7C only, so byte 0x7D and the checksum bytes themselves are never
// counted. The result is kept to 16 bits.
int checksumOf(const ParameterMemory& memory) {
    int sum = 0;
    for (std::size_t i = 0; i <= 0x7C; ++i)
        sum += memory[i];
    return sum & 0xFFFF;
}

void putChecksum(ParameterMemory& memory, int sum) {
    memory[kChecksum] = static_cast<std::uint8_t>(sum & 0xFF);
    memory[kChecksum + 1] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
}

void seal(ParameterMemory& memory) {
    putChecksum(memory, checksumOf(memory));
}

// The password ends at its first zero byte or after eight characters.
std::string passwordIn(const ParameterMemory& memory) {
    std::string out;
    for (std::size_t i = kPassword; i < kPassword + kPasswordLength && memory[i] != 0; ++i)
        out += static_cast<char>(memory[i]);
    return out;
}

}  // namespace

bool checksumHolds(const ParameterMemory& memory) {
    // The stored sum is read low byte first. For example, bytes 0x7E=0x34 and 0x7F=0x12 give
    // 0x1234.
    return checksumOf(memory) == (memory[kChecksum] | (memory[kChecksum + 1] << 8));
}

SimUnit::SimUnit(UnitOptions options) : options_(std::move(options)) {
    // The GS-232A turns a 450-degree rotator, the elevation to 180.
    axes_[0].maximum = options_.kind == UnitKind::Gs232 ? 450 : 359;
    axes_[1].maximum = options_.kind == UnitKind::Elevation ? 90 : 180;
    axes_[0].position = std::clamp(options_.startAzimuth, axes_[0].minimum, axes_[0].maximum);
    axes_[1].position = std::clamp(options_.startElevation, axes_[1].minimum, axes_[1].maximum);
    if (options_.memory) {
        // As it was kept, even with a checksum that fails: so a damaged
        // memory reaches the configuration tool as it would from a unit.
        eeprom_ = *options_.memory;
    } else {
        defaultEeprom();
    }
    // A password from the options is upper-cased and written into the eight bytes at 0x41,
    // zero-filled after its end. For example, "ab" gives 'A','B' and six zeros. The option bit
    // that asks for the password is set and the sum resealed.
    if (!options_.password.empty()) {
        for (std::size_t i = 0; i < kPasswordLength; ++i) {
            eeprom_[kPassword + i] = i < options_.password.size()
                                         ? static_cast<std::uint8_t>(std::toupper(
                                               static_cast<unsigned char>(options_.password[i])))
                                         : 0;
        }
        eeprom_[kOptionBits] |= kPasswordRequired;
        sealEeprom();
    }
    // The unit starts with its EEPROM equal to the working copy, so nothing counts as changed yet.
    stored_ = eeprom_;
    password_ = passwordIn(stored_);
    // Only a KOLT-USB unit locks, and only when the option bit is set and the memory actually
    // holds a password.
    locked_ = options_.kind == UnitKind::KoltUsb && (stored_[kOptionBits] & kPasswordRequired) &&
              !password_.empty();
}

// The default image covers azimuth words from 0x00 and elevation words from 0x08, bytes 0x10 to
// 0x1A, and zeros elsewhere. It is sealed so that checksumHolds is true for it.
void SimUnit::defaultEeprom() {
    eeprom_.fill(0);
    setWord(0x00, 20);    // azimuth CCW limit (ADC)
    setWord(0x02, 1000);  // azimuth CW limit
    setWord(0x04, 360);   // total rotation
    setWord(0x06, 0);     // left limit angle
    setWord(0x08, 20);
    setWord(0x0A, 1000);
    setWord(0x0C, 180);
    setWord(0x0E, 0);
    eeprom_[0x10] = 2;  // resolution stop
    eeprom_[0x12] = 2;
    setWord(0x14, 60);  // watchdog
    setWord(0x16, 60);
    eeprom_[0x18] = 3;  // attempts
    eeprom_[0x1A] = 3;
    sealEeprom();
}

void SimUnit::setWord(std::size_t address, int value) {
    eeprom_[address] = static_cast<std::uint8_t>(value & 0xFF);
    eeprom_[address + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

int SimUnit::word(std::size_t address) const {
    return eeprom_[address] | (eeprom_[address + 1] << 8);
}

void SimUnit::sealEeprom() {
    seal(eeprom_);
}

void SimUnit::advanceTo(std::int64_t ms) {
    // The first call only sets the clock, because there is no earlier time to measure movement
    // from.
    if (!clockStarted_) {
        clockStarted_ = true;
        now_ = ms;
        return;
    }
    if (ms <= now_) return;
    // Degrees each axis may travel in this interval. At 6 degrees a second, 500 ms gives 3
    // degrees.
    const double step = options_.speed * static_cast<double>(ms - now_) / 1000.0;
    now_ = ms;
    for (Axis& axis : axes_) {
        if (!axis.target) continue;
        const double distance = *axis.target - axis.position;
        // An axis closer than one step lands exactly on its target and stops. This keeps it from
        // overshooting back and forth.
        if (std::abs(distance) <= step) {
            axis.position = *axis.target;
            axis.target.reset();
        } else {
            axis.position += distance > 0 ? step : -step;
        }
    }
}

void SimUnit::goTo(int axis, double angle) {
    Axis& a = axes_[static_cast<std::size_t>(axis)];
    // The target is clamped to the axis range, so "go to 400" on a 359 azimuth goes to 359. A
    // target equal to the position is dropped, so moving() stays false.
    a.target = std::clamp(angle, a.minimum, a.maximum);
    if (*a.target == a.position) a.target.reset();
}

void SimUnit::stop(int axis) {
    axes_[static_cast<std::size_t>(axis)].target.reset();
}

std::string SimUnit::answer(std::string text) {
    // A silent unit still carries out the command and only withholds the answer. Empty answers are
    // not counted toward garbageEvery.
    if (options_.silent || text.empty()) return {};
    ++answers_;
    // With garbageEvery 3, the 3rd, 6th, 9th and later answers get stray bytes in front of them.
    if (options_.garbageEvery > 0 && answers_ % options_.garbageEvery == 0)
        text = std::string("\x7f#~\x01 noise ") + text;
    return text;
}

std::string SimUnit::receive(std::string_view bytes) {
    pending_.append(bytes);
    // Nothing that arrives may grow the unit's buffer without bound.
    if (pending_.size() > 4096) pending_.erase(0, pending_.size() - 4096);
    std::string out;
    if (options_.kind == UnitKind::KoltUsb) {
        // Lines end in CR, LF or both.
        for (;;) {
            const std::size_t end = pending_.find_first_of("\r\n");
            if (end == std::string::npos) break;
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            // A CR LF pair leaves an empty line between the two characters, and that line is
            // skipped.
            if (line.empty()) continue;
            // While locked, each line is checked as the password instead of being run as a
            // command.
            out += answer(locked_ ? unlockWith(line) : koltUsbCommand(line));
        }
        return out;
    }
    if (options_.kind == UnitKind::Gs232) {
        // Commands end in CR; the interface answers in lines ending CR LF.
        for (;;) {
            const std::size_t end = pending_.find_first_of("\r\n");
            if (end == std::string::npos) break;
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (!line.empty()) out += answer(gs232Command(line));
        }
        return out;
    }
    // STX, the address, the command, CR; bytes outside a frame are ignored.
    for (;;) {
        const std::size_t stx = pending_.find(kStx);
        if (stx == std::string::npos) {
            // No STX means nothing in the buffer can start a frame, so it is all dropped.
            pending_.clear();
            break;
        }
        const std::size_t cr = pending_.find(kCr, stx);
        if (cr == std::string::npos) {
            // A frame without its CR yet is kept from its STX on, and the bytes before the STX are
            // dropped.
            pending_.erase(0, stx);
            break;
        }
        const std::string body = pending_.substr(stx + 1, cr - stx - 1);
        pending_.erase(0, cr + 1);
        // The first byte of the frame body is the address, and the rest is the command.
        if (!body.empty()) out += answer(command(body[0], std::string_view(body).substr(1)));
    }
    return out;
}

// The configuration tool sends the password alone and then "O"; the password
// itself gets no answer.
std::string SimUnit::unlockWith(std::string_view line) {
    // Only an exact match unlocks, and the match is case-sensitive. The stored password is upper
    // case from the constructor when it is given by options.
    if (line == password_) {
        locked_ = false;
        return {};
    }
    return "Password:\r\n";
}

std::string SimUnit::command(char address, std::string_view text) {
    switch (options_.kind) {
        case UnitKind::Azimuth:
            // Single-axis units answer only address 'A' and ignore frames for other addresses.
            return address == 'A' ? singleCommand(0, 'A', text) : std::string();
        case UnitKind::Elevation:
            return address == 'A' ? singleCommand(1, 'A', text) : std::string();
        case UnitKind::Combo:
            if (address == 'A') return singleCommand(0, 'A', text);
            if (address == 'B') return singleCommand(1, 'B', text);
            return {};
        case UnitKind::KoltUsb:
            return koltUsbCommand(text);
        case UnitKind::Gs232:
            return gs232Command(text);
    }
    return {};
}

namespace {

std::string upperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return out;
}

// "+0aaa": the interface's form of an angle.
std::string gs232Angle(double angle) {
    char text[8];
    // The angle is rounded and printed after "+0", so 123.4 gives "+0123".
    std::snprintf(text, sizeof text, "+0%03d", static_cast<int>(std::lround(angle)));
    return text;
}

// Three digits, as "M" and "W" take them; nullopt for anything else.
std::optional<int> gs232Digits(std::string_view text) {
    if (text.size() != 3) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// C, C2, Maaa, Waaa eee, S, A, E, R, L, U, D; "?>" for what it does not know.
std::string SimUnit::gs232Command(std::string_view text) {
    // Commands are matched in upper case, so "c2" works as "C2".
    const std::string c = upperCaseAscii(text);
    const std::string_view t = c;
    if (t == "C") return gs232Angle(axes_[0].position) + "\r\n";
    if (t == "C2") return gs232Angle(axes_[0].position) + gs232Angle(axes_[1].position) + "\r\n";
    if (t == "S") {
        stop(0);
        stop(1);
        return {};
    }
    if (t == "A") {
        stop(0);
        return {};
    }
    if (t == "E") {
        stop(1);
        return {};
    }
    if (t == "R" || t == "L") {
        // R and L send the azimuth to its range ends, which are 450 and 0 for this unit.
        goTo(0, t == "R" ? axes_[0].maximum : axes_[0].minimum);
        return {};
    }
    if (t == "U" || t == "D") {
        goTo(1, t == "U" ? axes_[1].maximum : axes_[1].minimum);
        return {};
    }
    if (t.size() == 4 && t[0] == 'M') {
        // "M123" turns to 123 degrees. An angle above the maximum falls through to the "?>"
        // answer.
        if (const auto az = gs232Digits(t.substr(1)); az && *az <= axes_[0].maximum) {
            goTo(0, *az);
            return {};
        }
    }
    // "W123 045" sets azimuth 123 and elevation 45. Both values must have exactly three digits and
    // a single space between them.
    if (t.size() == 8 && t[0] == 'W' && t[4] == ' ') {
        const auto az = gs232Digits(t.substr(1, 3));
        const auto el = gs232Digits(t.substr(5, 3));
        if (az && el && *az <= axes_[0].maximum && *el <= axes_[1].maximum) {
            goTo(0, *az);
            goTo(1, *el);
            return {};
        }
    }
    return "?>\r\n";
}

// "A,?,123,B": three digits, then B while moving; the elevation controller
// sends one to three digits.
std::string SimUnit::positionFrame(int axis, char address) const {
    const Axis& a = axes_[static_cast<std::size_t>(axis)];
    const int angle = static_cast<int>(std::lround(a.position));
    const std::string value =
        options_.kind == UnitKind::Elevation ? std::to_string(angle) : padded(angle, 3);
    std::string out;
    out += kStx;
    out += address;
    out += ",?," + value + "," + (a.moving() ? "B" : ".");
    out += kCr;
    return out;
}

std::string SimUnit::singleCommand(int axis, char address, std::string_view text) {
    if (text == "?") return positionFrame(axis, address);
    if (text.size() > 1 && text[0] == 'G' && allDigits(text.substr(1))) {
        const std::string_view digits = text.substr(1);
        // These digit strings mean stop, not a heading.
        if (digits == "999" || digits == "977" || digits == "9999") {
            stop(axis);
        } else if (options_.kind == UnitKind::Combo && digits.size() == 4) {
            // The combo controller gives four digits in tenths of a degree, so "G1234" goes to
            // 123.4.
            goTo(axis, toInt(digits) / 10.0);
        } else {
            goTo(axis, toInt(digits));
        }
    }
    return {};
}

std::string SimUnit::koltUsbCommand(std::string_view text) {
    auto angleArg = [&](std::string_view t) -> std::optional<int> {
        // Only one to three digits are accepted, so "M" alone or "M1234" does nothing.
        if (!allDigits(t) || t.size() > 3) return std::nullopt;
        return toInt(t);
    };
    if (text == "O") {
        // The last digit tells whether the unit has an elevation axis.
        return "ZEB-USB by TOVRA\r\nVer" + options_.firmware + " Firm:1" +
               (options_.hasElevation ? "1" : "0") + "\r\n";
    }
    if (text == "C2") {
        // Both angles are four digits with a sign, such as "+0180+0045". Elevation reads 0 when
        // there is no elevation axis.
        return "+" + padded(static_cast<int>(std::lround(axes_[0].position)), 4) + "+" +
               padded(options_.hasElevation ? static_cast<int>(std::lround(axes_[1].position)) : 0,
                      4) +
               "\r\n";
    }
    if (text == "CB") {
        return "ADC-B: " + std::to_string(adcOf(0)) + " " + std::to_string(adcOf(1)) + "\r\n";
    }
    if (text == "FI") {
        ParameterMemory report = eeprom_;
        // The report is a copy whose sum is made one too large, so only the answer fails its
        // checksum and the memory is unchanged.
        if (options_.badChecksum) putChecksum(report, checksumOf(report) + 1);
        std::string out;
        for (std::size_t i = 0; i < report.size(); ++i) {
            // Each byte appears as "AA:VV ", with a line break after every 16 bytes, so 128 bytes
            // make eight lines.
            out += hex2(static_cast<int>(i)) + ":" + hex2(report[i]) + " ";
            if (i % 16 == 15) out += "\r\n";
        }
        return out;
    }
    if (text == "FS") {
        std::string out;
        const char* names[] = {"Az", "El"};
        for (int a = 0; a < (options_.hasElevation ? 2 : 1); ++a) {
            // Azimuth parameters start at 0x00 and elevation at 0x08, with the same four words in
            // each block.
            const std::size_t base = a == 0 ? 0x00 : 0x08;
            const std::string n = names[a];
            out += n + " Min:" + std::to_string(word(base)) + "\t" + n +
                   " Max:" + std::to_string(word(base + 2)) + "\r\n";
            out += n + " Ang:" + std::to_string(word(base + 4)) + "\t" + n +
                   " Off:" + std::to_string(word(base + 6)) + "\r\n";
            out += n + " Reso:" + std::to_string(eeprom_[a == 0 ? 0x10 : 0x12]) + "\t" + n +
                   " Watch:" + std::to_string(word(a == 0 ? 0x14 : 0x16)) + "\r\n";
            out += n + " Retray:" + std::to_string(eeprom_[a == 0 ? 0x18 : 0x1A]) + "\r\n";
        }
        return out;
    }
    if (text.size() >= 1 && (text[0] == 'M' || text[0] == 'N')) {
        // M moves the azimuth and N moves the elevation.
        if (const auto angle = angleArg(text.substr(1))) goTo(text[0] == 'M' ? 0 : 1, *angle);
        return {};
    }
    if (text == "A") {
        stop(0);
        return {};
    }
    if (text == "S") {
        stop(0);
        stop(1);
        return {};
    }
    if (text == "L" || text == "R") {
        goTo(0, text == "L" ? axes_[0].minimum : axes_[0].maximum);
        return {};
    }
    if (text == "U" || text == "D") {
        goTo(1, text == "U" ? axes_[1].maximum : axes_[1].minimum);
        return {};
    }
    if (text == "T1" || text == "T0") return {};
    // FI and FS are answered above, so only the remaining F commands reach the configuration
    // handler.
    if (!text.empty() && text[0] == 'F') return configurationCommand(text);
    return {};
}

// The configuration commands. The named fields change the working copy of the
// parameter memory, "FW" keeps it in the EEPROM and "FR" takes the EEPROM
// back; "FO" and "FD" write the EEPROM itself, so they change both.
std::string SimUnit::configurationCommand(std::string_view text) {
    if (text == "FR") {
        // Throws away working-copy edits that were not saved with FW.
        eeprom_ = stored_;
        return {};
    }
    if (text == "FW") {
        stored_ = eeprom_;
        storedChanged_ = true;
        return {};
    }
    if (text == "FD") {
        defaultEeprom();
        stored_ = eeprom_;
        storedChanged_ = true;
        return {};
    }
    if (text.substr(0, 2) == "FO") {
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos) return {};
        // "FO10:05" writes 5 to address 0x10. Both numbers are hex with one or two digits each.
        const auto address = parseHex(text.substr(2, colon - 2));
        const auto value = parseHex(text.substr(colon + 1));
        // The unit keeps its own checksum.
        if (address && value && static_cast<std::size_t>(*address) < kChecksum) {
            for (ParameterMemory* memory : {&eeprom_, &stored_}) {
                (*memory)[static_cast<std::size_t>(*address)] = static_cast<std::uint8_t>(*value);
                seal(*memory);
            }
            storedChanged_ = true;
        }
        return {};
    }
    struct Field {
        const char* prefix;
        std::size_t address;
        bool wide;
    };
    static constexpr Field kFields[] = {
        {"FAS", 0x00, true},  {"FAE", 0x02, true},  {"FAA", 0x04, true}, {"FAO", 0x06, true},
        {"FES", 0x08, true},  {"FEE", 0x0A, true},  {"FEA", 0x0C, true}, {"FEO", 0x0E, true},
        {"FAR", 0x10, false}, {"FER", 0x12, false}, {"FAW", 0x14, true}, {"FEW", 0x16, true},
        {"FAT", 0x18, false}, {"FET", 0x1A, false},
    };
    // The three-letter prefix picks the field and the rest is a decimal value, so "FAW90" sets the
    // azimuth watchdog word to 90. Only the working copy changes, and storedChanged_ stays false
    // until FW.
    for (const Field& f : kFields) {
        if (text.substr(0, 3) != f.prefix) continue;
        const std::string_view arg = text.substr(3);
        int value = 0;
        // Only FAS may come without a value; it then takes the current sensor reading.
        if (arg.empty() && std::string_view(f.prefix) == "FAS") {
            value = adcOf(0);  // the limit from the present reading
        } else if (allDigits(arg)) {
            value = toInt(arg);
        } else {
            return {};
        }
        if (f.wide) {
            setWord(f.address, value);
        } else {
            // Single-byte fields keep only the low eight bits of the value.
            eeprom_[f.address] = static_cast<std::uint8_t>(value);
        }
        sealEeprom();
        return {};
    }
    return {};
}

// The position sensor's reading: the limits' counts spread over the rotation.
int SimUnit::adcOf(int axis) const {
    const std::size_t base = axis == 0 ? 0x00 : 0x08;
    const int low = word(base);
    const int high = word(base + 2);
    const int total = std::max(1, word(base + 4));
    // With the defaults (20, 1000, 360, offset 0), position 180 gives 20 + 180 × 980 / 360 = 510.
    // The result is clamped to the 10-bit range 0 to 1023. A total of 0 is treated as 1 to avoid
    // dividing by zero.
    const double fromLeft = axes_[static_cast<std::size_t>(axis)].position - word(base + 6);
    return std::clamp(static_cast<int>(std::lround(low + fromLeft * (high - low) / total)), 0,
                      1023);
}

}  // namespace kolt::sim
