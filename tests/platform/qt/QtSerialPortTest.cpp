/*
 * Exercises the Qt serial port against pseudo-terminals. Each PtyDevice opens a terminal master
 * and links its slave as comN in a temporary directory; the fixture's factory is given that
 * directory, so setPortNumber(N) and then open() reach the slave. Bytes the port writes are read
 * back from the master, and bytes sent on the master are gathered with readAll inside waitFor.
 * Calls such as open, write and setSettings return an empty value on success and an error with a
 * code and description otherwise. Closing the master makes the port lose its device, which drives
 * the device-lost event and the identity checks.
 */
#include "platform/qt/QtSerialPort.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/QtWait.h"
#include "support/ReadFrom.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::waitFor;

// A pseudo-terminal posing as a device: its slave is linked as comN.
class PtyDevice {
  public:
    // The link points at the slave path that ptsname gives. Without a working terminal no test can
    // run, so any failure aborts at once.
    explicit PtyDevice(const std::filesystem::path& link) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) std::abort();
        std::filesystem::create_symlink(::ptsname(master_), link);
    }
    ~PtyDevice() { unplug(); }
    // The count written is not checked; a short write would show up as a failed comparison in the
    // test.
    void send(const std::string& bytes) {
        [[maybe_unused]] auto n = ::write(master_, bytes.data(), bytes.size());
    }
    // What the program wrote, waiting up to a while for the wanted length.
    std::string receive(std::size_t wanted) { return test::readFrom(master_, wanted, 5000); }
    // Setting master_ to -1 makes a second call do nothing, so the destructor after an explicit
    // unplug does not close the descriptor twice.
    void unplug() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

  private:
    int master_ = -1;
};

// Each test gets a fresh directory. The factory is declared after dir so that dir.path() exists
// when it is built.
class QtSerialPortTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    QtSerialPortFactory factory{PortDirectory(dir.path())};
};

TEST_F(QtSerialPortTest, CarriesBytesBothWays) {
    PtyDevice unit(dir / "com5");
    auto port = factory.createSerialPort();
    std::vector<int> events;
    port->setEventHandler([&](int code) { events.push_back(code); });
    // Settings are accepted before the port is opened; the empty result means they were taken.
    EXPECT_FALSE(port->setSettings("9600,n,8,1"));
    port->setPortNumber(5);
    const auto error = port->open();
    ASSERT_FALSE(error) << error->description;
    EXPECT_TRUE(port->isOpen());

    ASSERT_FALSE(
        port->write("\x02"
                    "A?\r"));
    EXPECT_EQ(unit.receive(4),
              "\x02"
              "A?\r");

    unit.send("+0123+0045\r\n");
    std::string got;
    // The 12 bytes may arrive in several pieces, so each readAll is appended until all of them are
    // there.
    ASSERT_TRUE(waitFor([&] {
        got += port->readAll();
        return got.size() >= 12;
    }));
    EXPECT_EQ(got, "+0123+0045\r\n");
    ASSERT_FALSE(events.empty());
    // The handler is called from the port as data arrives, so the receive event must already be
    // recorded once the bytes are read.
    EXPECT_EQ(events.front(), comm::kEvReceive);
    port->close();
    EXPECT_FALSE(port->isOpen());
    // A write on a closed port returns an error rather than doing nothing.
    EXPECT_TRUE(port->write("late"));
}

TEST_F(QtSerialPortTest, ABusyPortAndAnAbsentOneGiveDifferentErrors) {
    PtyDevice unit(dir / "com5");
    // The link leads to a path that does not exist, so port 7 is absent rather than busy.
    std::filesystem::create_symlink(dir / "nothing-there", dir / "com7");
    auto first = factory.createSerialPort();
    first->setPortNumber(5);
    ASSERT_FALSE(first->open());

    auto second = factory.createSerialPort();
    second->setPortNumber(5);
    const auto busy = second->open();
    ASSERT_TRUE(busy);
    EXPECT_TRUE(comm::isBusyError(busy->code)) << busy->code << " " << busy->description;
    // Opening a port that is already open reports it as busy too.
    EXPECT_TRUE(comm::isBusyError(first->open()->code));  // the same control again

    second->setPortNumber(7);
    const auto absent = second->open();
    ASSERT_TRUE(absent);
    EXPECT_FALSE(comm::isBusyError(absent->code)) << absent->description;

    first->close();
    second->setPortNumber(5);
    // Closing the first port frees the terminal, so the second may then open it.
    EXPECT_FALSE(second->open());  // free again once the first let it go
}

TEST_F(QtSerialPortTest, APortMadeBeforeItsDirectoryWasChosenOpensThere) {
    // The hub makes its controls before it has read where the ports are.
    auto port = factory.createSerialPort();
    test::TempDir chosen;
    PtyDevice unit(chosen / "com1");
    // The directory is changed after the port was made; the port still finds com1 there, so it
    // looks up its link only when it opens.
    factory.setPortDirectory(PortDirectory(chosen.path()));
    port->setPortNumber(1);
    const auto error = port->open();
    ASSERT_FALSE(error) << error->description;
    ASSERT_FALSE(port->write("C2\r\n"));
    EXPECT_EQ(unit.receive(4), "C2\r\n");
}

TEST_F(QtSerialPortTest, AFailedOpenNamesTheDeviceAndTheReason) {
    std::filesystem::create_symlink("/dev/ttyUSB-unplugged", dir / "com4");
    auto port = factory.createSerialPort();
    port->setPortNumber(4);
    const auto absent = port->open();
    ASSERT_TRUE(absent);
    // An absent device is described by its link and the path the link leads to.
    EXPECT_EQ(absent->description,
              "no such device: " + (dir / "com4").string() + " -> /dev/ttyUSB-unplugged");

    PtyDevice unit(dir / "com5");
    auto holder = factory.createSerialPort();
    holder->setPortNumber(5);
    ASSERT_FALSE(holder->open());
    port->setPortNumber(5);
    const auto busy = port->open();
    ASSERT_TRUE(busy);
    // Held by this very process: said so, not as another program.
    EXPECT_EQ(busy->description.rfind(
                  "in use by this program (another of its ports): " + (dir / "com5").string(), 0),
              0u)
        << busy->description;
}

TEST_F(QtSerialPortTest, ADeviceTheUserMayNotOpenSaysPermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens every device";
    PtyDevice unit(dir / "com6");
    // The mode is changed on the slave the link leads to, not on the link, so a user other than
    // root cannot open it.
    ASSERT_EQ(::chmod(std::filesystem::read_symlink(dir / "com6").c_str(), 0), 0);
    auto port = factory.createSerialPort();
    port->setPortNumber(6);
    const auto denied = port->open();
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->description.rfind("permission denied: " + (dir / "com6").string(), 0), 0u)
        << denied->description;
    // The port exists, which is what the port scan needs to know.
    EXPECT_TRUE(comm::isBusyError(denied->code));
}

TEST_F(QtSerialPortTest, RefusesBadSettings) {
    auto port = factory.createSerialPort();
    const auto e = port->setSettings("fast please");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, comm::kErrBadSettings);
    EXPECT_EQ(port->settings(), "9600,n,8,1");
}

TEST_F(QtSerialPortTest, AVanishedDeviceClosesThePortAndSaysSo) {
    auto unit = std::make_unique<PtyDevice>(dir / "com3");
    auto port = factory.createSerialPort();
    std::vector<int> events;
    port->setEventHandler([&](int code) { events.push_back(code); });
    port->setPortNumber(3);
    ASSERT_FALSE(port->open());
    unit->unplug();
    // The port notices the hangup on its own and closes; waitFor polls until it has.
    ASSERT_TRUE(waitFor([&] { return !port->isOpen(); }));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), comm::kEventDeviceLost);
}

// The kernel hands a freed pseudo-terminal number to the next program that
// asks: the port's link then leads to that program's terminal, the same
// path and the same device number, and still not the unit. A link made anew
// is the operator's choice.
TEST_F(QtSerialPortTest, AFreedPseudoTerminalTakenAgainIsNotTheUnit) {
    auto unit = std::make_unique<PtyDevice>(dir / "com5");
    auto port = factory.createSerialPort();
    port->setPortNumber(5);
    ASSERT_FALSE(port->open());
    const DeviceIdentity opened = port->deviceIdentity();
    EXPECT_TRUE(opened.pseudoTerminal);
    EXPECT_NE(opened.device, 0u);
    unit->unplug();
    ASSERT_TRUE(waitFor([&] { return !port->isOpen(); }));
    // The recorded link target no longer exists once the master is closed, so the comparison
    // reports Gone.
    EXPECT_EQ(compareDevices(opened, port->deviceIdentity()).kind, DeviceVerdict::Kind::Gone);

    std::vector<int> taken;
    // Terminals are opened until one gets the same slave path as the unit had, up to 200 of them.
    while (taken.size() < 200) {
        const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        taken.push_back(fd);
        if (::grantpt(fd) == 0 && ::unlockpt(fd) == 0 && opened.linkTarget == ::ptsname(fd)) break;
    }
    const bool handedOut = opened.linkTarget == ::ptsname(taken.back());
    // The verdict is taken before the terminals are closed, because closing them frees the path
    // again and the link would lead nowhere.
    const DeviceVerdict verdict = compareDevices(opened, port->deviceIdentity());
    for (const int fd : taken)
        ::close(fd);
    // If no terminal got the path within 200 tries, the case cannot be built, so the test is
    // skipped.
    if (!handedOut) GTEST_SKIP() << "the kernel did not hand out " << opened.linkTarget << " again";
    EXPECT_EQ(verdict.kind, DeviceVerdict::Kind::Other);
    EXPECT_NE(verdict.why.find("pseudo-terminal"), std::string::npos) << verdict.why;

    // Removing the link and making it anew is what the comparison reports as Relinked.
    std::filesystem::remove(dir / "com5");
    PtyDevice again(dir / "com5");
    EXPECT_EQ(compareDevices(opened, port->deviceIdentity()).kind, DeviceVerdict::Kind::Relinked);
}

}  // namespace
}  // namespace kolt
