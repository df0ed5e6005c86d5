/*
 * Assembles the KOLT hub and runs it. The constructor builds every part, passing the shared
 * members (state_, settings_, ini_, the windows, timers_, trace_, boxes_ and the platform
 * services) into each, and wireHandlers then connects their callbacks. start() runs a fixed,
 * ordered list of named steps while the settings file is held, logging and passing over a step
 * that throws. After that, the object answers window events (tray, tabs, Save, exit) and text
 * commands (hamlib, doors, allowed senders, logger switches). The hub ends through loop.exitNow
 * rather than the destructor, with an exit cleanup that closes the three serial ports.
 */
#include "hub/app/HubApplication.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "Version.h"
#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/app/MainSettingsLoader.h"
#include "hub/controller/units/UnitModels.h"
#include "hub/core/CommandLine.h"
#include "platform/FileReplace.h"
#include "platform/HubPaths.h"

namespace kolt {

// Members are built in their declaration order, so a part handed another part must come after it.
// librarySetup_'s lambda reads settings_ on every call and divides whole milliseconds, so 2500 ms
// gives 2 seconds.
HubApplication::HubApplication(HubPlatform platform, HubOptions options)
    : platform_(platform),
      options_(std::move(options)),
      ini_(HubPaths{options_.home}.settingsFile()),
      boxes_(platform_.dialogs, antennaWindow_),
      timers_(platform_.loop),
      trace_(state_, platform_.loop, options_.home, mainWindow_.txtRX),
      portDirectory_(options_.home / "ports"),
      ports_{platform_.serialPorts.createSerialPort(), platform_.serialPorts.createSerialPort(),
             platform_.serialPorts.createSerialPort()},
      display_(state_, mainWindow_, antennaWindow_),
      controllerPorts_(state_, mainWindow_, rotorSetup_, antennaWindow_, timers_, trace_,
                       platform_.serialPorts, ports_, boxes_, platform_.processes, ini_,
                       ToolLaunch{options_.programFolder, options_.home, options_.portDir}),
      link_(state_, mainWindow_, timers_, trace_, ports_, controllerPorts_, display_,
            platform_.loop),
      pointing_(state_, settings_, mainWindow_, antennaWindow_, timers_, trace_, link_, boxes_),
      library_(trace_, platform_.loop, platform_.rotators),
      librarySetup_(rotorSetup_, ini_, platform_.rotators, boxes_, portDirectory_,
                    [this] { return settings_.azRefreshMs / 1000; }),
      memories_(state_, settings_, ini_, antennaWindow_, timers_, pointing_, boxes_,
                platform_.loop),
      antennas_(state_, ini_, antennaWindow_, display_, boxes_),
      windowControl_(state_, ini_, mainWindow_, antennaWindow_, digital_, timers_, display_,
                     memories_, antennas_, controllerPorts_),
      emulator_(state_, settings_, ini_, EmulationControls::of(mainWindow_), virtualDialog_,
                timers_, trace_, pointing_, link_, platform_.virtualPort),
      virtualPort_(state_, settings_, ini_, VirtualPortControls::of(mainWindow_), virtualDialog_,
                   trace_, boxes_, platform_.loop, platform_.virtualPort, emulator_),
      server_(state_, settings_, ini_, TcpServerControls::of(mainWindow_), ipDialog_, pointing_,
              link_, platform_.network, platform_.loop, boxes_, trace_),
      rotctl_(state_, settings_, ini_, ipDialog_, pointing_, link_, platform_.network,
              platform_.loop, boxes_, trace_),
      n1mm_(settings_, ini_, mainWindow_.chkN1MM, ipDialog_, pointing_, platform_.network, trace_,
            boxes_),
      dxlog_(settings_, ini_, ipDialog_, pointing_, platform_.network, trace_, boxes_),
      autoFocus_(ini_, antennaWindow_, ipDialog_, platform_.processes, boxes_),
      directoryFile_(HubPaths{options_.home}.directoryFile()),
      remote_(state_, directoryFile_, RemoteSiteControls::of(mainWindow_), rotorSetup_,
              antennaWindow_, display_, timers_, pointing_, link_, platform_.network,
              platform_.loop, boxes_, remoteDialog_),
      winTest_(state_, ini_, mainWindow_.chkWT, antennaWindow_, ipDialog_, pointing_, link_,
               platform_.network, platform_.loop, trace_, boxes_, remote_),
      ddeItems_(state_, mainWindow_, pointing_, link_, boxes_, trace_, platform_.loop),
      nova_(state_, settings_, ini_, antennaWindow_, timers_, pointing_, trace_, boxes_,
            platform_.loop, platform_.dde),
      board_(state_, ini_, mainWindow_, antennaWindow_, link_, display_, trace_, platform_.loop,
             noParallelPort_),
      calibration_(board_, boxes_, platform_.loop),
      web_(state_, settings_, ini_, ipDialog_, pointing_, link_, platform_.network, platform_.loop,
           trace_) {
    tray1_.tip = "KOLTVCOM 1";
    // Runs once every part exists and before start(), so that no event reaches an unset handler.
    wireHandlers();
    // The hub ends at once, with no destructor: a port closed here takes its
    // lock file with it instead of leaving it in the system's lock folder.
    platform_.loop.addExitCleanup([this, alive = alive_] {
        // The lambda holds its own copy of alive_; the destructor clears the flag, so a cleanup
        // run after destruction touches nothing.
        if (!*alive) return;
        // The azimuth, elevation and combo ports, all three created in the initialiser list.
        for (const auto* control : {&ports_.MSComAz, &ports_.MSComEL, &ports_.MSComcombo})
            (*control)->close();
    });
}

// The remote client goes before the link that hands it commands.
HubApplication::~HubApplication() {
    *alive_ = false;
    link_.setRemoteTransport(nullptr);
    // The library rotator pointer set in wireHandlers is cleared for the same reason.
    link_.setLibraryRotator(nullptr);
}

void HubApplication::wireHandlers() {
    // Both settings files report read or write problems through one path.
    for (SettingsFile* file : {&ini_, &directoryFile_})
        file->onProblem = [this](const std::string& text) { reportSettingsProblem(text); };
    mainWindow_.chkGraphic.onClick = [this] { graphicBoxClicked(); };
    // Closing the main window only hides it to the tray and answers false.
    mainWindow_.form.onCloseRequest = [this] {
        hideMainWindowToTray();
        return false;
    };
    mainWindow_.onTabChange = [this](int from, int to) { tabChanged(from, to); };
    mainWindow_.cmdSave.onClick = [this] { saveButtonClicked(); };
    tray1_.onLeftButton = [this] { trayLeftButton(); };
    tray1_.onRestore = [this] { hideMainWindowToTray(); };
    antennaWindow_.mnuExit.onClick = [this] { exitHub(); };
    antennaWindow_.form.onCloseRequest = [this] { return closeAntennaWindow(); };
    controllerPorts_.hooks.refreshAntennaLayout = [this] {
        // A model whose row does not report busy gets its busy state from the movement instead.
        display_.setBusyFromMovement(!modelRow(state_.model).reportsBusy);
        windowControl_.modelApplied();
        link_.showReach();  // the title follows the model's axes at once
        board_.modelApplied();
    };
    // A raw pointer to a sibling member; both live as long as this object.
    pointing_.setBoard(&board_);
    controllerPorts_.hooks.boardAxesChosen = [this] { board_.axesChosen(); };
    controllerPorts_.hooks.configureBoard = [this] { calibration_.open(); };
    board_.hooks.refreshModel = [this] { controllerPorts_.applyModel(); };
    // WinTest hears the board's position at each of its ticks.
    board_.hooks.ticked = [this] { winTest_.announce(); };
    controllerPorts_.hooks.stopBothAxes = [this] {
        pointing_.stop(Axis::Azimuth);
        pointing_.stop(Axis::Elevation);
    };
    // quitting is set before the exit so that any late settings problem goes to the console, not
    // to a box.
    controllerPorts_.hooks.endHub = [this] {
        state_.quitting = true;
        platform_.loop.exitNow(0);
    };
    timers_.TmrDelayVirtual->setHandler([this] {
        // Stopping first makes the delay timer fire only once.
        timers_.TmrDelayVirtual->stop();
        createVirtualPort();
    });
    // Asked each time it is needed, so the answer follows the port as it is now.
    controllerPorts_.activeVirtualPortName = [this] { return virtualPort_.activeName(); };
    controllerPorts_.virtualPortDialogList = &virtualDialog_.cmbCOM;
    antennaWindow_.mnuVirtualPort.enabled = true;
    antennaWindow_.mnuVirtualPort.onClick = [this] { virtualPort_.openDialog(); };
    antennaWindow_.mnuDdeNova.enabled = true;
    antennaWindow_.mnuDdeNova.onClick = [this] { nova_.switchLink(); };
    antennaWindow_.mnuDebugDde.enabled = true;
    antennaWindow_.mnuDebugDde.onClick = [this] { nova_.debugClicked(); };
    antennaWindow_.mnuTcpIp.enabled = true;
    // Both the rotctl and web settings are shown in the shared ipDialog_ before the server opens
    // it.
    antennaWindow_.mnuTcpIp.onClick = [this] {
        rotctl_.showSettings();
        web_.showSettings();
        server_.openDialog();
    };
    // The dialog's Save stores the rotctl door's frame first: a port that is
    // no port keeps the dialog open with nothing stored.
    ipDialog_.cmdSave.onClick = [this] {
        if (!rotctl_.saveDialog()) return;
        server_.saveDialog();
        web_.saveDialog();
        // The auto-focus menu is redrawn last, after every door's settings are stored.
        autoFocus_.showMenu();
    };
    timers_.TmrTcp->setHandler([this] {
        server_.upkeep();
        // The remote state is shown on each tick only for models that use a remote site.
        if (modelRow(state_.model).remoteSite) remote_.showState();
    });
    link_.setRemoteTransport(&remote_);
    pointing_.hooks.giveFocusBack = [this] { autoFocus_.activateLogger(); };
    n1mm_.hooks.closed = [this] { remote_.forgetLastRemote(); };
    // N1MM and DXLog take their messages from one listener.
    n1mm_.shareListenerWith(dxlog_);
    winTest_.hooks.switched = [this] {
        autoFocus_.showMenu();
        // The window control learns the WinTest state before the dial caption is redrawn.
        windowControl_.winTestLinkOn = winTest_.enabled();
        windowControl_.setDialCaption();
    };
    controllerPorts_.hooks.modelChosen = [this] {
        // The WinTest matrix is refreshed first; then the library rotator is opened or closed to
        // match the new model.
        winTest_.refreshMatrix();
        followModelWithLibrary();
    };
    link_.setLibraryRotator(&library_);
    library_.hooks.position = [this](double az, double el) { link_.takeLibraryPosition(az, el); };
    library_.hooks.reachChanged = [this] { link_.showReach(); };
    library_.hooks.opened = [this](const LibraryRange& range) {
        // The name is the maker and the model name joined by one space.
        state_.libraryRotatorName = range.maker + " " + range.name;
        state_.libraryElevation = range.elevation;
        // Limits the range supplies are written only where the settings file has none, and the
        // model is then applied again.
        writeMissingLimits(ini_, range);
        controllerPorts_.applyModel();
    };
    controllerPorts_.hooks.setupShown = [this] { librarySetup_.show(); };
    controllerPorts_.hooks.setupSaving = [this] {
        // Another model's Save leaves the Hamlib rows as they were.
        const int chosen = rotorSetup_.cmbModel.listIndex;
        // Short-circuits: librarySetup_.save() runs only when Hamlib is chosen, and its answer
        // decides whether the Save goes on.
        return chosen != static_cast<int>(RotatorModel::Hamlib) || librarySetup_.save();
    };
    controllerPorts_.hooks.setupSaved = [this] {
        // A saved setup reopens the library with the new settings only if the model uses it.
        if (modelRow(state_.model).libraryRotator) library_.open(librarySetup_.settings());
    };
    remote_.hooks.refreshLayout = [this] { controllerPorts_.applyModel(); };
}

const std::vector<HubApplication::StartStep>& HubApplication::startSteps() {
    // Built once; the order is the start order. "initial values" must come first, "command line"
    // before "rotator link", "first start" before "main settings", and "paths" before "virtual
    // port component". Each step reads what an earlier one set.
    static const std::vector<StartStep> steps = {
        {"initial values", &HubApplication::setInitialValues},
        {"command line", &HubApplication::readCommandLine},
        {"paths", &HubApplication::setPaths},
        {"first start", &HubApplication::checkFirstStart},
        {"lists", &HubApplication::fillLists},
        {"serial port scan", &HubApplication::scanSerialPorts},
        {"antenna table", &HubApplication::loadAntennaTable},
        {"main settings", &HubApplication::loadMainSettings},
        {"remote sites", &HubApplication::loadRemoteSites},
        {"memory buttons", &HubApplication::loadMemoryButtons},
        {"board settings", &HubApplication::loadBoard},
        {"version trace", &HubApplication::traceVersion},
        {"dial caption", &HubApplication::setDialCaption},
        {"tray icon", &HubApplication::showTrayIcon},
        {"virtual port component", &HubApplication::initVirtualPortComponent},
        {"config button", &HubApplication::disableConfigButton},
        {"rotator link", &HubApplication::openRotatorLink},
        {"board", &HubApplication::startBoard},
        {"main window placement", &HubApplication::placeMainWindow},
        {"main window hidden", &HubApplication::hideMainWindowWhenReady},
        {"model applied", &HubApplication::applyModelAndReport},
        {"antenna window", &HubApplication::showAntennaWindow},
        {"pending events", &HubApplication::letEventsRun},
        {"WinTest link", &HubApplication::openWinTestLink},
        {"antenna window layout", &HubApplication::layOutAntennaWindow},
        {"auto-parking countdown", &HubApplication::loadAutoParkingCountdown},
        {"virtual port", &HubApplication::createVirtualPortAtStart},
        {"DDE items", &HubApplication::serveDdeItems},
        {"DDE Nova", &HubApplication::loadDdeNova},
    };
    return steps;
}

void HubApplication::start() {
    // Runs before the hold, so stale temporaries are gone before any setting is read.
    tidySettingsFiles();
    // A first start writes some seventy defaults: to the file once, at the end.
    ini_.hold();
    for (const StartStep& step : startSteps()) {
        // The name is recorded before the step runs, so a step that fails is listed too.
        stepsRun_.push_back(step.name);
        // A failing step (a port, a language file, a logger link) must not stop the start.
        try {
            (this->*step.run)();
        } catch (const std::exception& e) {
            // Only exceptions derived from std::exception are caught here; the next step then
            // runs.
            trace_.logToMonitor(std::string("Start step '") + step.name + "' failed: " + e.what());
        }
    }
    ini_.release();
}

// A save killed half-way leaves its temporary file; and a file that holds
// passwords is the operator's to make private: said, never changed unasked.
void HubApplication::tidySettingsFiles() {
    const HubPaths paths{options_.home};
    // All three files lose stale temporaries, but only the two that hold passwords are checked for
    // reading by others.
    for (const auto& file : {paths.settingsFile(), paths.directoryFile(), paths.graphicsFile()})
        removeStaleTemporaries(file);
    for (const auto& file : {paths.settingsFile(), paths.directoryFile()}) {
        if (readableByOthers(file))
            trace_.tellOperator(file.string() +
                                " holds passwords and other users may read it: chmod 600 " +
                                file.string());
    }
}

// The box in the window, standard error without one, and the monitor: the
// operator must know that what is changed now will not be there next time.
void HubApplication::reportSettingsProblem(const std::string& text) {
    // Always logged to the monitor first, whether the hub is ending or not.
    trace_.logToMonitor(text);
    // Ending, the hub waits for nobody: a box would keep it running unseen.
    if (state_.quitting) {
        // The console hook may be unset, and then the text only reaches the monitor.
        if (trace_.operatorConsole) trace_.operatorConsole(text);
        return;
    }
    boxes_.message({text, "", MessageButtons::Ok, MessageIcon::Exclamation});
}

void HubApplication::setInitialValues() {
    // Back to defaults; firstStart_ stays false unless checkFirstStart sets it.
    state_ = RotatorState{};
    firstStart_ = false;
}

void HubApplication::readCommandLine() {
    // A value of 0 means no port was given; openRotatorLink relies on that.
    state_.commandLinePort = commandLinePortOf(options_.arguments);
}

void HubApplication::setPaths() {
    const HubPaths paths{options_.home};
    // Resolved from the command-line folder, the stored "Ports/Directory" and the home folder.
    portDirectory_ = PortDirectory(resolvePortDirectory(
        options_.portDir, ini_.readString("Ports", "Directory"), options_.home));
    platform_.serialPorts.setPortDirectory(portDirectory_);
    // The operator links devices into the home's own port folder, so a new
    // home has one; a folder elsewhere (a Wine prefix's) is not ours to make.
    const auto& dir = portDirectory_.directory();
    // True when every path element of home begins dir, so that dir is home or lies under it. Home
    // /h/kolt with dir /h/kolt/ports gives a match; dir /w/ports gives none.
    if (std::mismatch(options_.home.begin(), options_.home.end(), dir.begin(), dir.end()).first ==
        options_.home.end()) {
        std::error_code ec;
        // The error_code form reports failure in ec instead of throwing, and the step goes on.
        std::filesystem::create_directories(dir, ec);
    }
}

void HubApplication::checkFirstStart() {
    const std::string runonce = ini_.readString("General", "Runonce");
    // An absent key or a value of 1 marks a first start. Writing "0" below makes the next start an
    // ordinary one.
    if (runonce.empty() || readNumber(runonce) == 1) {
        firstStart_ = true;
        ini_.writeString("General", "Runonce", "0");
        // The port folder is a setting an operator may want to move, so a new
        // settings file shows it, relative to the home folder.
        if (ini_.readString("Ports", "Directory").empty())
            ini_.writeString("Ports", "Directory", "ports");
    }
}

void HubApplication::fillLists() {
    mainWindow_.cmbModel.clear();
    for (const char* caption : kModelCaptions)
        mainWindow_.cmbModel.addItem(caption);
    mainWindow_.cmbBoardAxes.clear();
    for (const char* caption : kBoardAxesCaptions)
        mainWindow_.cmbBoardAxes.addItem(caption);
    for (ListControl* list :
         {&mainWindow_.cmbCOM, &mainWindow_.cmbAzPort, &mainWindow_.cmbElPort}) {
        // "NONE" is put before the scanned ports in each of the three lists.
        list->items.insert(list->items.begin(), "NONE");
    }
    mainWindow_.cmdDelete.enabled = false;
    // The rotor setup is loaded after its lists are filled.
    rotorSetup_.load();
}

void HubApplication::scanSerialPorts() {
    controllerPorts_.scanPorts(PortListOwner::MainWindow);
}
void HubApplication::loadAntennaTable() {
    antennas_.load();
}

void HubApplication::loadMainSettings() {
    SettingsTargets targets{state_, settings_, timers_, mainWindow_, rotorSetup_, trace_};
    // On a first start the loader is told so through firstStart_, set by the previous step.
    kolt::loadMainSettings(ini_, targets, firstStart_);
    memories_.loadParkingCaptions();
    memories_.loadAutoParking();
    virtualDialog_.chkRunVCOM.value = state_.createAtStartup;
    // The virtual port dialog shows the values just loaded.
    virtualDialog_.cmbCOM.text = settings_.virtualPortName;
    server_.loadDialog();
    rotctl_.load();
    web_.showSettings();
    (void)web_.apply();
    n1mm_.loadSettings();
    dxlog_.loadSettings();
    autoFocus_.loadSettings();
    // Shown again now that the auto-focus settings are loaded.
    autoFocus_.showMenu();
}

void HubApplication::loadRemoteSites() {
    remote_.loadDirectory();
}
void HubApplication::loadMemoryButtons() {
    memories_.loadMemoryButtons();
}

void HubApplication::traceVersion() {
    const std::string line = std::string("Loading program, Ver: ") + kVersionText;
    // The same line opens each of the three trace files.
    for (const TraceChannel c :
         {TraceChannel::Azimuth, TraceChannel::Elevation, TraceChannel::VirtualPort}) {
        trace_.logToFile(c, line);
    }
}

void HubApplication::setDialCaption() {
    // The window control is loaded before its caption is set.
    windowControl_.ensureLoaded(firstStart_);
    windowControl_.setDialCaption();
}

void HubApplication::showTrayIcon() {
    tray1_.inTray = true;
}

void HubApplication::initVirtualPortComponent() {
    // Uses the same port folder the serial ports were given in setPaths.
    platform_.virtualPort.setPortDirectory(portDirectory_);
}

void HubApplication::disableConfigButton() {
    mainWindow_.cmdConfig.enabled = false;
}

void HubApplication::followModelWithLibrary() {
    // A model without a library rotator closes the library and clears libraryElevation.
    if (!modelRow(state_.model).libraryRotator) {
        library_.close();
        state_.libraryElevation = false;
        return;
    }
    // An open library stays as it is, so choosing the same kind of model again does not reopen it.
    if (!library_.opened()) library_.open(librarySetup_.settings());
}

// Three forms. Empty text returns a status line; "list" with optional words returns the matching
// models; any other text is parsed as library settings, which are stored and opened.
std::string HubApplication::hamlibCommand(const std::string& text) {
    const std::string_view words = trimmedText(text);
    if (words.empty()) {
        const LibrarySettings s = librarySetup_.settings();
        const RotatorReach r = library_.reach();
        // "live" when the reach is live, otherwise the reason the reach gives.
        const std::string state = r.live() ? "live" : r.why;
        return "Hamlib " + platform_.rotators.version() + ", model " + std::to_string(s.model) +
               (s.device.empty() ? "" : " on " + s.device) +
               (modelRow(state_.model).libraryRotator ? ": " + state
                                                      : " (the rotator model is another)") +
               "\n";
    }
    // "listx" matches neither test and is parsed as settings. substr(4) leaves "" for "list", or
    // the words with a leading space.
    if (words == "list" || words.starts_with("list ")) {
        const auto found = matchingModels(librarySetup_.models(), words.substr(4));
        std::string out;
        constexpr std::size_t kShown = 60;
        // At most 60 lines. With 75 matches, 60 are shown, followed by "15 more: ...".
        for (std::size_t i = 0; i < found.size() && i < kShown; ++i)
            out += libraryModelLine(found[i]) + "\n";
        if (found.size() > kShown)
            out += std::to_string(found.size() - kShown) + " more: add words to narrow the list\n";
        return out.empty() ? "no Hamlib model matches\n" : out;
    }
    std::string why;
    const auto chosen = librarySettingsFromText(
        words, readLibrarySettings(ini_, settings_.azRefreshMs / 1000), why);
    // On failure, why holds the parser's reason and nothing is stored.
    if (!chosen) return "hamlib: " + why + "\n";
    writeLibrarySettings(ini_, *chosen);
    // The chosen model is stored as Hamlib, whatever the current model is.
    ini_.writeString("Prosistel", "Model", std::to_string(static_cast<int>(RotatorModel::Hamlib)));
    if (modelRow(state_.model).libraryRotator) {
        library_.open(librarySetup_.settings());
    } else {
        // A non-library model is switched to Hamlib through the controller ports instead of
        // opening the library here.
        controllerPorts_.selectModel(static_cast<int>(RotatorModel::Hamlib));
    }
    std::string name;
    for (const LibraryModel& m : librarySetup_.models())
        if (m.number == chosen->model) name = " (" + m.maker + " " + m.name + ")";
    return "opening Hamlib model " + std::to_string(chosen->model) + name +
           (chosen->device.empty() ? "" : " on " + chosen->device) + "\n";
}

void HubApplication::openRotatorLink() {
    // Priority: a library model opens the library; a command-line port opens azimuth; the
    // remaining cases apply only with openPortsAtStartup.
    if (modelRow(state_.model).libraryRotator) {
        library_.open(librarySetup_.settings());
        return;
    }
    if (state_.commandLinePort != 0) {
        // The port is written into both lists and azimuth is opened, whether openPortsAtStartup is
        // set or not.
        const std::string port = std::to_string(state_.commandLinePort);
        mainWindow_.cmbAzPort.text = port;
        rotorSetup_.cmbAzPort.text = port;
        controllerPorts_.openAzimuthPort();
        return;
    }
    if (!state_.openPortsAtStartup) return;
    const ModelRow& row = modelRow(state_.model);
    // A remote site comes before a combo port, which comes before separate azimuth and elevation
    // ports.
    if (row.remoteSite) {
        connectRemoteSite();
    } else if (row.comboPort) {
        controllerPorts_.openComboPort();
    } else {
        if (row.azimuthPort) controllerPorts_.openAzimuthPort();
        if (row.elevationPort) controllerPorts_.openElevationPort();
    }
}

void HubApplication::connectRemoteSite() {
    remote_.connectRemote();
}

void HubApplication::placeMainWindow() {
    mainWindow_.tabIndex = 0;
    mainWindow_.form.centred = true;
}

void HubApplication::hideMainWindowWhenReady() {
    // The main window starts hidden only when ports and the virtual port both open at startup and
    // no startup error was recorded.
    if (state_.openPortsAtStartup && state_.createAtStartup && !state_.startupError) {
        mainWindow_.form.visible = false;
    }
}

void HubApplication::applyModelAndReport() {
    controllerPorts_.applyModel();
    trace_.logToMonitor("Init module");
}

void HubApplication::showAntennaWindow() {
    // Does nothing unless the graphic box is ticked; the antenna window then replaces the main
    // window.
    if (!mainWindow_.chkGraphic.value) return;
    antennaWindow_.form.visible = true;
    hideMainWindowToTray();
}

void HubApplication::letEventsRun() {
    // Two rounds of pending events, then pause(1) before the next step.
    platform_.loop.processEvents();
    platform_.loop.processEvents();
    platform_.loop.pause(1);
}

void HubApplication::openWinTestLink() {
    // Hidden until the link is switched on, which its settings may do now.
    for (MenuItem* m : {&antennaWindow_.mnuFocusWinTest, &antennaWindow_.mnuWinTestMessages,
                        &antennaWindow_.mnuWinTestSeparator, &antennaWindow_.mnuWinTestSetup}) {
        // All four WinTest menu items are hidden before the WinTest settings are loaded.
        m->visible = false;
    }
    winTest_.loadSettings();
    autoFocus_.showMenu();
}

void HubApplication::layOutAntennaWindow() {
    windowControl_.layOut();
    // The model is applied again once the layout is set.
    controllerPorts_.applyModel();
}

void HubApplication::loadAutoParkingCountdown() {
    // No parking before a tracking program has pointed the antenna once.
    state_.autoParkingIdle = settings_.autoParkingDelay;
}

void HubApplication::createVirtualPortAtStart() {
    // With a delay, the timer's handler from wireHandlers creates the port. A delay of 2000
    // creates it about 2000 ms later; 0 creates it now.
    if (!state_.createAtStartup) return;
    if (settings_.virtualDelayMs > 0) {
        timers_.TmrDelayVirtual->setInterval(settings_.virtualDelayMs);
        timers_.TmrDelayVirtual->start();
    } else {
        createVirtualPort();
    }
}

void HubApplication::createVirtualPort() {
    virtualPort_.createVirtualPort();
}

void HubApplication::serveDdeItems() {
    ddeItems_.start(platform_.dde);
}

void HubApplication::loadDdeNova() {
    nova_.load();
}

void HubApplication::loadBoard() {
    // Settings are loaded here; startBoard, a later step, starts the board.
    board_.loadSettings();
}

void HubApplication::startBoard() {
    board_.startSelected();
}

void HubApplication::hideMainWindowToTray() {
    mainWindow_.form.visible = false;
    // The second tray icon is taken away and the first one shown.
    tray2_.inTray = false;
    tray1_.inTray = true;
}

void HubApplication::graphicBoxClicked() {
    const bool on = mainWindow_.chkGraphic.value;
    // Stored at once, whether the box is ticked or not.
    ini_.writeString("Graphic", "Active", on ? "1" : "0");
    // The window control is loaded before the antenna window shows.
    if (on) windowControl_.ensureLoaded(firstStart_);
    antennaWindow_.form.visible = on;
    if (on) memories_.showMemoryButtons();
}

void HubApplication::trayLeftButton() {
    FormState& f = antennaWindow_.form;
    // A minimised antenna window is restored and shown; in any other state it is minimised.
    if (f.windowState == WindowState::Minimized) {
        f.windowState = WindowState::Normal;
        f.visible = true;
    } else {
        f.windowState = WindowState::Minimized;
    }
}

void HubApplication::tabChanged(int from, int to) {
    static constexpr std::array<int, MainWindow::kTabCount> helpContexts = {1600, 1100, 1200,
                                                                            1300, 1400, 1500};
    // to must be 0 to kTabCount-1, as it indexes the array directly. Tab 2 gives help context
    // 1200.
    mainWindow_.helpContext = helpContexts[static_cast<std::size_t>(to)];
    // Only leaving tab 1, 2 or 3 saves: 2 to 0 saves, 4 to 0 does not.
    if (from >= 1 && from <= 3) saveTabSettings();
}

void HubApplication::saveTabSettings() {
    // The tabs' keys belong to the features behind them.
    controllerPorts_.saveRotorTab();
    virtualPort_.saveMainTab();
    emulator_.saveMainTab();
    server_.saveMainTab();
    // The board model is saved only for models with board controls.
    if (modelRow(state_.model).boardControls) board_.saveModel();
}

void HubApplication::saveButtonClicked() {
    saveTabSettings();
    // The remote directory is read again after the save. Unlike hideMainWindowToTray, this leaves
    // the second tray icon alone.
    remote_.loadDirectory();
    tray1_.inTray = true;
    mainWindow_.form.visible = false;
}

bool HubApplication::closeAntennaWindow() {
    // Answers false when quick exit is off; otherwise it ends the hub and answers true.
    if (!settings_.quickExit) return false;
    exitHub();
    return true;
}

void HubApplication::exitHub() {
    state_.quitting = true;
    // The window position is saved only in the normal state, not when minimised or maximised.
    if (antennaWindow_.form.windowState == WindowState::Normal) windowControl_.savePosition();
    windowControl_.saveDigitalPosition();
    // Ends at once; the exit cleanup added in the constructor closes the serial ports.
    platform_.loop.exitNow(0);
}

namespace {

// An open door with nothing stored reads "name: listening on where; allowed: <guard's list>
// (default); refused: N". A closed one shows "off" and the stored list or "(default)".
std::string doorLine(const std::string& name, bool open, const std::string& where,
                     const DoorGuard& guard, const std::string& stored) {
    std::string line = name + ": ";
    line += open ? "listening on " + where : std::string("off");
    line += "; allowed: ";
    line += open ? guard.senders().text() : (stored.empty() ? "(default)" : stored);
    if (stored.empty() && open) line += " (default)";
    return line + "; refused: " + std::to_string(guard.dropped()) + "\n";
}

std::string addressText(const std::string& address) {
    // An empty listen address means every address.
    return address.empty() ? "every address" : address;
}

}  // namespace

// One line for each of six doors. N1MM, DXLog and WinTest give their own stored sender lists;
// server, rotctl and web take theirs from settings_.
std::string HubApplication::doorsText() const {
    return doorLine("n1mm (N1MM, UDP " + settings_.n1mmUdpPort + ")", n1mm_.listening(),
                    addressText(n1mm_.listenAddress()), n1mm_.guard(), n1mm_.allowedSenders()) +
           doorLine("dxlog (DXLog, UDP)", dxlog_.listening(), addressText(dxlog_.listenAddress()),
                    dxlog_.guard(), dxlog_.allowedSenders()) +
           doorLine("wintest (WinTest, UDP)", winTest_.networkOpen(),
                    addressText(winTest_.listenAddress()), winTest_.guard(),
                    winTest_.allowedSenders()) +
           doorLine("server (control server, TCP " + settings_.tcpPort + ")", server_.listening(),
                    addressText(server_.effectiveAddress()), server_.guard(),
                    settings_.allowedSenders) +
           doorLine("rotctl (Hamlib rotctl, TCP " + settings_.rotctldPort + ")",
                    rotctl_.listening(), addressText(settings_.rotctldListenAddress),
                    rotctl_.guard(), settings_.rotctldAllowedSenders) +
           doorLine("web (web page and JSON API, TCP " + settings_.webPort + ")",
                    web_.listening(), addressText(settings_.webListenAddress), web_.guard(),
                    settings_.webAllowedSenders);
}

std::string HubApplication::allowSenders(const std::string& door, const std::string& senders) {
    std::string error;
    // An empty list skips parsing and restores the default. An unparsable list returns the
    // parser's error and changes no door.
    if (!senders.empty() && !SenderList::parse(senders, &error)) return error + "\n";
    if (door == "n1mm") {
        // N1MM, DXLog and WinTest keep their current listen address and change only the senders.
        n1mm_.setDoor(n1mm_.listenAddress(), senders);
    } else if (door == "dxlog") {
        dxlog_.setDoor(dxlog_.listenAddress(), senders);
    } else if (door == "wintest") {
        winTest_.setDoor(winTest_.listenAddress(), senders);
    } else if (door == "server") {
        server_.setAllowedSenders(senders);
    } else if (door == "rotctl") {
        rotctl_.setAllowedSenders(senders);
    } else if (door == "web") {
        web_.setAllowedSenders(senders);
    } else {
        // Unknown doors are listed, with nothing changed.
        return "no door " + door + ": n1mm, dxlog, wintest, server, rotctl or web\n";
    }
    return door + " allows " + (senders.empty() ? std::string("its default") : senders) +
           " from now on\n";
}

std::string HubApplication::switchLogger(const std::string& link, bool on) {
    // Off first, so that "on" also retries a link whose start failed.
    const auto flip = [on](CheckBox& box) {
        box.setValue(false);
        // A checkbox already on goes off and on again, which restarts its link.
        if (on) box.setValue(true);
    };
    std::string state;
    if (link == "n1mm") {
        flip(ipDialog_.chkN1MM);
        // Only N1MM and DXLog store their switch here; WinTest is switched through its checkbox
        // alone.
        ini_.writeString("N1MM", "Enabled N1MM feature", on ? "1" : "0");
        settings_.n1mmEnabled = on;
        if (n1mm_.listening()) state = "listening on UDP port " + std::to_string(n1mm_.port());
    } else if (link == "dxlog") {
        flip(ipDialog_.chkDXLog);
        ini_.writeString("DXLog", "Enabled DXLog feature", on ? "1" : "0");
        settings_.dxlogEnabled = on;
        if (dxlog_.listening()) state = "listening on UDP port " + std::to_string(dxlog_.port());
    } else if (link == "wintest") {
        flip(ipDialog_.chkWT);
        if (winTest_.networkOpen()) state = "on the WinTest network";
    } else {
        return "no logger link " + link + ": n1mm, dxlog or wintest\n";
    }
    if (!on) return link + " is off\n";
    // "On" with no listening state means the start failed, and its error was reported elsewhere.
    if (state.empty()) return link + " is not listening: see the error above\n";
    return link + " is on, " + state + "\n";
}

}  // namespace kolt
