/*
 * Drives the hub's text console: handleLine takes one typed line, acts on the windows' controls or
 * on hooks the test wires to the hub, and returns the reply to print. The fixture builds the
 * console on the hub's fakes with the two windows, the pointing, the rotator state, the settings
 * file and a callback that picks the emulation. Tests check the reply and, where it matters, the
 * bytes that reached fake serial port 5 through taken(5) and what was kept in the settings file. A
 * change to a reply's wording must be made here too.
 */
#include "hub/ui/HeadlessConsole.h"

#include <gtest/gtest.h>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

class HeadlessConsoleTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // A member, so it is built after the HubOnFakes base and hub already exists; the lambda
    // reaches the emulator through this, which outlives the console.
    HeadlessConsole console{main(),
                            antenna(),
                            hub->pointing(),
                            state(),
                            hub->settingsFile(),
                            [this](int index) { hub->emulator().selectEmulation(index); }};
};

TEST_F(HeadlessConsoleTest, LinesActOnTheControlsOfTheWindowsAndAreAnswered) {
    // Flag 1 set means the unit has its elevation axis, and useModel must come after it for the
    // model to see it; the end of this test clears it and sees el refused.
    state().firmwareFlags[1] = 1;
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    // Drains what opening the port wrote, so each case below compares only its own bytes; each
    // taken(5) empties the port's record.
    taken(5);
    // Memories are numbered from 1 on the console, so mem 3 reads index 2 and writes M150.
    hub->settings().memoryAngles[2] = 150;
    // Parking sends the azimuth and then the elevation, each as three digits: 10 becomes N010.
    hub->settings().azimuthParking = 180;
    hub->settings().elevationParking = 10;
    const struct {
        const char* line;
        const char* written;
        const char* reply;
    } cases[] = {
        {"120", "M120\r\n", "azimuth → 120\n"},
        {"  AZ 45 ", "M045\r\n", "azimuth → 45\n"},
        {"el 30", "N030\r\n", "elevation → 30\n"},
        {"stop", "A\r\n", "azimuth stopped\n"},
        {"stop el", "S\r\n", "elevation stopped\n"},
        {"", "", ""},
        {"az x", "", "not a number: x\n"},
        {"az 361", "", "out of range: the azimuth is 0 to 360\n"},
        {"-1", "", "out of range: the azimuth is 0 to 360\n"},
        {"el 181", "", "out of range: the elevation is 0 to 180\n"},
        {"mem 3", "M150\r\n", "memory 3: azimuth → 150\n"},
        {"mem 9", "", "memories are 1 to 8\n"},
        {"park", "M180\r\nN010\r\n", "parking: azimuth → 180\nparking: elevation → 10\n"},
    };
    // The cases run in order on one console; a refused line must write nothing, so an empty
    // written column also proves there are no stray bytes, and the empty line gets an empty reply.
    for (const auto& c : cases) {
        EXPECT_EQ(console.handleLine(c.line), c.reply) << c.line;
        EXPECT_EQ(taken(5), c.written) << c.line;
    }
    // Steps count from the shown azimuth: 100 + 15 gives M115.
    state().shownAzimuth = 100;
    EXPECT_EQ(console.handleLine("+15"), "azimuth → 115\n");
    EXPECT_EQ(taken(5), "M115\r\n");
    // An unknown word is answered but sends nothing.
    EXPECT_NE(console.handleLine("turn"), "");
    EXPECT_EQ(taken(5), "");
    state().firmwareFlags[1] = 0;  // a unit without its elevation axis
    // The model is picked again so the cleared flag takes effect.
    useModel(RotatorModel::KoltUsb);
    EXPECT_EQ(console.handleLine("el 10"), "that axis is not in use with this rotator\n");
    EXPECT_EQ(taken(5), "");
    console.handleLine("exit");
    EXPECT_TRUE(loop.exited());
}

// The help is made from the table of commands; the operator knows it as it
// has always read, and every word it names, aliases too, reaches a command.
TEST_F(HeadlessConsoleTest, TheHelpComesFromTheCommandsAndEachOfThemIsAnswered) {
    EXPECT_EQ(HeadlessConsole::help(),
              "Commands: <deg> or az <deg> (point the azimuth), el <deg> (point the elevation),\n"
              "stop, stop el, -15, -5, +5, +15 (steps), mem <1-8> (recall a memory),\n"
              "park (both parking positions), emulation <0-5> (the virtual port's protocol:\n"
              "0 GS-232, 1 ORION M2, 2 EasyComm, 3 TrackBox, 4 ProSisTel D, 5 DCU-1),\n"
              "open, close, open el, close el (the rotator's ports),\n"
              "rotctld <on|off> (the Hamlib rotctl server),\n"
              "web <on|off> (the web page and its JSON API),\n"
              "doors (the network doors: where they listen, who may use them),\n"
              "allow <door> <senders|default> (who may use a door: n1mm, dxlog, wintest, server, "
              "rotctl or web;\n"
              "senders as 127.0.0.1, 192.168.1.0/24, ::1 or any),\n"
              "n1mm <on|off>, dxlog <on|off>, wintest <on|off> (the contest-logger links),\n"
              "loggers <on|off> (show what the loggers send),\n"
              "hamlib [<model> [<device> [<speed> [<settings>]]]] (any rotator Hamlib knows:\n"
              "hamlib 601 COM4 9600; hamlib 2 towerpc:4533 for a remote rotctld;\n"
              "hamlib list yaesu; hamlib alone says what it drives),\n"
              "exit, help.\n");
    // Each command's own words must appear in the help; its words and aliases together must each
    // be taken, with a value of 1 given to those that take one so the line is complete.
    for (const HeadlessConsole::Command& command : HeadlessConsole::commands()) {
        for (const std::string_view word : command.words)
            EXPECT_NE(HeadlessConsole::help().find(word), std::string::npos) << word;
        std::vector<std::string_view> words = command.words;
        words.insert(words.end(), command.aliases.begin(), command.aliases.end());
        for (const std::string_view word : words) {
            const bool takesValue = command.takes == HeadlessConsole::Takes::OneValue;
            const std::string line = std::string(word) + (takesValue ? " 1" : "");
            EXPECT_EQ(console.handleLine(line).find("unknown command"), std::string::npos) << line;
        }
    }
    // The question mark gives the whole help text.
    EXPECT_EQ(console.handleLine("?"), HeadlessConsole::help());
    // The loop has ended because exit is among the words tried above.
    EXPECT_TRUE(loop.exited());
}

// Headless, the logger links are switched from the console and kept so,
// and their datagrams shown there on request.
TEST_F(HeadlessConsoleTest, TheLoggerLinksAreSwitchedAndShown) {
    // Started so the logger links can open their UDP ports.
    hub->start();
    // The console reaches the loggers only through its hooks, here wired to the hub.
    console.hooks.switchLogger = [this](const std::string& link, bool on) {
        return hub->switchLogger(link, on);
    };
    console.hooks.showLoggers = [this](bool on) { hub->showLoggersOnConsole(on); };
    std::string shown;
    // Collects each line the hub shows the operator, with its newline.
    hub->trace().operatorConsole = [&shown](std::string_view text) {
        shown += std::string(text) + "\n";
    };
    EXPECT_EQ(console.handleLine("n1mm on"), "n1mm is on, listening on UDP port 12040\n");
    EXPECT_EQ(setting("N1MM", "Enabled N1MM feature"), "1");
    EXPECT_TRUE(hub->ipSetupDialog().chkN1MM.value);
    EXPECT_EQ(console.handleLine("dxlog on"), "dxlog is on, listening on UDP port 12040\n");
    EXPECT_EQ(setting("DXLog", "Enabled DXLog feature"), "1");
    EXPECT_EQ(console.handleLine("wintest on"), "wintest is on, on the WinTest network\n");
    EXPECT_EQ(setting("WT", "Enabled WT feature"), "1");

    // Before loggers on, the datagram is handled but not shown.
    net.deliverDatagram(12040, "<TOVRA><AZIMUTH>45</AZIMUTH></TOVRA>");
    loop.processEvents();
    EXPECT_EQ(shown.find("UDP DXlog RX:"), std::string::npos);
    EXPECT_EQ(console.handleLine("loggers on"), "the loggers' datagrams are shown here\n");
    net.deliverDatagram(12040, "<TOVRA><AZIMUTH>46</AZIMUTH></TOVRA>");
    loop.processEvents();
    EXPECT_NE(shown.find("UDP DXlog RX: <TOVRA><AZIMUTH>46</AZIMUTH></TOVRA>"), std::string::npos)
        << shown;
    EXPECT_EQ(console.handleLine("loggers off"),
              "the loggers' datagrams are no longer shown here\n");

    // Turning n1mm off leaves dxlog listening, though both use port 12040.
    EXPECT_EQ(console.handleLine("n1mm off"), "n1mm is off\n");
    EXPECT_EQ(setting("N1MM", "Enabled N1MM feature"), "0");
    EXPECT_FALSE(hub->n1mm().listening());
    EXPECT_TRUE(hub->dxlog().listening());
    // A port held elsewhere: said, and "on" again retries.
    console.handleLine("dxlog off");
    // The fake network refuses port 12040, so binding fails and the reply points to the error
    // already shown; clearing it lets on retry.
    net.udpPortsTaken = {12040};
    EXPECT_EQ(console.handleLine("dxlog on"), "dxlog is not listening: see the error above\n");
    net.udpPortsTaken.clear();
    EXPECT_EQ(console.handleLine("dxlog on"), "dxlog is on, listening on UDP port 12040\n");
    // Anything but on or off is refused with the usage.
    EXPECT_EQ(console.handleLine("wintest maybe"), "wintest takes on or off\n");
}

TEST_F(HeadlessConsoleTest, TheDoorsAreListedAndWhoMayUseThemChanged) {
    hub->start();
    // Both door hooks are wired to the hub, as for the loggers.
    console.hooks.listDoors = [this] { return hub->doorsText(); };
    console.hooks.allowSenders = [this](const std::string& door, const std::string& senders) {
        return hub->allowSenders(door, senders);
    };
    // The senders are stored as typed, comma and space kept.
    EXPECT_EQ(console.handleLine("allow rotctl 192.168.1.0/24, ::1"),
              "rotctl allows 192.168.1.0/24, ::1 from now on\n");
    EXPECT_EQ(setting("Rotctld", "Allowed Senders"), "192.168.1.0/24, ::1");
    EXPECT_EQ(console.handleLine("allow n1mm 10.0.0.0/8"), "n1mm allows 10.0.0.0/8 from now on\n");
    EXPECT_EQ(setting("N1MM", "Allowed Senders"), "10.0.0.0/8");
    // A host name is refused with a reply naming it.
    EXPECT_EQ(console.handleLine("allow server lan-pc"), "not an address or network: lan-pc\n");
    EXPECT_EQ(console.handleLine("allow router 10.0.0.1"),
              "no door router: n1mm, dxlog, wintest, server, rotctl or web\n");
    EXPECT_EQ(console.handleLine("allow"),
              "allow takes a door and its senders, as: allow rotctl 192.168.1.0/24, ::1\n");
    // default clears the stored senders, leaving an empty value.
    EXPECT_EQ(console.handleLine("allow n1mm default"), "n1mm allows its default from now on\n");
    EXPECT_EQ(setting("N1MM", "Allowed Senders"), "");

    hub->rotctlServer().switchOn(true);
    const std::string doors = console.handleLine("doors");
    EXPECT_NE(doors.find("n1mm (N1MM, UDP 12040): off; allowed: (default); refused: 0\n"),
              std::string::npos)
        << doors;
    EXPECT_NE(doors.find("rotctl (Hamlib rotctl, TCP 4533): listening on 127.0.0.1; allowed: "
                         "192.168.1.0/24, ::1; refused: 0\n"),
              std::string::npos)
        << doors;
}

TEST_F(HeadlessConsoleTest, SaysWhenTheRotatorCannotBeReached) {
    const struct {
        RotatorModel model;
        const char* line;
        const char* reply;
    } cases[] = {
        {RotatorModel::KoltUsb, "90",
         "azimuth → 90, but the KOLT-USB port is closed: nothing was sent\n"},
        {RotatorModel::Azimuth, "stop",
         "azimuth stopped, but the azimuth port is closed: "
         "nothing was sent\n"},
        {RotatorModel::AzimuthElevation, "el 20",
         "elevation → 20, but the elevation port is closed: nothing was sent\n"},
        {RotatorModel::Combo, "el 20",
         "elevation → 20, but the combo port is closed: nothing was sent\n"},
    };
    // No port is opened in this test, so each model names its own closed port, and the move is
    // still reported with nothing sent.
    for (const auto& c : cases) {
        useModel(c.model);
        EXPECT_EQ(console.handleLine(c.line), c.reply) << c.line;
    }
}

TEST_F(HeadlessConsoleTest, OpensAndClosesTheRotatorsPorts) {
    useModel(RotatorModel::AzimuthElevation);
    // Fake devices 5 and 6 exist, and the port boxes name them.
    serial.addDevice(5);
    serial.addDevice(6);
    main().cmbAzPort.text = "5";
    main().cmbElPort.text = "6";
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"open", "azimuth port 5 open\n"},
        {"open", "azimuth port 5 is open already\n"},
        {"open el", "elevation port 6 open\n"},
        {"close", "azimuth port 5 closed\n"},
        {"close el", "elevation port 6 closed\n"},
        {"close el", "elevation port 6 is closed already\n"},
    };
    // Opening or closing twice says so instead of repeating.
    for (const auto& c : cases)
        EXPECT_EQ(console.handleLine(c.line), c.reply) << c.line;
    // With device 5 gone, the open fails and says so.
    serial.removeDevice(5);
    EXPECT_EQ(console.handleLine("open"), "azimuth port 5 did not open\n");
    // A remote rotator has no serial port to open.
    useModel(RotatorModel::RemoteTcp);
    EXPECT_EQ(console.handleLine("open"), "this rotator has no such port\n");
}

// Each kept for the next start, TrackBox (which has no box of its own) too.
TEST_F(HeadlessConsoleTest, PicksEveryEmulationTrackBoxToo) {
    // Each pick is applied at once and saved under Tracking, Emulation.
    EXPECT_EQ(console.handleLine("emulation 3"), "emulation: TrackBox\n");
    EXPECT_EQ(hub->emulator().activeEmulation(), 3);
    EXPECT_EQ(setting("Tracking", "Emulation"), "3");
    EXPECT_EQ(console.handleLine("emulation 5"), "emulation: DCU-1\n");
    EXPECT_EQ(hub->emulator().activeEmulation(), 5);
    EXPECT_EQ(setting("Tracking", "Emulation"), "5");
    // Indexes outside 0 to 5 are refused with the range.
    EXPECT_EQ(console.handleLine("emulation 7"), "emulations are 0 to 5\n");
}

TEST_F(HeadlessConsoleTest, AChangeThatCannotBeSavedSaysSo) {
    std::filesystem::remove_all(home.path());  // nowhere to save to
    const std::string answer = console.handleLine("emulation 2");
    // rfind at position 0 checks that the answer starts with the emulation's name and the save
    // failure; the path that follows is not compared.
    EXPECT_EQ(answer.rfind("emulation: EasyComm-1 / II\nnot saved: cannot write ", 0), 0u)
        << answer;
    EXPECT_EQ(hub->emulator().activeEmulation(), 2);  // in force until the hub ends
}

}  // namespace
}  // namespace kolt
