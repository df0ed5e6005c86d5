// The rotator hub.

#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QCoreApplication>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "Version.h"
#include "hub/app/HubApplication.h"
#include "hub/core/CommandLine.h"
#include "hub/ui/HeadlessConsole.h"
#include "hub/ui/HeadlessView.h"
#include "hub/views/HubViews.h"
#include "platform/HeadlessDialogs.h"
#include "platform/HubPaths.h"
#include "platform/ProgramStart.h"
#include "platform/SimulatedBoard.h"
#include "platform/StandardDescriptors.h"
#include "platform/hamlib/HamlibLibrary.h"
#include "platform/qt/LinuxParallelPort.h"
#include "platform/qt/PtyVirtualPort.h"
#include "platform/qt/QtDdeLink.h"
#include "platform/qt/QtHttpListener.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtInputReader.h"
#include "platform/qt/QtNetwork.h"
#include "platform/qt/QtProcesses.h"
#include "platform/qt/QtSerialPort.h"
#include "widgets/QtDialogs.h"

namespace kolt {
namespace {

// What the command line settles by itself (a mistake, help, the version):
// the program's status, or nothing when the hub is to run.
std::optional<int> answeredByTheCommandLine(const HubCommandLine& line) {
    // A parse error wins over everything else on the line: it prints the error and the usage to
    // the standard error and ends with status 2, before any warning, help or version.
    if (!line.error.empty()) {
        std::cerr << "koltvcom: " << line.error << "\n\n" << hubUsage();
        return 2;
    }
    // Warnings are only printed; after them help, the version or the running hub still follows.
    for (const std::string& w : line.warnings)
        std::cerr << "koltvcom: " << w << "\n";
    // Help is checked before the version, so with both asked only the usage is printed; both end
    // with status 0.
    if (line.help) {
        std::cout << hubUsage();
        return 0;
    }
    if (line.version) {
        std::cout << "koltvcom " << kVersionText << "\n";
        return 0;
    }
    return std::nullopt;
}

// Called once the command line and the home folder are settled and before any Qt object exists. A
// failed getrlimit leaves the limit as it was, and the result of setrlimit is not checked.
void prepareProcess() {
    // A peer that goes away must not end the hub through a write to it.
    ::signal(SIGPIPE, SIG_IGN);
    // Every client of the server is a descriptor: take all the system allows.
    rlimit files{};
    // Only the soft limit is raised, and only up to the hard one: a soft 1024 under a hard 4096
    // becomes 4096.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

// Printed after hub.start(), so the settings path and the port folder shown are the ones the
// started hub uses; the ports line shows the folder followed by the pattern of the port names.
void announce(HubApplication& hub, const std::filesystem::path& home, bool headless) {
    std::cerr << "koltvcom " << kVersionText << (headless ? " running headless\n" : " running\n")
              << "  home folder:  " << home.string() << "\n"
              << "  settings:     " << hub.settingsFile().path().string() << "\n"
              << "  traces:       " << (home / "trace").string() << "\n"
              << "  serial ports: " << hub.portDirectory().directory().string() << "/comN\n"
              << "Stop it with Ctrl+C.\n";
    if (headless) std::cerr << HeadlessConsole::help();
}

// Headless, the operator types what the windows would take on the standard
// input, and sees what they would show on the standard output.
struct HeadlessFace {
    // The console drives the hub's windows and state, and its last argument lets it switch the
    // emulation by index. The view reads lines from the standard input through a QtInputReader,
    // passes each to console.handleLine and writes to std::cout. Every lambda keeps a reference to
    // hub, so the face must be destroyed before the hub.
    HeadlessFace(HubApplication& hub, EventLoop& loop)
        : console(hub.mainWindow(), hub.antennaWindow(), hub.pointing(), hub.state(),
                  hub.settingsFile(), [&hub](int index) { hub.emulator().selectEmulation(index); }),
          view(
              loop, std::make_unique<QtInputReader>(STDIN_FILENO), hub.state(), hub.antennaWindow(),
              [this](std::string_view line) { return console.handleLine(line); }, std::cout) {
        // The hooks are filled after both members exist; each forwards one console command to a
        // hub service and returns the hub's answer.
        console.hooks.switchRotctld = [&hub](bool on) { return hub.rotctlServer().switchOn(on); };
        console.hooks.switchWeb = [&hub](bool on) { return hub.webServer().switchOn(on); };
        console.hooks.listDoors = [&hub] { return hub.doorsText(); };
        console.hooks.allowSenders = [&hub](const std::string& door, const std::string& senders) {
            return hub.allowSenders(door, senders);
        };
        console.hooks.hamlib = [&hub](const std::string& text) { return hub.hamlibCommand(text); };
        console.hooks.switchLogger = [&hub](const std::string& link, bool on) {
            return hub.switchLogger(link, on);
        };
        console.hooks.showLoggers = [&hub](bool on) { hub.showLoggersOnConsole(on); };
    }

    // console must stay declared before view: members are built in declaration order, and the
    // view's line handler calls into the console.
    HeadlessConsole console;
    HeadlessView view;
};

}  // namespace
}  // namespace kolt

// The order matters: the command line is read first, then the home folder is checked, the process
// is prepared, the Qt application and services are built, and only then is the hub made and
// started.
int main(int argc, char** argv) {
    using namespace kolt;
    // Called first, before anything is written to the standard streams.
    fillClosedStandardDescriptors();
    // argv[0] is left out; the same list is later handed to the hub.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const HubCommandLine line = parseHubCommandLine(arguments);
    // Help, version and errors are answered before the home folder is checked, so they work even
    // when no usable home exists.
    if (const auto status = answeredByTheCommandLine(line)) return *status;
    // A home folder given on the line replaces the default; usableHomeFolder reports its own
    // problems on std::cerr, and no folder ends the program with status 1.
    const std::optional<std::filesystem::path> home =
        usableHomeFolder(line.home.value_or(defaultHomeFolder("koltvcom")), "koltvcom", std::cerr);
    if (!home) return 1;
    prepareProcess();

    // Headless when asked for or when there is no display; a QApplication is only built when a
    // display is there.
    const bool headless = line.headless || !displayAvailable();
    // Held as the base class so the single exec() call at the end serves both cases.
    std::unique_ptr<QCoreApplication> app;
    if (headless) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
    }

    // The services are locals declared before the hub, so they are destroyed after it.
    QtEventLoop loop;
    // The serial ports and the virtual port both use the "ports" folder under the home folder.
    QtSerialPortFactory serialPorts(PortDirectory(*home / "ports"));
    QtNetwork network;
    QtProcesses processes;
    QtDdeLink dde;
    HamlibLibrary rotators(loop);
    PtyVirtualPort virtualPort(PortDirectory(*home / "ports"));
    // The virtual port's link goes with the hub, however it ends.
    loop.addExitCleanup([&virtualPort] { virtualPort.remove(); });
    // The answer to a client's "Quit:" reaches it before the hub goes.
    loop.addExitCleanup([&dde] { dde.settle(); });
    // Both dialog kinds are built; the reference picks one.
    HeadlessDialogs headlessDialogs("koltvcom", std::cerr);
    QtDialogs screenDialogs;
    // The cast gives both branches of the conditional the same type.
    Dialogs& dialogs = headless ? static_cast<Dialogs&>(headlessDialogs) : screenDialogs;

    // With the error_code form, a failed read_symlink returns an empty path, so programFolder is
    // then empty rather than an exception being thrown.
    std::error_code exeError;
    const std::filesystem::path programFolder =
        std::filesystem::read_symlink("/proc/self/exe", exeError).parent_path();
    // The board's port, the machine's or a simulated board; it outlives the hub.
    LinuxParallelPort parallelPort;
    // Both boards are built; only the one chosen below is given to the hub.
    SimulatedBoard simulatedBoard(loop);
    HubApplication hub({loop, serialPorts, network, dialogs, processes, virtualPort, dde, rotators},
                       {*home, line.portDir, arguments, programFolder});
    // The simulated board is used only when the command line asks for it; otherwise the machine's
    // parallel port is used.
    if (line.simulatedBoard) {
        hub.useParallelPort(simulatedBoard);
    } else {
        hub.useParallelPort(parallelPort);
    }
    hub.webServer().attach(std::make_unique<QtHttpListener>());
    // Messages from the headless dialogs are also copied to the hub's trace monitor.
    headlessDialogs.setTraceSink(
        [&hub](const std::string& text) { hub.trace().logToMonitor(text); });
    hub.trace().operatorConsole = [](std::string_view text) {
        std::cerr << "koltvcom: " << text << std::endl;
    };
    // A termination signal ends the hub through exitHub, so the exit cleanups registered on the
    // loop run.
    loop.onTerminationSignal([&hub] { hub.exitHub(); });

    // Exactly one of the two is created; both are declared after the hub, so they are destroyed
    // before it.
    std::unique_ptr<HubViews> windows;
    std::unique_ptr<HeadlessFace> headlessFace;
    if (headless) {
        headlessFace = std::make_unique<HeadlessFace>(hub, loop);
    } else {
        windows = std::make_unique<HubViews>(hub);
    }

    hub.start();
    announce(hub, *home, headless);
    // The event loop's return value becomes the program's exit status.
    return app->exec();
}
