// Finding the parallel port, on a made-up /proc and /dev: no real port is
// opened or touched.

#include "platform/qt/LinuxParallelPort.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"

namespace kolt {
namespace {

struct LinuxParallelPortTest : ::testing::Test {
    LinuxParallelPort::Places places() {
        LinuxParallelPort::Places p;
        p.procParports = root / "parport";
        p.devices = root / "dev";
        p.directIo = false;
        std::filesystem::create_directories(p.procParports);
        std::filesystem::create_directories(p.devices);
        return p;
    }
    test::TempDir root;
};

TEST_F(LinuxParallelPortTest, AMachineWithoutThePortSaysWhy) {
    LinuxParallelPort port(places());
    EXPECT_FALSE(port.open(0x378));
    EXPECT_FALSE(port.isOpen());
    EXPECT_NE(port.error().find("The parallel port at 0x378 cannot be used"), std::string::npos)
        << port.error();
    EXPECT_NE(port.error().find("no parallel port at 0x378"), std::string::npos) << port.error();
    // Closed, it reads as a bus nobody drives.
    EXPECT_EQ(port.read(0x379), 0xFF);
}

TEST_F(LinuxParallelPortTest, ThePortIsFoundByItsBaseAddressAndItsDeviceNamed) {
    const auto p = places();
    std::filesystem::create_directories(p.procParports / "parport0");
    std::filesystem::create_directories(p.procParports / "parport1");
    std::ofstream(p.procParports / "parport0" / "base-addr") << "956\t1980\n";
    std::ofstream(p.procParports / "parport1" / "base-addr") << "888\t1912\n";
    LinuxParallelPort port(p);
    EXPECT_FALSE(port.open(888));
    // The kernel's port 1 is the one at 0x378; its device is missing here.
    EXPECT_NE(port.error().find((p.devices / "parport1").string()), std::string::npos)
        << port.error();
}

}  // namespace
}  // namespace kolt
