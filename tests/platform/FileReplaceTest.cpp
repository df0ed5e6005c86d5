#include "platform/FileReplace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "support/TempDir.h"

namespace kolt {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// stat follows links, so this gives the mode of the final target. The mask keeps the permission
// bits together with setuid, setgid and sticky. If stat fails, the failure is reported and the
// zeroed mode is returned.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The error_code overload returns false for a missing path instead of throwing.
bool isLink(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_symlink(path, ec);
}

// Every kind of thing a user may name as the file: what is written where,
// what is refused, and the mode the file has afterwards.
TEST(FileReplaceTest, EachKindOfFileIsWrittenThroughOrRefused) {
    struct Case {
        const char* kind;
        // Makes `name` in the folder, and says where the bytes must land
        // (empty: refused, nothing written).
        std::function<std::filesystem::path(const TempDir&, const std::filesystem::path&)> make;
        const char* refusal;
        // Only checked when the bytes land somewhere; refused cases carry 0.
        mode_t modeAfter;
    };
    const Case cases[] = {
        {"absent", [](const TempDir&, const std::filesystem::path& name) { return name; }, "",
         0600},
        {"regular 0644",
         [](const TempDir&, const std::filesystem::path& name) {
             writeFile(name, "old");
             ::chmod(name.c_str(), 0644);
             return name;
         },
         "", 0644},
        {"regular 0600",
         [](const TempDir&, const std::filesystem::path& name) {
             writeFile(name, "old");
             ::chmod(name.c_str(), 0600);
             return name;
         },
         "", 0600},
        {"regular 0664, whatever the umask",
         [](const TempDir&, const std::filesystem::path& name) {
             writeFile(name, "old");
             ::chmod(name.c_str(), 0664);
             return name;
         },
         "", 0664},
        {"link to a file",
         [](const TempDir& dir, const std::filesystem::path& name) {
             std::filesystem::create_directory(dir / "elsewhere");
             writeFile(dir / "elsewhere" / "real", "old");
             ::chmod((dir / "elsewhere" / "real").c_str(), 0640);
             // The relative target resolves against the link's folder, so the bytes must reach
             // elsewhere/real and keep its 0640.
             std::filesystem::create_symlink("elsewhere/real", name);
             return dir / "elsewhere" / "real";
         },
         "", 0640},
        {"link to a link to a file",
         [](const TempDir& dir, const std::filesystem::path& name) {
             writeFile(dir / "real", "old");
             ::chmod((dir / "real").c_str(), 0644);
             std::filesystem::create_symlink(dir / "real", dir / "middle");
             // A relative link to an absolute link: the writer must follow both hops and leave
             // both links in place.
             std::filesystem::create_symlink("middle", name);
             return dir / "real";
         },
         "", 0644},
        {"dangling link",
         [](const TempDir& dir, const std::filesystem::path& name) {
             // The target does not exist yet, so the write creates it through the link as a new
             // 0600 file.
             std::filesystem::create_symlink("not-yet", name);
             return dir / "not-yet";
         },
         "", 0600},
        {"device",
         [](const TempDir&, const std::filesystem::path& name) {
             // /dev/null is reached through a link, so the device is recognised by what the link
             // leads to.
             std::filesystem::create_symlink("/dev/null", name);
             return std::filesystem::path();
         },
         "it is a device, not a file", 0},
        {"folder",
         [](const TempDir&, const std::filesystem::path& name) {
             std::filesystem::create_directory(name);
             return std::filesystem::path();
         },
         "it is a folder, not a file", 0},
        {"fifo",
         [](const TempDir&, const std::filesystem::path& name) {
             ::mkfifo(name.c_str(), 0600);
             return std::filesystem::path();
         },
         "it is not a regular file", 0},
        {"read-only",
         [](const TempDir&, const std::filesystem::path& name) {
             writeFile(name, "old");
             ::chmod(name.c_str(), 0444);
             return std::filesystem::path();
         },
         "the file is read-only", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const TempDir dir;
        const std::filesystem::path name = dir / "unit.kolt";
        const std::filesystem::path lands = c.make(dir, name);
        // Recorded before the write so that the write can be shown to leave a link a link.
        const bool wasLink = isLink(name);
        const std::string reason = replaceFileContents(name, "new bytes");
        EXPECT_EQ(reason, c.refusal);
        if (!lands.empty()) {
            EXPECT_EQ(readFile(lands), "new bytes");
            EXPECT_EQ(modeOf(lands), c.modeAfter);
            EXPECT_EQ(isLink(name), wasLink) << "a link stays a link";
        } else if (std::filesystem::is_regular_file(name)) {
            EXPECT_EQ(readFile(name), "old") << "a refused file is left as it was";
        }
        // Nothing but what was there and what was written.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

TEST(FileReplaceTest, AFolderThatIsNotThereSaysWhy) {
    const TempDir dir;
    // The reason is the system's error text for the failed create in a missing folder.
    EXPECT_EQ(replaceFileContents(dir / "missing" / "file", "x"), "No such file or directory");
}

TEST(FileReplaceTest, ATemporaryFileIsRemovedOnlyWhenItsProcessIsGone) {
    const TempDir dir;
    const std::filesystem::path file = dir / "koltvcom.ini";
    // A process that has ended: its number is free (until reused).
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const auto temporary = [&](pid_t pid) {
        auto path = file;
        path += ".tmp-" + std::to_string(pid);
        return path;
    };
    writeFile(temporary(gone), "left by a kill -9");
    writeFile(temporary(::getpid()), "this process's own");
    // Process 1 is always running, so its temporary must stay.
    writeFile(temporary(1), "a process that runs");
    writeFile(dir / "koltvcom.ini.tmp-notanumber", "not ours");
    writeFile(dir / "other.ini.tmp-1234567", "another file's");
    // Only the dead process's file goes. The return value counts the removed files: here 1 of the
    // 5 written.
    EXPECT_EQ(removeStaleTemporaries(file), 1);
    EXPECT_FALSE(std::filesystem::exists(temporary(gone)));
    EXPECT_TRUE(std::filesystem::exists(temporary(::getpid())));
    EXPECT_TRUE(std::filesystem::exists(temporary(1)));
    EXPECT_TRUE(std::filesystem::exists(dir / "koltvcom.ini.tmp-notanumber"));
    EXPECT_TRUE(std::filesystem::exists(dir / "other.ini.tmp-1234567"));
}

TEST(FileReplaceTest, ReadableByOthersIsTheGroupOrTheWorldBit) {
    const TempDir dir;
    const std::filesystem::path file = dir / "Directory.ini";
    EXPECT_FALSE(readableByOthers(file)) << "absent";
    writeFile(file, "x");
    // 0640 is readable by the group and 0604 by the world. 0600 and 0400 are open to the owner
    // alone.
    for (const auto& [mode, readable] : {std::pair{0600, false}, std::pair{0640, true},
                                         std::pair{0604, true}, std::pair{0400, false}}) {
        ::chmod(file.c_str(), static_cast<mode_t>(mode));
        EXPECT_EQ(readableByOthers(file), readable) << std::oct << mode;
    }
}

}  // namespace
}  // namespace kolt
