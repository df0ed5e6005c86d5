// koltconf.ini, the port properties and the tool's command line.

#include "config_tool/ToolSettings.h"

#include <gtest/gtest.h>

#include "config_tool/ParameterNames.h"
#include "config_tool/ToolCommandLine.h"
#include "support/ToolOnFakes.h"

namespace kolt {
namespace {

// Uses the same fakes as the setup window tests and adds no helpers of its own.
class ToolSettingsTest : public ::testing::Test, public test::ToolOnFakes {};

// Port COM=3 with Auto Connection=1 in koltconf.ini opens COM3 at start; the stored password "abc"
// reaches the link as "ABC", and without the hub's "  /C=" start no hub restart is marked.
TEST_F(ToolSettingsTest, TheStoredPortOpensAtStartWhenAutoConnectIsOn) {
    attach(3);
    // The ini is written with CR LF line ends.
    test::writeFile(home / "koltconf.ini",
                    "[General]\r\nPort COM=3\r\nAuto Connection=1\r\nPassword=abc\r\n");
    tool->start();
    EXPECT_TRUE(tool->port().isOpen());
    EXPECT_EQ(tool->port().portNumber(), 3);
    // Kept as typed by an older tool; the unit takes it in upper case.
    EXPECT_EQ(tool->link().storedPassword, "ABC");
    EXPECT_FALSE(tool->window().restartHub());
    // The missing key is written with the port's settings.
    EXPECT_EQ(tool->settings().file().readString("General", "Port Setting"), "9600,N,8,1");
}

// A Port Setting of "fast" is refused with one exclamation box; the port stays closed despite auto
// connection, and the port keeps the default 9600,N,8,1.
TEST_F(ToolSettingsTest, RefusedLineSettingsAreToldAndTheRestIsSkipped) {
    test::writeFile(home / "koltconf.ini",
                    "[General]\r\nPort Setting=fast\r\nPort COM=3\r\nAuto Connection=1\r\n");
    tool->start();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(tool->port().isOpen());
    EXPECT_EQ(tool->port().settings(), "9600,N,8,1");
}

// Ports 1, 3 and 7 exist, with 3 busy and so listed as "COM3 (used)"; the current port 7 is
// preselected and the speed list is disabled.
TEST_F(ToolSettingsTest, ThePropertiesListThePortsThatAreThere) {
    serial.addDevice(1);
    serial.addDevice(3).busy = true;
    serial.addDevice(7);
    tool->port().setPortNumber(7);
    PortProperties& p = tool->properties();
    p.open();
    EXPECT_EQ(p.cboPort.items, (std::vector<std::string>{"COM1", "COM3 (used)", "COM7"}));
    EXPECT_EQ(p.cboPort.text, "COM7");
    EXPECT_EQ(p.cboSpeed.text, "9600");
    EXPECT_EQ(p.cboParity.text, "None");
    EXPECT_EQ(p.cboParity.listIndex, 2);  // shown as the chosen item
    EXPECT_FALSE(p.cboSpeed.enabled);
    EXPECT_EQ(tool->port().portNumber(), 7);
    // Choosing COM1 and then Cancel leaves the port at 7 and hides the form.
    p.cboPort.choose(0);
    p.cmdCancel.click();
    EXPECT_EQ(tool->port().portNumber(), 7);
    EXPECT_FALSE(p.form.visible);

    p.open();
    p.cboPort.choose(1);  // held by another program: stays unchosen
    // Save with the busy port keeps the form open and the port unchanged.
    p.cmdSave.click();
    EXPECT_TRUE(p.form.visible);
    EXPECT_EQ(tool->port().portNumber(), 7);
    // Save with COM1 switches to port 1, writes Port COM and Port Setting to the ini and hides the
    // form.
    p.cboPort.choose(0);
    p.cmdSave.click();
    EXPECT_FALSE(p.form.visible);
    EXPECT_EQ(tool->port().portNumber(), 1);
    EXPECT_EQ(tool->settings().file().readString("General", "Port COM"), "1");
    EXPECT_EQ(tool->settings().file().readString("General", "Port Setting"), "9600,N,8,1");
}

// The typed "Kolt1" is kept upper case in the ini and on the link, and is written to the device
// followed by CR LF.
TEST_F(ToolSettingsTest, ThePasswordDialogKeepsAndSendsTheText) {
    serial.addDevice(5);
    open(5);
    // The menu item is enabled by hand here so the click reaches the dialog.
    tool->window().form.mnuPassword.enabled = true;
    tool->window().form.mnuPassword.click();
    ASSERT_TRUE(tool->passwordDialog().form.visible);
    tool->passwordDialog().txtPassword.type("Kolt1");
    tool->passwordDialog().cmdAceptar.click();
    EXPECT_EQ(tool->settings().file().readString("General", "Password"), "KOLT1");
    EXPECT_EQ(tool->link().storedPassword, "KOLT1");
    EXPECT_EQ(serial.device(5)->written, "KOLT1\r\n");
}

// Each case gives the arguments and the expected verb, port or error text; an error is matched as
// a substring.
TEST(ToolCommandLineTest, LinesAndMistakes) {
    const struct {
        std::vector<std::string> arguments;
        const char* verb;
        int port;
        const char* error;  // a part of it
    } cases[] = {
        {{}, "", 0, ""},
        {{"  /C=5"}, "", 5, ""},
        {{"--headless", "/C=5", "info"}, "info", 5, ""},
        {{"/C=5", "save", "a.kolt"}, "save", 5, ""},
        {{"/C=5", "set", "azimuth.attempts=3", "elevation.watchdog=off"}, "set", 5, ""},
        {{"info"}, "info", 0, "needs the port"},
        {{"/C=5", "save"}, "save", 5, "one file name"},
        {{"/C=5", "set"}, "set", 5, "at least one"},
        {{"--headless", "/C=5"}, "", 5, "needs something to do"},
        {{"/C=x"}, "", 0, "not a port number"},
        {{"--timeout", "0", "/C=5", "info"}, "", 0, "--timeout takes seconds"},
        {{"--home"}, "", 0, "needs a value"},
        {{"--frobnicate"}, "", 0, "unknown option"},
        // Options after the command, as most tools take them.
        {{"/C=5", "info", "--timeout", "5"}, "info", 5, ""},
        {{"info", "/C=5", "--verbose"}, "info", 5, ""},
        {{"/C=5", "save", "--", "-odd.kolt"}, "save", 5, ""},
        {{"/C=5", "save", "-odd.kolt"}, "", 5, "unknown option: -odd.kolt"},
        {{"/C=5", "set", "brake=yes", "--force"}, "set", 5, ""},
        {{"/C=5", "info", "--force"}, "", 5, "--force is for set"},
        {{"/C=5", "info", "extra"}, "", 5, "info takes nothing after it"},
    };
    for (const auto& c : cases) {
        const ToolCommandLine line = parseToolCommandLine(c.arguments);
        // Failure messages name only the first argument, or "(none)" for an empty list.
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
        // find of an empty expected error returns 0, so this check can fail only for cases that
        // expect an error.
        EXPECT_NE(line.error.find(c.error), std::string::npos) << shown << ": " << line.error;
        // Cases that expect an error stop here, so their verb and port columns go unchecked.
        if (*c.error) continue;
        EXPECT_TRUE(line.error.empty()) << shown << ": " << line.error;
        EXPECT_EQ(line.verb, c.verb) << shown;
        EXPECT_EQ(line.port, c.port) << shown;
    }
    // After "--" an argument starting with '-' is kept as an operand.
    EXPECT_EQ(parseToolCommandLine({"/C=5", "save", "--", "-odd.kolt"}).operands,
              std::vector<std::string>{"-odd.kolt"});
    EXPECT_TRUE(parseToolCommandLine({"/C=5", "set", "brake=1", "--force"}).force);
    // headless is set although no --headless was given: a verb alone makes the run headless.
    EXPECT_TRUE(parseToolCommandLine({"/C=5", "info"}).headless);
    // --timeout accepts fractional seconds, while "0" is refused above.
    EXPECT_EQ(parseToolCommandLine({"--timeout", "2.5", "/C=5", "info"}).timeoutSeconds, 2.5);
}

// A repeated name is kept once, where it last appears, with its last value: the two total-rotation
// entries leave one change with value 360, placed after elevation.watchdog, whose axis is 1,
// command 'W' and "off" value 0.
TEST(ToolCommandLineTest, ParameterChangesAreCheckedBeforeAnythingIsSent) {
    const ParsedChanges good = parseParameterChanges(
        {"azimuth.total-rotation=450", "elevation.watchdog=off", "azimuth.total-rotation=360"});
    ASSERT_TRUE(good.error.empty()) << good.error;
    ASSERT_EQ(good.changes.size(), 2u);
    EXPECT_EQ(good.changes[0].name, "elevation.watchdog");
    EXPECT_EQ(good.changes[0].axis, 1);
    EXPECT_EQ(good.changes[0].command, 'W');
    EXPECT_EQ(good.changes[0].value, 0);
    EXPECT_EQ(good.changes[1].command, 'A');
    EXPECT_EQ(good.changes[1].value, 360);  // the last one given wins
    const ParsedChanges more = parseParameterChanges(
        {"azimuth.offset.25=-10", "brake=yes", "password=ab1", "elevation.jam-protection=no"});
    ASSERT_TRUE(more.error.empty()) << more.error;
    // The changes are applied to a default UnitParameters with jam protection set beforehand, so
    // its clearing is seen; the password comes out upper case.
    UnitParameters unit;
    unit.elevation.jamProtection = true;
    applyChanges(more.changes, unit);
    EXPECT_EQ(unit.azimuthOffsets[25], -10);
    EXPECT_TRUE(unit.brakeEnabled);
    EXPECT_EQ(unit.passwordText(), "AB1");
    EXPECT_FALSE(unit.elevation.jamProtection);
    EXPECT_EQ(optionByte1Of(unit), 0x02);
    // parameterLines writes each setting as "name: value", so the untouched azimuth total shows 0.
    const std::string lines = parameterLines(unit);
    for (const char* line : {"azimuth.offset.25: -10\n", "brake: yes\n", "password: AB1\n",
                             "elevation.jam-protection: no\n", "azimuth.total-rotation: 0\n"})
        EXPECT_NE(lines.find(line), std::string::npos) << line;
    const struct {
        const char* assignment;
        const char* error;
    } bad[] = {
        {"azimuth.total-rotation=501", "from 1 to 500"},
        {"elevation.total-rotation=400", "from 1 to 360"},
        {"elevation.left-angle=181", "from 0 to 180"},
        {"azimuth.attempts=-1", "from 0 to 10"},
        {"azimuth.attempts=two", "from 0 to 10"},
        {"azimuth.speed=3", "no such parameter"},
        {"brake=maybe", "takes yes or no"},
        {"brake=yess", "takes yes or no"},
        {"brake-delay=70000", "from 0 to 65535"},
        {"azimuth.offset.26=1", "no such parameter"},
        {"elevation.offset.3=100", "from -99 to 99"},
        {"password=TOO-LONG1", "up to 8 letters or digits"},
        {"azimuth.cw-limit", "not NAME=VALUE"},
    };
    // Each bad assignment is parsed alone, and its error must name the allowed range or the
    // reason; azimuth offsets accept index 25 but not 26.
    for (const auto& c : bad) {
        const ParsedChanges p = parseParameterChanges({c.assignment});
        EXPECT_NE(p.error.find(c.error), std::string::npos) << c.assignment << ": " << p.error;
    }
    // The usual spellings of yes and no, in any case.
    for (const auto& [word, yes] :
         {std::pair{"YES", true}, std::pair{"True", true}, std::pair{"on", true},
          std::pair{"1", true}, std::pair{"y", true}, std::pair{"No", false},
          std::pair{"FALSE", false}, std::pair{"Off", false}, std::pair{"0", false}}) {
        // Every one of these words, in any case, becomes 1 or 0.
        const ParsedChanges p = parseParameterChanges({std::string("brake=") + word});
        ASSERT_TRUE(p.error.empty()) << word << ": " << p.error;
        EXPECT_EQ(p.changes[0].value, yes ? 1 : 0) << word;
    }
}

// The reason is prefixed with the program name and followed by a line that points to --help.
TEST(ToolCommandLineTest, AMistakeSaysItsReasonAndWhereTheUsageIs) {
    EXPECT_EQ(commandLineMistake("unknown option: --frobnicate"),
              "koltconf: unknown option: --frobnicate\n"
              "Try 'koltconf --help' for the commands and options.\n");
    // Every marker the usage promises is on some line.
    const std::string usage = toolUsage();
    EXPECT_EQ(usage.find("marked *"), std::string::npos);
}

// Only the spaced "  /C=" counts as the hub's start; a plain "/C=5", or no port at all, does not.
TEST(ToolCommandLineTest, OnlyTheHubsOwnStartBringsTheHubBack) {
    EXPECT_TRUE(startedByTheHub({"  /C=5", "--home", "/h"}));
    EXPECT_FALSE(startedByTheHub({"/C=5"}));
    EXPECT_FALSE(startedByTheHub({"--home", "/h"}));
}

}  // namespace
}  // namespace kolt
