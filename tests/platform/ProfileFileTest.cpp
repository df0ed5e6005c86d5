/*
 * Checks ProfileFile, which reads and writes an INI-style settings file. Reads match names without
 * regard to case, take the first of duplicate keys, strip padding and one matching pair of quotes,
 * and treat a missing file as empty. Writes change only the line concerned or append a key or
 * section. They keep the file's line ends, mode and links, and refuse names that would break the
 * layout. A file that exists but cannot be read is never written. hold() and release() batch
 * writes into one replacement of the file, and lastError() reports why the last write failed.
 */
#include "platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support/TempDir.h"

namespace kolt {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Each test gets a fresh folder, and file() names the settings file inside it.
class ProfileFileTest : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return dir / "koltvcom.ini"; }
    TempDir dir;
};

// One sample for reading and writing: a leading comment, quoted values, a padded key, a key given
// twice in different case, and a second section with a comment.
const char* const kHandEdited =
    "; the station's settings\n"
    "[General]\n"
    "QUICK EXIT = 1\n"
    "Name=\"quoted value\"\n"
    "Other='single'\n"
    "Half=\"open\n"
    "  Padded Key  =   spaced value   \n"
    "Twice=first\n"
    "twice=second\n"
    "\n"
    "[Extra Section]\n"
    "; a comment that must stay\n"
    "Unknown=kept\n";

TEST_F(ProfileFileTest, ReadsWithTheWindowsRules) {
    writeFile(file(), kHandEdited);
    const ProfileFile ini(file());
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"General", "QUICK EXIT", "1"},
        {"general", "quick exit", "1"},       // names match without regard to case
        {"GENERAL", "Name", "quoted value"},  // one pair of quotes goes
        {"General", "Other", "single"},
        {"General", "Half", "\"open"},  // an unmatched quote stays
        {"General", "Padded Key", "spaced value"},
        {"General", "Twice", "first"},  // the first of two keys counts
        {"Extra Section", "Unknown", "kept"},
        {"Extra Section", "; a comment that must stay", "absent"},
        {"General", "Missing", "absent"},
        {"No Section", "QUICK EXIT", "absent"},
    };
    for (const auto& c : cases) {
        // "absent" as the default shows which lookups find nothing. A comment line is never a key,
        // and a section that is not there finds nothing.
        EXPECT_EQ(ini.readString(c.section, c.key, "absent"), c.expected)
            << c.section << " / " << c.key;
    }
}

TEST_F(ProfileFileTest, AMissingFileReadsAsEmpty) {
    const ProfileFile ini(dir / "nothing.ini");
    EXPECT_EQ(ini.readString("General", "Key"), "");
    EXPECT_EQ(ini.readString("General", "Key", "default"), "default");
    EXPECT_EQ(ini.readInt("General", "Key", 7), 7);
}

TEST_F(ProfileFileTest, ABufferKeepsRoomForItsTerminator) {
    const std::string long200(200, 'x');
    writeFile(file(), "[S]\nK=" + long200 + "\nShort=abc\n");
    const ProfileFile ini(file());
    // A buffer of 120 holds 119 characters plus the terminator. Without a size the whole 200 come
    // back.
    EXPECT_EQ(ini.readString("S", "K", {}, 120).size(), 119u);
    EXPECT_EQ(ini.readString("S", "K").size(), 200u);
    EXPECT_EQ(ini.readString("S", "Short", {}, 120), "abc");
}

TEST_F(ProfileFileTest, ReadIntTakesTheLeadingWholeNumber) {
    // Cases: c gives its leading 12, and d has no digits and reads as 0, not the default. e is
    // empty and reads as missing. f skips the leading space. g overflows and is held at the
    // largest int.
    writeFile(file(), "[S]\na=42\nb=-7\nc=12abc\nd=abc\ne=\nf= 5\ng=99999999999\n");
    const ProfileFile ini(file());
    EXPECT_EQ(ini.readInt("S", "a", 1), 42);
    EXPECT_EQ(ini.readInt("S", "b", 1), -7);
    EXPECT_EQ(ini.readInt("S", "c", 1), 12);
    EXPECT_EQ(ini.readInt("S", "d", 1), 0);
    EXPECT_EQ(ini.readInt("S", "e", 1), 1);  // empty counts as missing
    EXPECT_EQ(ini.readInt("S", "f", 1), 5);
    EXPECT_EQ(ini.readInt("S", "g", 1), 2147483647);
    EXPECT_EQ(ini.readInt("S", "zz", 3), 3);
}

TEST_F(ProfileFileTest, WritingCreatesTheFile) {
    ProfileFile ini(file());
    ASSERT_TRUE(ini.writeString("General", "QUICK EXIT", "1"));
    ASSERT_TRUE(ini.writeString("General", "Model", "0"));
    ASSERT_TRUE(ini.writeString("VCOM", "COM", "COM3"));
    // Sections appear in order of their first write, each after a blank line, and keys follow in
    // write order.
    EXPECT_EQ(readFile(file()), "[General]\nQUICK EXIT=1\nModel=0\n\n[VCOM]\nCOM=COM3\n");
}

TEST_F(ProfileFileTest, WritingKeepsEveryOtherLineAsItWas) {
    writeFile(file(), kHandEdited);
    ProfileFile ini(file());
    // The key is found without regard to case, but the file's spelling "QUICK EXIT" is kept in the
    // rewritten line. A new key goes after the section's last key line, before the blank line. A
    // new section goes at the end.
    ASSERT_TRUE(ini.writeString("general", "quick exit", "0"));
    ASSERT_TRUE(ini.writeString("General", "New Key", "new"));
    ASSERT_TRUE(ini.writeString("Added", "K", "v"));
    EXPECT_EQ(readFile(file()),
              "; the station's settings\n"
              "[General]\n"
              "QUICK EXIT=0\n"
              "Name=\"quoted value\"\n"
              "Other='single'\n"
              "Half=\"open\n"
              "  Padded Key  =   spaced value   \n"
              "Twice=first\n"
              "twice=second\n"
              "New Key=new\n"
              "\n"
              "[Extra Section]\n"
              "; a comment that must stay\n"
              "Unknown=kept\n"
              "\n"
              "[Added]\n"
              "K=v\n");
}

TEST_F(ProfileFileTest, AWindowsFileKeepsItsLineEnds) {
    // The last line has no line end, so appending D first ends B with "\r\n". New lines take the
    // file's CRLF.
    writeFile(file(), "[General]\r\nA=1\r\n[Other]\r\nB=2");
    ProfileFile ini(file());
    ASSERT_TRUE(ini.writeString("General", "C", "3"));
    ASSERT_TRUE(ini.writeString("Other", "D", "4"));
    EXPECT_EQ(readFile(file()), "[General]\r\nA=1\r\nC=3\r\n[Other]\r\nB=2\r\nD=4\r\n");
    EXPECT_EQ(ini.readString("General", "A"), "1");
}

TEST_F(ProfileFileTest, AValueCannotAddLines) {
    ProfileFile ini(file());
    // CR and LF each become a space, so "\r\n" turns into two spaces and no [Evil] section
    // appears.
    ASSERT_TRUE(ini.writeString("S", "K", "one\r\n[Evil]\nX=1"));
    EXPECT_EQ(ini.sectionNames(), std::vector<std::string>{"S"});
    EXPECT_EQ(ini.readString("S", "K"), "one  [Evil] X=1");
}

TEST_F(ProfileFileTest, RefusesNamesThatWouldBreakTheFile) {
    ProfileFile ini(file());
    // An empty section, a ']' in a section name, an empty key, and an '=' or a newline in a key
    // are all refused before anything is created.
    EXPECT_FALSE(ini.writeString("", "K", "v"));
    EXPECT_FALSE(ini.writeString("A]B", "K", "v"));
    EXPECT_FALSE(ini.writeString("S", "", "v"));
    EXPECT_FALSE(ini.writeString("S", "K=L", "v"));
    EXPECT_FALSE(ini.writeString("S", "K\nL", "v"));
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(ProfileFileTest, AFolderThatIsNotThereFailsTheWriteAndSaysWhy) {
    ProfileFile ini(dir / "missing" / "x.ini");
    EXPECT_FALSE(ini.writeString("S", "K", "v"));
    EXPECT_EQ(ini.lastError(), "cannot write " + (dir / "missing" / "x.ini").string() +
                                   ": No such file or directory");
    // A refused name resets lastError, so an earlier write failure is not reported for it.
    EXPECT_FALSE(ini.writeString("S", "", "v"));  // a bad name is no file's fault
    EXPECT_EQ(ini.lastError(), "");
}

// A file that is there and cannot be read holds the operator's settings:
// it reads as empty, and nothing is ever written over it.
TEST_F(ProfileFileTest, AFileThatCannotBeReadIsNeverWritten) {
    // A folder and a self-link both exist but cannot be read. The reason is the system's error
    // text, and the file is left as it is.
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* reason;
    } cases[] = {
        {"a folder", [](const auto& p) { std::filesystem::create_directory(p); }, "Is a directory"},
        {"a link to itself", [](const auto& p) { std::filesystem::create_symlink(p, p); },
         "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        const auto path = dir / (std::string(c.name) + ".ini");
        c.make(path);
        ProfileFile ini(path);
        EXPECT_EQ(ini.readString("S", "K", "default"), "default") << c.name;
        EXPECT_FALSE(ini.writeString("S", "K", "v")) << c.name;
        EXPECT_EQ(ini.lastError(),
                  "cannot read " + path.string() + ": " + c.reason + "; nothing is written to it")
            << c.name;
        ini.hold();
        EXPECT_FALSE(ini.writeString("S", "K", "v")) << c.name;
        // release() has nothing to write because the held write was refused, so it succeeds.
        EXPECT_TRUE(ini.release()) << c.name;  // nothing was taken to write
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path))) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a folder.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "a link to itself.ini"));
}

TEST_F(ProfileFileTest, AFileTheUserMayNotReadIsNeverWritten) {
    // Root ignores file permissions, so the unreadable case cannot be set up.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    writeFile(file(), "[Prosistel]\nModel=6\n");
    std::filesystem::permissions(file(), std::filesystem::perms::none);
    ProfileFile ini(file());
    EXPECT_EQ(ini.readString("Prosistel", "Model"), "");
    EXPECT_FALSE(ini.writeString("Prosistel", "Model", "0"));
    EXPECT_NE(ini.lastError().find("Permission denied"), std::string::npos) << ini.lastError();
    // Owner read is restored only so the test can check that the content is unchanged.
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read);
    EXPECT_EQ(readFile(file()), "[Prosistel]\nModel=6\n");
}

// Every kind of line end is read as one, and a new line takes the file's own.
TEST_F(ProfileFileTest, LineEndsOfEveryKindAreReadAndWrittenAlike) {
    // A lone "\r" also counts as a line end. The unterminated last line gets the file's line end,
    // and the new section follows a blank line.
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        const std::string text =
            "[General]" + end + "A=1" + end + "B=2" + end + "[Other]" + end + "C=3";
        writeFile(file(), text);
        ProfileFile ini(file());
        ASSERT_TRUE(ini.writeString("General", "New", "4"));
        ASSERT_TRUE(ini.writeString("Third", "D", "5"));
        EXPECT_EQ(readFile(file()), "[General]" + end + "A=1" + end + "B=2" + end + "New=4" + end +
                                        "[Other]" + end + "C=3" + end + end + "[Third]" + end +
                                        "D=5" + end);
        const std::pair<const char*, const char*> keys[] = {
            {"A", "1"}, {"B", "2"}, {"New", "4"}, {"C", "3"}, {"D", "5"}};
        for (const auto& [key, value] : keys) {
            // The section for each key is chosen by the key's first letter.
            const char* section = key[0] == 'C' ? "Other" : key[0] == 'D' ? "Third" : "General";
            EXPECT_EQ(ini.readString(section, key), value) << key;
        }
    }
}

TEST_F(ProfileFileTest, ALinkedFileStaysALink) {
    test::TempDir elsewhere;
    writeFile(elsewhere / "kept.ini", "[S]\nA=1\n");
    std::filesystem::create_symlink(elsewhere / "kept.ini", file());
    ProfileFile ini(file());
    // The write goes through the link to its target, and the link itself stays.
    ASSERT_TRUE(ini.writeString("S", "B", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    EXPECT_EQ(readFile(elsewhere / "kept.ini"), "[S]\nA=1\nB=2\n");
}

// The settings hold passwords: a new file is the owner's alone, a file the
// operator opened to others or closed to writes keeps what they chose.
TEST_F(ProfileFileTest, ModesAreKeptAndAReadOnlyFileIsNotWritten) {
    ProfileFile ini(file());
    ASSERT_TRUE(ini.writeString("S", "A", "1"));
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // A new file is created with owner read and write only.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new file";

    ::chmod(file().c_str(), 0644);
    // After the chmod, the replaced file keeps 0644 and is not reset to 0600.
    ASSERT_TRUE(ini.writeString("S", "B", "2"));
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "a file replaced";

    ::chmod(file().c_str(), 0444);
    // A read-only file is refused with a reason. Its content and its 0444 mode stay as they were.
    EXPECT_FALSE(ini.writeString("S", "C", "3"));
    EXPECT_EQ(ini.lastError(), "cannot write " + file().string() + ": the file is read-only");
    EXPECT_EQ(readFile(file()), "[S]\nA=1\nB=2\n");
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST_F(ProfileFileTest, WhileHeldWritesGoToTheFileOnce) {
    writeFile(file(), "[S]\nA=1\n");
    ProfileFile ini(file());
    // Holds nest: writes stay in memory until the outermost release. The first release writes
    // nothing, and reads see the held copy meanwhile.
    ini.hold();
    ini.hold();  // holds nest
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(ini.writeString("S", "K" + std::to_string(i), std::to_string(i)));
    EXPECT_EQ(ini.readString("S", "K9"), "9");  // read from the held copy
    EXPECT_EQ(readFile(file()), "[S]\nA=1\n");
    ASSERT_TRUE(ini.release());
    EXPECT_EQ(readFile(file()), "[S]\nA=1\n");
    ASSERT_TRUE(ini.release());
    EXPECT_EQ(ProfileFile(file()).readString("S", "K9"), "9");
    // A plus K0 to K9 gives 11 keys, all written in one go.
    EXPECT_EQ(ProfileFile(file()).keyNames("S").size(), 11u);
}

TEST_F(ProfileFileTest, LeavesNoTemporaryFileBehind) {
    ProfileFile ini(file());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ini.writeString("S", "K" + std::to_string(i), "v"));
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // Only the settings file remains, so each write's temporary file was renamed or removed.
    EXPECT_EQ(files, 1);
}

TEST_F(ProfileFileTest, DeletesKeysAndSections) {
    writeFile(file(), "[A]\nx=1\ny=2\n[B]\nz=3\n[C]\nw=4\n");
    ProfileFile ini(file());
    // Section and key names match without regard to case. Deleting a section removes its header
    // and all its keys.
    ASSERT_TRUE(ini.deleteKey("a", "X"));
    ASSERT_TRUE(ini.deleteSection("b"));
    EXPECT_EQ(readFile(file()), "[A]\ny=2\n[C]\nw=4\n");
    EXPECT_EQ(ini.keyNames("A"), std::vector<std::string>{"y"});
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(ProfileFileTest, IgnoresAByteOrderMark) {
    // A UTF-8 byte order mark before the first section is skipped, so [General] is still found.
    writeFile(file(), "\xEF\xBB\xBF[General]\nA=1\n");
    EXPECT_EQ(ProfileFile(file()).readString("General", "A"), "1");
}

}  // namespace
}  // namespace kolt
