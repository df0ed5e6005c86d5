// Who may turn the antenna, end to end: a headless hub on the simulated
// KOLT-USB unit lets in 127.0.0.1 and refuses a second address of the
// loopback range, 127.0.0.2, left out of every door's list, as it would a
// host of the LAN that is not listed.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/ProfileFile.h"
#include "support/ChildProcess.h"
#include "support/FreePort.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::ChildProcess;

sockaddr_in loopback(const char* address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

// A socket of the given kind whose packets come from the address.
int socketFrom(const char* address, int type) {
    const int s = ::socket(AF_INET, type, 0);
    sockaddr_in from = loopback(address, 0);
    EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from), 0) << address;
    return s;
}

void datagramFrom(const char* address, std::uint16_t port, const std::string& text) {
    const int s = socketFrom(address, SOCK_DGRAM);
    sockaddr_in to = loopback("127.0.0.1", port);
    EXPECT_EQ(::sendto(s, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(text.size()));
    ::close(s);
}

// Connects from the address, sends the text (if any) and reads what comes
// back until the hub closes, half a second passes without more, or three
// seconds in all (the control server reports each second).
std::string conversationFrom(const char* address, std::uint16_t port, const std::string& text) {
    const int s = socketFrom(address, SOCK_STREAM);
    sockaddr_in to = loopback("127.0.0.1", port);
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(s);
        return "(refused)";
    }
    if (!text.empty()) (void)::send(s, text.data(), text.size(), MSG_NOSIGNAL);
    std::string got;
    pollfd p{s, POLLIN, 0};
    char buffer[512];
    for (int turns = 0; turns < 6 && ::poll(&p, 1, 500) > 0; ++turns) {
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) {
            got += "(closed)";
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(s);
    return got;
}

class DoorSendersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim = std::make_unique<ChildProcess>(
            KOLTSIM_PATH,
            std::vector<std::string>{"--unit", "kolt-usb", "--com", "1", "--port-dir",
                                     (home / "ports").string(), "--speed", "60", "--verbose"});
        ASSERT_TRUE(sim->waitForOutput("linked as")) << sim->output();
        ProfileFile ini(home / "koltvcom.ini");
        ini.writeString("Prosistel", "Model", "6");
        ini.writeString("KOLTWIN", "Auto Run", "1");
        ini.writeString("AZIMUTH", "COM", "1");
        ini.writeString("AZIMUTH", "REFRESH", "1");
        ini.writeString("N1MM", "Enabled N1MM feature", "1");
        ini.writeString("N1MM", "UDP Port", std::to_string(n1mmPort));
        ini.writeString("N1MM", "Rotor Band 20m", "1");
        ini.writeString("N1MM", "Allowed Senders", "127.0.0.1, ::1");
        ini.writeString("IP Server", "TCP", "1");
        ini.writeString("IP Server", "TCP Port", std::to_string(serverPort));
        ini.writeString("IP Server", "Allowed Senders", "127.0.0.1");
        ini.writeString("Rotctld", "Enabled", "1");
        ini.writeString("Rotctld", "Port", std::to_string(rotctlPort));
        ini.writeString("Rotctld", "Allowed Senders", "127.0.0.1");
        hub = std::make_unique<ChildProcess>(
            KOLTVCOM_PATH, std::vector<std::string>{"--headless", "--home", home.path().string()});
        ASSERT_TRUE(hub->waitForOutput("Stop it with Ctrl+C.")) << hub->output();
        ASSERT_TRUE(hub->waitForOutput("Antenna: azimuth 0", 10000)) << hub->output();
    }

    test::TempDir home;
    std::uint16_t n1mmPort = test::freeLoopbackPort(SOCK_DGRAM);
    std::uint16_t serverPort = test::freeLoopbackPort();
    std::uint16_t rotctlPort = test::freeLoopbackPort();
    std::unique_ptr<ChildProcess> sim;
    std::unique_ptr<ChildProcess> hub;
};

std::string n1mmTurn(int azimuth) {
    return "<N1MMRotor><goazi>" + std::to_string(azimuth) + ".0</goazi><freqband>14</freqband>" +
           "</N1MMRotor>";
}

TEST_F(DoorSendersTest, AnUnlistedAddressIsRefusedAtEveryDoorAndTheListedOneServed) {
    // N1MM: the unlisted sender's turn never reaches the unit, and is told.
    std::size_t from = sim->output().size();
    datagramFrom("127.0.0.2", n1mmPort, n1mmTurn(111));
    EXPECT_TRUE(hub->waitForOutput("N1MM: refused 1 datagram from 127.0.0.2", 5000))
        << hub->output();
    datagramFrom("127.0.0.1", n1mmPort, n1mmTurn(122));
    EXPECT_TRUE(sim->waitForOutput("M122<CR><LF>", 5000, from)) << sim->output().substr(from);
    EXPECT_EQ(sim->output().find("M111", from), std::string::npos);

    // The control server: no password ticked, so this machine alone, and of
    // it only the listed address.
    EXPECT_EQ(conversationFrom("127.0.0.2", serverPort, "M133\r"), "(closed)");
    EXPECT_TRUE(hub->waitForOutput("Control server: refused 1 connection from 127.0.0.2", 5000));
    from = sim->output().size();
    const std::string served = conversationFrom("127.0.0.1", serverPort, "M144\r");
    EXPECT_NE(served.find("KOLTVCOM Version"), std::string::npos) << served;
    EXPECT_TRUE(sim->waitForOutput("M144<CR><LF>", 5000, from)) << sim->output().substr(from);
    EXPECT_EQ(sim->output().find("M133"), std::string::npos);

    // The rotctl door.
    EXPECT_EQ(conversationFrom("127.0.0.2", rotctlPort, "P 155 0\n"), "(closed)");
    EXPECT_TRUE(hub->waitForOutput("rotctl: refused 1 connection from 127.0.0.2", 5000));
    from = sim->output().size();
    EXPECT_EQ(conversationFrom("127.0.0.1", rotctlPort, "P 166 0\n"), "RPRT 0\n");
    EXPECT_TRUE(sim->waitForOutput("M166<CR><LF>", 5000, from)) << sim->output().substr(from);
    EXPECT_EQ(sim->output().find("M155"), std::string::npos);
}

}  // namespace
}  // namespace kolt
