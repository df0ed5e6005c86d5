// koltsim as a real process: its link, its help and mistakes, and its faults.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::ChildProcess;

// koltsim's link opened as the configuration tool opens it.
class UnitLine {
  public:
    // Opens the link read-write without making it this process's controlling terminal, then
    // switches it to raw mode so no CR/LF translation or echo alters what the unit sends. If the
    // open fails, fd_ stays negative and the termios calls fail with it; open() reports this to
    // the caller.
    explicit UnitLine(const std::filesystem::path& link)
        : fd_(::open(link.c_str(), O_RDWR | O_NOCTTY)) {
        termios raw{};
        ::tcgetattr(fd_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(fd_, TCSANOW, &raw);
    }
    // Closes only a descriptor that really opened. Copying is deleted so two objects never close
    // the same one.
    ~UnitLine() {
        if (fd_ >= 0) ::close(fd_);
    }
    UnitLine(const UnitLine&) = delete;
    UnitLine& operator=(const UnitLine&) = delete;

    bool open() const { return fd_ >= 0; }

    // Sends the text; the answer once it holds that many lines, or what came
    // within three seconds.
    std::string ask(const std::string& text, int lines) {
        // A short or failed write returns an empty answer at once, instead of waiting three
        // seconds for a reply to text the unit never got.
        if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
        std::string reply;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // Counts CRLF pairs received so far. For example, "Password:\r\n" is one line and the
        // two-line banner is two, which is why the tests ask for 1 or 2.
        auto linesIn = [&] {
            int n = 0;
            for (std::size_t at = 0; (at = reply.find("\r\n", at)) != std::string::npos; at += 2)
                ++n;
            return n;
        };
        // Polling in 100 ms slices lets the deadline be rechecked even when nothing arrives. The
        // loop ends with enough lines or after three seconds and returns any partial reply it has.
        while (linesIn() < lines && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[512];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            // A read of zero or an error adds nothing, and the loop keeps going until the
            // deadline.
            if (n > 0) reply.append(buffer, static_cast<std::size_t>(n));
        }
        return reply;
    }

  private:
    int fd_;
};

// An unknown unit gives exit status 2, while the start failures tested below exit with 1.
TEST(SimProcessTest, HelpAndMistakes) {
    ChildProcess help(KOLTSIM_PATH, {"--help"});
    EXPECT_EQ(help.waitForExit(5000), 0);
    EXPECT_NE(help.output().find("Usage: koltsim"), std::string::npos);
    ChildProcess bad(KOLTSIM_PATH, {"--unit", "rotor"});
    EXPECT_EQ(bad.waitForExit(5000), 2);
    EXPECT_NE(bad.output().find("unknown unit 'rotor'"), std::string::npos);
}

TEST(SimProcessTest, AnswersOnItsLinkAndRemovesItOnSigterm) {
    test::TempDir dir;
    ChildProcess sim(KOLTSIM_PATH,
                     {"--com", "7", "--port-dir", dir.path().string(), "--azimuth", "33"});
    ASSERT_TRUE(sim.waitForOutput("linked as " + (dir / "com7").string()));
    const int fd = ::open((dir / "com7").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    // With VMIN 0 and VTIME set, a read returns 0 bytes after two silent seconds. This lets the
    // loop below end rather than block for ever.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 20;  // 2 s at most
    ::tcsetattr(fd, TCSANOW, &raw);
    ASSERT_EQ(::write(fd, "C2\r\n", 4), 4);
    std::string reply;
    char buffer[64];
    // The answer may come in several pieces, so reading goes on until a newline has arrived.
    while (reply.find('\n') == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // The azimuth given on the command line, 33, comes back as +0033, and the elevation as +0000.
    EXPECT_EQ(reply, "+0033+0000\r\n");
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.waitForExit(5000), 0);
    // symlink_status does not follow the link, so even a dangling link would still count as
    // present here.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "com7")));
}

TEST(SimProcessTest, UnplugsAfterItsTimeAndLeavesNoLink) {
    test::TempDir dir;
    ChildProcess sim(KOLTSIM_PATH, {"--port-dir", dir.path().string(), "--unplug-after", "0.3"});
    EXPECT_EQ(sim.waitForExit(5000), 0);
    EXPECT_NE(sim.output().find("koltsim: unplugged"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "com1")));
}

TEST(SimProcessTest, RefusesToReplaceAFileThatIsNotALink) {
    test::TempDir dir;
    test::writeFile(dir / "com1", "mine");
    ChildProcess sim(KOLTSIM_PATH, {"--port-dir", dir.path().string()});
    EXPECT_EQ(sim.waitForExit(5000), 1);
    EXPECT_NE(sim.output().find("is not a link this program may replace"), std::string::npos);
    EXPECT_EQ(test::readFile(dir / "com1"), "mine");
}

// Started with its standard output and error closed (a script's ">&-"),
// it still says nothing down the line it simulates but its answers.
TEST(SimProcessTest, WithItsOutputClosedOnlyItsAnswersGoDownTheLine) {
    test::TempDir dir;
    // sh closes standard output and error and then execs koltsim, with $0 as its path and $1 as
    // the directory. exec keeps the same pid, so the later SIGTERM reaches koltsim itself.
    ChildProcess sim("/bin/sh",
                     {"-c", "exec \"$0\" --com 4 --port-dir \"$1\" --azimuth 33 --verbose >&- 2>&-",
                      KOLTSIM_PATH, dir.path().string()});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // With its output closed there is nothing to wait on, so the test polls for the link every 20
    // ms for up to five seconds.
    while (!std::filesystem::is_symlink(dir / "com4") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int fd = ::open((dir / "com4").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 5;  // a pause of half a second ends the reading
    ::tcsetattr(fd, TCSANOW, &raw);
    ASSERT_EQ(::write(fd, "C2\r\n", 4), 4);
    std::string got;
    char buffer[256];
    // Reading stops at the first half-second pause. got therefore holds everything the line
    // carried, and the equality below proves no log text went down it.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    EXPECT_EQ(got, "+0033+0000\r\n");
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.waitForExit(5000), 0);
}

// The memory and its password outlive the process: what "FW" kept in one run
// is what the next run reports, behind the same password.
TEST(SimProcessTest, TheEepromFileKeepsTheMemoryAcrossRuns) {
    test::TempDir dir;
    const std::string file = (dir / "unit.bin").string();
    const std::string banner = "ZEB-USB by TOVRA\r\nVer2.3H Firm:11\r\n";
    {
        ChildProcess sim(KOLTSIM_PATH, {"--port-dir", dir.path().string(), "--eeprom", file,
                                        "--password", "k7abc", "--verbose"});
        // The password given as k7abc is reported in capitals.
        ASSERT_TRUE(sim.waitForOutput("locked until the password K7ABC arrives"));
        UnitLine unit(dir / "com1");
        ASSERT_TRUE(unit.open());
        // While locked, the unit answers any command with a password prompt.
        EXPECT_EQ(unit.ask("O\r\n", 1), "Password:\r\n");
        EXPECT_EQ(unit.ask("K7ABC\r\nO\r\n", 2), banner);
        EXPECT_FALSE(std::filesystem::exists(file));  // nothing kept yet
        // The file appears only once FW has been handled. The final O makes ask wait for the
        // two-line banner, so the whole batch has been processed before the log checks.
        EXPECT_EQ(unit.ask("FAR7\r\nT1\r\nT0\r\nFW\r\nO\r\n", 2), banner);
        EXPECT_TRUE(sim.waitForOutput("T1<CR><LF>"));
        EXPECT_TRUE(sim.waitForOutput("T0<CR><LF>"));
        EXPECT_TRUE(sim.waitForOutput("koltsim: memory kept in " + file));
        sim.signal(SIGTERM);
        EXPECT_EQ(sim.waitForExit(5000), 0);
    }
    const std::string kept = test::readFile(file);
    // The kept image is exactly the unit's 128 bytes, and offset 0x10 matches the 10:07 pair that
    // the next run's FI dump must show.
    ASSERT_EQ(kept.size(), 128u);
    EXPECT_EQ(kept[0x10], '\x07');
    {
        ChildProcess sim(KOLTSIM_PATH, {"--port-dir", dir.path().string(), "--eeprom", file});
        ASSERT_TRUE(sim.waitForOutput("locked until the password K7ABC arrives"));
        UnitLine unit(dir / "com1");
        ASSERT_TRUE(unit.open());
        EXPECT_EQ(unit.ask("FI\r\n", 1), "Password:\r\n");
        // FI answers with eight lines of address:value pairs.
        const std::string image = unit.ask("K7ABC\r\nFI\r\n", 8);
        EXPECT_NE(image.find("10:07 "), std::string::npos) << image;
        EXPECT_NE(image.find("20:20 "), std::string::npos) << image;
        EXPECT_NE(image.find("41:4B 42:37 43:41 44:42 45:43 46:00 "), std::string::npos) << image;
        sim.signal(SIGTERM);
        EXPECT_EQ(sim.waitForExit(5000), 0);
    }
}

TEST(SimProcessTest, AMemoryFileOfAnotherSizeStopsTheStart) {
    test::TempDir dir;
    const auto file = dir / "unit.bin";
    // 127 bytes is one short of the unit's 128. The start must fail, leave the file's contents
    // untouched and make no link.
    test::writeFile(file, std::string(127, '\x55'));
    ChildProcess sim(KOLTSIM_PATH, {"--port-dir", dir.path().string(), "--eeprom", file.string()});
    EXPECT_EQ(sim.waitForExit(5000), 1);
    EXPECT_NE(sim.output().find("koltsim: " + file.string() +
                                " holds 127 bytes; the unit's memory is 128\n"),
              std::string::npos)
        << sim.output();
    EXPECT_EQ(test::readFile(file), std::string(127, '\x55'));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "com1")));
}

}  // namespace
}  // namespace kolt
