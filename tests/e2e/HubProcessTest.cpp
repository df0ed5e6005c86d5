// The hub as its users start it: a real process on a fresh home folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/ProfileFile.h"
#include "support/ChildProcess.h"
#include "support/FreePort.h"
#include "support/LinkSettings.h"
#include "support/ManyClients.h"
#include "support/ReadFrom.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::ChildProcess;
using test::readFile;

// The hub binary comes from the build's KOLTVCOM_PATH, and kReady is the line the hub prints once
// it is up. Every test waits for that line before it types, signals or reads settings, so a signal
// never reaches a hub that is still starting.
const std::string kHub = KOLTVCOM_PATH;
constexpr const char* kReady = "Stop it with Ctrl+C.";

class HubProcessTest : public ::testing::Test {
  protected:
    // The hub is always started headless on the fixture's own home folder, with any extra
    // arguments after those. EXPECT is used instead of ASSERT because gtest's ASSERT macros only
    // work in functions that return void. On a failed start the caller still gets the process
    // back, and the failure shows its output.
    std::unique_ptr<ChildProcess> startHub(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--headless", "--home", home.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto hub = std::make_unique<ChildProcess>(kHub, args);
        EXPECT_TRUE(hub->started());
        EXPECT_TRUE(hub->waitForOutput(kReady)) << hub->output();
        return hub;
    }
    // A missing key reads as "(absent)", so a key the hub never wrote fails with a value that
    // cannot be mistaken for an empty one.
    std::string setting(const char* section, const char* key) const {
        return ProfileFile(home / "koltvcom.ini").readString(section, key, "(absent)");
    }

    // Each test gets a fresh, empty folder, so every start is a first start unless the test writes
    // koltvcom.ini beforehand.
    test::TempDir home;
};

TEST_F(HubProcessTest, AFirstStartCreatesTheSettingsFileAndSigtermEndsIt) {
    auto hub = startHub();
    // The settings are read only after exit code 0 is seen, so everything the hub writes up to its
    // exit is already in the file.
    hub->signal(SIGTERM);
    EXPECT_EQ(hub->waitForExit(1000), 0) << hub->output();

    EXPECT_EQ(setting("General", "QUICK EXIT"), "1");
    EXPECT_EQ(setting("Prosistel", "Model"), "0");
    EXPECT_EQ(setting("AZIMUTH", "REFRESH"), "2");
    EXPECT_EQ(setting("ELEVATION", "REFRESH"), "2");
    EXPECT_EQ(setting("VCOM", "COM"), "COM3");
    EXPECT_EQ(setting("IP Server", "Password"), "QUILTEX");
    // Every key an operator edits is there to edit.
    EXPECT_EQ(setting("IP Server", "TCP Port"), "6000");
    EXPECT_EQ(setting("Ports", "Directory"), "ports");
    EXPECT_EQ(setting("ELEVATION", "COM"), "2");
    EXPECT_EQ(setting("Tracking", "GS-232 Answer"), "A");
    // The N1MM link writes its own port, not the main settings' older default.
    EXPECT_EQ(setting("N1MM", "UDP Port"), "12040");
    // The default Ports Directory "ports" is taken relative to the home folder, and the hub
    // creates that folder on a first start.
    EXPECT_TRUE(std::filesystem::is_directory(home / "ports"));
    EXPECT_NE(hub->output().find(home.path().string()), std::string::npos);
}

TEST_F(HubProcessTest, SettingsThatCannotBeReadNeitherStopTheHubNorAreWrittenOver) {
    // A directory where the settings file belongs makes every read of it fail with "Is a
    // directory". That is the one failure this test can cause without changing permissions.
    std::filesystem::create_directory(home / "koltvcom.ini");
    auto hub = startHub();
    EXPECT_NE(hub->output().find("The settings are not saved: cannot read " +
                                 (home / "koltvcom.ini").string() + ": Is a directory"),
              std::string::npos)
        << hub->output();
    // A console command that changes a setting sends the hub back through saving. The test expects
    // the same refusal again, not a file written over the directory.
    hub->type("emulation 5");
    EXPECT_TRUE(hub->waitForOutput("not saved: cannot read")) << hub->output();
    hub->signal(SIGTERM);
    EXPECT_EQ(hub->waitForExit(2000), 0) << hub->output();
    EXPECT_TRUE(std::filesystem::is_directory(home / "koltvcom.ini"));
}

TEST_F(HubProcessTest, WithADisplayItShowsItsWindowsAndKeepsTheirPlaceOnExit) {
    // The offscreen platform stands in for a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The variable is set just before the child is created so the child inherits it, and unset
    // straight after so later tests in this process start without it. Leaving out --headless is
    // what lets the hub open windows.
    ChildProcess hub(kHub, {"--home", home.path().string()});
    ::unsetenv("QT_QPA_PLATFORM");
    ASSERT_TRUE(hub.started());
    ASSERT_TRUE(hub.waitForOutput(kReady)) << hub.output();
    EXPECT_EQ(hub.output().find("headless"), std::string::npos) << hub.output();
    hub.signal(SIGTERM);
    EXPECT_EQ(hub.waitForExit(2000), 0) << hub.output();
    // A first start: the default width (or the menu bar's, if that is
    // wider), the height laid out for both dials and their bearing boxes.
    const int width = std::stoi("0" + setting("Graphic", "Width"));
    EXPECT_GE(width, 7500);
    // The height is half the width plus 725 plus 360. For example, a width of 7500 gives 3750 +
    // 725 + 360 = 4835.
    EXPECT_EQ(setting("Graphic", "Height"), std::to_string(width / 2 + 725 + 360));
    EXPECT_EQ(setting("General", "Button"), "1");
}

// Every client of the control server is a descriptor: the hub takes all the
// system allows, whatever its shell left it.
TEST_F(HubProcessTest, TakesEveryDescriptorTheSystemAllows) {
    // The shell lowers its own soft limit to 256 and then execs the hub, so the hub starts with
    // that low limit and keeps the shell's pid. hub.pid() therefore names the hub itself.
    ChildProcess hub("/bin/sh", {"-c", "ulimit -Sn 256 && exec " + kHub + " --headless --home " +
                                           home.path().string()});
    ASSERT_TRUE(hub.waitForOutput(kReady)) << hub.output();
    std::ifstream limits("/proc/" + std::to_string(hub.pid()) + "/limits");
    std::string line;
    // Lines are skipped until the one that begins with "Max open files". In /proc limits that line
    // is followed by the soft value, then the hard value, then the unit.
    while (std::getline(limits, line) && line.rfind("Max open files", 0) != 0) {
    }
    std::istringstream fields(line.substr(std::string("Max open files").size()));
    std::string soft;
    std::string hard;
    fields >> soft >> hard;
    // Equal soft and hard values mean the hub raised its soft limit from 256 up to the hard limit.
    EXPECT_EQ(soft, hard) << line;
    hub.signal(SIGTERM);
    EXPECT_EQ(hub.waitForExit(2000), 0);
}

TEST_F(HubProcessTest, SigintEndsItToo) {
    auto hub = startHub();
    // SIGINT is what Ctrl+C sends, the stop that the kReady line tells the operator to use.
    hub->signal(SIGINT);
    EXPECT_EQ(hub->waitForExit(1000), 0) << hub->output();
}

TEST_F(HubProcessTest, TheRangeRulesRewriteTheFile) {
    // DELAY=30 and Auto Run=-1 are outside what the hub accepts, while the comment and the
    // [Station] section are plain text the hub should leave alone.
    test::writeFile(home / "koltvcom.ini",
                    "; written by hand\n"
                    "[Station]\n"
                    "Call=EA1ABC\n"
                    "\n"
                    "[VCOM]\n"
                    "DELAY=30\n"
                    "[KOLTWIN]\n"
                    "Auto Run=-1\n");
    auto hub = startHub();
    hub->signal(SIGTERM);
    ASSERT_EQ(hub->waitForExit(1000), 0);
    // Each out-of-range value is written back as 10 and 1 respectively.
    EXPECT_EQ(setting("VCOM", "DELAY"), "10");
    EXPECT_EQ(setting("KOLTWIN", "Auto Run"), "1");
    const std::string text = readFile(home / "koltvcom.ini");
    // rfind with position 0 is a prefix test. It passes only if the hand-written comment, the
    // blank line and the sections up to [VCOM] survive in their order at the very start of the
    // file.
    EXPECT_EQ(text.rfind("; written by hand\n[Station]\nCall=EA1ABC\n\n[VCOM]\n", 0), 0u) << text;
}

TEST_F(HubProcessTest, TracesTheStartWhenTheAzimuthTraceIsOn) {
    // This is the only setting written; everything else keeps its default, so the elevation trace
    // stays off.
    test::writeFile(home / "koltvcom.ini", "[AZIMUTH]\nTRACE=1\n");
    auto hub = startHub();
    hub->signal(SIGTERM);
    ASSERT_EQ(hub->waitForExit(1000), 0);
    ASSERT_TRUE(std::filesystem::is_directory(home / "trace"));
    std::string all;
    for (const auto& f : std::filesystem::directory_iterator(home / "trace")) {
        EXPECT_EQ(f.path().extension(), ".log");
        // Each trace file is named after its day, so a run over midnight can leave two files. That
        // is why all of them are read together.
        EXPECT_EQ(f.path().stem().string().size(), 6u);  // yymmdd
        all += readFile(f.path());
    }
    EXPECT_NE(all.find("> AZIM > Loading program, Ver: 1.0.0\r\n"), std::string::npos) << all;
    // With only the azimuth trace on, no elevation line may appear anywhere in the trace.
    EXPECT_EQ(all.find("ELEV >"), std::string::npos);
}

TEST_F(HubProcessTest, StartsWithItsWindowsWhereThereIsADisplay) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ChildProcess hub(kHub, {"--home", home.path().string()});
    ::unsetenv("QT_QPA_PLATFORM");
    ASSERT_TRUE(hub.waitForOutput(kReady)) << hub.output();
    EXPECT_NE(hub.output().find("1.0.0 running\n"), std::string::npos) << hub.output();
    hub.signal(SIGTERM);
    EXPECT_EQ(hub.waitForExit(1000), 0) << hub.output();
    // After a run with windows, the hub records that its graphic window was shown.
    EXPECT_EQ(setting("Graphic", "Active"), "1");
}

// A port folder of the operator's choosing, as a Wine prefix's dosdevices is:
// named on the command line or in the settings, the unit is reached there.
TEST_F(HubProcessTest, ReachesTheUnitThroughThePortFolderItIsGiven) {
    // The same scenario runs twice: first with the port folder named by --port-dir, then with the
    // folder given by the Ports Directory setting. Each pass makes its own folders and processes,
    // so the passes share nothing.
    for (const bool onCommandLine : {true, false}) {
        test::TempDir ports;
        ChildProcess sim(KOLTSIM_PATH, {"--unit", "kolt-usb", "--com", "1", "--port-dir",
                                        ports.path().string(), "--speed", "60", "--azimuth", "30"});
        // "linked as" means the simulator's com1 link now exists in the folder, so the hub can
        // find it at start.
        ASSERT_TRUE(sim.waitForOutput("linked as")) << sim.output();
        test::TempDir ownHome;
        // The azimuth controller is a KOLT-USB unit on COM 1, with no elevation port.
        test::writeLinkSettings(ownHome.path(), RotatorModel::KoltUsb, "1", "NONE");
        std::vector<std::string> args = {"--headless", "--home", ownHome.path().string()};
        if (onCommandLine) {
            args.push_back("--port-dir");
            args.push_back(ports.path().string());
        } else {
            ProfileFile(ownHome / "koltvcom.ini")
                .writeString("Ports", "Directory", ports.path().string());
        }
        ChildProcess hub(kHub, args);
        ASSERT_TRUE(hub.waitForOutput(kReady)) << hub.output();
        ASSERT_TRUE(hub.waitForOutput("Antenna: azimuth 30", 15000)) << hub.output();
        hub.type("120");
        EXPECT_TRUE(hub.waitForOutput("azimuth → 120\n")) << hub.output();
        EXPECT_TRUE(hub.waitForOutput("Antenna: azimuth 120", 15000)) << hub.output();

        // The unit goes away, killed or ended with its link (then the number
        // names the machine's own port, which the hub must not take for it):
        // the console says so, and so does every command.
        sim.signal(onCommandLine ? SIGKILL : SIGTERM);
        ASSERT_TRUE(hub.waitForOutput("The device of the azimuth port went away")) << hub.output();
        hub.type("90");
        EXPECT_TRUE(
            hub.waitForOutput("azimuth → 90, but the KOLT-USB port is closed: nothing was sent\n"))
            << hub.output();
        // It comes back: the hub opens it again by itself.
        ChildProcess again(KOLTSIM_PATH, {"--unit", "kolt-usb", "--com", "1", "--port-dir",
                                          ports.path().string(), "--azimuth", "200"});
        ASSERT_TRUE(again.waitForOutput("linked as")) << again.output();
        EXPECT_TRUE(hub.waitForOutput("The device of the azimuth port is back")) << hub.output();
        EXPECT_TRUE(hub.waitForOutput("Antenna: azimuth 200", 15000)) << hub.output();
        hub.signal(SIGTERM);
        EXPECT_EQ(hub.waitForExit(2000), 0);
        // Its port's lock file went with it.
        const std::string folder = ports.path().filename().string();
        for (const char* locks : {"/run/lock", "/var/lock"}) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(locks, ec))
                EXPECT_EQ(entry.path().filename().string().find(folder), std::string::npos)
                    << entry.path();
        }
    }
}

TEST(HubCommandLineTest, HelpVersionAndMistakes) {
    {
        ChildProcess p(kHub, {"--help"});
        EXPECT_EQ(p.waitForExit(5000), 0);
        EXPECT_NE(p.output().find("Usage: koltvcom"), std::string::npos);
    }
    {
        ChildProcess p(kHub, {"--version"});
        EXPECT_EQ(p.waitForExit(5000), 0);
        EXPECT_EQ(p.output(), "koltvcom 1.0.0\n");
    }
    {
        ChildProcess p(kHub, {"--frobnicate"});
        // Exit code 2 sets a bad command line apart from a failed start, which exits with 1 below.
        EXPECT_EQ(p.waitForExit(5000), 2);
        EXPECT_NE(p.output().find("unknown option: --frobnicate"), std::string::npos);
    }
}

TEST(HubCommandLineTest, AHomeThatCannotBeAFolderIsRefused) {
    test::TempDir dir;
    test::writeFile(dir / "file", "x");
    // The home path names an existing regular file, so the hub can neither use it nor create a
    // folder there.
    ChildProcess p(kHub, {"--headless", "--home", (dir / "file").string()});
    EXPECT_EQ(p.waitForExit(5000), 1);
    EXPECT_NE(p.output().find("cannot use the home folder"), std::string::npos) << p.output();
}

// The README's example for a real station works as it says: the unit on
// port 5, the rotctl door and the control server open, the comments kept.
TEST_F(HubProcessTest, TheExampleStationSettingsWork) {
    std::filesystem::copy_file(std::filesystem::path(KOLT_EXAMPLES) / "koltvcom.ini",
                               home / "koltvcom.ini");
    // Two free loopback ports replace the example's own Rotctld and control-server ports, so the
    // test cannot collide with anything already listening.
    const std::uint16_t door = test::freeLoopbackPort();
    const std::uint16_t control = test::freeLoopbackPort();
    {
        ProfileFile ini(home / "koltvcom.ini");
        ini.writeString("Rotctld", "Port", std::to_string(door));
        ini.writeString("IP Server", "TCP Port", std::to_string(control));
    }
    // The unit sits on COM 5, the port the example settings name, in the home folder's default
    // port folder.
    ChildProcess sim(KOLTSIM_PATH, {"--unit", "kolt-usb", "--com", "5", "--port-dir",
                                    (home / "ports").string(), "--azimuth", "77"});
    ASSERT_TRUE(sim.waitForOutput("linked as")) << sim.output();
    auto hub = startHub();
    ASSERT_TRUE(hub->waitForOutput("Antenna: azimuth 77", 10000)) << hub->output();

    const int tracker = test::connectTo(door);
    ASSERT_GE(tracker, 0);
    // "p" asks the rotctl door for the position. The reply "77.00\n0.00\n" is 6 + 5 = 11 bytes:
    // the simulator's azimuth, then elevation 0.
    ASSERT_EQ(::write(tracker, "p\n", 2), 2);
    EXPECT_EQ(test::readFrom(tracker, 11, 5000), "77.00\n0.00\n");
    ::close(tracker);
    const int client = test::connectTo(control);
    ASSERT_GE(client, 0);
    // Up to 1000 bytes are read within 2 s, enough for the whole greeting including the password
    // prompt.
    const std::string greeting = test::readFrom(client, 1000, 2000);
    EXPECT_EQ(greeting.rfind("KOLTVCOM Version", 0), 0u) << greeting;
    EXPECT_NE(greeting.find("Enter password:"), std::string::npos) << greeting;
    ::close(client);
    // The example settings also create the hub's virtual port, which appears as a com7 link in the
    // port folder.
    EXPECT_TRUE(std::filesystem::is_symlink(home / "ports" / "com7"));

    hub->signal(SIGTERM);
    EXPECT_EQ(hub->waitForExit(2000), 0) << hub->output();
    // The hub rewrites the file at exit, and the example's own comment lines must still be in it
    // afterwards.
    EXPECT_NE(readFile(home / "koltvcom.ini").find("; 127.0.0.1 serves this machine only"),
              std::string::npos);
}

}  // namespace
}  // namespace kolt
