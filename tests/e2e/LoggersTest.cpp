// The contest loggers' datagrams, as N1MM and DXLog send them on the station
// network, reach a headless hub on loopback and turn and stop the simulated
// KOLT-USB unit.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/ProfileFile.h"
#include "platform/WtCom.h"
#include "support/ChildProcess.h"
#include "support/FreePort.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::ChildProcess;

std::uint16_t freeUdpPort() {
    return test::freeLoopbackPort(SOCK_DGRAM);
}

// One datagram, as a logger sends it: no reply is expected.
void sendDatagram(std::uint16_t port, const std::string& text) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::sendto(s, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a),
              static_cast<ssize_t>(text.size()));
    ::close(s);
}

class LoggersTest : public ::testing::Test {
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
        ini.writeString("N1MM", "Rotor Band 80m", "1");
        ini.writeString("DXLog", "Enabled DXLog feature", "1");
        ini.writeString("DXLog", "UDP Port", std::to_string(dxlogPort));
        // The WinTest network on loopback's broadcast address.
        ini.writeString("WT", "Enabled WT feature", "1");
        ini.writeString("WT", "Broadcast Address", "127.255.255.255");
        ini.writeString("WT", "Broadcast Port", std::to_string(wtPort));
        ini.writeString("WT", "Timer interval", "1");
        ini.writeString("WT", "Rotor Server Commands", "1");
        ini.writeString("WT", "Rotor Band 20m", "1");
        ini.writeString("WT", "Rotor Name 20m", "Yagi");
        ini.writeString("WT", "Rotor 20m Offset", "10");
        configure(ini);
        hub = std::make_unique<ChildProcess>(
            KOLTVCOM_PATH, std::vector<std::string>{"--headless", "--home", home.path().string()});
        ASSERT_TRUE(hub->waitForOutput("Stop it with Ctrl+C.")) << hub->output();
        ASSERT_TRUE(hub->waitForOutput("Antenna: azimuth 0", 10000)) << hub->output();
    }

    // A variant's own settings, over the ones above.
    virtual void configure(ProfileFile&) {}

    // Whether the unit gets a command, after `from` in its log (which may
    // show several on one line).
    bool unitGets(const std::string& command, std::size_t from) {
        return sim->waitForOutput(command, 5000, from);
    }

    test::TempDir home;
    std::uint16_t n1mmPort = freeUdpPort();
    std::uint16_t dxlogPort = freeUdpPort();
    std::uint16_t wtPort = freeUdpPort();
    std::unique_ptr<ChildProcess> sim;
    std::unique_ptr<ChildProcess> hub;
};

TEST_F(LoggersTest, N1mmTurnsOnItsBandsAndStops) {
    // 80 m, as N1MM writes it.
    std::size_t from = sim->output().size();
    sendDatagram(n1mmPort,
                 "<N1MMRotor><rotor>rotor name</rotor><goazi>120.0</goazi><offset>0.0</offset>"
                 "<bidirectional>0</bidirectional><freqband>3.5</freqband></N1MMRotor>");
    EXPECT_TRUE(unitGets("M120<CR><LF>", from)) << sim->output().substr(from);
    EXPECT_TRUE(hub->waitForOutput("Antenna: azimuth 120", 10000)) << hub->output();
    // 15 m is not ticked: nothing.
    from = sim->output().size();
    sendDatagram(n1mmPort, "<N1MMRotor><goazi>300.0</goazi><freqband>21</freqband></N1MMRotor>");
    sendDatagram(n1mmPort,
                 "<N1MMRotor><goazi>200.0</goazi><offset>10.0</offset><freqband>14</freqband>"
                 "</N1MMRotor>");
    EXPECT_TRUE(unitGets("M210<CR><LF>", from)) << sim->output().substr(from);
    EXPECT_EQ(sim->output().find("M300", from), std::string::npos);
    from = sim->output().size();
    sendDatagram(n1mmPort,
                 "<N1MMRotor><stop><rotor>YaesuCom9</rotor><freqband>21.0</freqband></stop>"
                 "</N1MMRotor>");
    // The azimuth's stop, which the KOLT-USB unit has as "A".
    EXPECT_TRUE(unitGets("A<CR><LF>", from)) << sim->output().substr(from);
}

// Binds a plain socket to the port, as another program would; -1 when the
// port cannot be had, else the socket (the caller closes it).
int bindBeside(std::uint16_t port, bool share) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    if (share) ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// A unicast to a shared port reaches one socket only: the hub holds its
// loggers' ports alone, and a second hub (or any program) is refused and
// the refusal said, while the first keeps every command.
TEST_F(LoggersTest, TheLoggersPortIsTheHubsAlone) {
    EXPECT_EQ(bindBeside(n1mmPort, false), -1);
    EXPECT_EQ(bindBeside(n1mmPort, true), -1);

    test::TempDir home2;
    ProfileFile ini(home2 / "koltvcom.ini");
    ini.writeString("N1MM", "Enabled N1MM feature", "1");
    ini.writeString("N1MM", "UDP Port", std::to_string(n1mmPort));
    ChildProcess second(KOLTVCOM_PATH,
                        std::vector<std::string>{"--headless", "--home", home2.path().string()});
    EXPECT_TRUE(second.waitForOutput("UDP Error: ")) << second.output();
    EXPECT_TRUE(second.waitForOutput("UDP port " + std::to_string(n1mmPort))) << second.output();
    // Who holds it, so that the operator knows what to close.
    EXPECT_TRUE(second.waitForOutput("(by koltvcom, pid ")) << second.output();

    const std::size_t from = sim->output().size();
    sendDatagram(n1mmPort, "<N1MMRotor><goazi>77</goazi><freqband>14</freqband></N1MMRotor>");
    EXPECT_TRUE(unitGets("M077<CR><LF>", from)) << sim->output().substr(from);
}

// The operator at the console: the loggers' datagrams shown there, and the
// links switched off and on.
TEST_F(LoggersTest, TheConsoleShowsAndSwitchesTheLoggerLinks) {
    hub->type("loggers on");
    ASSERT_TRUE(hub->waitForOutput("the loggers' datagrams are shown here")) << hub->output();
    sendDatagram(dxlogPort, "<TOVRA><AZIMUTH>33</AZIMUTH></TOVRA>\r\nforged");
    EXPECT_TRUE(
        hub->waitForOutput("UDP DXlog RX: <TOVRA><AZIMUTH>33</AZIMUTH></TOVRA>\\r\\nforged"))
        << hub->output();
    hub->type("n1mm off");
    ASSERT_TRUE(hub->waitForOutput("n1mm is off")) << hub->output();
    const int held = bindBeside(n1mmPort, false);
    EXPECT_GE(held, 0) << "the port is free while the link is off";
    ::close(held);
    hub->type("n1mm on");
    EXPECT_TRUE(hub->waitForOutput("n1mm is on, listening on UDP port " + std::to_string(n1mmPort)))
        << hub->output();
    EXPECT_EQ(ProfileFile(home / "koltvcom.ini").readString("N1MM", "Enabled N1MM feature"), "1");
    const std::size_t from = sim->output().size();
    sendDatagram(n1mmPort, "<N1MMRotor><goazi>66</goazi><freqband>14</freqband></N1MMRotor>");
    EXPECT_TRUE(unitGets("M066<CR><LF>", from)) << sim->output().substr(from);
}

TEST_F(LoggersTest, DxlogTurnsAndStops) {
    std::size_t from = sim->output().size();
    sendDatagram(dxlogPort, "<TOVRA><AZIMUTH>45</AZIMUTH><BAND>20</BAND></TOVRA>");
    EXPECT_TRUE(unitGets("M045<CR><LF>", from)) << sim->output().substr(from);
    EXPECT_TRUE(hub->waitForOutput("Antenna: azimuth 45", 10000)) << hub->output();
    from = sim->output().size();
    sendDatagram(dxlogPort, "<TOVRA><AZIMUTH>300</AZIMUTH></TOVRA>");
    EXPECT_TRUE(unitGets("M300<CR><LF>", from)) << sim->output().substr(from);
    from = sim->output().size();
    sendDatagram(dxlogPort, "<TOVRA><STOP></STOP></TOVRA>");
    EXPECT_TRUE(unitGets("A<CR><LF>", from)) << sim->output().substr(from);
}

// A WinTest station on the same network: it reads the hub's announcements
// and points the hub's 20 m antenna.
TEST_F(LoggersTest, AWinTestStationSeesAndCommandsTheHub) {
    const int station = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    ::setsockopt(station, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(station, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(wtPort);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(station, reinterpret_cast<sockaddr*>(&a), sizeof a), 0)
        << std::strerror(errno);
    timeval wait{3, 0};
    ::setsockopt(station, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // The next announcement whose line starts so.
    const auto heard = [&](const std::string& start) -> std::string {
        for (int i = 0; i < 50; ++i) {
            char buffer[2048];
            const ssize_t n = ::recv(station, buffer, sizeof buffer, 0);
            if (n <= 0) return {};
            const auto line = wtcom::lineOf(std::string_view(buffer, static_cast<std::size_t>(n)));
            if (line && line->rfind(start, 0) == 0) return *line;
        }
        return {};
    };
    EXPECT_EQ(heard("READAZIMUTH:"), R"(READAZIMUTH: "ROTATOR" "" "" "KOLT-USB" "Yagi" 5 010 000)");

    const std::size_t from = sim->output().size();
    const std::string command = wtcom::frame(R"(SETAZIMUTH: "STN2" "" "AUTO" 5 130)");
    sockaddr_in to = a;
    to.sin_addr.s_addr = htonl(0x7FFFFFFF);  // 127.255.255.255
    ASSERT_EQ(::sendto(station, command.data(), command.size(), 0, reinterpret_cast<sockaddr*>(&to),
                       sizeof to),
              static_cast<ssize_t>(command.size()));
    // 130 on the 20 m antenna, turned 10 degrees on the mast: the rotor goes to 120.
    EXPECT_TRUE(unitGets("M120<CR><LF>", from)) << sim->output().substr(from);
    EXPECT_TRUE(hub->waitForOutput("Antenna: azimuth 120", 10000)) << hub->output();
    EXPECT_EQ(heard(R"(READAZIMUTH: "ROTATOR" "" "" "KOLT-USB" "Yagi" 5 130 120)"),
              R"(READAZIMUTH: "ROTATOR" "" "" "KOLT-USB" "Yagi" 5 130 120)");
    ::close(station);
}

// N1MM and DXLog on their common default port, shared with other programs
// for the station's broadcasts.
class SharedLoggerPortTest : public LoggersTest {
  protected:
    void configure(ProfileFile& ini) override {
        dxlogPort = n1mmPort;
        ini.writeString("DXLog", "UDP Port", std::to_string(dxlogPort));
        ini.writeString("N1MM", "Share Port", "1");
        ini.writeString("DXLog", "Share Port", "1");
    }
};

TEST_F(SharedLoggerPortTest, OneListenerServesBothLoggersBesideAnotherProgram) {
    EXPECT_EQ(hub->output().find("Error"), std::string::npos) << hub->output();
    std::size_t from = sim->output().size();
    sendDatagram(n1mmPort, "<N1MMRotor><goazi>120</goazi><freqband>14</freqband></N1MMRotor>");
    EXPECT_TRUE(unitGets("M120<CR><LF>", from)) << sim->output().substr(from);
    from = sim->output().size();
    sendDatagram(n1mmPort, "<TOVRA><AZIMUTH>45</AZIMUTH></TOVRA>");
    EXPECT_TRUE(unitGets("M045<CR><LF>", from)) << sim->output().substr(from);

    // Another program shares the port: a broadcast still reaches the hub.
    const int other = bindBeside(n1mmPort, true);
    ASSERT_GE(other, 0) << std::strerror(errno);
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(n1mmPort);
    a.sin_addr.s_addr = htonl(0x7FFFFFFF);  // 127.255.255.255
    const std::string text = "<TOVRA><AZIMUTH>210</AZIMUTH></TOVRA>";
    from = sim->output().size();
    ASSERT_EQ(::sendto(s, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a),
              static_cast<ssize_t>(text.size()))
        << std::strerror(errno);
    EXPECT_TRUE(unitGets("M210<CR><LF>", from)) << sim->output().substr(from);
    ::close(s);
    ::close(other);
}

}  // namespace
}  // namespace kolt
