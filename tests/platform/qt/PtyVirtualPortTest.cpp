/*
 * Checks the virtual serial port built on a pseudo-terminal by driving it as another program
 * would, through the link it makes in a port folder. PtyVirtualPortTest gives each test a fresh
 * temporary folder with a port in it. Its handlers record every event (opens, baud, line control,
 * flow changes, notices, bytes arrived), and the tests wait on these with waitFor because the port
 * reports them asynchronously. Client opens the link like a serial program. OtherTerminal and a
 * forked child play other programs that hold or own terminals. Later tests cover how create judges
 * a taken name, the lock files that keep hubs apart, and how a removed or replaced link, lock file
 * or folder is repaired while the port exists.
 */
#include "platform/qt/PtyVirtualPort.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "support/QtWait.h"
#include "support/ReadFrom.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::waitFor;

// Another program on the virtual port, as a serial program opens a port.
class Client {
  public:
    explicit Client(const std::filesystem::path& path) {
        // O_NONBLOCK keeps send and receive from stalling the test. O_NOCTTY keeps the pty from
        // becoming this process's controlling terminal. fd_ stays -1 on failure, which isOpen
        // reports.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~Client() { close(); }
    bool isOpen() const { return fd_ >= 0; }
    void close() {
        // Can be called more than once; the destructor calls it again after an explicit close.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Puts the line in raw mode, then sets speed, stop bits and hardware flow; the port sees these
    // as baud, line-control and flow-control changes.
    void setLine(speed_t speed, bool twoStopBits, bool hardwareFlow) {
        termios t{};
        ::tcgetattr(fd_, &t);
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, speed);
        // Sets or clears the one bit; the tcflag_t operand gives ~ the full flag width.
        t.c_cflag = twoStopBits ? (t.c_cflag | CSTOPB) : (t.c_cflag & ~tcflag_t{CSTOPB});
        t.c_cflag = hardwareFlow ? (t.c_cflag | CRTSCTS) : (t.c_cflag & ~tcflag_t{CRTSCTS});
        ::tcsetattr(fd_, TCSANOW, &t);
    }
    // Writes what it can without blocking; the number written.
    std::size_t send(const std::string& bytes) {
        const auto n = ::write(fd_, bytes.data(), bytes.size());
        // A failed write, such as a full pty refusing a non-blocking write, counts as 0, so the
        // flood test retries the same bytes later.
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    std::string receive(std::size_t wanted, int limitMs = 2000) {
        // With nothing to read within limitMs it returns an empty string, which the tests use to
        // show that nothing came.
        return test::readFrom(fd_, wanted, limitMs);
    }

  private:
    int fd_ = -1;
};

class PtyVirtualPortTest : public ::testing::Test {
  protected:
    // Handlers are set before any create, so events from the very first open are recorded.
    PtyVirtualPortTest() {
        VirtualPortEvents e;
        e.dataArrived = [this](int n) { arrived += n; };
        e.openChanged = [this](bool open) { opens.push_back(open); };
        e.baudRateChanged = [this](int baud) { bauds.push_back(baud); };
        e.lineControlChanged = [this](int stop, int parity, int data) {
            lines.push_back({stop, parity, data});
        };
        e.flowControlChanged = [this] { ++flowChanges; };
        e.linkNotice = [this](const std::string& text) { notices.push_back(text); };
        port.setEventHandlers(std::move(e));
    }
    // Sizes the buffer to what is waiting, then shrinks it to the count read actually returns.
    std::string drain() {
        std::string out(static_cast<std::size_t>(port.waitingCount()), '\0');
        out.resize(static_cast<std::size_t>(port.read(out.data(), port.waitingCount())));
        return out;
    }

    // Declared before port, so the port and its link are destroyed before the temporary folder
    // goes.
    test::TempDir dir;
    PtyVirtualPort port{PortDirectory(dir.path())};
    int arrived = 0;
    std::vector<bool> opens;
    std::vector<int> bauds;
    // Each entry is {stop bits, parity, data bits}, in the order lineControlChanged gives them.
    std::vector<std::array<int, 3>> lines;
    int flowChanges = 0;
    std::vector<std::string> notices;
};

// A pseudo-terminal another program has made and holds, as a terminal window
// holds the one it was given.
class OtherTerminal {
  public:
    // slave_ stays empty if any of the three steps fails; the test that uses this checks for that.
    OtherTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            slave_ = ::ptsname(master_);
    }
    // The master is held for the object's whole life, so its slave keeps existing and a link to it
    // stays live.
    ~OtherTerminal() {
        if (master_ >= 0) ::close(master_);
    }
    // Not copyable, so the master descriptor is closed exactly once.
    OtherTerminal(const OtherTerminal&) = delete;
    OtherTerminal& operator=(const OtherTerminal&) = delete;
    const std::string& slave() const { return slave_; }

  private:
    int master_ = -1;
    std::string slave_;
};

// Puts a file in place of path in one step, as an editor saves one.
void replaceWithFile(const std::filesystem::path& path, const std::string& text) {
    const auto temporary = path.parent_path() / "replacement.tmp";
    test::writeFile(temporary, text);
    // rename replaces the name in one step, so a watcher never sees it missing, only replaced.
    std::filesystem::rename(temporary, path);
}

TEST_F(PtyVirtualPortTest, AProgramOpensTheLinkSetsItsLineTalksAndCloses) {
    ASSERT_TRUE(port.create("COM7"));
    // COM7 becomes the lower-case entry com7.
    const auto link = dir / "com7";
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(port.linkPath(), link);

    Client client(link);
    ASSERT_TRUE(client.isOpen());
    ASSERT_TRUE(waitFor([&] { return !opens.empty(); }));
    EXPECT_EQ(opens, std::vector<bool>{true});
    client.setLine(B4800, true, true);
    ASSERT_TRUE(waitFor([&] { return !bauds.empty() && bauds.back() == 4800; }));
    ASSERT_FALSE(lines.empty());
    // Stop bits are the program's; a pty keeps 8 bits without parity.
    EXPECT_EQ(lines.back(), (std::array<int, 3>{2, 0, 8}));
    EXPECT_GE(flowChanges, 1);

    EXPECT_EQ(client.send("C2\r"), 3u);
    ASSERT_TRUE(waitFor([&] { return port.waitingCount() == 3; }));
    EXPECT_EQ(arrived, 3);
    char one = 0;
    // read takes only what is asked for; the rest stays waiting.
    EXPECT_EQ(port.read(&one, 1), 1);
    EXPECT_EQ(one, 'C');
    EXPECT_EQ(drain(), "2\r");

    const std::string answer = "+0045+0007\r\n";
    EXPECT_EQ(port.write(answer.data(), static_cast<int>(answer.size())), 12);
    EXPECT_EQ(client.receive(answer.size()), answer);

    // An answer the program leaves unread goes with it.
    EXPECT_EQ(port.write("stale\r\n", 7), 7);
    // The client closes with "stale" still unread; the next client must not get it.
    client.close();
    ASSERT_TRUE(waitFor([&] { return opens.size() == 2; }));
    EXPECT_FALSE(opens.back());
    // Nobody there: an answer is dropped rather than left for the next program.
    EXPECT_EQ(port.write("x", 1), 0);

    // The next program opens it again and finds nothing of the last one's.
    Client again(link);
    ASSERT_TRUE(waitFor([&] { return opens.size() == 3; }));
    EXPECT_TRUE(opens.back());
    // One byte within 200 ms comes back empty: the old answer was dropped.
    EXPECT_EQ(again.receive(1, 200), "");

    EXPECT_TRUE(port.remove());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    // remove reports the port closed although a client still has it open.
    EXPECT_FALSE(opens.back());  // removed under the program's feet
    // Nothing is left, so a second remove fails.
    EXPECT_FALSE(port.remove());
}

TEST_F(PtyVirtualPortTest, NobodyHasThePortUntilAProgramOpensIt) {
    ASSERT_TRUE(port.create("COM7"));
    // A condition that is never true just lets 200 ms pass.
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(opens.empty());
    EXPECT_EQ(port.write("Hello", 5), 0);  // a greeting now would be lost
    Client client(dir / "com7");
    ASSERT_TRUE(waitFor([&] { return !opens.empty(); }));
    EXPECT_EQ(opens, std::vector<bool>{true});
    EXPECT_EQ(port.write("Hello", 5), 5);
    EXPECT_EQ(client.receive(5), "Hello");
}

TEST_F(PtyVirtualPortTest, AProgramThatWritesAndClosesAtOnceIsReadAtOnce) {
    ASSERT_TRUE(port.create("COM7"));
    for (const char* command : {"M120\r", "M130\r", "M140\r"}) {
        // As a shell's printf 'M120\r' > com7 does it.
        Client client(dir / "com7");
        client.send(command);
        client.close();
        // Each command is 5 bytes, and it must arrive although the writer has already closed.
        ASSERT_TRUE(waitFor([&] { return port.waitingCount() == 5; }, 1000)) << command;
        EXPECT_EQ(drain(), command);
    }
    // Whether the brief opens were seen or not, none is left open.
    ASSERT_TRUE(waitFor([&] { return opens.empty() || !opens.back(); }));
    EXPECT_EQ(port.write("x", 1), 0);
}

TEST_F(PtyVirtualPortTest, ThePortIsOpenWhileAnyProgramHasIt) {
    ASSERT_TRUE(port.create("COM7"));
    Client first(dir / "com7");
    Client second(dir / "com7");
    ASSERT_TRUE(waitFor([&] { return !opens.empty(); }));
    first.close();
    // first closing while second still has the port sends no close event.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(opens, std::vector<bool>{true});
    second.close();
    ASSERT_TRUE(waitFor([&] { return opens.size() == 2; }));
    EXPECT_EQ(opens, (std::vector<bool>{true, false}));
}

TEST_F(PtyVirtualPortTest, AProgramThatMakesThePortItsTerminalLeavesItUsable) {
    ASSERT_TRUE(port.create("COM7"));
    const std::string link = (dir / "com7").string();
    // A session leader opening without O_NOCTTY takes the port as its
    // controlling terminal, and its end hangs the terminal up.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int fd = ::open(link.c_str(), O_RDWR);
        // _exit skips the test framework's exit handlers in the child.
        [[maybe_unused]] const auto n = ::write(fd, "C\r", 2);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(waitFor([&] { return port.waitingCount() == 2; }));
    EXPECT_EQ(drain(), "C\r");
    ASSERT_TRUE(waitFor([&] { return opens.empty() || !opens.back(); }));
    // After the hangup a new program opens the port and data flows both ways.
    Client next(link);
    ASSERT_TRUE(waitFor([&] { return !opens.empty() && opens.back(); }));
    next.send("C2\r");
    ASSERT_TRUE(waitFor([&] { return port.waitingCount() == 3; }));
    EXPECT_EQ(port.write("+0000+0000\r\n", 12), 12);
    EXPECT_EQ(next.receive(12), "+0000+0000\r\n");
}

TEST_F(PtyVirtualPortTest, BytesSentBeforeTheOpenIsNoticedComeAfterIt) {
    ASSERT_TRUE(port.create("COM3"));
    Client client(dir / "com3");
    // Sent at once, possibly before the port has noticed the open.
    client.send("M123\r");
    ASSERT_TRUE(waitFor([&] { return port.waitingCount() == 5; }));
    // By the time the bytes are waiting, the open has been reported exactly once, ahead of them.
    EXPECT_EQ(opens, std::vector<bool>{true});
    EXPECT_EQ(drain(), "M123\r");
}

TEST_F(PtyVirtualPortTest, OnlyANameThatIsFreeOrADeadLinkIsTaken) {
    EXPECT_FALSE(port.create("NONE"));
    // A name with more than the COM number is refused too.
    EXPECT_FALSE(port.create("COM5 (used)"));
    test::writeFile(dir / "com4", "a file of somebody's");
    EXPECT_FALSE(port.create("COM4"));
    // The refused file is left untouched.
    EXPECT_EQ(test::readFile(dir / "com4"), "a file of somebody's");
    // A live device of another program's is not ours either.
    std::filesystem::create_symlink("/dev/null", dir / "com5");
    EXPECT_FALSE(port.create("COM5"));
    // A link left by a program that crashed is replaced.
    std::filesystem::create_symlink("/dev/pts/gone-long-ago", dir / "com6");
    // A dead link is taken over with a new target.
    EXPECT_TRUE(port.create("COM6"));
    EXPECT_NE(std::filesystem::read_symlink(dir / "com6"), "/dev/pts/gone-long-ago");
    // A second create moves the port: the first link goes.
    EXPECT_TRUE(port.create("COM8"));
    // A second create removes the first link.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "com6")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "com8"));
}

// What is in the way of a name is told, and left as it was. "@" in a reason
// stands for the entry's path.
TEST_F(PtyVirtualPortTest, ATakenNameSaysByWhatAndTheWayOut) {
    // A pseudo-terminal that another program has made and holds.
    const int otherMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(otherMaster, 0);
    ASSERT_EQ(::grantpt(otherMaster), 0);
    ASSERT_EQ(::unlockpt(otherMaster), 0);
    const std::string otherSlave = ::ptsname(otherMaster);
    // The system's text for a link loop, which the self-link case's reason embeds.
    const std::string loop =
        std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
    using Make = std::function<void(const std::filesystem::path&)>;
    // Builds a maker that creates a link from the given path to target.
    auto linkTo = [](std::string target) -> Make {
        return [target](const std::filesystem::path& p) {
            std::filesystem::create_symlink(target, p);
        };
    };
    struct Case {
        const char* what;
        const char* folder;  // the port folder, under the test's own
        int number;
        Make make;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"Wine's link to the machine's serial port (whether or not it is there)", "wine/dosdevices",
         1, linkTo("/dev/ttyS0"),
         "COM1 is taken: @ links to /dev/ttyS0 (a link Wine makes again at every start, for a real "
         "serial port). Choose another COM number, or give the hub's virtual port a port folder "
         "of its own (--port-dir DIR, or [Ports] Directory; the controller's links move with it, "
         "so link the unit's port there too) and map COM1 there in Wine's registry, then let "
         "Wine start again: wine reg add 'HKLM\\Software\\Wine\\Ports' /v COM1 /t REG_SZ /d "
         "DIR/com1 /f; wineserver -k"},
        {"the operator's link to an adapter that is out", "ports", 5,
         linkTo("/dev/ttyUSB-unplugged"),
         "COM5 is taken: @ links to /dev/ttyUSB-unplugged, which is not there now. Choose another "
         "COM number, or remove the link if nothing needs it."},
        {"a link to a device that is there", "ports", 5, linkTo("/dev/null"),
         "COM5 is taken: @ links to /dev/null. Choose another COM number, or remove the link if "
         "nothing needs it."},
        {"another program's pseudo-terminal", "ports", 7, linkTo(otherSlave),
         "COM7 is taken: @ links to " + otherSlave +
             ", a pseudo-terminal another program has made. Choose another COM number."},
        {"a link to itself, as Wine's registry makes when it maps a name to its own link",
         "wine/dosdevices", 1,
         [](const std::filesystem::path& p) { std::filesystem::create_symlink(p, p); },
         "COM1 is taken: @ links to @ (" + loop +
             "). Choose another COM number, or remove the link if nothing needs it."},
        {"a regular file", "ports", 4,
         [](const std::filesystem::path& p) { test::writeFile(p, "a file of somebody's"); },
         "COM4 is taken: @ is a file, not a link. Choose another COM number."},
        {"a folder", "ports", 4,
         [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         "COM4 is taken: @ is a folder, not a link. Choose another COM number."},
    };
    // Each case makes its entry in a fresh folder, records the entry's type and target, and
    // expects create to fail with the exact reason. It then checks the entry is unchanged and
    // removes the folder, so the next case starts clean.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = dir / c.folder;
        std::filesystem::create_directories(folder);
        // Uses the port's own naming for the number, so "@" matches the entry create looks at.
        const auto entry = PortDirectory(folder).entryPath(c.number);
        c.make(entry);
        const auto type = std::filesystem::symlink_status(entry).type();
        std::error_code notALink;
        // The error_code overload sets notALink for a file or folder instead of throwing.
        const auto target = std::filesystem::read_symlink(entry, notALink);

        port.setPortDirectory(PortDirectory(folder));
        EXPECT_FALSE(port.create("COM" + std::to_string(c.number)));
        std::string reason = c.reason;
        // Each "@" in the reason is replaced by the entry's path.
        for (auto at = reason.find('@'); at != std::string::npos; at = reason.find('@'))
            reason.replace(at, 1, entry.string());
        EXPECT_EQ(port.lastError(), reason);
        EXPECT_EQ(std::filesystem::symlink_status(entry).type(), type);
        if (!notALink) {
            EXPECT_EQ(std::filesystem::read_symlink(entry), target);
        }
        std::filesystem::remove_all(dir / c.folder);
    }
    ::close(otherMaster);
}

// Another hub has the number while it has its port; two ports of one process
// lock each other out as two hubs do.
TEST_F(PtyVirtualPortTest, ANumberARunningHubHasIsRefusedUntilItLetsGo) {
    ASSERT_TRUE(port.create("COM7"));
    const auto link = dir / "com7";
    // The target is kept to show the refused create leaves the link as it was.
    const auto target = std::filesystem::read_symlink(link);
    PtyVirtualPort second{PortDirectory(dir.path())};
    // Both ports are in this process, so the refusal names this process's pid.
    EXPECT_FALSE(second.create("COM7"));
    EXPECT_EQ(second.lastError(), "COM7 is in use by a running hub (pid " +
                                      std::to_string(::getpid()) + "): " + link.string() +
                                      " is its port. Choose another COM number.");
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
    EXPECT_TRUE(second.create("COM8"));
    EXPECT_TRUE(port.remove());
    // Once the first port is removed, the number is free again.
    EXPECT_TRUE(second.create("COM7"));
    EXPECT_TRUE(second.remove());
    // Neither leaves anything in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A hub that was killed leaves its link and its lock file, which nobody holds;
// its pseudo-terminal then goes to whoever asks next, a terminal window as a
// rule. "@" in a record stands for that terminal.
TEST_F(PtyVirtualPortTest, AKilledHubsLinkIsReplacedWhateverItsTerminalIsNow) {
    // Held across all cases, so the link's terminal stays live throughout.
    const OtherTerminal terminal;
    ASSERT_FALSE(terminal.slave().empty());
    struct Case {
        const char* what;
        std::string record;
        bool replaced;
    };
    // A lock record is "pid terminal". Only a record naming the link's own terminal lets the link
    // be taken over.
    const std::vector<Case> cases = {
        {"the lock file names the link's terminal", "4242 @\n", true},
        {"the lock file names another terminal", "4242 /dev/pts/999999\n", false},
        {"an empty lock file", "", false},
    };
    const auto link = dir / "com7";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case lays down a link and a lock file, as a killed hub leaves them.
        std::filesystem::create_symlink(terminal.slave(), link);
        std::string record = c.record;
        if (const auto at = record.find('@'); at != std::string::npos)
            record.replace(at, 1, terminal.slave());
        test::writeFile(dir / ".com7.lock", record);
        EXPECT_EQ(port.create("COM7"), c.replaced) << port.lastError();
        if (c.replaced) {
            EXPECT_NE(std::filesystem::read_symlink(link), terminal.slave());
            EXPECT_TRUE(port.remove());
        } else {
            EXPECT_EQ(port.lastError(), "COM7 is taken: " + link.string() + " links to " +
                                            terminal.slave() +
                                            ", a pseudo-terminal another program has made. "
                                            "Choose another COM number.");
            EXPECT_EQ(std::filesystem::read_symlink(link), terminal.slave());
            std::filesystem::remove(link);
        }
        // The test removes only the link, so an empty folder here means create removed the unheld
        // lock file in every case.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

TEST_F(PtyVirtualPortTest, ALinkRemovedWhileThePortExistsIsMadeAgainAndSaid) {
    ASSERT_TRUE(port.create("COM7"));
    const auto link = dir / "com7";
    const auto target = std::filesystem::read_symlink(link);
    const std::string madeAgain =
        "The virtual port's link " + link.string() + " was removed; it is made again.";
    // Each of two removals gives one notice and the same target again.
    for (std::size_t removal = 1; removal <= 2; ++removal) {
        std::filesystem::remove(link);
        ASSERT_TRUE(waitFor([&] { return notices.size() == removal; }));
        EXPECT_EQ(notices.back(), madeAgain);
        EXPECT_EQ(std::filesystem::read_symlink(link), target);
    }
    // The port still works through the link made again.
    Client client(link);
    client.send("C\r");
    ASSERT_TRUE(waitFor([&] { return port.waitingCount() == 2; }));

    // Somebody's file in its place is told once, and left alone until it goes.
    replaceWithFile(link, "somebody's");
    ASSERT_TRUE(waitFor([&] { return notices.size() == 3; }));
    EXPECT_EQ(notices.back(), "The virtual port's link " + link.string() +
                                  " was replaced by a file; it is left as it is, and the hub's "
                                  "link is made again once that is gone.");
    // A second save over the file gives no new notice and keeps its content.
    replaceWithFile(link, "somebody's, saved again");
    waitFor([] { return false; }, 200);
    EXPECT_EQ(notices.size(), 3u);
    EXPECT_EQ(test::readFile(link), "somebody's, saved again");
    std::filesystem::remove(link);
    // Once the file is gone, the link comes back with a fourth notice.
    ASSERT_TRUE(waitFor([&] { return notices.size() == 4; }));
    EXPECT_EQ(notices.back(), madeAgain);
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
}

// Puts a link in place of path in one step.
void replaceWithLink(const std::filesystem::path& path, const std::filesystem::path& target) {
    const auto temporary = path.parent_path() / "replacement.tmp";
    // Same one-step replacement as replaceWithFile, with a link.
    std::filesystem::create_symlink(target, temporary);
    std::filesystem::rename(temporary, path);
}

// Somebody else's link or file in the link's place is theirs: told and left.
// A dead link serves nobody: the hub's link is put back. "@" in a notice is
// the link.
TEST_F(PtyVirtualPortTest, ALinkReplacedWhileThePortExistsIsPutBackOnlyOverADeadLink) {
    ASSERT_TRUE(port.create("COM7"));
    const auto link = dir / "com7";
    const auto ours = std::filesystem::read_symlink(link);
    const std::string leftAlone =
        "; it is left as it is, and the hub's link is made again once that is gone.";
    struct Case {
        const char* what;
        std::function<void()> replace;
        std::string notice;
        bool putBack;
    };
    const std::vector<Case> cases = {
        {"a dead link", [&] { replaceWithLink(link, "/dev/pts/gone-long-ago"); },
         "The virtual port's link @ was replaced by a link to /dev/pts/gone-long-ago, which is not "
         "there; the hub's link is put back.",
         true},
        {"a live link", [&] { replaceWithLink(link, "/dev/null"); },
         "The virtual port's link @ was replaced by a link to /dev/null" + leftAlone, false},
        {"a file", [&] { replaceWithFile(link, "somebody's"); },
         "The virtual port's link @ was replaced by a file" + leftAlone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case, so each case expects exactly one notice first.
        notices.clear();
        std::error_code noLink;
        c.replace();
        // noLink is set when the replacement is a file.
        const auto replacement = std::filesystem::read_symlink(link, noLink);
        ASSERT_TRUE(waitFor([&] { return !notices.empty(); }));
        std::string notice = c.notice;
        notice.replace(notice.find('@'), 1, link.string());
        EXPECT_EQ(notices, std::vector<std::string>{notice});
        // A dead link is put back at once, with no removal step needed.
        if (c.putBack) {
            EXPECT_EQ(std::filesystem::read_symlink(link), ours);
            continue;
        }
        // Left as it is, also after a while.
        waitFor([] { return false; }, 200);
        EXPECT_EQ(notices.size(), 1u);
        if (noLink) {
            EXPECT_EQ(test::readFile(link), "somebody's");
        } else {
            EXPECT_EQ(std::filesystem::read_symlink(link), replacement);
        }
        // Once it is gone the name is the hub's again.
        std::filesystem::remove(link);
        // Removing the other entry gives a second notice and restores the hub's link.
        ASSERT_TRUE(waitFor([&] { return notices.size() == 2; }));
        EXPECT_EQ(std::filesystem::read_symlink(link), ours);
    }
    // The port works through the link put back.
    Client client(link);
    client.send("C\r");
    ASSERT_TRUE(waitFor([&] { return port.waitingCount() == 2; }));
}

// Without its lock file the number would look free to a second hub.
TEST_F(PtyVirtualPortTest, ALockFileRemovedWhileThePortExistsIsTakenAgain) {
    ASSERT_TRUE(port.create("COM7"));
    std::filesystem::remove(dir / ".com7.lock");
    // The lock file comes back, so a second hub is still refused, and this repair gives no notice.
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(dir / ".com7.lock"); }));
    PtyVirtualPort second{PortDirectory(dir.path())};
    EXPECT_FALSE(second.create("COM7"));
    EXPECT_NE(second.lastError().find("in use by a running hub"), std::string::npos)
        << second.lastError();
    EXPECT_TRUE(notices.empty());
}

TEST_F(PtyVirtualPortTest, APortFolderMovedAwayIsMadeAgainWithTheLink) {
    const auto folder = dir / "ports";
    port.setPortDirectory(PortDirectory(folder));
    ASSERT_TRUE(port.create("COM7"));
    const auto target = std::filesystem::read_symlink(folder / "com7");
    // Moving the folder away also moves the link; the port makes the folder and link again at the
    // old path.
    std::filesystem::rename(folder, dir / "old ports");
    ASSERT_TRUE(waitFor([&] { return !notices.empty(); }));
    EXPECT_EQ(std::filesystem::read_symlink(folder / "com7"), target);
    PtyVirtualPort second{PortDirectory(folder)};
    // Refused, so the lock file was made again there too.
    EXPECT_FALSE(second.create("COM7"));
    // Watched where it is now: a removal there is seen too.
    std::filesystem::remove(folder / "com7");
    ASSERT_TRUE(waitFor([&] { return notices.size() == 2; }));
    EXPECT_EQ(std::filesystem::read_symlink(folder / "com7"), target);
    EXPECT_TRUE(port.remove());
    // remove leaves the folder it made again empty.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(PtyVirtualPortTest, AFailedCreateSaysWhyAndAGoodOneForgetsIt) {
    EXPECT_FALSE(port.create("NONE"));
    EXPECT_EQ(port.lastError(), "\"NONE\" is not a port name such as COM7");
    // A port folder that cannot be made: a file stands where it would go.
    test::writeFile(dir / "a-file", "");
    // A file stands in the path, so the folder cannot be created.
    port.setPortDirectory(PortDirectory(dir / "a-file" / "ports"));
    EXPECT_FALSE(port.create("COM7"));
    // rfind at position 0 checks the error starts with this text; the system's reason follows it.
    EXPECT_EQ(port.lastError().rfind(
                  "cannot make the folder " + (dir / "a-file/ports").string() + ": ", 0),
              0u)
        << port.lastError();
    port.setPortDirectory(PortDirectory(dir.path()));
    EXPECT_TRUE(port.create("COM7"));
    // A successful create clears the earlier error.
    EXPECT_EQ(port.lastError(), "");
}

TEST_F(PtyVirtualPortTest, AFloodIsHeldBackNotLost) {
    ASSERT_TRUE(port.create("COM7"));
    Client client(dir / "com7");
    ASSERT_TRUE(waitFor([&] { return !opens.empty(); }));
    std::string sent;
    // Commands such as "W17 045\r" are repeated until at least 300000 bytes are ready.
    for (int i = 0; sent.size() < 300000; ++i)
        sent += "W" + std::to_string(i % 360) + " 045\r";
    std::size_t written = 0;
    std::string received;
    std::size_t mostHeld = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            // send returns only what fit, so written advances by that and a refused chunk is
            // retried from the same offset.
            written += client.send(sent.substr(written, 4096));
            mostHeld = std::max(mostHeld, static_cast<std::size_t>(port.waitingCount()));
            // Read slowly, so the port has to hold the program back.
            if (port.waitingCount() >= static_cast<int>(PtyVirtualPort::kMaxBuffered) ||
                written == sent.size()) {
                received += drain();
            }
            return received.size() == sent.size();
        },
        20000));
    EXPECT_EQ(received, sent);
    // At most one 4096-byte chunk beyond the limit is ever held.
    EXPECT_LE(mostHeld, PtyVirtualPort::kMaxBuffered + 4096);
}

TEST_F(PtyVirtualPortTest, ResetDropsWhatWaits) {
    ASSERT_TRUE(port.create("COM7"));
    Client client(dir / "com7");
    client.send("junk");
    ASSERT_TRUE(waitFor([&] { return port.waitingCount() == 4; }));
    // reset drops the waiting bytes, and later bytes still arrive.
    port.reset();
    EXPECT_EQ(port.waitingCount(), 0);
    client.send("C\r");
    ASSERT_TRUE(waitFor([&] { return port.waitingCount() == 2; }));
    EXPECT_EQ(drain(), "C\r");
}

TEST_F(PtyVirtualPortTest, TheLinkGoesWithThePort) {
    {
        PtyVirtualPort other{PortDirectory(dir.path())};
        ASSERT_TRUE(other.create("COM9"));
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "com9"));
    }
    // Destroying the port removes its link.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "com9")));
}

}  // namespace
}  // namespace kolt
