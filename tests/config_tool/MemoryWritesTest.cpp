// Every save that writes the unit's memory goes through one writer: the
// bytes each sends, in their order and at their pace on the virtual clock,
// the command line's set sending what the windows send, and a write cut
// short reported as not done.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "config_tool/AdvancedWindow.h"
#include "config_tool/HeadlessRun.h"
#include "config_tool/KoltUsbMemory.h"
#include "config_tool/OffsetsWindow.h"
#include "support/ToolOnFakes.h"

namespace kolt {
namespace {

// "A +1 B +1 C": commands `gap` ms apart.
std::string paced(const std::vector<std::string>& commands, int gap) {
    std::string out;
    for (const std::string& c : commands)
        out += (out.empty() ? "" : " +" + std::to_string(gap) + " ") + c;
    return out;
}

// The password "AB" in its eight bytes.
const std::vector<std::string> kPasswordAb = {"FO41:41", "FO42:42", "FO43:00", "FO44:00",
                                              "FO45:00", "FO46:00", "FO47:00", "FO48:00"};

class MemoryWritesTest : public ::testing::Test, public test::ToolOnFakes {
  protected:
    // Each command the unit takes from now on, with the time it came.
    void stamp() {
        stamped.clear();
        FakeSerialDevice& device = *serial.device(5);
        device.onWrite = [this, passOn = device.onWrite](const std::string& bytes) {
            passOn(bytes);
            std::string line = bytes.substr(0, bytes.find('\r'));
            // The sensor's polls come at their own pace.
            if (line != "CB") stamped.emplace_back(std::move(line), loop.elapsedMs());
        };
    }
    // The commands in order, "+N" where N ms passed between two of them.
    std::string timeline() const {
        std::string out;
        for (std::size_t i = 0; i < stamped.size(); ++i) {
            if (i > 0) {
                const auto gap = stamped[i].second - stamped[i - 1].second;
                out += gap > 0 ? " +" + std::to_string(gap) + " " : " ";
            }
            out += stamped[i].first;
        }
        return out;
    }

    // One run of koltconf --headless /C=5 on the virtual clock, to its end.
    int runHeadless(std::vector<std::string> arguments, std::string* err = nullptr) {
        arguments.insert(arguments.begin(), {"--headless", "/C=5", "--timeout", "5"});
        std::ostringstream out;
        std::ostringstream errors;
        HeadlessRun run(*tool, loop, parseToolCommandLine(arguments), out, errors);
        int status = -1;
        run.onFinished = [&status](int s) { status = s; };
        run.start();
        for (int t = 0; t < 60000 && status < 0; t += 100)
            loop.advance(100);
        loop.processEvents();
        if (err) *err = errors.str();
        return status;
    }

    bool said(const std::string& text) const {
        for (const auto& m : dialogs.messages)
            if (m.text == text) return true;
        return false;
    }
    AdvancedWindow& advanced() { return tool->advanced(); }
    OffsetsWindow& offsets() { return tool->offsets(); }

    std::vector<std::pair<std::string, std::int64_t>> stamped;
};

TEST_F(MemoryWritesTest, EachSavePathWritesItsBytesInOrderAtOnePace) {
    // Options, password and brake delay as the advanced window saves them.
    const std::string advancedSave = paced({"FO1F:03", "FO20:20"}, 1) + " +1 " +
                                     paced(kPasswordAb, 1) + " +1 " +
                                     paced({"FO1C:F4", "FO1D:01", "FR"}, 10);
    std::vector<std::string> azimuthTable;
    for (int a = 0x28; a <= 0x41; ++a)
        azimuthTable.push_back("FO" + hexPair(a) + ":" + (a == 0x29 ? "F6" : "00"));
    std::vector<std::string> elevationTable;
    for (int a = 0x49; a <= 0x52; ++a)
        elevationTable.push_back("FO" + hexPair(a) + ":00");
    const struct {
        const char* path;
        std::function<void()> save;
        std::string sent;
    } cases[] = {
        {"advanced window",
         [this] {
             advanced().open();
             advanced().OptADCReverse.click();
             advanced().chkBrake.click();
             advanced().txtBrakeDelay.type("500");
             advanced().ChkPswd.click();
             advanced().txtPswd.type("ab");
             advanced().cmdSave.click();
         },
         advancedSave},
        {"azimuth offsets window",
         [this] {
             offsets().open(0);
             offsets().txtOffset[1].type("-10");
             offsets().cmdSave.click();
         },
         paced(azimuthTable, 1) + " +1 FR"},
        {"elevation offsets window",
         [this] {
             offsets().open(1);
             offsets().cmdSave.click();
         },
         paced(elevationTable, 1) + " +1 FR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        serial.removeDevice(5);
        reset();
        ASSERT_TRUE(goLive());
        stamp();
        c.save();
        EXPECT_EQ(timeline(), c.sent);
    }

    // A file: every address, then the read that follows the writes.
    serial.removeDevice(5);
    reset();
    ASSERT_TRUE(goLive());
    stamp();
    EepromImage file = unit->stored();
    file[0x04] = 0xC2;
    tool->link().setUploadPending(true);
    tool->link().loadImageText(configurationFileText(file), ImageSource::File);
    // The image as the unit is given it, its checksum by the unit's rule.
    std::vector<std::string> image;
    for (int a = 0; a < 128; ++a)
        image.push_back("FO" + hexPair(a) + ":" +
                        hexPair(tool->image()[static_cast<std::size_t>(a)]));
    EXPECT_EQ(timeline(), paced(image, 1) + " +1 FR FR");
}

TEST_F(MemoryWritesTest, TheCommandLinesSetSendsWhatTheWindowsSend) {
    std::vector<std::string> azimuthTable;
    for (int a = 0x28; a <= 0x41; ++a)
        azimuthTable.push_back("FO" + hexPair(a) + ":" + (a == 0x41 ? "41" : "00"));
    std::vector<std::string> elevationTable = {"FO49:05"};
    for (int a = 0x4A; a <= 0x52; ++a)
        elevationTable.push_back("FO" + hexPair(a) + ":00");
    const struct {
        std::vector<std::string> set;
        std::string sent;  // until the read back
    } cases[] = {
        // The setup window's edit and "Save", then the advanced window's bytes.
        {{"set", "azimuth.total-rotation=450", "brake=yes", "brake-delay=500",
          "password-required=yes", "password=ab", "reversed-feedback=yes", "azimuth.offset.25=65"},
         "FAA450 +10 FW +128 " + paced({"FO1F:03", "FO20:20"}, 1) + " +1 " + paced(kPasswordAb, 1) +
             " +1 " + paced({"FO1C:F4", "FO1D:01", "FR"}, 10) + " " + paced(azimuthTable, 1) +
             " +1 FR"},
        // The offsets window's table, after "Save" of nothing.
        {{"set", "elevation.offset.0=5"}, "FW +128 " + paced(elevationTable, 1) + " +1 FR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set[1]);
        serial.removeDevice(5);
        reset();
        attach(5);
        stamp();
        std::string err;
        ASSERT_EQ(runHeadless(c.set, &err), 0) << err;
        // Up to the identify and image read that follow, the "FR" they start with.
        const std::string all = timeline();
        const std::size_t fw = all.find("FW");
        ASSERT_NE(fw, std::string::npos) << all;
        const std::size_t from =
            all.rfind("FAA450", fw) == std::string::npos ? fw : all.find("FAA450");
        EXPECT_EQ(all.substr(from, c.sent.size()), c.sent) << all;
    }
}

TEST_F(MemoryWritesTest, AWriteCutShortIsNotDoneAndNotTakenIntoTheRecord) {
    // The writer itself: the bytes before the cut went out, no others.
    ASSERT_TRUE(goLive());
    int seen = 0;
    FakeSerialDevice& device = *serial.device(5);
    device.onWrite = [this, &seen, passOn = device.onWrite](const std::string& bytes) {
        passOn(bytes);
        if (bytes.rfind("FO", 0) == 0 && ++seen == 3) serial.unplug(5);
    };
    const MemoryWrites writes = {{0x30, 1}, {0x31, 2}, {0x32, 3}, {0x33, 4}, {0x34, 5}};
    const WriteReport cut = tool->link().writeMemory(writes);
    EXPECT_EQ(cut.planned, 5);
    EXPECT_EQ(cut.written, 3);
    EXPECT_FALSE(cut.done());
    EXPECT_TRUE(said(uploadStoppedText(3, 5)));

    // The advanced window: the record keeps what the unit held, the window
    // stays, and the next save sends the bytes again.
    serial.removeDevice(5);
    reset();
    dialogs.messages.clear();
    ASSERT_TRUE(goLive());
    const std::uint8_t before = tool->unit().optionByte1;
    advanced().open();
    advanced().OptADCReverse.click();
    advanced().ChkPswd.click();
    advanced().txtPswd.type("ab");
    serial.device(5)->failWrites = true;
    advanced().cmdSave.click();
    EXPECT_TRUE(takeCommands().empty());
    EXPECT_TRUE(said(uploadStoppedText(0, 10)));
    EXPECT_TRUE(advanced().form.visible);
    EXPECT_EQ(tool->unit().optionByte1, before);
    EXPECT_FALSE(tool->unit().reversedFeedback);
    EXPECT_EQ(tool->unit().passwordText(), "");
    serial.device(5)->failWrites = false;
    advanced().cmdSave.click();
    std::vector<std::string> again = {"FO1F:01", "FO20:20"};
    again.insert(again.end(), kPasswordAb.begin(), kPasswordAb.end());
    again.push_back("FR");
    EXPECT_EQ(takeCommands(), again);
    EXPECT_FALSE(advanced().form.visible);
    EXPECT_EQ(tool->unit().optionByte1, 0x01);
    EXPECT_EQ(tool->unit().passwordText(), "AB");

    // The offsets window stays open on what was typed.
    dialogs.messages.clear();
    offsets().open(1);
    offsets().txtOffset[0].type("5");
    serial.device(5)->failWrites = true;
    offsets().cmdSave.click();
    EXPECT_TRUE(said(uploadStoppedText(0, 10)));
    EXPECT_TRUE(offsets().form.visible);
    EXPECT_EQ(tool->unit().elevationOffsets[0], 0);
    // Cut after some of its bytes, the azimuth table stays as it was too.
    dialogs.messages.clear();
    serial.device(5)->failWrites = false;
    int taken = 0;
    FakeSerialDevice& plugged = *serial.device(5);
    plugged.onWrite = [this, &taken, passOn = plugged.onWrite](const std::string& bytes) {
        passOn(bytes);
        if (bytes.rfind("FO", 0) == 0 && ++taken == 4) serial.device(5)->failWrites = true;
    };
    offsets().open(0);
    offsets().txtOffset[1].type("7");
    offsets().cmdSave.click();
    EXPECT_TRUE(said(uploadStoppedText(4, 26)));
    EXPECT_TRUE(offsets().form.visible);
    EXPECT_EQ(tool->unit().azimuthOffsets[1], 0);
    EXPECT_EQ(tool->unit().passwordText(), "AB");
}

}  // namespace
}  // namespace kolt
