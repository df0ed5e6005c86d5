// The hub's virtual port across hubs, as real processes: while a hub runs its
// COM number is its own; a hub that was killed leaves its link behind, and the
// next start makes the port again even when the link's pseudo-terminal has
// gone to a terminal meanwhile.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/ProfileFile.h"
#include "support/ChildProcess.h"
#include "support/ManyClients.h"
#include "support/ReadFrom.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::ChildProcess;

constexpr const char* kReady = "Stop it with Ctrl+C.";

// Pseudo-terminals taken as terminal windows take them, held until the end.
class Terminals {
  public:
    Terminals() = default;
    ~Terminals() {
        for (const int fd : masters_)
            ::close(fd);
    }
    Terminals(const Terminals&) = delete;
    Terminals& operator=(const Terminals&) = delete;

    // Takes one after another until the one whose slave is `slave` comes;
    // false when it has not after `most`.
    bool takeUntil(const std::string& slave, int most) {
        for (int i = 0; i < most; ++i) {
            const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) return false;
            masters_.push_back(fd);
            if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0) return false;
            if (slave == ::ptsname(fd)) return true;
            // The kernel may free a dead process's terminal a moment later.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

  private:
    std::vector<int> masters_;
};

class HubVirtualPortTest : public ::testing::Test {
  protected:
    // A hub that makes its virtual port COM7 at start, in the port folder of
    // `home` unless another is given.
    std::unique_ptr<ChildProcess> startHub(const test::TempDir& ownHome,
                                           std::vector<std::string> extra = {}) {
        ProfileFile ini(ownHome / "koltvcom.ini");
        ini.writeString("VCOM", "Auto Run", "1");
        ini.writeString("VCOM", "COM", "COM7");
        // No rotator here: the position query is answered from the preset
        // boxes, as the operator's simulation does, to show the port works.
        ini.writeString("KOLTWIN", "Simula AZ", "1");
        ini.writeString("KOLTWIN", "Simula EL", "1");
        std::vector<std::string> args = {"--headless", "--home", ownHome.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto hub = std::make_unique<ChildProcess>(KOLTVCOM_PATH, args);
        EXPECT_TRUE(hub->waitForOutput(kReady)) << hub->output();
        return hub;
    }

    // What the hub's GS-232 emulation answers a position query on the link.
    std::string askPosition() const {
        const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return "cannot open " + link.string();
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
        [[maybe_unused]] const auto n = ::write(fd, "C2\r", 3);
        const std::string answer = test::readFrom(fd, 12, 5000);
        ::close(fd);
        return answer;
    }

    test::TempDir home;
    const std::filesystem::path link = home / "ports" / "com7";
};

TEST_F(HubVirtualPortTest, AfterAKilledHubAndATerminalOnItsNumberTheNextHubMakesItsPort) {
    auto first = startHub(home);
    ASSERT_TRUE(std::filesystem::is_symlink(link)) << first->output();
    const std::string deadHubs = std::filesystem::read_symlink(link).string();
    first->signal(SIGKILL);
    ASSERT_TRUE(first->waitForExit(5000).has_value());
    ASSERT_EQ(std::filesystem::read_symlink(link), deadHubs);

    Terminals terminals;
    if (!terminals.takeUntil(deadHubs, 300))
        GTEST_SKIP() << deadHubs << " did not come back to a new terminal";
    auto second = startHub(home);
    EXPECT_EQ(second->output().find("Failed to create"), std::string::npos) << second->output();
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(std::filesystem::read_symlink(link), deadHubs);
    EXPECT_EQ(askPosition(), "+0000+0000\r\n");
    second->signal(SIGTERM);
    EXPECT_EQ(second->waitForExit(2000), 0) << second->output();
    EXPECT_TRUE(std::filesystem::is_empty(home / "ports"));
}

TEST_F(HubVirtualPortTest, WhileAHubRunsItsNumberIsItsOwn) {
    auto first = startHub(home);
    ASSERT_TRUE(std::filesystem::is_symlink(link)) << first->output();
    const auto target = std::filesystem::read_symlink(link);

    // A second hub on the same port folder, as two under one Wine prefix.
    test::TempDir otherHome;
    auto second = startHub(otherHome, {"--port-dir", (home / "ports").string()});
    EXPECT_NE(second->output().find("COM7 is in use by a running hub (pid " +
                                    std::to_string(first->pid()) + ")"),
              std::string::npos)
        << second->output();
    EXPECT_EQ(std::filesystem::read_symlink(link), target);

    // Its link removed, the first hub makes it again and says so.
    std::filesystem::remove(link);
    EXPECT_TRUE(first->waitForOutput("koltvcom: The virtual port's link " + link.string() +
                                     " was removed; it is made again."))
        << first->output();
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
    EXPECT_EQ(askPosition(), "+0000+0000\r\n");

    // A dead link in its place serves nobody: the hub's is put back.
    const auto temporary = home / "ports" / "dead.tmp";
    std::filesystem::create_symlink("/dev/pts/gone-long-ago", temporary);
    std::filesystem::rename(temporary, link);
    EXPECT_TRUE(first->waitForOutput("koltvcom: The virtual port's link " + link.string() +
                                     " was replaced by a link to /dev/pts/gone-long-ago, which "
                                     "is not there; the hub's link is put back."))
        << first->output();
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
    EXPECT_EQ(askPosition(), "+0000+0000\r\n");

    // The watch of the folder wakes nothing while nothing happens there.
    const double before = test::cpuSeconds(first->pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(test::cpuSeconds(first->pid()) - before, 0.1);
}

}  // namespace
}  // namespace kolt
