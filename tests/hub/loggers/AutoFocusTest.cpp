// The logger auto-focus: finding DXLog or WinTest among the running
// programs (native, or a Windows program under Wine), the menu items, and
// the logger's window brought back after a pointing.

#include "hub/loggers/AutoFocus.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

TEST(AutoFocusSearchTest, TheNameInThePathAndInTheBaseName) {
    const std::vector<RunningProgram> programs = {
        {0, "C:\\DXLog.net\\DXLog.net.exe", "DXLog.net.exe"},  // id 0 is never taken
        {101, "/usr/bin/bash", "bash"},
        {202, "C:\\Program Files\\NEWT\\NEWT.EXE", "NEWT.EXE"},
        {303, "C:\\WinTest\\wt.exe", "wt.exe"},
        {404, "C:\\Program Files (x86)\\DXLog.net\\DXLog.net.exe", "DXLog.net.exe"},
        // The name in the folder only is not the program.
        {505, "/home/op/DXLOG.NET.EXE-notes/run", "run"},
    };
    EXPECT_EQ(findLoggerProcess(programs, "DXLOG.NET.EXE"), 404);
    // A name inside another program's name matches when it comes first.
    EXPECT_EQ(findLoggerProcess(programs, "WT.EXE"), 202);
    EXPECT_EQ(findLoggerProcess(programs, "N1MM.EXE"), 0);
}

// The process folder as the kernel shows it: a Wine process's command line
// starts with the Windows path of its .exe.
TEST(AutoFocusSearchTest, TheProcessListReadsEachCommandLine) {
    test::TempDir proc;
    const auto process = [&](const char* pid, const std::string& cmdline) {
        std::filesystem::create_directories(proc / pid);
        std::ofstream(proc / pid / "cmdline", std::ios::binary) << cmdline;
    };
    process("4242", std::string("C:\\DXLog.net\\DXLog.net.exe\0/x\0", 31));
    process("17", std::string("/usr/bin/koltvcom\0--headless\0", 29));
    process("99", "");  // a kernel thread
    std::filesystem::create_directories(proc / "self-not-a-pid");
    const auto programs = readProcessList(proc.path());
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[0].pid, 17);
    EXPECT_EQ(programs[0].baseName, "koltvcom");
    EXPECT_EQ(programs[1].pid, 4242);
    EXPECT_EQ(programs[1].path, "C:\\DXLog.net\\DXLog.net.exe");
    EXPECT_EQ(programs[1].baseName, "DXLog.net.exe");
}

class AutoFocusTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    void start() {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "1");
        reset();
        hub->start();
        openAzimuth(5);
    }
};

TEST_F(AutoFocusTest, TheMenuFindsTheLoggerAndItGetsTheKeyboardBack) {
    setting("DXLog", "Enabled DXLog feature", "1");
    start();
    AntennaWindow& w = antenna();
    EXPECT_TRUE(w.mnuAutoFocus.visible);
    EXPECT_TRUE(w.mnuFocusDxLog.visible);
    EXPECT_FALSE(w.mnuFocusWinTest.visible);
    EXPECT_EQ(setting("DXLOG", "DXLOG program name"), "DXLog.net.exe");
    EXPECT_EQ(setting("WT", "WT program name"), "WT.EXE");

    // Not running: said so, and the item stays off.
    w.mnuFocusDxLog.click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "DXLog is not running!\r\nFirst you must run it! Later try again");
    EXPECT_FALSE(w.mnuFocusDxLog.checked);
    hub->pointing().point(Axis::Azimuth, 90);
    EXPECT_TRUE(processes.activations.empty());

    processes.programs = {{4242, "C:\\DXLog.net\\DXLog.net.exe", "DXLog.net.exe"}};
    w.mnuFocusDxLog.click();
    EXPECT_TRUE(w.mnuFocusDxLog.checked);
    EXPECT_EQ(w.mnuFocusDxLog.caption, "DXLog Auto-Focus (4242)");
    hub->pointing().point(Axis::Azimuth, 120);
    w.AG_Az.onMouseButton(2);
    const FakeProcesses::Activation dxlogWindow{"DXLog.net", 0};
    EXPECT_EQ(processes.activations,
              (std::vector<FakeProcesses::Activation>{dxlogWindow, dxlogWindow}));

    // Off again: nothing more is brought forward.
    w.mnuFocusDxLog.click();
    EXPECT_EQ(w.mnuFocusDxLog.caption, "DXLog Auto-Focus");
    hub->pointing().point(Axis::Azimuth, 120);
    EXPECT_EQ(processes.activations.size(), 2u);
}

TEST_F(AutoFocusTest, WinTestsWindowIsFoundByItsProcessAndTheItemsExcludeEachOther) {
    setting("DXLog", "Enabled DXLog feature", "1");
    start();
    hub->ipSetupDialog().chkWT.value = true;
    hub->autoFocus().showMenu();
    AntennaWindow& w = antenna();
    EXPECT_TRUE(w.mnuFocusWinTest.visible);
    processes.programs = {{4242, "C:\\DXLog.net\\DXLog.net.exe", "DXLog.net.exe"},
                          {5151, "C:\\WT\\WT.EXE", "WT.EXE"}};
    w.mnuFocusDxLog.click();
    w.mnuFocusWinTest.click();
    EXPECT_FALSE(w.mnuFocusDxLog.checked);
    EXPECT_TRUE(w.mnuFocusWinTest.checked);
    EXPECT_EQ(w.mnuFocusWinTest.caption, "WinTest Auto-Focus (5151)");
    hub->pointing().point(Axis::Azimuth, 45);
    ASSERT_FALSE(processes.activations.empty());
    EXPECT_EQ(processes.activations.back(), (FakeProcesses::Activation{"", 5151}));
}

}  // namespace
}  // namespace kolt
