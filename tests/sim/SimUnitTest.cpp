/*
 * Tests the simulated rotator unit, its command-line parser and its memory file. A SimUnit is fed
 * bytes through receive, which returns its answer. Its clock moves only through advanceTo, so
 * positions are checked at chosen milliseconds; the traces below show 6 degrees a second. The
 * single and combo controllers take STX-framed commands, while the GS-232 and KOLT-USB kinds take
 * lines. The KOLT-USB memory is 128 bytes, held as a working copy (eeprom) and a stored copy
 * (stored), with a checksum at 0x7E and 0x7F that the helpers here recompute on their own.
 */
#include "sim/SimUnit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "sim/SimCommandLine.h"
#include "sim/SimMemoryFile.h"
#include "support/TempDir.h"

namespace kolt::sim {
namespace {

// Wraps a body between STX and CR, the framing the single and combo controllers answer in.
std::string frame(const std::string& body) {
    return "\x02" + body + "\r";
}

UnitOptions unitOf(UnitKind kind) {
    UnitOptions o;
    o.kind = kind;
    return o;
}

// The sum as the configuration tool checks it, worked out here on its own.
int sumOf(const ParameterMemory& m) {
    // Bytes 0x00 to 0x7C are summed; 0x7D and the two checksum bytes are left out, so writing 0x7D
    // or the checksum never changes the sum.
    int sum = 0;
    for (std::size_t i = 0; i <= 0x7C; ++i)
        sum += m[i];
    return sum;
}

int keptSum(const ParameterMemory& m) {
    // The kept sum is little-endian: 0x7E is the low byte and 0x7F the high byte.
    return m[0x7E] | (m[0x7F] << 8);
}

// The image an "FI" answer shows; every address must be there once.
ParameterMemory imageOf(const std::string& report) {
    // Each "AA:VV" pair of hex digits sets one byte. A pair without a colon, an address of 128 or
    // more, or a repeated address fails the test, and so does any address left out.
    ParameterMemory m{};
    std::array<bool, 128> seen{};
    std::istringstream in(report);
    std::string pair;
    while (in >> pair) {
        const std::size_t colon = pair.find(':');
        EXPECT_NE(colon, std::string::npos) << pair;
        if (colon == std::string::npos) continue;
        const auto address =
            static_cast<std::size_t>(std::stoi(pair.substr(0, colon), nullptr, 16));
        EXPECT_LT(address, m.size()) << pair;
        if (address >= m.size()) continue;
        EXPECT_FALSE(seen[address]) << pair;
        seen[address] = true;
        m[address] = static_cast<std::uint8_t>(std::stoi(pair.substr(colon + 1), nullptr, 16));
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i]) << "no address " << i;
    return m;
}

// Starts from a fresh unit's stored memory, sets the bit that asks for a password, writes the
// password from 0x41 on, then rewrites the checksum.
ParameterMemory memoryWithPassword(bool required, const std::string& password) {
    ParameterMemory m = SimUnit(UnitOptions{}).stored();
    if (required) m[0x20] |= 0x20;
    for (std::size_t i = 0; i < password.size(); ++i)
        m[0x41 + i] = static_cast<std::uint8_t>(password[i]);
    // The sum does not include 0x7E, so computing it again for the high byte after the low byte is
    // set gives the same value.
    m[0x7E] = static_cast<std::uint8_t>(sumOf(m) & 0xFF);
    m[0x7F] = static_cast<std::uint8_t>(sumOf(m) >> 8);
    return m;
}

const char* const kBanner = "ZEB-USB by TOVRA\r\nVer2.3H Firm:11\r\n";

TEST(SimUnitTest, ASingleControllerTurnsAtItsSpeedAndReportsBusy) {
    SimUnit unit(unitOf(UnitKind::Azimuth));
    // At the default speed, AG30 from 0 reaches 12 after 2000 ms and 30 by 5000 ms. The answer
    // ends in B while it turns and in a dot once it has stopped.
    unit.advanceTo(0);
    EXPECT_EQ(unit.receive(frame("A?")), frame("A,?,000,."));
    EXPECT_EQ(unit.receive(frame("AG30")), "");
    unit.advanceTo(2000);
    EXPECT_EQ(unit.receive(frame("A?")), frame("A,?,012,B"));
    unit.advanceTo(6000);
    EXPECT_EQ(unit.receive(frame("A?")), frame("A,?,030,."));
    unit.receive(frame("AG90"));
    unit.advanceTo(7000);
    // AG90 is given at 6000 ms, and by 7000 ms the unit has turned to 36. AG977 stops it there, so
    // it still reads 36 at 9000 ms.
    unit.receive(frame("AG977"));  // stop where it is
    unit.advanceTo(9000);
    EXPECT_EQ(unit.receive(frame("A?")), frame("A,?,036,."));
    EXPECT_EQ(unit.receive(frame("B?")), "");  // not its address
}

// The GS-232A interface: lines in, "+0aaa+0eee" out, turning at its speed;
// "?>" for what it does not take.
TEST(SimUnitTest, TheGs232InterfaceTurnsStopsAndReports) {
    UnitOptions o = unitOf(UnitKind::Gs232);
    o.startAzimuth = 30;
    SimUnit unit(o);
    unit.advanceTo(0);
    // C2 answers azimuth and elevation, while C answers the azimuth alone, both as four digits
    // with a sign.
    EXPECT_EQ(unit.receive("C2\r"), "+0030+0000\r\n");
    EXPECT_EQ(unit.receive("C\r"), "+0030\r\n");
    EXPECT_EQ(unit.receive("W090 020\r"), "");
    unit.advanceTo(2000);  // 6 degrees a second
    // Lower-case c2 is accepted too. After 2000 ms the azimuth has gone from 30 to 42 and the
    // elevation from 0 to 12.
    EXPECT_EQ(unit.receive("c2\r"), "+0042+0012\r\n");
    EXPECT_EQ(unit.receive("E\r"), "");  // the elevation stops, the azimuth goes on
    unit.advanceTo(3000);
    EXPECT_EQ(unit.receive("C2\r"), "+0048+0012\r\n");
    // S stops both axes, so the reading is the same 2000 ms later.
    EXPECT_EQ(unit.receive("S\r"), "");
    unit.advanceTo(5000);
    EXPECT_EQ(unit.receive("C2\r"), "+0048+0012\r\n");
    // Past a whole turn, as a 450-degree rotator goes.
    EXPECT_EQ(unit.receive("M420\r"), "");
    unit.advanceTo(100000);
    EXPECT_EQ(unit.receive("C\r"), "+0420\r\n");
    // Each of these, from an azimuth past 450 or an elevation past 180 to an unknown letter and a
    // non-digit, gets "?>" and does not move the unit.
    for (const char* refused : {"M451\r", "W10 20\r", "X\r", "M12a\r", "W090 181\r"})
        EXPECT_EQ(unit.receive(refused), "?>\r\n") << refused;
}

TEST(SimUnitTest, TheElevationControllerSendsShortAngles) {
    UnitOptions o = unitOf(UnitKind::Elevation);
    o.startElevation = 7;
    SimUnit unit(o);
    // The elevation controller sends its angle without leading zeros: 7, not 007.
    EXPECT_EQ(unit.receive(frame("A?")), frame("A,?,7,."));
}

TEST(SimUnitTest, TheComboUnitAnswersForTwoAxesAndTakesTenths) {
    SimUnit unit(unitOf(UnitKind::Combo));
    unit.advanceTo(0);
    // Two frames can come in one receive. The combo takes four digits in tenths, so 0450 is 45
    // degrees and 0300 is 30.
    unit.receive(frame("AG0450") + frame("BG0300"));
    unit.advanceTo(100000);
    EXPECT_EQ(unit.receive(frame("A?") + frame("B?")), frame("A,?,045,.") + frame("B,?,030,."));
    unit.receive(frame("AG3000"));
    unit.advanceTo(101000);
    // AG3000 is sent from 45. After 1000 ms the unit has turned to 51, and AG9999 stops it there.
    unit.receive(frame("AG9999"));
    EXPECT_EQ(unit.azimuth().position, 51);
    EXPECT_FALSE(unit.azimuth().moving());
}

TEST(SimUnitTest, BytesOutsideFramesAndPartialFramesAreHandled) {
    SimUnit unit(unitOf(UnitKind::Azimuth));
    // Bytes before STX are dropped. The half frame is kept until its CR comes in the next call.
    EXPECT_EQ(unit.receive("noise\x02"
                           "A"),
              "");
    EXPECT_EQ(unit.receive("?\r"), frame("A,?,000,."));
}

TEST(SimUnitTest, TheKoltUsbUnitsLines) {
    UnitOptions o;
    o.firmware = "1.3D";
    o.startAzimuth = 123;
    o.startElevation = 45;
    SimUnit unit(o);
    unit.advanceTo(0);
    // The banner carries the firmware given in the options.
    EXPECT_EQ(unit.receive("O\r\n"), "ZEB-USB by TOVRA\r\nVer1.3D Firm:11\r\n");
    EXPECT_EQ(unit.receive("C2\r\n"), "+0123+0045\r\n");
    EXPECT_EQ(unit.receive("CB\r"), "ADC-B: 355 265\r\n");
    unit.receive("M130\r\nN050\r\n");
    unit.advanceTo(10000);
    // A bare LF ends a line as well as CR LF.
    EXPECT_EQ(unit.receive("C2\n"), "+0130+0050\r\n");
    unit.receive("R\r\n");
    unit.advanceTo(11000);
    unit.receive("S\r\n");
    // R turns the azimuth upward. It runs for 1000 ms from 130, at 6 degrees a second, before S
    // stops it at 136.
    EXPECT_EQ(unit.azimuth().position, 136);
    const std::string report = unit.receive("FS\r\n");
    EXPECT_NE(report.find("Az Min:20\tAz Max:1000\r\n"), std::string::npos);
    EXPECT_NE(report.find("El Retray:3\r\n"), std::string::npos);
}

TEST(SimUnitTest, TheParameterMemoryKeepsItsChecksum) {
    SimUnit unit(unitOf(UnitKind::KoltUsb));
    auto checksumHolds = [&] {
        const auto& e = unit.eeprom();
        int sum = 0;
        for (std::size_t i = 0; i <= 0x7C; ++i)
            sum += e[i];
        return sum == (e[0x7E] | (e[0x7F] << 8));
    };
    EXPECT_TRUE(checksumHolds());
    // FO writes one byte in hex at a hex address. FAA sets the 16-bit value at 0x04 and 0x05, and
    // FER the byte at 0x12; each one rewrites the checksum.
    unit.receive("FO1F:a5\r\nFAA450\r\nFER7\r\n");
    EXPECT_EQ(unit.eeprom()[0x1F], 0xA5);
    EXPECT_EQ(unit.eeprom()[0x04] | (unit.eeprom()[0x05] << 8), 450);
    EXPECT_EQ(unit.eeprom()[0x12], 7);
    EXPECT_TRUE(checksumHolds());
    const std::string image = unit.receive("FI\r\n");
    EXPECT_NE(image.find("1F:A5 "), std::string::npos);
    EXPECT_NE(image.find("7F:"), std::string::npos);
    unit.receive("FR\r\n");  // back to the EEPROM, which "FO" wrote and "FAA" did not
    EXPECT_EQ(unit.eeprom()[0x1F], 0xA5);
    EXPECT_EQ(unit.eeprom()[0x04] | (unit.eeprom()[0x05] << 8), 360);
    EXPECT_TRUE(checksumHolds());
    // FD puts back the defaults, in which 0x1F is 0, whatever FO and FW wrote before.
    unit.receive("FO1F:01\r\nFW\r\nFD\r\n");
    EXPECT_EQ(unit.eeprom()[0x1F], 0);
    unit.receive("FR\r\n");
    EXPECT_EQ(unit.eeprom()[0x1F], 0);      // "FD" wrote the EEPROM too
    // Both lines are ignored, so the checksum still holds.
    unit.receive("FO7E:00\r\nFOZZ:1\r\n");  // the checksum and bad addresses are not writable
    EXPECT_TRUE(checksumHolds());
}

// What each command does to the working copy and to the EEPROM; "FR" shows
// what the EEPROM holds. The bytes: 0x10 is the azimuth resolution (2 by
// default), 0x1F and 0x7D are free, 0x7E the checksum.
TEST(SimUnitTest, TheEepromAndItsWorkingCopy) {
    // Marks a case whose byte must equal a fresh unit's, for bytes whose default is not written
    // out here.
    constexpr int kAsNew = -1;
    const ParameterMemory fresh = SimUnit(UnitOptions{}).stored();
    const struct {
        const char* commands;
        std::size_t address;
        int working;
        int stored;
        bool storedChanged;
    } cases[] = {
        {"FO1F:A5\r\n", 0x1F, 0xA5, 0xA5, true},
        {"FO1F:A5\r\nFR\r\n", 0x1F, 0xA5, 0xA5, true},
        {"FO1F:1\r\nFO1F:2\r\nFO20:3\r\nFR\r\n", 0x1F, 2, 2, true},
        {"FAR7\r\n", 0x10, 7, 2, false},
        {"FAR7\r\nFR\r\n", 0x10, 2, 2, false},
        {"FAR7\r\nFW\r\nFR\r\n", 0x10, 7, 7, true},
        {"FW\r\n", 0x10, 2, 2, true},
        {"FO10:09\r\nFD\r\n", 0x10, 2, 2, true},
        {"FAR7\r\nFW\r\nFD\r\nFR\r\n", 0x10, 2, 2, true},
        {"FAR7\r\nFO1F:A5\r\n", 0x10, 7, 2, true},  // a direct write keeps the rest apart
        {"FO7D:12\r\nFR\r\n", 0x7D, 0x12, 0x12, true},
        {"FO7E:00\r\nFO7F:FF\r\nFR\r\n", 0x7E, kAsNew, kAsNew, false},
        {"FO7F:FF\r\n", 0x7F, kAsNew, kAsNew, false},
        {"FO80:01\r\nFO1F\r\nFO1F:100\r\nFO:1\r\n", 0x1F, 0, 0, false},
    };
    // Each case starts from a new unit. Every command gives no answer, and both copies keep a
    // valid checksum. The "FI" image matches the working copy.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commands);
        SimUnit unit(UnitOptions{});
        EXPECT_EQ(unit.receive(c.commands), "");
        const int working = c.working == kAsNew ? fresh[c.address] : c.working;
        const int stored = c.stored == kAsNew ? fresh[c.address] : c.stored;
        EXPECT_EQ(unit.eeprom()[c.address], working);
        EXPECT_EQ(unit.stored()[c.address], stored);
        // takeStoredChange reports whether the stored copy was written and then clears the flag,
        // so the next call is always false.
        EXPECT_EQ(unit.takeStoredChange(), c.storedChanged);
        EXPECT_FALSE(unit.takeStoredChange());
        EXPECT_EQ(sumOf(unit.eeprom()), keptSum(unit.eeprom()));
        EXPECT_EQ(sumOf(unit.stored()), keptSum(unit.stored()));
        EXPECT_EQ(imageOf(unit.receive("FI\r\n")), unit.eeprom());
    }
}

// Whatever the memory goes through, the image the unit reports fails its
// checksum; what it keeps (and what goes to its file) stays right.
TEST(SimUnitTest, ABadChecksumUnitReportsAWrongSumAlways) {
    // With badChecksum set, only the reported image is wrong: its kept sum is the true sum plus
    // one, while bytes 0x00 to 0x7D match the working copy.
    UnitOptions o;
    o.badChecksum = true;
    SimUnit unit(o);
    for (const char* step :
         {"", "FO1F:A5\r\n", "FAR7\r\n", "FW\r\nFR\r\n", "FO7E:00\r\n", "FD\r\n", "FAS\r\n"}) {
        SCOPED_TRACE(step);
        unit.receive(step);
        const ParameterMemory reported = imageOf(unit.receive("FI\r\n"));
        EXPECT_EQ(keptSum(reported), sumOf(reported) + 1);
        // Only the first 0x7E bytes are compared, since the checksum bytes are the ones reported
        // wrong.
        EXPECT_TRUE(std::equal(reported.begin(), reported.begin() + 0x7E, unit.eeprom().begin()));
        EXPECT_EQ(sumOf(unit.eeprom()), keptSum(unit.eeprom()));
        EXPECT_EQ(sumOf(unit.stored()), keptSum(unit.stored()));
    }
}

TEST(SimUnitTest, AKeptMemoryBecomesBothCopiesAsItIs) {
    // A memory given in the options is taken as both copies byte for byte, damaged checksum
    // included, and FS shows its resolution of 9.
    ParameterMemory kept = SimUnit(UnitOptions{}).stored();
    kept[0x10] = 9;
    kept[0x7E] ^= 0x01;  // damaged: the unit reports it so
    UnitOptions o;
    o.memory = kept;
    SimUnit unit(o);
    EXPECT_EQ(unit.eeprom(), kept);
    EXPECT_EQ(unit.stored(), kept);
    EXPECT_EQ(imageOf(unit.receive("FI\r\n")), kept);
    EXPECT_NE(unit.receive("FS\r\n").find("Az Reso:9\t"), std::string::npos);
    unit.receive("FO1F:01\r\n");
    // The first write rewrites the checksum of the stored copy, so the damage does not outlive it.
    EXPECT_EQ(sumOf(unit.stored()), keptSum(unit.stored()));
}

TEST(SimUnitTest, APasswordLocksTheUnitUntilItArrivesOnALineOfItsOwn) {
    UnitOptions o;
    o.password = "K7ABC";
    o.startAzimuth = 10;
    SimUnit unit(o);
    unit.advanceTo(0);
    const ParameterMemory& s = unit.stored();
    // The password fills 0x41 to 0x48, padded with zero bytes, and the bit 0x20 at 0x20 asks for
    // it.
    EXPECT_EQ(std::string(s.begin() + 0x41, s.begin() + 0x49), std::string("K7ABC\0\0\0", 8));
    EXPECT_EQ(s[0x20] & 0x20, 0x20);
    EXPECT_EQ(sumOf(s), keptSum(s));
    EXPECT_EQ(unit.eeprom(), s);
    ASSERT_TRUE(unit.locked());

    EXPECT_EQ(unit.receive("C2\r\n"), "Password:\r\n");
    // A locked unit answers "Password:" to every other line. Nothing those lines ask for is done,
    // whether a move, a memory write or FD.
    EXPECT_EQ(unit.receive("k7abc\r\n"), "Password:\r\n");  // exact, upper case
    EXPECT_EQ(unit.receive("K7ABC \r\nK7ABCD\r\n"), "Password:\r\nPassword:\r\n");
    EXPECT_EQ(unit.receive("FO20:00\r\nFD\r\nM090\r\n"), "Password:\r\nPassword:\r\nPassword:\r\n");
    unit.advanceTo(5000);
    EXPECT_EQ(unit.azimuth().position, 10);
    EXPECT_EQ(unit.stored()[0x20] & 0x20, 0x20);
    EXPECT_FALSE(unit.takeStoredChange());
    EXPECT_TRUE(unit.locked());

    // The password may come in pieces; it counts once its line ends.
    EXPECT_EQ(unit.receive("K7A"), "");
    EXPECT_EQ(unit.receive("BC\r\nO\r\n"), kBanner);  // the password itself has no answer
    EXPECT_FALSE(unit.locked());
    // Once unlocked, a second password line gets no answer and the commands are carried out.
    EXPECT_EQ(unit.receive("K7ABC\r\nC2\r\n"), "+0010+0000\r\n");
}

// A unit locks when its EEPROM asks for a password and holds one.
TEST(SimUnitTest, WhichMemoriesLockTheUnit) {
    ParameterMemory eightAndMore = memoryWithPassword(true, "ABCDEFGH");
    // Only eight bytes are read as the password, so the Z at 0x49 is not part of it.
    eightAndMore[0x49] = 'Z';  // past the password
    const struct {
        const char* what;
        UnitKind kind;
        std::optional<ParameterMemory> memory;
        std::string option;
        bool locked;
        std::string password;
    } cases[] = {
        {"defaults", UnitKind::KoltUsb, std::nullopt, "", false, ""},
        {"asked for and held", UnitKind::KoltUsb, memoryWithPassword(true, "AB12"), "", true,
         "AB12"},
        {"eight characters", UnitKind::KoltUsb, eightAndMore, "", true, "ABCDEFGH"},
        {"asked for, none held", UnitKind::KoltUsb, memoryWithPassword(true, ""), "", false, ""},
        {"held, not asked for", UnitKind::KoltUsb, memoryWithPassword(false, "AB12"), "", false,
         "AB12"},
        {"the option over the memory's", UnitKind::KoltUsb, memoryWithPassword(false, "OLDPASS"),
         "NEW", true, "NEW"},
        {"not a KOLT-USB unit", UnitKind::Azimuth, memoryWithPassword(true, "AB12"), "", false,
         "AB12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UnitOptions o;
        o.kind = c.kind;
        o.memory = c.memory;
        o.password = c.option;
        SimUnit unit(o);
        EXPECT_EQ(unit.locked(), c.locked);
        EXPECT_EQ(unit.password(), c.password);
        // Only the KOLT-USB kind answers C2 in lines, so the other kinds are not asked.
        if (c.kind == UnitKind::KoltUsb) {
            EXPECT_EQ(unit.receive("C2\r\n"), c.locked ? "Password:\r\n" : "+0000+0000\r\n");
        }
    }
}

TEST(SimUnitTest, FaultsForTesting) {
    UnitOptions o = unitOf(UnitKind::Azimuth);
    o.silent = true;
    SimUnit silent(o);
    // A silent unit takes commands but never answers.
    EXPECT_EQ(silent.receive(frame("A?")), "");
    o.silent = false;
    o.garbageEvery = 2;
    // With garbageEvery 2, the second answer has extra bytes before the true 11-byte frame.
    SimUnit noisy(o);
    EXPECT_EQ(noisy.receive(frame("A?")), frame("A,?,000,."));
    const std::string second = noisy.receive(frame("A?"));
    EXPECT_NE(second, frame("A,?,000,."));
    EXPECT_EQ(second.substr(second.size() - 11), frame("A,?,000,."));
}

TEST(SimUnitTest, AFloodOfUnframedBytesDoesNotGrowTheUnit) {
    // 100,000 bytes with no line end are fed in; the next line still parses, so the unfinished
    // input is not kept without bound.
    SimUnit unit(unitOf(UnitKind::KoltUsb));
    for (int i = 0; i < 100; ++i)
        unit.receive(std::string(1000, 'x'));
    EXPECT_EQ(unit.receive("\r\nC2\r\n"), "+0000+0000\r\n");
}

TEST(SimCommandLineTest, OptionsAndMistakes) {
    // Every option at once. Numbers are read as given, and --no-elevation clears hasElevation.
    const SimCommandLine line = parseSimCommandLine(
        {"--unit", "combo", "--com", "7", "--port-dir", "/tmp/p", "--speed", "12.5", "--azimuth",
         "90", "--no-elevation", "--firmware", "1.3D", "--garbage", "3", "--unplug-after", "2"});
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.unit.kind, UnitKind::Combo);
    EXPECT_EQ(line.com, 7);
    EXPECT_EQ(line.portDir, std::filesystem::path("/tmp/p"));
    EXPECT_EQ(line.unit.speed, 12.5);
    EXPECT_EQ(line.unit.startAzimuth, 90);
    EXPECT_FALSE(line.unit.hasElevation);
    EXPECT_EQ(line.unit.firmware, "1.3D");
    EXPECT_EQ(line.unit.garbageEvery, 3);
    EXPECT_EQ(line.unplugAfterSeconds, 2);

    const struct {
        std::vector<std::string> args;
        const char* error;
    } mistakes[] = {
        {{"--unit", "rotor"}, "unknown unit 'rotor' (az, el, combo, kolt-usb or gs232)"},
        {{"--com"}, "--com needs a value"},
        {{"--com", "0"}, "--com takes a number from 1 to 255, not '0'"},
        {{"--com", "2.5"}, "--com takes a whole number"},
        {{"--speed", "fast"}, "--speed takes a number from 0 to 360, not 'fast'"},
        {{"--firmware", "1.3"}, "--firmware takes four characters, such as 2.3H"},
        {{"--bogus"}, "unknown option '--bogus'"},
    };
    // Each mistake gives exactly one message, checked word for word.
    for (const auto& m : mistakes)
        EXPECT_EQ(parseSimCommandLine(m.args).error, m.error) << m.args[0];
    EXPECT_TRUE(parseSimCommandLine({"--help"}).help);
}

TEST(SimCommandLineTest, TheMemoryOptions) {
    const SimCommandLine plain = parseSimCommandLine({});
    EXPECT_FALSE(plain.eepromFile);
    EXPECT_EQ(plain.unit.password, "");
    EXPECT_FALSE(plain.unit.badChecksum);

    // The password is stored in upper case, so k7Abc becomes K7ABC.
    const SimCommandLine line =
        parseSimCommandLine({"--eeprom", "/tmp/unit.bin", "--password", "k7Abc", "--bad-checksum"});
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.eepromFile, std::filesystem::path("/tmp/unit.bin"));
    EXPECT_EQ(line.unit.password, "K7ABC");
    EXPECT_TRUE(line.unit.badChecksum);
    EXPECT_EQ(parseSimCommandLine({"--password", "ABCDEFG8"}).unit.password, "ABCDEFG8");

    const struct {
        std::vector<std::string> args;
        const char* error;
    } mistakes[] = {
        {{"--eeprom"}, "--eeprom needs a value"},
        {{"--eeprom", ""}, "--eeprom needs a file name"},
        {{"--password"}, "--password needs a value"},
        {{"--password", ""}, "--password takes 1 to 8 letters or digits, not ''"},
        {{"--password", "ABCDEFGH9"}, "--password takes 1 to 8 letters or digits, not 'ABCDEFGH9'"},
        {{"--password", "K7-ABC"}, "--password takes 1 to 8 letters or digits, not 'K7-ABC'"},
        {{"--password", "K7 ABC"}, "--password takes 1 to 8 letters or digits, not 'K7 ABC'"},
        {{"--password", "\xc3\x84"}, "--password takes 1 to 8 letters or digits, not '\xc3\x84'"},
        {{"--unit", "az", "--password", "K7ABC"},
         "--password is for the KOLT-USB unit, which has the memory"},
        {{"--eeprom", "u.bin", "--unit", "combo"},
         "--eeprom is for the KOLT-USB unit, which has the memory"},
        {{"--bad-checksum", "--unit", "el"},
         "--bad-checksum is for the KOLT-USB unit, which has the memory"},
    };
    for (const auto& m : mistakes)
        EXPECT_EQ(parseSimCommandLine(m.args).error, m.error) << m.args[0];
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    // Sorted, so the listing can be compared whole against the names expected.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SimMemoryFileTest, KeepsTheMemoryInPlaceOfTheOldFile) {
    test::TempDir dir;
    const auto file = dir / "unit.bin";
    // An absent file is not an error, and there is no memory to read.
    const MemoryFileRead none = readMemoryFile(file);
    EXPECT_EQ(none.error, "");
    EXPECT_FALSE(none.memory);

    ParameterMemory m{};
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = static_cast<std::uint8_t>(i * 7);
    EXPECT_EQ(writeMemoryFile(file, m), "");
    EXPECT_EQ(test::readFile(file), std::string(m.begin(), m.end()));
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    m[0x10] = 0xEE;
    // The second write replaces the file and keeps the 0640 mode that was set on it. The directory
    // listing shows no temporary left beside it.
    EXPECT_EQ(writeMemoryFile(file, m), "");
    const MemoryFileRead back = readMemoryFile(file);
    EXPECT_EQ(back.error, "");
    EXPECT_EQ(back.memory, m);
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms(0640));  // the operator's choice stays
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"unit.bin"});

    // A link to the memory stays a link; the file it points at changes.
    std::filesystem::create_symlink(file, dir / "link.bin");
    m[0x10] = 0x11;
    EXPECT_EQ(writeMemoryFile(dir / "link.bin", m), "");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.bin"));
    EXPECT_EQ(readMemoryFile(file).memory, m);
}

TEST(SimMemoryFileTest, AFileThatCannotBeTheMemoryIsRefusedAndLeftAlone) {
    test::TempDir dir;
    test::writeFile(dir / "short.bin", std::string(127, 'x'));
    test::writeFile(dir / "long.bin", std::string(129, 'x'));
    test::writeFile(dir / "empty.bin", "");
    std::filesystem::create_directory(dir / "folder");
    // A fifo must be refused without being opened for reading, or the read would wait for a
    // writer.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // must not hang the start
    const struct {
        std::filesystem::path file;
        std::string error;
    } cases[] = {
        {dir / "short.bin",
         (dir / "short.bin").string() + " holds 127 bytes; the unit's memory is 128"},
        {dir / "long.bin",
         (dir / "long.bin").string() + " holds 129 bytes; the unit's memory is 128"},
        {dir / "empty.bin",
         (dir / "empty.bin").string() + " holds 0 bytes; the unit's memory is 128"},
        {dir / "folder", (dir / "folder").string() + " is not a file"},
        {dir / "fifo", (dir / "fifo").string() + " is not a file"},
        {dir / "nowhere" / "unit.bin", "cannot keep the memory in " +
                                           (dir / "nowhere" / "unit.bin").string() +
                                           ": there is no folder " + (dir / "nowhere").string()},
        {dir / "short.bin" / "unit.bin",
         "cannot read " + (dir / "short.bin" / "unit.bin").string() + ": Not a directory"},
    };
    // Each refused file gives its error and no memory. The files are left as they were, and
    // nothing new appears in the directory.
    for (const auto& c : cases) {
        const MemoryFileRead read = readMemoryFile(c.file);
        EXPECT_EQ(read.error, c.error);
        EXPECT_FALSE(read.memory) << c.file;
    }
    EXPECT_EQ(test::readFile(dir / "short.bin"), std::string(127, 'x'));
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"empty.bin", "fifo", "folder", "long.bin", "short.bin"}));
}

// A write that fails says so and leaves neither half a file nor its temporary.
TEST(SimMemoryFileTest, AFailedWriteSaysSoAndLeavesNothingBehind) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "taken" / "inside");
    const ParameterMemory m{};
    // Writing over a directory fails with the path and the system's reason after the colon. The
    // directory and what is inside it stay.
    const std::string overFolder = writeMemoryFile(dir / "taken", m);
    EXPECT_EQ(overFolder.rfind("cannot write " + (dir / "taken").string() + ": ", 0), 0u)
        << overFolder;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken" / "inside"));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"taken"});
    // With no directory to write into, the write fails the same way.
    const std::string noFolder = writeMemoryFile(dir / "nowhere" / "unit.bin", m);
    EXPECT_EQ(noFolder.rfind("cannot write " + (dir / "nowhere" / "unit.bin").string() + ": ", 0),
              0u)
        << noFolder;
}

}  // namespace
}  // namespace kolt::sim
