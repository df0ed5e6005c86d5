#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Processes.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

// Who holds a serial device, from a process folder laid out as /proc is: the
// far end of a pseudo-terminal and the hub both may, through any link.
TEST(DeviceHoldersTest, EveryProgramWithTheDeviceOpenIsFoundThroughLinks) {
    const test::TempDir dir;
    const auto proc = dir / "proc";
    test::writeFile(dir / "pts3", "");
    std::filesystem::create_directories(dir / "ports");
    std::filesystem::create_symlink(dir / "pts3", dir / "ports" / "com5");
    const auto process = [&](const char* pid, const std::string& program,
                             std::vector<std::filesystem::path> open) {
        std::filesystem::create_directories(proc / pid / "fd");
        std::ofstream(proc / pid / "cmdline", std::ios::binary) << program << '\0' << "--x";
        int fd = 0;
        for (const auto& file : open)
            std::filesystem::create_symlink(file, proc / pid / "fd" / std::to_string(fd++));
    };
    process("40", "/usr/bin/koltvcom", {"/dev/null", dir / "pts3"});
    process("12", "/usr/bin/koltsim", {dir / "pts3", dir / "pts3"});
    process("99", "/usr/bin/other", {dir / "elsewhere"});
    std::filesystem::create_directories(proc / "77");  // gone while listed: no fd folder

    const auto holders = deviceHolders(proc, dir / "ports" / "com5");
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[0].pid, 12);
    EXPECT_EQ(holders[0].baseName, "koltsim");
    EXPECT_EQ(holders[1].pid, 40);
    EXPECT_EQ(holders[1].baseName, "koltvcom");
    EXPECT_TRUE(deviceHolders(proc, dir / "nothing").empty());
}

}  // namespace
}  // namespace kolt
