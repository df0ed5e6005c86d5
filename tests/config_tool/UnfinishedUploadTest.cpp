// Uploads from the window cut short: the box that says how far they got, and
// the box of the next read when the unit's memory is not what was last
// written to it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "config_tool/ConfigFiles.h"
#include "config_tool/UploadRecord.h"
#include "support/ToolOnFakes.h"
#include "support/UnitImages.h"

namespace kolt {
namespace {

class UnfinishedUploadTest : public ::testing::Test, public test::ToolOnFakes {
  protected:
    // A file that differs from the unit's memory from its first byte to its last.
    std::filesystem::path fileForTheUnit() {
        EepromImage image = unit->stored();
        image[0x04] = 0xC2;
        for (int a = eeprom::kElevationOffsets; a < eeprom::kElevationOffsets + 10; ++a)
            image[static_cast<std::size_t>(a)] = 5;
        const auto path = home / "station.kolt";
        test::writeFile(path, configurationFileText(test::sealed(image)));
        return path;
    }
    void loadFile(const std::filesystem::path& file) {
        dialogs.fileAnswers = {file.string()};
        tool->window().form.openLogFile.click();
    }
    // Runs `then` within the unit's k-th "FO" write.
    void afterWrites(int k, std::function<void()> then) {
        FakeSerialDevice& device = *serial.device(5);
        auto seen = std::make_shared<int>(0);
        device.onWrite = [passOn = device.onWrite, seen, k, then](const std::string& bytes) {
            passOn(bytes);
            if (bytes.rfind("FO", 0) == 0 && ++*seen == k) then();
        };
    }
    bool boxSaid(const std::string& text) const {
        for (const MessageRequest& m : dialogs.messages)
            if (m.text == text) return true;
        return false;
    }
    static std::string stopped(const std::string& counts) {
        return "the upload stopped after " + counts +
               " writes; the unit's memory is partly written: load the file again";
    }
    static constexpr const char* kMismatch =
        "the unit's memory does not match what was last written to it: an upload did not "
        "finish; load the file again";
};

TEST_F(UnfinishedUploadTest, AnUploadCutShortSaysHowFarItGotInABox) {
    enum class Upload { File, AzimuthOffsets, ElevationOffsets };
    enum class Cut { Unplugged, WriteFails, WindowClosed };
    const struct {
        Upload upload;
        Cut cut;
        int after;
        const char* counts;
    } cases[] = {
        {Upload::File, Cut::Unplugged, 10, "10 of 128"},
        {Upload::File, Cut::WriteFails, 50, "50 of 128"},
        {Upload::File, Cut::WindowClosed, 3, "3 of 128"},
        {Upload::AzimuthOffsets, Cut::Unplugged, 5, "5 of 26"},
        {Upload::ElevationOffsets, Cut::WriteFails, 9, "9 of 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        reset();
        dialogs.messages.clear();
        serial.removeDevice(5);
        ASSERT_TRUE(goLive());
        afterWrites(c.after, [this, &c] {
            switch (c.cut) {
                case Cut::Unplugged:
                    return serial.unplug(5);
                case Cut::WriteFails:
                    serial.device(5)->failWrites = true;
                    return;
                case Cut::WindowClosed:
                    // As the operator's click, between two writes; the test's
                    // clock goes on afterwards.
                    tool->window().hooks.endTool = [](int) {};
                    return loop.post([this] { tool->window().close(); });
            }
        });
        switch (c.upload) {
            case Upload::File:
                loadFile(fileForTheUnit());
                break;
            case Upload::AzimuthOffsets:
            case Upload::ElevationOffsets:
                tool->offsets().open(c.upload == Upload::AzimuthOffsets ? 0 : 1);
                tool->offsets().txtOffset[0].type("7");
                tool->offsets().cmdSave.click();
                break;
        }
        EXPECT_TRUE(boxSaid(stopped(c.counts))) << dialogs.messages.size();
    }
}

TEST_F(UnfinishedUploadTest, TheNextWindowReadSaysTheMemoryDoesNotMatchOnce) {
    ASSERT_TRUE(goLive());
    const auto file = fileForTheUnit();
    afterWrites(20, [this] { serial.unplug(5); });
    loadFile(file);
    ASSERT_TRUE(boxSaid(stopped("20 of 128")));

    // The next start of the window, the unit plugged in again.
    reset();
    dialogs.messages.clear();
    plugIn(5);
    open(5);
    ASSERT_TRUE(runUntilLive());
    EXPECT_TRUE(boxSaid(kMismatch));
    tool->link().readAgain();
    ASSERT_TRUE(runUntilLive());
    EXPECT_EQ(dialogs.messages.size(), 1u);

    // Loaded whole and read: nothing more is said, now or at the next start.
    loadFile(file);
    tool->link().readAgain();
    ASSERT_TRUE(runUntilLive());
    reset();
    dialogs.messages.clear();
    open(5);
    ASSERT_TRUE(runUntilLive());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
}

TEST_F(UnfinishedUploadTest, TheNoteKeepsWhatIsStillExpectedOfEachUnit) {
    UploadRecord note(home / "note.ini");
    EepromImage memory{};
    EXPECT_EQ(note.check(5, memory), UploadRecord::Verdict::None);
    // A second upload to the unit joins what the first still expects.
    ASSERT_EQ(note.keep(5, {{0x04, 0xC2}, {0x05, 0x01}}), "");
    // It may hold the unit's password: the user's alone.
    EXPECT_EQ(std::filesystem::status(note.path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(note.keep(5, {{0x05, 0x02}, {0x28, 0xF6}}), "");
    memory[0x05] = 0x02;
    memory[0x28] = 0xF6;
    EXPECT_EQ(note.check(5, memory), UploadRecord::Verdict::Differs);
    EXPECT_EQ(note.check(6, memory), UploadRecord::Verdict::None);
    // Sent whole, an upload's bytes are no longer expected; others' stay.
    note.forget(5, {{0x05, 0x02}, {0x28, 0xF6}});
    memory.fill(0);
    memory[0x04] = 0xC2;
    EXPECT_EQ(note.check(5, memory), UploadRecord::Verdict::Holds);
    EXPECT_FALSE(std::filesystem::exists(note.path()));

    // Another unit's upload replaces the note.
    ASSERT_EQ(note.keep(5, {{0x04, 0xC2}}), "");
    ASSERT_EQ(note.keep(6, {{0x10, 0x01}}), "");
    EXPECT_EQ(note.check(5, memory), UploadRecord::Verdict::None);
    EXPECT_EQ(note.check(6, memory), UploadRecord::Verdict::Differs);

    // A note damaged by hand tells nothing; one that cannot be written says why.
    test::writeFile(note.path(), "[Upload]\r\nPort=6\r\nBytes=10:01 1G:00\r\n");
    EXPECT_EQ(note.check(6, memory), UploadRecord::Verdict::None);
    std::filesystem::remove(note.path());
    std::filesystem::create_directory(note.path());
    EXPECT_NE(note.keep(5, {{0x04, 0xC2}}), "");
}

}  // namespace
}  // namespace kolt
