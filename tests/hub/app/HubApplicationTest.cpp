/*
 * Tests for HubApplication, each run on fake platform parts (event loop, serial bus, network,
 * dialogs, processes, virtual port, DDE link and rotator library) inside a fresh temporary home
 * folder. A test writes keys into koltvcom.ini with setting, builds a hub with makeHub and calls
 * start, then checks the hub's state, windows, timers, dialogs and files on disk. makeHub replaces
 * any earlier hub while the fakes and the home folder stay. A test can therefore start several
 * hubs in turn and see what a later start finds on disk. The virtual loop's clock is fixed, so
 * trace stamps and the trace file's name are known in advance.
 */
#include "hub/app/HubApplication.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/fake/FakeDdeLink.h"
#include "platform/fake/FakeNetwork.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeRotatorLibrary.h"
#include "platform/fake/FakeSerialPort.h"
#include "platform/fake/FakeVirtualPort.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualEventLoop.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::readFile;

// A hub on the test doubles, in a fresh home folder.
class HubApplicationTest : public ::testing::Test {
  protected:
    // An explicit port folder wins over the stored Ports/Directory setting, as
    // SetsThePathsAndThePortDirectory shows; the hub's bin folder is always home/bin.
    HubApplication& makeHub(std::vector<std::string> arguments = {},
                            std::optional<std::filesystem::path> portDir = std::nullopt) {
        // The new hub is fully built before the assignment destroys the old one, so both exist on
        // the same fakes for a moment.
        hub = std::make_unique<HubApplication>(
            HubPlatform{loop, serial, net, dialogs, processes, virtualPort, dde, rotators},
            HubOptions{home.path(), portDir, std::move(arguments), home.path() / "bin"});
        return *hub;
    }
    // Writes straight into the home folder's settings file, outside any hub, so a test can set
    // keys before makeHub and read them back afterwards.
    void setting(const char* section, const char* key, const char* value) {
        ProfileFile(home / "koltvcom.ini").writeString(section, key, value);
    }
    std::string setting(const char* section, const char* key) const {
        return ProfileFile(home / "koltvcom.ini").readString(section, key);
    }
    // The trace file is named after the day the virtual loop's clock is set to, so this reads the
    // file a start writes on that day.
    std::string todaysTrace() const { return readFile(home / "trace" / "240131.log"); }

    test::TempDir home;
    // No time passes on this loop unless a test advances it, so every line traced during a start
    // carries the same stamp.
    VirtualEventLoop loop{{2024, 1, 31, 14, 5, 9, 0}};
    FakeSerialBus serial;
    FakeNetwork net{loop};
    ScriptedDialogs dialogs;
    FakeProcesses processes;
    FakeVirtualPort virtualPort;
    FakeDdeLink dde;
    FakeRotatorLibrary rotators{loop};
    // Empty until makeHub is called.
    std::unique_ptr<HubApplication> hub;
};

// What each step needs from an earlier one.
TEST_F(HubApplicationTest, EachStartStepComesAfterWhatItNeeds) {
    makeHub().start();
    const std::vector<std::string>& run = hub->stepsRun();
    // Gives a step's place in the run record, or run.size() when the step never ran.
    const auto at = [&](const char* name) {
        return std::find(run.begin(), run.end(), name) - run.begin();
    };
    const struct {
        const char* first;
        const char* then;
        const char* why;
    } order[] = {
        {"initial values", "command line", "the command line's port lands in fresh state"},
        {"paths", "first start", "the first start writes into the settings file found"},
        {"first start", "main settings", "a first start writes every default as it loads"},
        {"paths", "serial port scan", "the scan looks in the port folder"},
        {"lists", "serial port scan", "the scan's lists keep NONE at their head"},
        {"main settings", "version trace", "the trace switches come with the settings"},
        {"main settings", "rotator link", "the model and its ports come with the settings"},
        {"virtual port component", "virtual port", "the virtual port is made in its folder"},
        {"rotator link", "model applied", "the model is applied to what the link opened"},
        {"main settings", "virtual port", "the virtual port's name comes with the settings"},
    };
    for (const auto& o : order) {
        // A later step that never ran would sit at run.size() and pass the comparison below for
        // any earlier step that did run, so its presence is checked first.
        ASSERT_LT(at(o.then), static_cast<std::ptrdiff_t>(run.size())) << o.then;
        EXPECT_LT(at(o.first), at(o.then)) << o.first << " before " << o.then << ": " << o.why;
    }
    // As many steps ran as the published list holds, so a step left out or run twice shows up
    // here, unless both happen at once.
    EXPECT_EQ(run.size(), HubApplication::startSteps().size());
}

TEST_F(HubApplicationTest, TracesTheVersionAfterTheSwitchesAreLoaded) {
    setting("AZIMUTH", "TRACE", "1");
    setting("KOLTWIN", "TRACE", "1");
    makeHub().start();
    // Both switches are on; the azimuth line comes before the VCOM lines, and each line ends in CR
    // LF.
    EXPECT_EQ(todaysTrace(),
              "14:05:09> AZIM > Loading program, Ver: 1.0.0\r\n"
              "14:05:09> VCOM > Loading program, Ver: 1.0.0\r\n"
              "14:05:09> VCOM > Init module\r\n");
    // Besides the file, the Init module line also goes to the main window's receive box.
    EXPECT_NE(hub->mainWindow().txtRX.text().find("Init module"), std::string::npos);
}

TEST_F(HubApplicationTest, WithoutSwitchesNoTraceFileIsWritten) {
    makeHub().start();
    // With every trace switch off, not even the trace folder is made.
    EXPECT_FALSE(std::filesystem::exists(home / "trace"));
}

TEST_F(HubApplicationTest, CreatesEveryTimerOnItsWindowWithItsIntervalAndState) {
    struct Expected {
        int interval;
        bool on;
        TimerOwner owner;
    };
    using O = TimerOwner;
    // Per timer: its interval in ms, whether it runs straight after construction, and which window
    // it belongs to.
    const std::map<std::string, Expected> table = {
        {"TmrAz", {1000, false, O::MainWindow}},
        {"TmrEl", {1000, false, O::MainWindow}},
        {"TmrCombo", {500, false, O::MainWindow}},
        {"tmrPersist", {5000, false, O::MainWindow}},
        {"TmrDelayVirtual", {1000, false, O::MainWindow}},
        {"TmrAutoCnxIP", {5000, false, O::MainWindow}},
        {"TmrRaspBerry", {1000, false, O::MainWindow}},
        {"TmrTcp", {1000, true, O::MainWindow}},
        {"TmrWT", {1000, false, O::MainWindow}},
        {"TmrReopen", {1000, false, O::MainWindow}},
        {"tmrZEBX", {500, false, O::MainWindow}},
        {"Tmr_Preset", {5000, false, O::AntennaWindow}},
        {"TmrAutoParking", {1000, false, O::AntennaWindow}},
        {"TmrDDENova", {2000, false, O::AntennaWindow}},
        {"tmrLimitCmdVirtual", {1000, true, O::AntennaWindow}},
        {"Timer1", {1000, true, O::DigitalAzimuthWindow}},
    };
    // Built but not started, so the intervals checked below are the ones set at construction.
    HubApplication& app = makeHub();
    // Same size and a match for every spec, so any timer added to or dropped from kHubTimerTable
    // without a row here fails.
    ASSERT_EQ(kHubTimerTable.size(), table.size());
    for (const TimerSpec& spec : kHubTimerTable) {
        const auto it = table.find(spec.name);
        ASSERT_NE(it, table.end()) << spec.name;
        // spec.member points to a member of the timers struct; it is applied to app.timers() and
        // then dereferenced to reach the Timer.
        const Timer& timer = *(app.timers().*spec.member);
        EXPECT_EQ(timer.interval(), it->second.interval) << spec.name;
        EXPECT_EQ(timer.isActive(), it->second.on) << spec.name;
        EXPECT_EQ(spec.owner, it->second.owner) << spec.name;
    }
    // The settings then set the poll intervals.
    setting("AZIMUTH", "REFRESH", "15");
    app.start();
    // REFRESH 15 gives 10000 ms for both azimuth polls, not 15000, while TmrEl keeps the 2000 ms
    // of its own default REFRESH of 2.
    EXPECT_EQ(app.timers().TmrAz->interval(), 10000);
    EXPECT_EQ(app.timers().TmrCombo->interval(), 10000);
    EXPECT_EQ(app.timers().TmrEl->interval(), 2000);
}

TEST_F(HubApplicationTest, AFirstStartWritesTheSettingsFileOnce) {
    // Every replacement of the file is a rename onto its name.
    const int notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(notices, 0);
    ASSERT_GE(::inotify_add_watch(notices, home.path().c_str(), IN_MOVED_TO), 0);
    makeHub().start();
    int renames = 0;
    alignas(inotify_event) char buffer[4096];
    // The descriptor is non-blocking, so read fails once the queue is empty, and that ends the
    // loop.
    for (ssize_t n; (n = ::read(notices, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            inotify_event e{};
            // Only the fixed header is copied out; the name follows it, len bytes long and padded
            // with NULs, so it reads as a C string.
            std::memcpy(&e, buffer + at, sizeof e);
            if (std::string(buffer + at + sizeof e) == "koltvcom.ini") ++renames;
            // Each record is the header plus its len bytes of name.
            at += static_cast<ssize_t>(sizeof e + e.len);
        }
    }
    ::close(notices);
    // A single rename means a first start writes every default in one save, not one save per key.
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(setting("General", "QUICK EXIT"), "1");
    EXPECT_EQ(setting("General", "Runonce"), "0");
}

// The operator's settings are there but cannot be read: the hub runs on its
// defaults, says so once, and never writes over them.
TEST_F(HubApplicationTest, ASettingsFileThatCannotBeReadIsNeverWrittenOver) {
    // A directory in the file's place makes reading fail with "Is a directory".
    std::filesystem::create_directory(home / "koltvcom.ini");
    makeHub().start();
    // AzimuthElevation is the model a missing or unreadable file leaves.
    EXPECT_EQ(hub->state().model, RotatorModel::AzimuthElevation);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "The settings are not saved: cannot read " +
                                            (home / "koltvcom.ini").string() +
                                            ": Is a directory; nothing is written to it");
    EXPECT_NE(hub->mainWindow().txtRX.text().find("The settings are not saved"), std::string::npos);
    // Later changes are not saved either, and not told again.
    hub->mainWindow().chkEmul[5].click();
    hub->mainWindow().cmdSave.click();
    hub->exitHub();
    // A box click, a save and the exit (which saves the window place) all fail to write, yet none
    // of them brings a second message.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(home / "koltvcom.ini"));
    // The directory still exists and is still empty, so nothing was written into it.
    EXPECT_TRUE(std::filesystem::is_empty(home / "koltvcom.ini"));
}

TEST_F(HubApplicationTest, AFailedSaveIsToldOnceForEachReason) {
    makeHub().start();
    ASSERT_TRUE(dialogs.messages.empty());
    // The home folder goes: nothing can be saved any more.
    std::filesystem::remove_all(home.path());
    hub->mainWindow().chkEmul[5].click();
    hub->mainWindow().chkEmul[2].click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.rfind("The settings are not saved: cannot write ", 0), 0u);
    // Two changes gave two failed writes but only one message.
    EXPECT_EQ(hub->settingsFile().failedWrites(), 2u);
    // Back again: saved, and a new failure would be told again.
    std::filesystem::create_directories(home.path());
    hub->mainWindow().chkEmul[4].click();
    // The folder is back, so the next click saves; chkEmul[4] is stored as Emulation 4.
    EXPECT_EQ(setting("Tracking", "Emulation"), "4");
}

// A file the operator made read-only is theirs: not replaced, and said once.
TEST_F(HubApplicationTest, AReadOnlySettingsFileIsNotReplaced) {
    makeHub().start();
    hub->exitHub();
    ::chmod((home / "koltvcom.ini").c_str(), 0444);
    const std::string before = test::readFile(home / "koltvcom.ini");
    dialogs.messages.clear();
    // A fresh hub is started on the read-only file; the cleared list then counts only what the two
    // clicks bring.
    makeHub().start();
    hub->mainWindow().chkEmul[5].click();
    hub->mainWindow().chkEmul[2].click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "The settings are not saved: cannot write " +
                                            (home / "koltvcom.ini").string() +
                                            ": the file is read-only");
    // The file is byte for byte what it was before the hub started.
    EXPECT_EQ(test::readFile(home / "koltvcom.ini"), before);
}

// At start: what saves killed half-way left is removed, and a file of
// passwords that others may read is said (never changed unasked).
TEST_F(HubApplicationTest, AStartTidiesLeftoversAndSaysWhoMayReadThePasswords) {
    makeHub().start();
    hub->exitHub();
    // The child exits at once and is reaped, which leaves a pid whose process has ended, like a
    // save killed half-way.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    // A save in progress writes to the settings name plus ".tmp-" and the writer's pid.
    const auto leftover = home / ("koltvcom.ini.tmp-" + std::to_string(gone));
    test::writeFile(leftover, "[General]\n");
    ::chmod((home / "koltvcom.ini").c_str(), 0600);
    makeHub().start();
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(hub->mainWindow().txtRX.text().find("other users may read"), std::string::npos);
    hub->exitHub();

    ::chmod((home / "koltvcom.ini").c_str(), 0644);
    makeHub().start();
    EXPECT_NE(hub->mainWindow().txtRX.text().find((home / "koltvcom.ini").string() +
                                                  " holds passwords and other users may read "
                                                  "it: chmod 600"),
              std::string::npos)
        << hub->mainWindow().txtRX.text();
    struct stat st {};
    ASSERT_EQ(::stat((home / "koltvcom.ini").c_str(), &st), 0);
    // The warning only reports; the mode stays 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "said, not changed";
}

TEST_F(HubApplicationTest, EndingWithoutItsSettingsFolderAsksNothing) {
    makeHub().start();
    std::filesystem::remove_all(home.path());
    hub->exitHub();  // saves the window's place, which cannot be written now
    // The exit's save fails, yet no dialog asks anything and the loop still ends.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(loop.exited());
}

TEST_F(HubApplicationTest, KnowsAFirstStart) {
    makeHub().start();
    EXPECT_TRUE(hub->firstStart());
    // A first start sets Runonce to 0, so the next start is not a first start; putting 1 back
    // makes it one again.
    EXPECT_EQ(setting("General", "Runonce"), "0");
    makeHub().start();
    EXPECT_FALSE(hub->firstStart());
    setting("General", "Runonce", "1");
    makeHub().start();
    EXPECT_TRUE(hub->firstStart());
}

TEST_F(HubApplicationTest, TheCommandLinePortGoesIntoBothAzimuthLists) {
    setting("AZIMUTH", "COM", "1");
    // /C=5 overrides the stored port in both azimuth lists.
    makeHub({"--headless", "/C=5"}).start();
    EXPECT_EQ(hub->state().commandLinePort, 5);
    EXPECT_EQ(hub->mainWindow().cmbAzPort.text, "5");
    EXPECT_EQ(hub->rotorSetup().cmbAzPort.text, "5");
    EXPECT_EQ(setting("AZIMUTH", "COM"), "1");  // the stored choice is not changed

    // A /C value that is not a number gives port 0, and the lists show the stored port 1.
    makeHub({"/C=abc"}).start();
    EXPECT_EQ(hub->state().commandLinePort, 0);
    EXPECT_EQ(hub->mainWindow().cmbAzPort.text, "1");
}

TEST_F(HubApplicationTest, SetsThePathsAndThePortDirectory) {
    makeHub().start();
    EXPECT_EQ(hub->settingsFile().path(), home / "koltvcom.ini");
    // With no port folder set, the hub uses home/ports and hands it to the serial bus.
    EXPECT_EQ(hub->portDirectory().directory(), home / "ports");
    EXPECT_EQ(serial.portDirectory, home / "ports");
    // A new home gets its port folder, ready for the operator's links, and
    // the settings show where it is.
    EXPECT_TRUE(std::filesystem::is_directory(home / "ports"));
    // The folder is stored relative to the home folder.
    EXPECT_EQ(setting("Ports", "Directory"), "ports");

    setting("Ports", "Directory", "wine/dosdevices");
    makeHub().start();
    // A relative setting is read against the home folder, and that folder is made too.
    EXPECT_EQ(serial.portDirectory, home / "wine/dosdevices");
    EXPECT_TRUE(std::filesystem::is_directory(home / "wine/dosdevices"));

    // A folder outside the home is somebody else's to make.
    test::TempDir elsewhere;
    makeHub({}, elsewhere / "missing").start();
    EXPECT_EQ(serial.portDirectory, elsewhere / "missing");
    // An explicit folder outside the home is passed on as it is and never made.
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "missing"));
}

TEST_F(HubApplicationTest, FillsTheListsOfTheMainWindow) {
    makeHub().start();
    MainWindow& w = hub->mainWindow();
    ASSERT_EQ(w.cmbModel.items.size(), 8u);
    EXPECT_EQ(w.cmbModel.items[3], "Combo (Az & El)");
    EXPECT_EQ(w.cmbModel.items[6], "KOLT-USB");
    EXPECT_EQ(w.cmbModel.items[7], "Hamlib");
    EXPECT_EQ(w.cmbBoardAxes.items, (std::vector<std::string>{"Azimuth", "Az & El"}));
    EXPECT_EQ(w.cmbCOM.items.front(), "NONE");
    EXPECT_EQ(w.cmbAzPort.items.front(), "NONE");
    EXPECT_EQ(w.cmbElPort.items.front(), "NONE");
    EXPECT_FALSE(w.cmdDelete.enabled);
    EXPECT_FALSE(w.cmdConfig.enabled);
    EXPECT_EQ(w.tabIndex, 0);
    // After start the main window's icon is in the tray.
    EXPECT_TRUE(hub->trayIcon().inTray);
    EXPECT_EQ(hub->trayIcon().tip, "KOLTVCOM 1");
}

TEST_F(HubApplicationTest, WhichWindowsTheStartLeavesOnScreen) {
    struct Case {
        const char* openPorts;
        const char* createVirtual;
        const char* graphic;
        bool mainVisible;
        bool antennaVisible;
        // Every case but the last uses port 1, which addDevice makes present, so it opens.
        const char* port = "1";
    } cases[] = {
        {"0", "0", "1", false, true},  // the antenna window; the main window in the tray
        {"0", "0", "0", true, false},
        {"1", "1", "0", false, false},  // only the tray icon
        {"1", "0", "0", true, false},
        {"1", "1", "0", true, false, "7"},  // the port did not open: the main window stays
    };
    serial.addDevice(1);
    // Each case overwrites the same keys and starts a new hub in the same home.
    for (const auto& c : cases) {
        setting("AZIMUTH", "COM", c.port);
        setting("ELEVATION", "COM", "NONE");
        setting("KOLTWIN", "Auto Run", c.openPorts);
        setting("VCOM", "Auto Run", c.createVirtual);
        setting("Graphic", "Active", c.graphic);
        makeHub().start();
        EXPECT_EQ(hub->mainWindow().form.visible, c.mainVisible)
            << c.openPorts << c.createVirtual << c.graphic;
        EXPECT_EQ(hub->antennaWindow().form.visible, c.antennaVisible)
            << c.openPorts << c.createVirtual << c.graphic;
    }
}

TEST_F(HubApplicationTest, PendingEventsRunDuringTheStart) {
    bool ran = false;
    loop.post([&] { ran = true; });
    HubApplication& app = makeHub();
    app.start();
    EXPECT_TRUE(ran);
    // The start paused the virtual loop for one ms, and the posted event ran in that pause.
    EXPECT_EQ(loop.pausedMs(), 1);
}

TEST_F(HubApplicationTest, TheGraphicBoxShowsAndHidesTheAntennaWindow) {
    makeHub().start();
    CheckBox& box = hub->mainWindow().chkGraphic;
    // Graphic/Active defaults to 1, so the box starts checked.
    ASSERT_TRUE(box.value);
    box.click();
    EXPECT_FALSE(hub->antennaWindow().form.visible);
    // Each click writes Graphic/Active at once, without a save.
    EXPECT_EQ(setting("Graphic", "Active"), "0");
    box.click();
    EXPECT_TRUE(hub->antennaWindow().form.visible);
    EXPECT_EQ(setting("Graphic", "Active"), "1");
}

TEST_F(HubApplicationTest, ClosingTheMainWindowHidesItToTheTray) {
    setting("Graphic", "Active", "0");
    makeHub().start();
    ASSERT_TRUE(hub->mainWindow().form.visible);
    // With Graphic off the main window starts visible; the close is refused and the window only
    // hides.
    EXPECT_FALSE(hub->mainWindow().form.requestClose());
    EXPECT_FALSE(hub->mainWindow().form.visible);
    EXPECT_TRUE(hub->trayIcon().inTray);
    EXPECT_FALSE(loop.exited());
}

TEST_F(HubApplicationTest, ExitEndsAtOnceAndKeepsTheWindowPosition) {
    makeHub().start();
    FormState& w = hub->antennaWindow().form;
    w.left = 1500;
    w.top = 900;
    w.width = 4000;
    w.height = 3000;
    hub->antennaWindow().mnuExit.click();
    // The exit menu ends the loop at once with status 0 and stores the antenna window's place in
    // the Graphic section.
    EXPECT_TRUE(hub->state().quitting);
    EXPECT_TRUE(loop.exited());
    EXPECT_EQ(loop.exitStatus(), 0);
    EXPECT_EQ(setting("Graphic", "Left"), "1500");
    EXPECT_EQ(setting("Graphic", "Top"), "900");
    EXPECT_EQ(setting("Graphic", "Width"), "4000");
    EXPECT_EQ(setting("Graphic", "Height"), "3000");
}

TEST_F(HubApplicationTest, AMinimisedWindowsPositionIsNotKept) {
    makeHub().start();
    hub->antennaWindow().form.windowState = WindowState::Minimized;
    hub->exitHub();
    EXPECT_TRUE(loop.exited());
    // Nothing is stored for a minimised window, so the missing key reads as empty.
    EXPECT_EQ(setting("Graphic", "Left"), "");
}

TEST_F(HubApplicationTest, TheCloseBoxFollowsQuickExit) {
    setting("General", "QUICK EXIT", "0");
    makeHub().start();
    // With QUICK EXIT 0 the close box is refused and the hub keeps running.
    EXPECT_FALSE(hub->antennaWindow().form.requestClose());
    EXPECT_FALSE(loop.exited());
    hub->antennaWindow().mnuExit.click();  // "Exit" still ends the hub
    EXPECT_TRUE(loop.exited());
}

TEST_F(HubApplicationTest, TheCloseBoxEndsTheHubWithQuickExit) {
    makeHub().start();
    // A first start writes QUICK EXIT 1, so here the close box ends the hub.
    EXPECT_TRUE(hub->antennaWindow().form.requestClose());
    EXPECT_TRUE(loop.exited());
}

TEST_F(HubApplicationTest, TheVirtualPortWaitsForItsDelay) {
    setting("VCOM", "Auto Run", "1");
    setting("VCOM", "DELAY", "3");
    makeHub().start();
    Timer& delay = *hub->timers().TmrDelayVirtual;
    EXPECT_TRUE(delay.isActive());
    // DELAY 3 is read as seconds and gives 3000 ms.
    EXPECT_EQ(delay.interval(), 3000);
    loop.advance(3000);
    EXPECT_FALSE(delay.isActive());  // it fires once and stops itself
}

TEST_F(HubApplicationTest, NoDelayNoWait) {
    setting("VCOM", "Auto Run", "1");
    makeHub().start();
    // DELAY defaults to 0, so the delay timer never starts.
    EXPECT_FALSE(hub->timers().TmrDelayVirtual->isActive());
}

}  // namespace
}  // namespace kolt
