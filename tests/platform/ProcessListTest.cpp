/*
 * Builds a fake /proc tree in a temporary folder and checks the two holder lookups against it.
 * Each fake process has a cmdline of NUL-separated arguments and an fd folder of links. A holder
 * is reported with its pid and the base name of its first argument. deviceHolders compares each fd
 * link's resolved target with the resolved device. udpPortHolders finds the socket inodes bound to
 * the port in net/udp and net/udp6, then the processes holding "socket:[inode]" links. Results are
 * expected in pid order, even though process 40 is made before 12.
 */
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
    // The device is looked up through com5, so both the link and the fd targets must be resolved
    // to match pts3.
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
    // This process holds the device twice but must be listed once, which keeps the count at two.
    process("12", "/usr/bin/koltsim", {dir / "pts3", dir / "pts3"});
    process("99", "/usr/bin/other", {dir / "elsewhere"});
    // A process folder without fd, as when a process ends during the scan, is skipped rather than
    // treated as an error.
    std::filesystem::create_directories(proc / "77");  // gone while listed: no fd folder

    const auto holders = deviceHolders(proc, dir / "ports" / "com5");
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[0].pid, 12);
    EXPECT_EQ(holders[0].baseName, "koltsim");
    EXPECT_EQ(holders[1].pid, 40);
    EXPECT_EQ(holders[1].baseName, "koltvcom");
    // A device path that does not exist has no holders.
    EXPECT_TRUE(deviceHolders(proc, dir / "nothing").empty());
}

// Who holds a UDP port, from the socket tables and the descriptors.
TEST(DeviceHoldersTest, TheProgramsOnAUdpPortAreFoundByTheirSockets) {
    const test::TempDir dir;
    const auto proc = dir / "proc";
    std::filesystem::create_directories(proc / "net");
    const char* heading =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode ref pointer drops\n";
    // 12040 is 2F08; 12041 is 2F09.
    test::writeFile(proc / "net" / "udp",
                    std::string(heading) +
                        "  7: 00000000:2F08 00000000:0000 07 00000000:00000000 00:00000000 "
                        "00000000     0        0 5551 2 0000000000000000 0\n"
                        "  8: 0100007F:2F09 00000000:0000 07 00000000:00000000 00:00000000 "
                        "00000000     0        0 5552 2 0000000000000000 0\n"
                        "  9: garbled\n");
    test::writeFile(proc / "net" / "udp6",
                    std::string(heading) +
                        "  1: 00000000000000000000000000000000:2F08 "
                        "00000000000000000000000000000000:0000 07 00000000:00000000 "
                        "00:00000000 00000000     0        0 5553 2 0000000000000000 0\n");
    const auto process = [&](const char* pid, const std::string& program,
                             std::vector<std::string> open) {
        std::filesystem::create_directories(proc / pid / "fd");
        std::ofstream(proc / pid / "cmdline", std::ios::binary) << program << '\0';
        int fd = 0;
        for (const auto& target : open)
            std::filesystem::create_symlink(target, proc / pid / "fd" / std::to_string(fd++));
    };
    process("30", "/usr/bin/nc", {"/dev/null", "socket:[5551]"});
    process("31", "/usr/bin/other", {"socket:[5552]"});
    // Base names are also split at a backslash, giving "logger.exe" from a Windows path.
    process("32", "C:\\Program Files\\Logger\\logger.exe", {"socket:[5553]"});

    // Inode 5551 in udp and 5553 in udp6 are both on the port, so nc and logger.exe hold it.
    const auto holders = udpPortHolders(proc, 12040);
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[0].baseName, "nc");
    EXPECT_EQ(holders[1].baseName, "logger.exe");
    // 5552 is bound to a different local address, and only the port decides a match.
    ASSERT_EQ(udpPortHolders(proc, 12041).size(), 1u);
    EXPECT_TRUE(udpPortHolders(proc, 9871).empty());
    // A missing process folder yields no holders instead of an error.
    EXPECT_TRUE(udpPortHolders(dir / "nowhere", 12040).empty());
}

}  // namespace
}  // namespace kolt
