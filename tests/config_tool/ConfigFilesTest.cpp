// Configuration files: saved from the unit's memory, loaded back into it.

#include "config_tool/ConfigFiles.h"

#include <gtest/gtest.h>

#include "support/ToolOnFakes.h"

namespace kolt {
namespace {

using Commands = std::vector<std::string>;

// Fixture for the file tests. ToolOnFakes supplies the tool, the scripted dialogs, the home folder
// and the simulated unit that each test drives.
class ConfigFilesTest : public ::testing::Test, public test::ToolOnFakes {
  protected:
    // A fatal gtest assertion only returns from the function it is in. A failed goLive therefore
    // ends this helper, but the calling test keeps running.
    void live() { ASSERT_TRUE(goLive()); }
    // Keeps only the commands that begin with "FO", since rfind at position 0 is a prefix test.
    // Each one is a single byte write, so a whole image loaded from a file counts 128 of them.
    std::vector<std::string> byteWrites(const Commands& sent) {
        std::vector<std::string> out;
        for (const std::string& c : sent) {
            if (c.rfind("FO", 0) == 0) out.push_back(c);
        }
        return out;
    }
};

TEST_F(ConfigFilesTest, ASavedFileLoadsBackIntoTheUnitByteForByte) {
    live();
    const auto path = home / "station.kolt";
    dialogs.fileAnswers = {path.string()};
    tool->window().form.mnuSave.click();
    ASSERT_EQ(dialogs.files.size(), 1u);
    EXPECT_EQ(dialogs.files[0].title, "Save configuration file");
    EXPECT_EQ(dialogs.files[0].filter,
              "KOLT-USB Configuration files (*.KOLT)|*.kolt|All files (*.*)|*.*");
    const std::string text = test::readFile(path);
    // The saved file must match configurationFileText of the tool's image character for character.
    EXPECT_EQ(text, configurationFileText(tool->image()));

    // Changed in the unit, then the file loaded: every byte and "FR".
    tool->window().form.cmbTotal.commit("450");
    tool->window().form.cmdOK.click();
    // Takes what has been sent so far, so the next take sees only the load's commands.
    takeCommands();
    dialogs.fileAnswers = {path.string()};
    tool->window().form.openLogFile.click();
    EXPECT_EQ(dialogs.files.back().title, "Open KOLT-USB configuration file");
    const Commands sent = takeCommands();
    const std::vector<std::string> writes = byteWrites(sent);
    ASSERT_EQ(writes.size(), 128u);
    // Total rotation 360 is 0x0168, so its low byte 68 goes to address 04.
    EXPECT_EQ(writes[4], "FO04:68");
    // The byte writes fill indices 0 to 127. The command right after them is the read request.
    EXPECT_EQ(sent[128], "FR");
    EXPECT_FALSE(tool->link().uploadPending());
    ASSERT_TRUE(runUntilLive());
    // The unit is read again so the check covers what the unit stored, not just the tool's copy.
    tool->link().readAgain();
    ASSERT_TRUE(runUntilLive());
    EXPECT_EQ(tool->unit().azimuth.totalRotation, 360);
    EXPECT_EQ(configurationFileText(tool->image()), text);
}

TEST_F(ConfigFilesTest, AFileFromAUnitWhoseByte7DIsSetLoadsBack) {
    live();
    EepromImage image = tool->image();
    // 7D is not covered by the sum, so this byte alone must raise no checksum message.
    image[0x7D] = 0x5A;
    const auto path = home / "7d.kolt";
    test::writeFile(path, configurationFileText(image));
    dialogs.fileAnswers = {path.string()};
    tool->files().load();
    EXPECT_TRUE(dialogs.messages.empty());
    const std::vector<std::string> writes = byteWrites(takeCommands());
    ASSERT_EQ(writes.size(), 128u);
    EXPECT_EQ(unit->stored()[0x7D], 0x5A);
    // The unit gets the checksum its own rule holds, not the file's.
    const int sum = imageSum(image, eeprom::kUnitSumEnd);
    EXPECT_EQ(writes[0x7E], "FO7E:" + hexPair(sum % 256));
    EXPECT_EQ(writes[0x7F], "FO7F:" + hexPair(sum / 256));
}

TEST_F(ConfigFilesTest, AFileSavedAfterTheWindowsWroteHoldsWhatTheUnitHolds) {
    live();
    tool->window().form.CmdOffset.click();
    // Offset 1 is stored at 0x29. Typed as -10, it is saved as the two's-complement byte 0xF6.
    tool->offsets().txtOffset[1].type("-10");
    tool->offsets().cmdSave.click();
    const auto path = home / "after.kolt";
    dialogs.fileAnswers = {path.string()};
    tool->files().save();
    EepromImage saved{};
    // complete is only true when the file has an entry for every address.
    ASSERT_TRUE(loadImagePairs(test::readFile(path), saved).complete);
    EXPECT_EQ(saved[0x29], 0xF6);
    EXPECT_EQ(saved[0x29], unit->stored()[0x29]);
}

TEST_F(ConfigFilesTest, ABadChecksumWritesNothingUntilTheUnitIsReadAgain) {
    live();
    std::string text = configurationFileText(tool->image());
    const std::size_t at = text.find("04:68");
    text.replace(at, 5, "04:c2");  // hand-edited, lower case, sum not mended
    const auto path = home / "edited.kolt";
    test::writeFile(path, text);
    dialogs.fileAnswers = {path.string()};
    // "Loading Data ..." is modal: on top of the box it would take its click.
    bool progressOverTheBox = false;
    // Called each time a message box is shown. It records whether the progress form was visible at
    // that moment.
    dialogs.whileShown = [&] { progressOverTheBox |= tool->link().progress.form.visible; };
    tool->files().load();
    dialogs.whileShown = nullptr;
    EXPECT_FALSE(progressOverTheBox);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The CheckSum of the EEPROM is invalid\r\nIt's possible some data could be "
              "corrupted");
    // A sum that does not hold blocks every byte write. The decoded values are still shown.
    EXPECT_TRUE(byteWrites(takeCommands()).empty());
    EXPECT_EQ(tool->unit().azimuth.totalRotation, 450);  // shown all the same
    // The upload stays pending until a good image comes from the unit, and that image is then
    // written back whole.
    EXPECT_TRUE(tool->link().uploadPending());
    // The next good image from the unit is written back as it came.
    tool->link().readAgain();
    ASSERT_TRUE(runUntilLive());
    EXPECT_EQ(byteWrites(takeCommands()).size(), 128u);
    EXPECT_FALSE(tool->link().uploadPending());
    EXPECT_EQ(tool->unit().azimuth.totalRotation, 360);
}

TEST_F(ConfigFilesTest, TheReplaceQuestion) {
    live();
    const auto path = home / "old.kolt";
    test::writeFile(path, "keep me");
    dialogs.fileAnswers = {path.string()};
    // No keeps the old file and ends the save without asking for another name.
    dialogs.messageAnswers = {MessageAnswer::No};
    tool->files().save();
    EXPECT_EQ(dialogs.messages.back().text, "Replace the file - " + path.string() + "?");
    EXPECT_EQ(test::readFile(path), "keep me");
    // Cancel asks for another name; Yes replaces.
    dialogs.fileAnswers = {path.string(), path.string()};
    dialogs.messageAnswers = {MessageAnswer::Cancel, MessageAnswer::Yes};
    tool->files().save();
    // One file dialog comes from the first save. The second save adds two: Cancel asks for a name
    // again, and Yes then replaces the file.
    EXPECT_EQ(dialogs.files.size(), 3u);
    EXPECT_EQ(test::readFile(path), configurationFileText(tool->image()));
}

TEST_F(ConfigFilesTest, FilesThatCannotBeReadOrWrittenAreToldAndNothingIsSent) {
    live();
    dialogs.fileAnswers = {(home / "missing.kolt").string()};
    tool->files().load();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("missing.kolt"), std::string::npos);
    // The folder does not exist, so the write fails and a second message is shown.
    dialogs.fileAnswers = {(home / "no-such-folder" / "x.kolt").string()};
    tool->files().save();
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(takeCommands().empty());
    // A file without every address is refused whole: nothing taken, decoded or sent.
    const struct {
        std::string text;
        const char* missing;
    } shortFiles[] = {
        {"04:C2 05:01", "the addresses 00-03, 06-7F"},
        {"7E:00 7F:00", "the addresses 00-7D"},
        {configurationFileText(tool->image()).substr(0, 30 * 6), "the addresses 1D-7F"},
        {[&] {
             std::string all = configurationFileText(tool->image());
             // Lower-case value digits are accepted (see the edited-checksum test), but "7e" as an
             // address is not recognised, so address 7E counts as missing.
             all.replace(all.find("7E:"), 3, "7e:");  // lower-case address digits
             return all;
         }(),
         "the address 7E"},
    };
    for (const auto& f : shortFiles) {
        test::writeFile(home / "short.kolt", f.text);
        dialogs.fileAnswers = {(home / "short.kolt").string()};
        // Cleared each round, so the size check counts only this load's message.
        dialogs.messages.clear();
        tool->files().load();
        ASSERT_EQ(dialogs.messages.size(), 1u) << f.missing;
        EXPECT_NE(dialogs.messages[0].text.find(std::string("no entry for ") + f.missing),
                  std::string::npos)
            << dialogs.messages[0].text;
        EXPECT_TRUE(takeCommands().empty());
        // The tool's image still holds 0x68 at 04, which shows that nothing from the refused file
        // was decoded into it.
        EXPECT_EQ(tool->image()[0x04], 0x68) << f.missing;
        EXPECT_FALSE(tool->link().progress.form.visible);
    }
}

}  // namespace
}  // namespace kolt
