// The command line's verbs on the test doubles: an upload cut short, a unit
// that stops answering after it, what the next run says of the memory it
// left, and the serial control's events without a window.

#include "config_tool/HeadlessRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "config_tool/ConfigFiles.h"
#include "config_tool/SharedByte.h"
#include "support/ToolOnFakes.h"
#include "support/UnitImages.h"

namespace kolt {
namespace {

class HeadlessRunTest : public ::testing::Test, public test::ToolOnFakes {
  protected:
    struct Outcome {
        int status = -1;
        std::string out;
        std::string err;
    };

    // One run of koltconf --headless /C=5 on the virtual clock, to its end.
    Outcome run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--headless", "/C=5", "--timeout", "5"});
        std::ostringstream out;
        std::ostringstream err;
        headless =
            std::make_unique<HeadlessRun>(*tool, loop, parseToolCommandLine(arguments), out, err);
        int status = -1;
        headless->onFinished = [&status](int s) { status = s; };
        headless->start();
        for (int t = 0; t < 60000 && status < 0; t += 100)
            loop.advance(100);
        // Nothing the run left waiting outlives it.
        loop.processEvents();
        headless.reset();
        return {status, out.str(), err.str()};
    }

    // A new tool, as the next process would be, on the same home folder.
    void nextProcess() {
        reset();
        dialogs.messages.clear();
    }
    // A new tool on an empty home folder, and a new unit on port 5.
    void freshStart(sim::UnitOptions options = {}) {
        for (const auto& entry : std::filesystem::directory_iterator(home.path()))
            std::filesystem::remove_all(entry.path());
        nextProcess();
        serial.removeDevice(5);
        attach(5, std::move(options));
    }
    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // A file that differs from the unit's memory from its first byte to its last.
    std::string fileForTheUnit() {
        EepromImage image = unit->stored();
        image[0x04] = 0xC2;  // azimuth.total-rotation 450
        for (int a = eeprom::kElevationOffsets; a < eeprom::kElevationOffsets + 10; ++a)
            image[static_cast<std::size_t>(a)] = 5;
        const auto path = home / "station.kolt";
        test::writeFile(path, configurationFileText(test::sealed(image)));
        return path.string();
    }

    // The commands that change the unit's memory, as the unit took them.
    static bool isWrite(const std::string& bytes) {
        for (const char* p : {"FO", "FA", "FE", "FW", "FD"})
            if (bytes.rfind(p, 0) == 0) return true;
        return false;
    }
    int writesTaken() {
        int n = 0;
        for (const std::string& c : takeCommands())
            n += isWrite(c);
        return n;
    }
    // Runs `then` within the unit's k-th write.
    void afterWrites(int k, std::function<void()> then) {
        FakeSerialDevice& device = *serial.device(5);
        auto seen = std::make_shared<int>(0);
        device.onWrite = [passOn = device.onWrite, seen, k, then](const std::string& bytes) {
            passOn(bytes);
            if (isWrite(bytes) && ++*seen == k) then();
        };
    }

    static std::string stopped(const std::string& counts) {
        return "koltconf: the upload stopped after " + counts +
               " writes; the unit's memory is partly written: load the file again\n";
    }

    std::unique_ptr<HeadlessRun> headless;
};

TEST_F(HeadlessRunTest, AnUploadCutShortSaysHowFarItGotAndFails) {
    enum class Cut { Unplugged, WriteFails, Interrupted };
    const struct {
        std::vector<std::string> arguments;  // "FILE" stands for the file
        Cut cut;
        int after;
        const char* counts;
    } cases[] = {
        {{"load", "FILE"}, Cut::Unplugged, 10, "10 of 128"},
        {{"load", "FILE"}, Cut::WriteFails, 127, "127 of 128"},
        {{"load", "FILE"}, Cut::Interrupted, 1, "1 of 128"},
        // "FW", then the ten elevation offsets.
        {{"set", "elevation.offset.0=5"}, Cut::Unplugged, 4, "4 of 11"},
        {{"set", "azimuth.offset.1=-10"}, Cut::WriteFails, 1, "1 of 27"},
        // "FAA450", "FW", then the brake delay's two bytes.
        {{"set", "azimuth.total-rotation=450", "brake-delay=500"}, Cut::Unplugged, 2, "2 of 4"},
        // Interrupted while the unit keeps what "FW" asked.
        {{"set", "brake-delay=500", "azimuth.offset.1=-10"}, Cut::Interrupted, 1, "1 of 29"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.counts);
        freshStart();
        std::vector<std::string> arguments = c.arguments;
        if (arguments[1] == "FILE") arguments[1] = fileForTheUnit();
        afterWrites(c.after, [this, &c] {
            switch (c.cut) {
                case Cut::Unplugged:
                    return serial.unplug(5);
                case Cut::WriteFails:
                    serial.device(5)->failWrites = true;
                    return;
                case Cut::Interrupted:
                    // As a signal comes: between two writes.
                    return loop.post([this] { headless->interrupt(); });
            }
        });
        const Outcome o = run(arguments);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, stopped(c.counts));
        EXPECT_EQ(o.out, "");
        // Nothing more went out once the upload had stopped.
        EXPECT_EQ(writesTaken(), c.after);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
    }
}

TEST_F(HeadlessRunTest, AUnitSilentAfterTheWritesIsNotCalledNothingUsable) {
    const struct {
        std::vector<std::string> arguments;
        int writes;
        bool unplugged;  // or silent
        const char* says;
    } cases[] = {
        {{"load", "FILE"},
         128,
         false,
         "koltconf: the unit stopped answering after the upload's writes (nothing on COM5 "
         "within 5 s): its memory may be partly written: load the file again\n"},
        {{"set", "brake-delay=500"},
         3,
         false,
         "koltconf: the unit stopped answering after the upload's writes (nothing on COM5 "
         "within 5 s): its memory may be partly written: load the file again\n"},
        {{"set", "brake-delay=500"},
         3,
         true,
         "koltconf: COM5 went away after the upload's writes: the unit's memory may be partly "
         "written: load the file again\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        freshStart();
        std::vector<std::string> arguments = c.arguments;
        if (arguments[1] == "FILE") arguments[1] = fileForTheUnit();
        afterWrites(c.writes, [this, &c] {
            if (c.unplugged) return serial.unplug(5);
            // Whatever comes later, the unit no longer answers.
            serial.device(5)->onWrite = nullptr;
        });
        const Outcome o = run(arguments);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, c.says);
        EXPECT_EQ(o.out, "");
    }
}

TEST_F(HeadlessRunTest, TheNextRunSaysTheMemoryDoesNotMatchWhatWasLastWritten) {
    attach(5);
    const std::string file = fileForTheUnit();
    afterWrites(10, [this] { serial.unplug(5); });
    ASSERT_EQ(run({"load", file}).status, 1);

    // The unit plugged in again: its checksum holds over the mix it keeps.
    const std::string mismatch =
        "koltconf: the unit's memory does not match what was last written to it: an upload did "
        "not finish; load the file again\n";
    nextProcess();
    plugIn(5);
    Outcome o = run({"info"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("checksum: valid\n"), std::string::npos) << o.out;
    EXPECT_EQ(o.err, mismatch);
    // A save would keep the mix in a file.
    nextProcess();
    o = run({"save", (home / "mix.kolt").string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err,
              "koltconf: the unit's memory does not match what was last written to it: an upload "
              "did not finish; load the file again: nothing was saved\n");
    EXPECT_FALSE(std::filesystem::exists(home / "mix.kolt"));
    // A set says so and goes on: the bytes it did not write are still wrong.
    nextProcess();
    o = run({"set", "azimuth.watchdog=30"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, mismatch);
    nextProcess();
    EXPECT_EQ(run({"info"}).err, mismatch);

    // The file loaded whole: the unit holds it, and the next run says nothing.
    nextProcess();
    o = run({"load", file});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, mismatch);
    nextProcess();
    o = run({"info"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HeadlessRunTest, TheSerialControlsEventsAreSaidInTheCommandLinesOwnWords) {
    const struct {
        int event;
        int status;
        const char* says;
    } cases[] = {
        {comm::kEventDeviceLost, 1, "koltconf: COM5 went away (the device was disconnected)\n"},
        {comm::kEventFrame, 0, "koltconf: COM5: a framing error on the line\n"},
        {comm::kEventRxParity, 0, "koltconf: COM5: a parity error on the line\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        freshStart();
        // While the unit says who it is.
        serial.device(5)->onWrite = [this, passOn = serial.device(5)->onWrite,
                                     event = c.event](const std::string& bytes) {
            passOn(bytes);
            if (bytes != "O\r\n") return;
            loop.post([this, event] {
                if (event == comm::kEventDeviceLost) return serial.unplug(5);
                serial.deviceSignals(5, event);
            });
        };
        const Outcome o = run({"info"});
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.says);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].title;
    }
}

// A damaged memory is cured by a file loaded whole, not by a few bytes set:
// set refuses it unless told --force, and each run says the checksum once.
TEST_F(HeadlessRunTest, ADamagedMemoryIsSetOnlyWhenForced) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* says;
        bool writes;
    } cases[] = {
        {{"set", "brake=yes"},
         1,
         "fails its checksum (some of it may be damaged): nothing was "
         "written. Load a configuration file saved earlier, or give "
         "--force to set all the same",
         false},
        {{"set", "brake=yes", "--force"}, 0, "", true},
        {{"info"}, 1, "The CheckSum of the EEPROM is invalid", false},
        {{"save", "unsaved.kolt"}, 1, "nothing was saved", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 2 ? " --force" : ""));
        sim::UnitOptions damaged;
        damaged.badChecksum = true;
        freshStart(damaged);
        takeCommands();
        std::vector<std::string> arguments = c.arguments;
        if (arguments[0] == "save") arguments[1] = (home / arguments[1]).string();
        const Outcome o = run(arguments);
        EXPECT_EQ(o.status, c.status) << o.err;
        if (*c.says) {
            EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        } else {
            EXPECT_EQ(o.err, "");
        }
        EXPECT_LE(count(o.err, "hecksum"), 1u) << o.err;
        EXPECT_EQ(writesTaken() > 0, c.writes);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
    }
    EXPECT_FALSE(std::filesystem::exists(home / "unsaved.kolt"));
}

TEST_F(HeadlessRunTest, AFileWithoutEveryAddressIsRefusedBeforeAnythingIsSent) {
    const struct {
        std::string text;
        const char* missing;
    } files[] = {
        {"7E:00 7F:00", "no entry for the addresses 00-7D"},
        {"04:C2", "no entry for the addresses 00-03, 05-7F"},
        {"", "no entry for the addresses 00-7F"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.missing);
        freshStart();
        test::writeFile(home / "part.kolt", f.text);
        const Outcome o = run({"load", (home / "part.kolt").string()});
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(f.missing), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(takeCommands().empty()) << "not even the port was opened";
    }
}

// Offset 25 and the password's first letter are one byte: every refusal
// states the rule and names a command that works, and that command does.
TEST_F(HeadlessRunTest, TheSharedByteHasOneRuleAndEveryRefusalAWayOut) {
    const struct {
        const char* password;  // the unit's, required when not empty
        std::vector<std::string> set;
        const char* wayOut;  // empty: taken as it is
    } cases[] = {
        {"", {"password=abc"}, "koltconf set password=ABC azimuth.offset.25=65"},
        {"", {"password=ABC", "azimuth.offset.25=65"}, ""},
        {"", {"azimuth.offset.25=5"}, ""},
        {"KO", {"azimuth.offset.25=3"}, "koltconf set azimuth.offset.25=3 password-required=no"},
        {"KO", {"password=", "password-required=no"}, "koltconf set password= azimuth.offset.25=0"},
        {"KO", {"password=KA"}, ""},  // the same first letter
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& word : c.set)
            shown += word + " ";
        SCOPED_TRACE(std::string(c.password) + ": " + shown);
        sim::UnitOptions options;
        options.password = c.password;
        freshStart(options);
        takeCommands();
        std::vector<std::string> arguments = {"--password", c.password[0] ? c.password : "x"};
        arguments.push_back("set");
        arguments.insert(arguments.end(), c.set.begin(), c.set.end());
        const Outcome refused = run(arguments);
        if (!*c.wayOut) {
            EXPECT_EQ(refused.status, 0) << refused.err;
            continue;
        }
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err.rfind(std::string("koltconf: ") + kSharedByteRule, 0), 0u)
            << refused.err;
        const std::size_t at = refused.err.find(c.wayOut);
        ASSERT_NE(at, std::string::npos) << refused.err;
        EXPECT_EQ(writesTaken(), 0);
        // The way out, as printed.
        std::vector<std::string> words = {"--password", c.password};
        std::istringstream printed(std::string(c.wayOut).substr(std::string("koltconf ").size()));
        for (std::string word; printed >> word;)
            words.push_back(word);
        nextProcess();
        const Outcome taken = run(words);
        EXPECT_EQ(taken.status, 0) << taken.err;
    }
}

}  // namespace
}  // namespace kolt
