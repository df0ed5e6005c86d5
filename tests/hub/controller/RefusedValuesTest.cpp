// A value no rotator can take, through every door that takes numbers:
// nothing reaches the unit, and the operator hears of it once. A tracking
// program expects a line it cannot read to be ignored, never to turn the
// antenna north.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "hub/ui/HeadlessConsole.h"
#include "support/HubOnFakes.h"

namespace kolt {
namespace {

// Every refusal the operator hears starts with this text in the main window's monitor; told()
// counts its occurrences.
constexpr const char* kRefusal = "Not pointed: the ";

// Opens every input door at once, so one table can push a bad value through each and check that
// port 5 stays silent.
class RefusedValuesTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // A KOLT-USB unit with an elevation at port 5, every door open: the
    // virtual port COM7, the control server on 6000 (no password), N1MM on
    // 12040 (every band), DXLog on 12060.
    void startEverything() {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "6");
        setting("IP Server", "TCP", "1");
        setting("IP Server", "Password_required", "0");
        setting("N1MM", "Enabled N1MM feature", "1");
        setting("N1MM", "UDP Port", "12040");
        setting("N1MM", "Rotor Band 20m", "1");
        setting("DXLog", "Enabled DXLog feature", "1");
        setting("DXLog", "UDP Port", "12060");
        reset();
        hub->start();
        openAzimuth(5);
        unitAnswers(5, 90);
        // Polls stopped, so that taken(5) holds only what a case writes.
        timers().TmrAz->stop();
        main().cmbCOM.text = "COM7";
        main().cmdAdd.click();
        // Stops here if COM7 could not be created, since the virtual-port cases would then prove
        // nothing.
        ASSERT_TRUE(hub->virtualPort().created());
        client = std::make_unique<test::NetClient>(net);
        client->socket->connectToHost("127.0.0.1", 6000);
        loop.processEvents();
        loop.processEvents();
        // Clears what opening and start-up wrote, so cases begin from an empty port.
        taken(5);
    }
    // Counts over the whole monitor text, so the count only grows; the tests compare it with a
    // count taken before each action.
    std::size_t told() {
        const std::string& monitor = main().txtRX.text();
        std::size_t n = 0;
        for (auto at = monitor.find(kRefusal); at != std::string::npos;
             at = monitor.find(kRefusal, at + 1))
            ++n;
        return n;
    }
    // The emulation numbers are the ones the case labels name: 0 GS-232, 1 Orion, 2 EasyComm, 3
    // TrackBox, 4 ProSisTel, 5 DCU-1.
    void onVirtualPort(int emulation, const std::string& line) {
        hub->emulator().selectEmulation(emulation);
        vport.peerSends(line + "\r");
    }
    void toControlServer(const std::string& line) {
        (void)client->socket->send(line + "\r\n");
        loop.processEvents();
        loop.processEvents();
    }
    void datagram(std::uint16_t port, const std::string& text) {
        net.deliverDatagram(port, text);
        loop.processEvents();
    }
    std::unique_ptr<test::NetClient> client;
};

// The pointing port refuses -infinity and 1e9 for the elevation, where a finite -3 elsewhere is
// clamped to the horizon. A W line with no numbers counts two refusals, one for each axis.
TEST_F(RefusedValuesTest, NothingReachesTheUnitAndTheOperatorIsToldOnce) {
    startEverything();
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* door;
        std::function<void()> send;
        std::size_t tells = 1;  // once for each axis refused
    } cases[] = {
        {"GS-232 M70000", [&] { onVirtualPort(0, "M70000"); }},
        {"GS-232 M1e9", [&] { onVirtualPort(0, "M1e9"); }},
        {"GS-232 Mabc", [&] { onVirtualPort(0, "Mabc"); }},
        {"GS-232 W with no numbers", [&] { onVirtualPort(0, "Wabc xyz"); }, 2},
        {"Orion Aabc", [&] { onVirtualPort(1, "Aabc"); }},
        {"EasyComm AZ1e9", [&] { onVirtualPort(2, "AZ1e9"); }},
        {"EasyComm ELabc", [&] { onVirtualPort(2, "ELabc"); }},
        {"TrackBox AZabc_", [&] { onVirtualPort(3, "AZabc_"); }},
        {"ProSisTel AGabc", [&] { onVirtualPort(4, "AGabc"); }},
        {"DCU-1 AP1abc then AM1",
         [&] {
             onVirtualPort(5, "AP1abc;");
             vport.peerSends("AM1;");
         }},
        {"control server Mabc", [&] { toControlServer("Mabc"); }},
        {"N1MM goazi north",
         [&] {
             datagram(12040, "<N1MMRotor><goazi>north</goazi><freqband>14</freqband></N1MMRotor>");
         }},
        {"N1MM goazi 70000",
         [&] {
             datagram(12040, "<N1MMRotor><goazi>70000</goazi><freqband>14</freqband></N1MMRotor>");
         }},
        {"DXLog AZIMUTH 1e9", [&] { datagram(12060, "<TOVRA><AZIMUTH>1e9</AZIMUTH></TOVRA>"); }},
        {"the preset box",
         [&] {
             main().txtPreAz.text = "abc";
             main().txtPreAz.pressEnter();
         }},
        {"the pointing port: NaN", [&] { hub->pointing().point(Axis::Azimuth, nan); }},
        {"the pointing port: infinity", [&] { hub->pointing().point(Axis::Azimuth, inf); }},
        {"the pointing port: -infinity", [&] { hub->pointing().point(Axis::Elevation, -inf); }},
        {"the pointing port: an elevation of 1e9",
         [&] { hub->pointing().point(Axis::Elevation, 1e9); }},
    };
    for (const auto& c : cases) {
        // A good value between the cases: the next refusal is told again.
        hub->pointing().point(Axis::Azimuth, 10);
        hub->pointing().point(Axis::Elevation, 10);
        // Clears the good values' own writes before the bad one.
        taken(5);
        const std::size_t before = told();
        c.send();
        // Not a byte may reach the unit for a refused value.
        EXPECT_EQ(taken(5), "") << c.door;
        EXPECT_EQ(told(), before + c.tells) << c.door;
    }
}

// Repeats of one bad line are told once. A good value in between resets that, so the next bad
// line, here a different one, is told again.
TEST_F(RefusedValuesTest, AProgramThatKeepsSendingTheSameBadValueIsHeardOfOnce) {
    startEverything();
    for (int i = 0; i < 5; ++i)
        onVirtualPort(0, "Mabc");
    EXPECT_EQ(told(), 1u);
    EXPECT_EQ(taken(5), "");
    // A good value ends the run; the next bad one is told again.
    onVirtualPort(0, "M100");
    EXPECT_EQ(taken(5), "M100\r\n");
    onVirtualPort(0, "M1e9");
    EXPECT_EQ(told(), 2u);
}

// A negative or over-360 azimuth from GS-232 wraps (-5 to 355, 400 to 40) and counts as no
// refusal. The console checks the range itself and answers in its own words rather than with
// kRefusal.
TEST_F(RefusedValuesTest, ANegativeBearingStillWrapsAndTheConsoleRefusesWithItsOwnWords) {
    startEverything();
    onVirtualPort(0, "M-5");
    EXPECT_EQ(taken(5), "M355\r\n");
    onVirtualPort(0, "M400");
    EXPECT_EQ(taken(5), "M040\r\n");
    EXPECT_EQ(told(), 0u);
    HeadlessConsole console{main(),  antenna(),           hub->pointing(),
                            state(), hub->settingsFile(), [](int) {}};
    // A non-number and an out-of-range value get different answers, and neither writes to the
    // port.
    EXPECT_EQ(console.handleLine("az abc"), "not a number: abc\n");
    EXPECT_EQ(console.handleLine("az 1e9"), "out of range: the azimuth is 0 to 360\n");
    EXPECT_EQ(taken(5), "");
}

}  // namespace
}  // namespace kolt
