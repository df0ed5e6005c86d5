// koltconf as a real process against koltsim: the command line's commands,
// their refusals, and the way back to the hub when the window closes.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "hub/controller/units/KoltUsbMemory.h"
#include "support/ChildProcess.h"
#include "support/LinkSettings.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::ChildProcess;

class ConfigToolTest : public ::testing::Test {
  protected:
    std::unique_ptr<ChildProcess> simulate(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--com", "5", "--port-dir", (home / "ports").string(),
                                         "--verbose"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto sim = std::make_unique<ChildProcess>(KOLTSIM_PATH, args);
        EXPECT_TRUE(sim->waitForOutput("linked as")) << sim->output();
        return sim;
    }
    struct Run {
        int status = -1;
        std::string output;
    };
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
    EXPECT_EQ(saved.substr(0, 50), "00:14 01:00 02:E8 03:03 04:68 05:01 06:00 07:00 \r\n");

    Run set = koltconf({"set", "azimuth.total-rotation=450", "elevation.watchdog=off"});
    ASSERT_EQ(set.status, 0) << set.output;
    info = koltconf({"info"});
    EXPECT_TRUE(has(info.output, "azimuth.total-rotation: 450\n")) << info.output;
    EXPECT_TRUE(has(info.output, "elevation.watchdog: off\n")) << info.output;

    Run load = koltconf({"load", file.string()});
    ASSERT_EQ(load.status, 0) << load.output;
    EXPECT_TRUE(has(load.output, "read it back")) << load.output;
    info = koltconf({"info"});
    EXPECT_TRUE(has(info.output, "azimuth.total-rotation: 360\n")) << info.output;
    EXPECT_TRUE(has(info.output, "elevation.watchdog: 60\n")) << info.output;
}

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
         "You need a KOLT-USB Unit with a newer firmware release as V2.1c!"},
        {{"--silent"}, {"--timeout", "2", "info"}, 1, "KOLT-USB unit doesn't response"},
        {{}, {"load", "missing.kolt"}, 2, "missing.kolt"},
        {{}, {"set", "azimuth.speed=3"}, 2, "no such parameter to set: azimuth.speed"},
        {{}, {"set", "azimuth.ccw-limit=1010"}, 2, "must be below azimuth.cw-limit"},
        {{"--no-elevation"}, {"set", "elevation.attempts=2"}, 2, "no elevation axis"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool.back());
        auto sim = simulate(c.unit);
        std::vector<std::string> args = c.tool;
        if (args[0] == "save" || args[0] == "load") args[1] = (home / args[1]).string();
        const Run run = koltconf(args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_TRUE(has(run.output, c.says)) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(home / "unsaved.kolt"));
}

TEST_F(ConfigToolTest, AUnitThatAsksForItsPasswordIsAnswered) {
    auto sim = simulate({"--password", "kolt7"});
    std::ofstream(home / "koltconf.ini") << "[General]\r\nPassword=kolt7\r\n";
    const Run info = koltconf({"info"});
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_TRUE(has(info.output, "password-required: yes\n")) << info.output;
}

TEST_F(ConfigToolTest, OffsetsOptionsAndThePasswordReachTheUnitsMemory) {
    auto sim = simulate({"--eeprom", (home / "unit.bin").string()});
    const Run set = koltconf({"set", "azimuth.offset.1=-10", "elevation.offset.0=5", "brake=yes",
                              "brake-delay=500", "t2x=yes", "elevation.jam-protection=yes",
                              "password-required=yes", "password=kolt7"});
    ASSERT_EQ(set.status, 0) << set.output;
    // The unit keeps them: its memory file holds the bytes.
    const std::string memory = test::readFile(home / "unit.bin");
    ASSERT_EQ(memory.size(), 128u);
    EXPECT_EQ(static_cast<unsigned char>(memory[0x29]), 0xF6);
    EXPECT_EQ(static_cast<unsigned char>(memory[0x49]), 5);
    EXPECT_EQ(static_cast<unsigned char>(memory[0x1C]), 0xF4);
    EXPECT_EQ(static_cast<unsigned char>(memory[0x1D]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(memory[0x1F]), 0x42);
    EXPECT_EQ(static_cast<unsigned char>(memory[0x20]), 0x24);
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
    const Run wrong = koltconf({"--password", "nope", "info"});
    EXPECT_EQ(wrong.status, 1) << wrong.output;
    EXPECT_TRUE(has(wrong.output, "the unit asks for its password")) << wrong.output;
    // Offset 25 is the password's first letter: changing it alone is refused.
    const Run shared = koltconf({"set", "azimuth.offset.25=3"});
    EXPECT_EQ(shared.status, 2) << shared.output;
    EXPECT_TRUE(has(shared.output, "share one byte")) << shared.output;
}

TEST_F(ConfigToolTest, ALoadCutShortIsSaidThenAndAtTheNextInfo) {
    const auto memory = home / "unit.bin";
    auto sim = simulate({"--eeprom", memory.string()});
    // The file: the unit's own memory with another rotation and elevation offsets.
    const auto file = home / "station.kolt";
    ASSERT_EQ(koltconf({"save", file.string()}).status, 0);
    EepromImage image{};
    ASSERT_TRUE(loadImagePairs(test::readFile(file), image).complete);
    image[0x04] = 0xC2;
    for (std::size_t a = 0x49; a < 0x53; ++a)
        image[a] = 5;
    test::writeFile(file, configurationFileText(image));
    const std::vector<std::string> load = {"--headless", "/C=5", "--home", home.path().string(),
                                           "--timeout",  "10",   "load",   file.string()};
    const std::string mismatch =
        "koltconf: the unit's memory does not match what was last written to it: an upload did "
        "not finish; load the file again";

    // The tool killed while it writes: the unit keeps a mix whose checksum holds.
    std::size_t from = sim->outputSoFar().size();
    {
        ChildProcess tool(KOLTCONF_PATH, load);
        ASSERT_TRUE(sim->waitForOutput("< FO", 30000, from)) << sim->output();
        tool.signal(SIGKILL);
        ASSERT_EQ(tool.waitForExit(10000), 128 + SIGKILL);
    }
    Run info = koltconf({"info"});
    EXPECT_EQ(info.status, 1) << info.output;
    EXPECT_TRUE(has(info.output, "checksum: valid\n")) << info.output;
    EXPECT_TRUE(has(info.output, mismatch)) << info.output;

    // The unit gone while the tool writes.
    from = sim->outputSoFar().size();
    ChildProcess tool(KOLTCONF_PATH, load);
    ASSERT_TRUE(sim->waitForOutput("< FO", 30000, from)) << sim->output();
    sim->signal(SIGKILL);
    ASSERT_EQ(tool.waitForExit(30000), 1) << tool.output();
    EXPECT_TRUE(has(tool.output(), "koltconf: the upload stopped after ")) << tool.output();
    EXPECT_TRUE(has(tool.output(),
                    " of 128 writes; the unit's memory is partly written: load the file again\n"))
        << tool.output();
    for (const char* never : {"nothing usable", "El dispositivo", "message:", "loaded "})
        EXPECT_FALSE(has(tool.output(), never)) << never << "\n" << tool.output();

    // Started again on the memory it kept, loaded whole: the next info is clean.
    sim.reset();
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

TEST_F(ConfigToolTest, StartedByTheHubItOpensThePortAndStartsTheHubAgainWhenItEnds) {
    auto sim = simulate();
    // The hub that pressed "Config" drives a KOLT-USB unit on COM5.
    test::writeLinkSettings(home.path(), RotatorModel::KoltUsb, "5", "NONE");
    // As the hub starts it: the port after two blanks, the hub's folders.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ChildProcess tool(KOLTCONF_PATH, {"  /C=5", "--home", home.path().string(), "--port-dir",
                                      (home / "ports").string()});
    ::unsetenv("QT_QPA_PLATFORM");
    EXPECT_TRUE(sim->waitForOutput("< FI", 15000)) << sim->output() << tool.outputSoFar();
    tool.signal(SIGTERM);
    ASSERT_EQ(tool.waitForExit(10000), 0) << tool.output();
    // The hub comes up on the same port and polls the unit.
    const std::size_t before = sim->output().size();
    EXPECT_TRUE(sim->waitForOutput("< C2", 20000, before)) << sim->output();
    std::vector<pid_t> hubs;
    for (int i = 0; i < 100 && hubs.empty(); ++i) {
        hubs = processesWith(home.path().string());
        if (hubs.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(hubs.size(), 1u);
    // SIGTERM ends the hub at once, before its home folder goes with the test.
    ::kill(hubs[0], SIGTERM);
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = ::kill(hubs[0], 0) != 0;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) ::kill(hubs[0], SIGKILL);
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace kolt
