// koltconf as a real process against koltsim: the command line's commands,
// their refusals, and the way back to the hub when the window closes.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "config_tool/KoltUsbMemory.h"
#include "support/ChildProcess.h"
#include "support/LinkSettings.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::ChildProcess;

// Fixture in which each test starts koltsim and runs koltconf as separate processes; both are
// given the same temporary home, and the simulator's port lives in its "ports" folder there, so
// koltconf's "/C=5" reaches the simulator's "--com 5".
class ConfigToolTest : public ::testing::Test {
  protected:
    // Starts the simulated unit with the test's extra flags appended after the defaults. The link
    // is checked with EXPECT rather than ASSERT, so a simulator that never says "linked as" is
    // still returned, with the failure recorded.
    std::unique_ptr<ChildProcess> simulate(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--com", "5", "--port-dir", (home / "ports").string(),
                                         "--verbose"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto sim = std::make_unique<ChildProcess>(KOLTSIM_PATH, args);
        EXPECT_TRUE(sim->waitForOutput("linked as")) << sim->output();
        return sim;
    }
    // One finished koltconf run: its exit status, or -1 when it had not exited within the wait,
    // and everything it printed.
    struct Run {
        int status = -1;
        std::string output;
    };
    // Runs koltconf headless against COM 5 with the test's home, then blocks for up to 60 s until
    // it exits; the extra arguments follow the fixed ones.
    Run koltconf(std::vector<std::string> arguments) {
        std::vector<std::string> args = {"--headless", "/C=5", "--home", home.path().string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        ChildProcess tool(KOLTCONF_PATH, args);
        const auto status = tool.waitForExit(60000);
        return {status.value_or(-1), tool.output()};
    }
    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    test::TempDir home;
};

// A round trip: info reads the unit, save keeps its memory, set changes two values, and load of
// the earlier file brings both back.
TEST_F(ConfigToolTest, InfoSaveSetAndLoadReachTheUnit) {
    auto sim = simulate();
    Run info = koltconf({"info"});
    ASSERT_EQ(info.status, 0) << info.output;
    for (const char* line : {"firmware: 2.3H\n", "elevation-axis: yes\n",
                             "azimuth.total-rotation: 360\n", "elevation.total-rotation: 180\n",
                             "azimuth.watchdog: 60\n", "brake: no\n", "checksum: valid\n"})
        EXPECT_TRUE(has(info.output, line)) << line << info.output;
    // The firmware wants "T0" before the tool lets the port go.
    EXPECT_TRUE(sim->waitForOutput("T0<CR><LF>", 3000)) << sim->output();

    const auto file = home / "station.kolt";
    Run save = koltconf({"save", file.string()});
    ASSERT_EQ(save.status, 0) << save.output;
    const std::string saved = test::readFile(file);
    // Each saved line holds eight "address:value " pairs of six characters, then CRLF: 8 × 6 + 2 =
    // 50 characters.
    EXPECT_EQ(saved.substr(0, 50), "00:14 01:00 02:E8 03:03 04:68 05:01 06:00 07:00 \r\n");

    Run set = koltconf({"set", "azimuth.total-rotation=450", "elevation.watchdog=off"});
    ASSERT_EQ(set.status, 0) << set.output;
    info = koltconf({"info"});
    EXPECT_TRUE(has(info.output, "azimuth.total-rotation: 450\n")) << info.output;
    EXPECT_TRUE(has(info.output, "elevation.watchdog: off\n")) << info.output;

    // The file was saved before the set, so loading it must restore 360 and a watchdog of 60,
    // which the next info checks.
    Run load = koltconf({"load", file.string()});
    ASSERT_EQ(load.status, 0) << load.output;
    EXPECT_TRUE(has(load.output, "read it back")) << load.output;
    info = koltconf({"info"});
    EXPECT_TRUE(has(info.output, "azimuth.total-rotation: 360\n")) << info.output;
    EXPECT_TRUE(has(info.output, "elevation.watchdog: 60\n")) << info.output;
}

// Each row gives the simulator's flags, koltconf's arguments, the expected exit status and a text
// the output must hold. Problems found at the unit (checksum, old firmware, silence) end with 1;
// problems in the request itself (missing file, unknown name, crossed limits, absent axis) end
// with 2.
TEST_F(ConfigToolTest, WhatCannotBeDoneEndsWithAReason) {
    const struct {
        std::vector<std::string> unit;
        std::vector<std::string> tool;
        int status;
        const char* says;
    } cases[] = {
        {{"--bad-checksum"}, {"info"}, 1, "The CheckSum of the EEPROM is invalid"},
        {{"--bad-checksum"}, {"save", "unsaved.kolt"}, 1, "nothing was saved"},
        {{"--firmware", "2.0Z"},
         {"info"},
         1,
         "the unit's firmware 2.0Z is too old for this tool (it needs 2.1 or newer)"},
        {{"--silent"}, {"--timeout", "2", "info"}, 1, "KOLT-USB unit doesn't response"},
        {{}, {"load", "missing.kolt"}, 2, "missing.kolt"},
        {{}, {"set", "azimuth.speed=3"}, 2, "no such parameter to set: azimuth.speed"},
        {{}, {"set", "azimuth.ccw-limit=1010"}, 2, "must be below azimuth.cw-limit"},
        {{"--no-elevation"}, {"set", "elevation.attempts=2"}, 2, "no elevation axis"},
    };
    // Each case gets a fresh simulator, and SCOPED_TRACE labels failures with the case's last
    // argument.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool.back());
        auto sim = simulate(c.unit);
        std::vector<std::string> args = c.tool;
        // File names in the table are relative; they are placed under home so that the check after
        // the loop finds "unsaved.kolt" where save would have written it.
        if (args[0] == "save" || args[0] == "load") args[1] = (home / args[1]).string();
        const Run run = koltconf(args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_TRUE(has(run.output, c.says)) << run.output;
    }
    // With a bad checksum, save must have left no file behind at all.
    EXPECT_FALSE(std::filesystem::exists(home / "unsaved.kolt"));
}

TEST_F(ConfigToolTest, AUnitThatAsksForItsPasswordIsAnswered) {
    auto sim = simulate({"--password", "kolt7"});
    // The password is given to koltconf through its ini file in home, in the General section with
    // CRLF line ends.
    std::ofstream(home / "koltconf.ini") << "[General]\r\nPassword=kolt7\r\n";
    const Run info = koltconf({"info"});
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_TRUE(has(info.output, "password-required: yes\n")) << info.output;
}

// Writes through set, then reads the simulator's memory file. Azimuth offset n sits at 0x28 + n:
// offset 1 at 0x29 holds -10 as the byte 0xF6. The brake delay 500 = 0x01F4 is kept low byte first
// at 0x1C and 0x1D. Offset 25 lands at 0x41, the password's first byte, and 75 is the code of 'K',
// so that offset agrees with "kolt7" stored as "KOLT7".
TEST_F(ConfigToolTest, OffsetsOptionsAndThePasswordReachTheUnitsMemory) {
    auto sim = simulate({"--eeprom", (home / "unit.bin").string()});
    const Run set = koltconf({"set", "azimuth.offset.1=-10", "elevation.offset.0=5", "brake=yes",
                              "brake-delay=500", "t2x=yes", "elevation.jam-protection=yes",
                              "password-required=yes", "password=kolt7", "azimuth.offset.25=75"});
    ASSERT_EQ(set.status, 0) << set.output;
    // The unit keeps them: its memory file holds the bytes.
    const std::string memory = test::readFile(home / "unit.bin");
    // The unit's memory is 128 bytes.
    ASSERT_EQ(memory.size(), 128u);
    EXPECT_EQ(static_cast<unsigned char>(memory[0x29]), 0xF6);
    EXPECT_EQ(static_cast<unsigned char>(memory[0x49]), 5);
    EXPECT_EQ(static_cast<unsigned char>(memory[0x1C]), 0xF4);
    EXPECT_EQ(static_cast<unsigned char>(memory[0x1D]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(memory[0x1F]), 0x42);
    EXPECT_EQ(static_cast<unsigned char>(memory[0x20]), 0x24);
    // The length 6 keeps the terminating zero byte in the comparison.
    EXPECT_EQ(memory.substr(0x41, 6), std::string("KOLT7\0", 6));

    // The unit asks for its password from now on; koltconf.ini has it.
    sim.reset();
    sim = simulate({"--eeprom", (home / "unit.bin").string()});
    const Run info = koltconf({"info"});
    ASSERT_EQ(info.status, 0) << info.output;
    for (const char* line :
         {"azimuth.offset.1: -10\n", "elevation.offset.0: 5\n", "brake: yes\n",
          "brake-delay: 500\n", "t2x: yes\n", "password: KOLT7\n",
          "elevation.jam-protection: yes\n", "password-required: yes\n", "azimuth.offset.25: 75\n"})
        EXPECT_TRUE(has(info.output, line)) << line << info.output;
    // A wrong password is tried twice, then the tool says what it needs. The
    // unit locks again when it starts.
    sim.reset();
    sim = simulate({"--eeprom", (home / "unit.bin").string()});
    // The password on the command line is the one tried, and the unit refuses it.
    const Run wrong = koltconf({"--password", "nope", "info"});
    EXPECT_EQ(wrong.status, 1) << wrong.output;
    EXPECT_TRUE(has(wrong.output, "the unit refused the password given with --password"))
        << wrong.output;
    // Offset 25 is the password's first letter: changing it alone is refused.
    const Run shared = koltconf({"set", "azimuth.offset.25=3"});
    EXPECT_EQ(shared.status, 2) << shared.output;
    EXPECT_TRUE(has(shared.output, "are one byte of its memory")) << shared.output;
    EXPECT_TRUE(has(shared.output, "koltconf set azimuth.offset.25=3 password-required=no"))
        << shared.output;
}

// Where save writes, as a user names the file: through a link, never over a
// device, and a file of the user's keeps the mode they gave it.
TEST_F(ConfigToolTest, SaveWritesThroughLinksAndRefusesDevices) {
    // Prepares the targets: a symlink into "kept", a file with mode 0600, and a name that does not
    // exist yet.
    auto sim = simulate();
    std::filesystem::create_directory(home / "kept");
    test::writeFile(home / "kept" / "station.kolt", "old");
    std::filesystem::create_symlink(home / "kept" / "station.kolt", home / "link.kolt");
    test::writeFile(home / "private.kolt", "old");
    ::chmod((home / "private.kolt").c_str(), 0600);
    // Only the permission bits are compared, not the file type.
    const auto modeOf = [](const std::filesystem::path& file) {
        return std::filesystem::status(file).permissions() & std::filesystem::perms::all;
    };
    const struct {
        std::filesystem::path file;
        int status;
        const char* says;
    } cases[] = {
        {home / "link.kolt", 0, "saved the unit's memory to"},
        {"/dev/null", 2, "/dev/null: it is a device, not a file"},
        {home / "private.kolt", 0, "saved the unit's memory to"},
        {home / "new.kolt", 0, "saved the unit's memory to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const Run save = koltconf({"save", c.file.string()});
        EXPECT_EQ(save.status, c.status) << save.output;
        EXPECT_TRUE(has(save.output, c.says)) << save.output;
    }
    // The link must still be a link, and its target must now hold the saved memory, which starts
    // with "00:14 ".
    EXPECT_TRUE(std::filesystem::is_symlink(home / "link.kolt"));
    EXPECT_EQ(test::readFile(home / "kept" / "station.kolt").substr(0, 6), "00:14 ");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    // The existing file keeps the 0600 it was given, and a newly made file also ends up readable
    // and writable by its owner only.
    EXPECT_EQ(modeOf(home / "private.kolt"),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(modeOf(home / "new.kolt"),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ConfigToolTest, ADamagedMemoryOrAShortFileIsRefusedBeforeAnyWrite) {
    auto sim = simulate({"--bad-checksum"});
    // Output is counted from this offset, so only what the simulator logs during this run is
    // examined.
    std::size_t from = sim->outputSoFar().size();
    const Run refused = koltconf({"set", "brake=yes"});
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_TRUE(has(refused.output, "give --force to set all the same")) << refused.output;
    // Its goodbye is the last the unit hears of it.
    ASSERT_TRUE(sim->waitForOutput("T0<CR><LF>", 5000, from)) << sim->output().substr(from);
    // "< FO" and "< FW" lines mark writes reaching the unit; none may appear before the tool's
    // goodbye.
    EXPECT_FALSE(has(sim->output().substr(from), "< FO")) << sim->output().substr(from);
    EXPECT_FALSE(has(sim->output().substr(from), "< FW")) << sim->output().substr(from);

    from = sim->outputSoFar().size();
    const Run forced = koltconf({"set", "brake=yes", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.output;
    EXPECT_TRUE(has(forced.output, "brake: yes\n")) << forced.output;
    // With --force the same set goes through, and a write at address 1F is seen.
    EXPECT_TRUE(sim->waitForOutput("< FO1F:", 5000, from)) << sim->output().substr(from);

    // The file has entries only for 7E and 7F, so 00-7D are missing and load stops with status 2.
    test::writeFile(home / "part.kolt", "7E:00 7F:00");
    from = sim->outputSoFar().size();
    const Run part = koltconf({"load", (home / "part.kolt").string()});
    EXPECT_EQ(part.status, 2) << part.output;
    EXPECT_TRUE(has(part.output, "no entry for the addresses 00-7D")) << part.output;
    EXPECT_FALSE(has(part.output, "loaded ")) << part.output;
    // No "koltsim: <" line means the simulator received nothing: the short file is refused before
    // the port is opened.
    EXPECT_FALSE(has(sim->output().substr(from), "koltsim: <")) << "the port was not even opened";
}

TEST_F(ConfigToolTest, ALoadCutShortIsSaidThenAndAtTheNextInfo) {
    const auto memory = home / "unit.bin";
    auto sim = simulate({"--eeprom", memory.string()});
    // The file: the unit's own memory with another rotation and elevation offsets.
    const auto file = home / "station.kolt";
    ASSERT_EQ(koltconf({"save", file.string()}).status, 0);
    EepromImage image{};
    // The saved file must parse back into a whole image before it is edited.
    ASSERT_TRUE(loadImagePairs(test::readFile(file), image).complete);
    // 0xC2 at 0x04 is what the unit later reads as a total rotation of 450. The ten bytes 0x49 to
    // 0x52 begin at elevation offset 0, so ten elevation offsets become 5.
    image[0x04] = 0xC2;
    for (std::size_t a = 0x49; a < 0x53; ++a)
        image[a] = 5;
    test::writeFile(file, configurationFileText(image));
    // Load with a 10 s timeout, run twice below, once killed and once left without a unit.
    const std::vector<std::string> load = {"--headless", "/C=5", "--home", home.path().string(),
                                           "--timeout",  "10",   "load",   file.string()};
    const std::string mismatch =
        "koltconf: the unit's memory does not match what was last written to it: an upload did "
        "not finish; load the file again";

    // The tool killed while it writes: the unit keeps a mix whose checksum holds.
    std::size_t from = sim->outputSoFar().size();
    {
        // Kept in its own block so the killed tool is gone before info runs.
        ChildProcess tool(KOLTCONF_PATH, load);
        // The first "< FO" means the upload has begun; SIGKILL then cuts it short.
        ASSERT_TRUE(sim->waitForOutput("< FO", 30000, from)) << sim->output();
        tool.signal(SIGKILL);
        ASSERT_EQ(tool.waitForExit(10000), 128 + SIGKILL);
    }
    // The memory left behind is a mix whose checksum holds, yet info ends with 1 and says the last
    // upload did not finish.
    Run info = koltconf({"info"});
    EXPECT_EQ(info.status, 1) << info.output;
    EXPECT_TRUE(has(info.output, "checksum: valid\n")) << info.output;
    EXPECT_TRUE(has(info.output, mismatch)) << info.output;

    // The unit gone while the tool writes.
    from = sim->outputSoFar().size();
    ChildProcess tool(KOLTCONF_PATH, load);
    ASSERT_TRUE(sim->waitForOutput("< FO", 30000, from)) << sim->output();
    // Now the unit disappears during the upload; the tool must end with 1 and say how many of its
    // 128 writes were done.
    sim->signal(SIGKILL);
    ASSERT_EQ(tool.waitForExit(30000), 1) << tool.output();
    EXPECT_TRUE(has(tool.output(), "koltconf: the upload stopped after ")) << tool.output();
    EXPECT_TRUE(has(tool.output(),
                    " of 128 writes; the unit's memory is partly written: load the file again\n"))
        << tool.output();
    // None of these texts may appear in this failure's report.
    for (const char* never : {"nothing usable", "El dispositivo", "message:", "loaded "})
        EXPECT_FALSE(has(tool.output(), never)) << never << "\n" << tool.output();

    // Started again on the memory it kept, loaded whole: the next info is clean.
    sim.reset();
    // A new simulator on the memory file the killed one kept; a whole load clears the mismatch,
    // and info shows the file's 450.
    sim = simulate({"--eeprom", memory.string()});
    const Run again = koltconf({"load", file.string()});
    EXPECT_EQ(again.status, 0) << again.output;
    info = koltconf({"info"});
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_TRUE(has(info.output, "azimuth.total-rotation: 450\n")) << info.output;
    EXPECT_FALSE(has(info.output, "does not match")) << info.output;
}

// The pids of the processes whose command line holds the text.
std::vector<pid_t> processesWith(const std::string& text) {
    // Walks /proc: only entries whose names are all digits are processes. Their cmdline file holds
    // the arguments separated by NUL bytes, so a search for the home path matches within any
    // single argument, and only processes that also mention koltvcom count.
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(in)), {});
        if (line.find(text) != std::string::npos && line.find("koltvcom") != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

// A signal is a logout or a kill: the tool ends and starts nothing, whether
// the hub started it ("  /C=5") or a person did ("/C=5").
TEST_F(ConfigToolTest, EndedByASignalItStartsNoHub) {
    auto sim = simulate();
    test::writeLinkSettings(home.path(), RotatorModel::KoltUsb, "5", "NONE");
    // The hub passes the port as "  /C=5" with two leading spaces; a person types "/C=5". Only the
    // first kind of run may say that the hub is not started again.
    for (const char* port : {"  /C=5", "/C=5"}) {
        SCOPED_TRACE(port);
        const std::size_t from = sim->outputSoFar().size();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ChildProcess tool(KOLTCONF_PATH, {port, "--home", home.path().string(), "--port-dir",
                                          (home / "ports").string()});
        ::unsetenv("QT_QPA_PLATFORM");
        // The port opens at once either way.
        EXPECT_TRUE(sim->waitForOutput("< FI", 15000, from)) << sim->output() << tool.outputSoFar();
        tool.signal(SIGTERM);
        // A SIGTERM must still end the tool with status 0.
        ASSERT_EQ(tool.waitForExit(10000), 0) << tool.output();
        EXPECT_EQ(has(tool.output(), "the hub is not started again"), port[0] == ' ')
            << tool.output();
        // Long enough for a hub to have started and polled.
        const std::size_t after = sim->output().size();
        // No "< C2" poll for 3 s after the tool ends, and no koltvcom process naming this home,
        // means no hub was started.
        EXPECT_FALSE(sim->waitForOutput("< C2", 3000, after)) << sim->output().substr(after);
        EXPECT_TRUE(processesWith(home.path().string()).empty());
    }
}

}  // namespace
}  // namespace kolt
