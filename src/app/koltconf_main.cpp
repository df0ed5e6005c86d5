// The KOLT-USB unit's configuration tool.

#include <QApplication>
#include <QCoreApplication>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "Version.h"
#include "config_tool/ConfigTool.h"
#include "config_tool/HeadlessRun.h"
#include "config_tool/ToolCommandLine.h"
#include "config_tool/views/ConfigViews.h"
#include "platform/HeadlessDialogs.h"
#include "platform/HubPaths.h"
#include "platform/ProgramStart.h"
#include "platform/StandardDescriptors.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtProcesses.h"
#include "platform/qt/QtSerialPort.h"
#include "widgets/QtDialogs.h"

int main(int argc, char** argv) {
    using namespace kolt;
    // Called before anything is written to standard output or standard error.
    fillClosedStandardDescriptors();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ToolCommandLine line = parseToolCommandLine(arguments);
    // Exit status 2 means a command-line mistake or no display, 0 means help or version, and 1
    // means an unusable home folder.
    if (!line.error.empty()) {
        std::cerr << commandLineMistake(line.error);
        return 2;
    }
    if (line.help) {
        std::cout << toolUsage();
        return 0;
    }
    if (line.version) {
        std::cout << "koltconf " << kVersionText << "\n";
        return 0;
    }
    // Checked before the home folder is examined or any Qt application exists, so a window run
    // without a display fails early.
    if (!line.headless && !displayAvailable()) {
        std::cerr << "koltconf: no display for the window; use --headless with info, save, "
                     "load or set\n";
        return 2;
    }
    // Uses --home when given, otherwise the default koltvcom folder. usableHomeFolder writes its
    // own complaint to std::cerr under the name koltconf.
    const std::optional<std::filesystem::path> found =
        usableHomeFolder(line.home.value_or(defaultHomeFolder("koltvcom")), "koltconf", std::cerr);
    if (!found) return 1;
    const std::filesystem::path home = *found;
    ::signal(SIGPIPE, SIG_IGN);

    // A headless run gets a QCoreApplication, which needs no display. The application is created
    // before the Qt-backed loop, ports and processes below.
    std::unique_ptr<QCoreApplication> app;
    if (line.headless) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
    }
    QtEventLoop loop;
    QtSerialPortFactory serialPorts(PortDirectory(home / "ports"));
    QtProcesses processes;
    HeadlessDialogs headlessDialogs("koltconf", std::cerr);
    QtDialogs screenDialogs;
    // Headless runs answer their dialogs on standard error instead of in boxes.
    Dialogs& dialogs = line.headless ? static_cast<Dialogs&>(headlessDialogs) : screenDialogs;
    // The error_code overload keeps a failed read of /proc/self/exe from throwing; programFolder
    // then becomes the parent of an empty path.
    std::error_code exeError;
    const std::filesystem::path programFolder =
        std::filesystem::read_symlink("/proc/self/exe", exeError).parent_path();

    ConfigTool tool({loop, serialPorts, dialogs, processes},
                    {home, line.portDir, programFolder, arguments});
    if (const std::string warning = tool.privacyWarning(); !warning.empty())
        std::cerr << "koltconf: " << warning << std::endl;
    std::unique_ptr<HeadlessRun> run;
    std::unique_ptr<ConfigViews> views;
    if (line.headless) {
        run = std::make_unique<HeadlessRun>(tool, loop, line, std::cout, std::cerr);
        // Flushes standard output before the loop exits with the run's status, which becomes
        // exec's return value.
        run->onFinished = [&loop](int status) {
            std::cout.flush();
            loop.exitNow(status);
        };
        // Posted, so that the run starts inside the loop once exec is running.
        loop.post([&run] { run->start(); });
        loop.onTerminationSignal([&run] { run->interrupt(); });
    } else {
        views = std::make_unique<ConfigViews>(tool);
        // Ctrl+C and SIGTERM end the tool as its Exit does, boxes aside and
        // no hub started: an upload cut short is said on standard error, and
        // its note tells the next read.
        loop.onTerminationSignal([&tool] {
            // Set only when the signal comes, so an upload cut short by Ctrl+C or SIGTERM is
            // reported on standard error.
            tool.link().hooks.uploadStopped = [](int sent, int planned) {
                std::cerr << "koltconf: " << uploadStoppedText(sent, planned) << std::endl;
            };
            // If the window was set to start the hub again, the user is told on standard error
            // that it will not be.
            if (tool.window().restartHub())
                std::cerr << "koltconf: ended by a signal: the hub is not started again"
                          << std::endl;
            tool.window().closeAtOnce();
        });
        tool.start();
    }
    // Returns the status given to exitNow in a headless run, or the status the window's loop ends
    // with.
    return app->exec();
}
