/*
 * Connects the hub to a WinTest UDP network. It loads and saves the [WT] settings, opens and
 * closes the socket, turns incoming lines into rotator moves or remote-site switches, and
 * broadcasts each enabled band antenna's heading on a timer. The constructor calls wire(), which
 * attaches every form, socket and timer handler; those handlers then drive openNetwork and
 * closeNetwork, the dialogs and handleLine. Incoming lines pass the DoorGuard before handleLine
 * sees them. tmrWT_ runs only while the socket is open and calls announce, while the watchdog
 * reopens a network that has gone quiet. bands_, sites_ and the text fields form the working copy:
 * the dialogs edit it, and saveDialog writes it out and then reloads it.
 */
#include "hub/loggers/WinTestLink.h"

#include <algorithm>
#include <cstdio>

#include "common/NumericText.h"
#include "common/TextForms.h"
#include "hub/controller/units/UnitModels.h"

namespace kolt {

namespace {

// The section for the link's own keys. The rotor name is the one exception: saveSettings writes it
// under "Antenna Setup".
constexpr const char* kSection = "WT";
// The remote-site directory's entries, "REMOTO 1" to "REMOTO 100".
constexpr int kDirectorySites = 100;
// The band numbers of the matrix's columns, 10 m to 80 m.
constexpr std::array<int, kMatrixColumns> kColumnBands = {9, 7, 5, 3, 2};
// Index-aligned with kColumnBands. These names build the settings keys, such as "10m Antenna", and
// the band-change trace text.
constexpr std::array<const char*, kMatrixColumns> kColumnNames = {"10m", "15m", "20m", "40m",
                                                                  "80m"};

// A flag is on only when its leading number is exactly 1. Any other number reads as off.
bool isOn(const std::string& text) {
    return leadingNumber(text) == 1;
}

// Zero-pads to three digits: 7 becomes "007" and 245 stays "245".
std::string threeDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", value);
    return buffer;
}

// Empty when the text is not numeric or toWholeInt16 gives nothing. For example, "12" gives 12 and
// "abc" gives nothing.
std::optional<int> wholeField(const std::string& text) {
    if (!isNumericText(text)) return std::nullopt;
    if (const auto v = toWholeInt16(readNumber(text))) return *v;
    return std::nullopt;
}

}  // namespace

// Folds by at most one turn: 370 becomes 10 and -20 becomes 340, but 800 becomes 440. The input
// must lie within -360 to 719 for the result to fall in 0 to 359.
int wrapAzimuth(int azimuth) {
    if (azimuth >= 360) azimuth -= 360;
    if (azimuth < 0) azimuth += 360;
    return azimuth;
}

// Keeps references to the hub's objects, so all of them must outlive the link. remoteSites is held
// as a pointer.
WinTestLink::WinTestLink(RotatorState& state, SettingsFile& ini, CheckBox& settingsBox,
                         AntennaWindow& antennaWindow, IpSetupDialog& ipDialog,
                         PointingPort& pointing, const ControllerLink& link, Network& network,
                         EventLoop& loop, TraceLog& trace, Dialogs& dialogs,
                         RemoteSites& remoteSites)
    : state_(state),
      ini_(ini),
      settingsBox_(settingsBox),
      antenna_(antennaWindow),
      ip_(ipDialog),
      pointing_(pointing),
      link_(link),
      loop_(loop),
      trace_(trace),
      dialogs_(dialogs),
      remote_(&remoteSites),
      wt_(network),
      network_(network),
      guard_("WinTest", DoorGuard::Default::Station, trace),
      tmrWT_(loop.createTimer()),
      watchdog_(loop.createTimer()) {
    // Handlers are attached before any timer or socket can call in.
    wire();
    // The hub ends at once: the network is left as the monitor's unload leaves it.
    loop.addExitCleanup([this, alive = alive_] {
        // The cleanup checks *alive first, which the destructor sets to false, so after the link
        // is gone it does nothing more. It also skips when the monitor never loaded, because
        // openNetwork always loads the monitor first.
        if (!*alive || !monitorLoaded_) return;
        winTestChannel("Windows Hook messaging uninstalled");
        closeNetwork();
    });
}

WinTestLink::~WinTestLink() {
    *alive_ = false;
    // Clears every callback that captures this, so timers and the socket cannot call into a
    // destroyed link.
    tmrWT_->setHandler(nullptr);
    watchdog_->setHandler(nullptr);
    wt_.onLine = nullptr;
}

void WinTestLink::wire() {
    wt_.onLine = [this](const std::string& line, const std::string& sender) {
        // A line the guard refuses never reaches handleLine, so it is neither counted for the
        // watchdog nor shown.
        if (guard_.admit(sender, "message")) handleLine(line, sender);
    };
    tmrWT_->setHandler([this] { announce(); });
    // The interval is set here, but the watchdog does not start. loadMonitor or ticking
    // ChkAutoOpen starts it.
    watchdog_->setInterval(60000);
    watchdog_->setHandler([this] { watchdogTick(); });
    ip_.chkWT.onClick = [this] { boxClicked(ip_.chkWT, settingsBox_); };
    settingsBox_.onClick = [this] { boxClicked(settingsBox_, ip_.chkWT); };
    ip_.cmdWTConfig.onClick = [this] {
        // Records that the dialog came from IP Setup, which is hidden meanwhile, so closeDialog
        // can show IP Setup again.
        fromIpDialog_ = true;
        ip_.form.visible = false;
        openDialog();
    };
    antenna_.mnuWinTestSetup.onClick = [this] {
        fromIpDialog_ = false;
        openDialog();
    };
    antenna_.mnuWinTestMessages.enabled = true;
    antenna_.mnuWinTestMessages.onClick = [this] {
        // Loading first means the first toggle also starts the watchdog when its box is ticked.
        loadMonitor();
        monitor_.form.visible = !monitor_.form.visible;
        antenna_.mnuWinTestMessages.checked = monitor_.form.visible;
    };
    monitor_.form.onCloseRequest = [this] {
        monitor_.form.visible = false;
        antenna_.mnuWinTestMessages.checked = false;
        return true;
    };
    monitor_.ButtonOpenNetwork.onClick = [this] { openNetwork(); };
    monitor_.ButtonCloseNetwork.onClick = [this] { closeNetwork(); };
    monitor_.cmdClear.onClick = [this] {
        monitor_.txtData.clear();
        received_ = 0;
    };
    monitor_.ChkAutoOpen.onClick = [this] {
        if (monitor_.ChkAutoOpen.value) {
            watchdog_->start();
        } else {
            watchdog_->stop();
        }
        ini_.writeString(kSection, "Traffic Monitor", monitor_.ChkAutoOpen.value ? "1" : "0");
    };
    dialog_.cmdSave.onClick = [this] { saveDialog(); };
    dialog_.cmdCancel.onClick = [this] { cancelDialog(); };
    dialog_.form.onCloseRequest = [this] {
        closeDialog();
        return true;
    };
    dialog_.form.onActivate = [this] {
        // Captions are reapplied on each activation, so a language change in the settings shows
        // the next time the dialog is activated.
        dialog_.helpTopic = 1550;
        dialog_.applyCaptions(leadingNumber(ini_.readString("General", "language")) == 2);
    };
    dialog_.CheckWT.onClick = [this] { checkMatrix(); };
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        for (std::size_t r = 0; r < kMatrixRows; ++r) {
            // A column holds one site at most.
            dialog_.ChkB[c][r].onClick = [this, c, r] {
                // Unticking does nothing, so a column may end up with no site at all. Ticking a
                // box clears the other rows of the same column.
                if (!dialog_.ChkB[c][r].value) return;
                for (std::size_t other = 0; other < kMatrixRows; ++other) {
                    if (other != r) dialog_.ChkB[c][other].value = false;
                }
            };
        }
    }
    for (std::size_t i = 0; i < kLoggerBandCount; ++i)
        dialog_.Command1[i].onClick = [this, i] { openAntennaDialog(i); };
    antennaDialog_.cmdDefault.onClick = [this] {
        // Default resets only the form. bands_ changes only when OK is pressed.
        antennaDialog_.txtOffset.text = "0";
        antennaDialog_.chkBidirectional.value = false;
    };
    antennaDialog_.cmdCancel.onClick = [this] { antennaDialog_.form.visible = false; };
    antennaDialog_.cmdOK.onClick = [this] { antennaOk(); };
    antennaDialog_.form.onCloseRequest = [this] {
        antennaDialog_.form.visible = false;
        return true;
    };
    antennaDialog_.form.onActivate = [this] {
        antennaDialog_.applyCaptions(leadingNumber(ini_.readString("General", "language")) == 2);
    };
}

// Either box switches the link; the other shows the same.
void WinTestLink::boxClicked(CheckBox& box, CheckBox& other) {
    // The other box is updated before enable or disable runs, so both boxes agree whatever the
    // outcome.
    other.value = box.value;
    if (box.value) {
        enable();
    } else {
        disable();
    }
}

void WinTestLink::enable() {
    enabled_ = true;
    ip_.cmdWTConfig.enabled = true;
    openNetwork();
    for (MenuItem* m :
         {&antenna_.mnuWinTestMessages, &antenna_.mnuWinTestSeparator, &antenna_.mnuWinTestSetup}) {
        // Enabling shows and enables the menu items. Disabling only hides them.
        m->visible = true;
        m->enabled = true;
    }
    // Stored as on even when this open failed: the next start tries again.
    ini_.writeString(kSection, "Enabled WT feature", "1");
    // Both enable and disable fire hooks.switched only after the flag is written.
    fireEvent(hooks.switched);
}

void WinTestLink::disable() {
    enabled_ = false;
    ip_.cmdWTConfig.enabled = false;
    closeAndForget();
    for (MenuItem* m :
         {&antenna_.mnuWinTestMessages, &antenna_.mnuWinTestSeparator, &antenna_.mnuWinTestSetup})
        m->visible = false;
    ini_.writeString(kSection, "Enabled WT feature", "0");
    fireEvent(hooks.switched);
}

void WinTestLink::setDoor(const std::string& address, const std::string& senders) {
    // The new address and senders are stored at once. The socket is reopened only if it is already
    // open; a closed network picks them up at its next open.
    listenAddress_ = address;
    allowedSenders_ = senders;
    ini_.writeString(kSection, "Listen IP Address", listenAddress_);
    ini_.writeString(kSection, "Allowed Senders", allowedSenders_);
    if (wt_.isOpen()) openNetwork();
}

// UDP_WT_Close: the matrix connects afresh at the next band message.
void WinTestLink::closeAndForget() {
    closeNetwork();
    remote_->forgetLastRemote();
}

void WinTestLink::winTestChannel(const std::string& text) {
    trace_.logToFile(TraceChannel::WinTest, text);
}

// The monitor is made when it is first needed; the watchdog starts with it.
void WinTestLink::loadMonitor() {
    // Later calls return here, so this path starts the watchdog at most once.
    if (monitorLoaded_) return;
    monitorLoaded_ = true;
    winTestChannel("Windows Hook messaging installed");
    if (monitor_.ChkAutoOpen.value) watchdog_->start();
}

void WinTestLink::openNetwork() {
    loadMonitor();
    // Clears the monitor log on every open, including the watchdog's forced reopen.
    monitor_.txtData.clear();
    // Closing an open socket first makes a reopen apply the new address, port and sender list.
    if (wt_.isOpen()) closeNetwork();
    const auto port = toWholeInt32(leadingNumber(port_));
    std::optional<SocketError> error;
    // The port text's leading number must be 1 to 65535. "9871" passes, while "0" or "70000"
    // produce an error without touching the socket.
    if (!port || *port < 1 || *port > 65535) {
        error = SocketError{0, "\"" + port_ + "\" is not a port number"};
    } else {
        // The allowed senders are configured against the current interface addresses on each open.
        guard_.configure(allowedSenders_, network_.interfaceAddresses());
        error = wt_.open(broadcast_, static_cast<std::uint16_t>(*port), listenAddress_);
        if (error) error->description += ", UDP port " + std::to_string(*port);
    }
    const auto heard = parseIpAddress(listenAddress_);
    // Each warning is told once: the loopback warning once per run, and the broadcast warning once
    // per distinct broadcast address.
    if (!error && heard && isLoopback(*heard) && !toldLoopback_) {
        toldLoopback_ = true;
        guard_.tell("WinTest: listening on " + listenAddress_ +
                    ": WinTest on other machines is not heard (set [WT] Listen IP Address to "
                    "this machine's LAN address, or 0.0.0.0 for every address)");
    }
    if (!error && !wt_.canSend() && toldUnresolved_ != broadcast_) {
        toldUnresolved_ = broadcast_;
        guard_.tell("WinTest: the broadcast address \"" + broadcast_ +
                    "\" does not resolve: the hub hears the WinTest network but announces "
                    "nothing (set [WT] Broadcast Address to the network's broadcast address)");
    }
    if (error) {
        dialogs_.message(
            {"Error on Open WT Network\r\n\r\nError Description: " + error->description, ""});
        enabled_ = false;
        // A failed open stores the feature as off. When enable called this, its own write that
        // follows sets the flag back to on.
        ini_.writeString(kSection, "Enabled WT feature", "0");
        return;
    }
    winTestChannel("Open WT Network");
    monitor_.ButtonOpenNetwork.enabled = false;
    monitor_.ButtonCloseNetwork.enabled = true;
    // Announcements only while the network is open: an idle hub keeps no
    // timer running for a link that is off.
    tmrWT_->setInterval(intervalSeconds_ * 1000);
    tmrWT_->start();
}

void WinTestLink::closeNetwork() {
    // Does nothing when the socket is already closed, so the buttons and the log line change only
    // on a real close.
    if (!wt_.isOpen()) return;
    wt_.close();
    tmrWT_->stop();
    winTestChannel("Close WT Network");
    monitor_.ButtonOpenNetwork.enabled = true;
    monitor_.ButtonCloseNetwork.enabled = false;
}

void WinTestLink::watchdogTick() {
    // Acts on every eleventh tick. With the 60000 interval set in wire, that is about every eleven
    // minutes.
    if (++watchdogTicks_ < 11) return;
    watchdogTicks_ = 0;
    if (!wt_.isOpen()) return;
    // Any line received since the last check counts as traffic. Equal counts mean silence, so the
    // network is closed and reopened.
    if (received_ != watchdogSeen_) {
        watchdogSeen_ = received_;
        return;
    }
    winTestChannel("Close WT Network by inactivity event");
    closeNetwork();
    // Events are processed on both sides of a short pause, so the close is handled before the
    // reopen.
    loop_.processEvents();
    loop_.pause(100);
    loop_.processEvents();
    openNetwork();
    winTestChannel("Forced to Open WT Network");
}

void WinTestLink::monitorAppend(const std::string& text) {
    winTestChannel(text);
    monitor_.txtData.append(text, loop_.localNow());
}

void WinTestLink::handleLine(const std::string& line, const std::string& sender) {
    sender_ = sender;
    // Counts up to 99999 and then restarts at 0, which keeps the caption's count within five
    // digits.
    received_ = received_ >= 99999 ? 0 : received_ + 1;
    // WinTest writes its names in the Windows code page; the hub keeps UTF-8.
    std::vector<std::string> f = wtcom::fields(line);
    for (std::string& field : f)
        field = windows1252ToUtf8(field);
    // Pads missing fields as empty strings and drops any past kMaxFields. Indexing f[5] below
    // relies on kMaxFields being at least 6.
    f.resize(wtcom::kMaxFields);
    const bool setAzimuth = f[0] == "SETAZIMUTH:";
    // SETAZIMUTH lines are always shown. Other lines are shown only when the filter is off.
    if (setAzimuth || !monitor_.chkWtFilter.value)
        monitorAppend(tracedText(windows1252ToUtf8(line)));
    const auto azimuth = wholeField(f[5]);
    // A command needs server commands on, and field 5 numeric, between 0 and 360, and a whole
    // 16-bit value. For example, "370" is ignored.
    if (serverCommands_ && setAzimuth && isNumericText(f[5]) && readNumber(f[5]) >= 0 &&
        readNumber(f[5]) <= 360 && azimuth) {
        // AUTO commands work on every model. Commands by name work only on a model that is not a
        // remote site.
        if (f[3] == "AUTO") {
            if (const auto band = wholeField(f[4])) commandAuto(*band, *azimuth, f[1]);
        } else if (!modelRow(state_.model).remoteSite) {
            if (f[3] == "ANTENNA" || f[3] == "ROTATOR" || f[3] == "GROUP")
                commandByName(f[3], f[4], *azimuth, f[1]);
        }
    }
    // Only STATUS lines whose station field equals station_ drive bandChange, and only on a
    // remote-site model with auto band change on.
    if (autoBandChange_ && modelRow(state_.model).remoteSite && f[0] == "STATUS:" &&
        f[1] == station_) {
        if (const auto band = wholeField(f[4])) bandChange(*band);
    }
    monitor_.form.caption = "WtCommunicator Module. RX Msgs: " + std::to_string(received_);
}

void WinTestLink::pointTo(int azimuth) {
    // The action is reported only when the pointing port accepts the move. sender_ is the address
    // of the line being handled.
    if (!pointing_.point(Axis::Azimuth, azimuth)) return;
    guard_.tellAction("turned to " + std::to_string(azimuth), sender_);
}

void WinTestLink::commandAuto(int band, int azimuth, const std::string& station) {
    const std::string from = tracedText(station);
    trace_.logToMonitor("UDP RX WT - Band:" + std::to_string(band) +
                        " Preset:" + std::to_string(azimuth) + ", from Station: " + from);
    winTestChannel("Command from " + from + " - Band:" + std::to_string(band) +
                   " Preset:" + std::to_string(azimuth));
    for (std::size_t i = 0; i < kLoggerBandCount; ++i) {
        // The first band with a matching number ends the search, and a disabled band ends it
        // without moving. The offset is subtracted: preset 10 with offset 30 gives
        // wrapAzimuth(-20) = 340.
        if (kBandNumbers[i] != band) continue;
        if (bands_[i].enabled) pointTo(wrapAzimuth(azimuth - bands_[i].offset));
        return;
    }
}

void WinTestLink::commandByName(const std::string& kind, const std::string& name, int azimuth,
                                const std::string& station) {
    const std::string preset = " Preset:" + std::to_string(azimuth);
    const std::string shown = tracedText(name);
    const std::string from = ", from Station: " + tracedText(station);
    if (kind == "ANTENNA") {
        trace_.logToMonitor("UDP RX WT - Ant:" + shown + preset);
    } else if (kind == "ROTATOR") {
        trace_.logToMonitor("UDP RX WT - Ant:" + shown + preset + from);
    } else {
        trace_.logToMonitor("UDP RX WT - Stack:" + shown + preset + from);
    }
    winTestChannel("Command from " + tracedText(station) + " - Ant:" + shown + preset);
    if (kind == "ANTENNA") {
        // Every band antenna of that name, enabled or not; no offset.
        for (const BandAntenna& b : bands_) {
            if (b.name == name) pointTo(azimuth);
        }
    } else if (kind == "ROTATOR") {
        // ROTATOR matches the rotator's own name and GROUP matches the stack name. Neither applies
        // an offset.
        if (name == state_.rotorName) pointTo(azimuth);
    } else if (name == stack_) {
        pointTo(azimuth);
    }
}

// Nothing rather than a stale or invented heading while the hub cannot know
// where the rotator points.
void WinTestLink::announce() {
    const auto named = [](const std::string& name) {
        return wtcom::quoted(utf8ToWindows1252(name));
    };
    if (!enabled_ || !wt_.isOpen() || !link_.reach().live()) return;
    // Each enabled band sends one line carrying its band number, its heading plus its offset, and
    // the raw heading. For example, a rotator at 350 with offset 20 sends "010" and "350".
    const int rotator = antennaBearing(state_);
    for (std::size_t i = 0; i < kLoggerBandCount; ++i) {
        const BandAntenna& b = bands_[i];
        if (!b.enabled) continue;
        wt_.send("READAZIMUTH: " + wtcom::quoted("ROTATOR") + " " + wtcom::quoted("") + " " +
                 named(stack_) + " " + named(state_.rotorName) + " " + named(b.name) + " " +
                 std::to_string(kBandNumbers[i]) + " " +
                 threeDigits(wrapAzimuth(rotator + b.offset)) + " " + threeDigits(rotator));
    }
}

void WinTestLink::bandChange(int bandNumber) {
    // column stays kMatrixColumns when no column has that band, and the message is then ignored.
    std::size_t column = kMatrixColumns;
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        if (kColumnBands[c] == bandNumber) column = c;
    }
    if (column == kMatrixColumns) return;
    const int site = sites_[column];
    if (site == -1) {
        // A column with no site forgets the last remote, so the next band that has a site connects
        // afresh.
        remote_->forgetLastRemote();
        return;
    }
    // The same site, already connected or on its way, needs nothing. The same site in any other
    // state is reconnected.
    if (remote_->lastRemoteIndex() == site) {
        const SocketState s = remote_->connectionState();
        if (s == SocketState::Connected || s == SocketState::ResolvingHost ||
            s == SocketState::Connecting)
            return;
    }
    connectToRemote(site);
    winTestChannel(std::string("Command - Band change to remote ") + kColumnNames[column] + ": " +
                   std::to_string(site));
}

void WinTestLink::connectToRemote(int index) {
    remote_->selectSite(index);
    // An open or pending connection is dropped first. The two event passes let the disconnect be
    // processed before reconnecting.
    if (remote_->connectionState() != SocketState::Closed) {
        remote_->disconnect();
        loop_.processEvents();
        loop_.processEvents();
    }
    if (index != -1) remote_->connectRemote();
}

void WinTestLink::loadSettings() {
    // Through text, a missing or empty key takes its default and has that default written back.
    const auto text = [this](const std::string& key, const std::string& defaultText) {
        std::string value = ini_.readString(kSection, key);
        if (value.empty()) {
            value = defaultText;
            ini_.writeString(kSection, key, value);
        }
        return value;
    };
    station_ = text("Network Station", "STN1");
    // Clamped before it becomes a whole number: a hand-edited huge value too.
    const double interval = leadingNumber(text("Timer interval", blankNumberText(2)));
    // Keeps the interval within 1 to 10 seconds. For example, 0.5 becomes 1, 25 becomes 10, and
    // 3.7 becomes 3; each changed value is written back.
    intervalSeconds_ = static_cast<int>(std::clamp(interval, 1.0, 10.0));
    if (intervalSeconds_ != interval)
        ini_.writeString(kSection, "Timer interval", blankNumberText(intervalSeconds_));
    tmrWT_->setInterval(intervalSeconds_ * 1000);
    broadcast_ = text("Broadcast Address", "192.168.255.255");
    // Kept as stored, and where the network is heard.
    listenAddress_ = text("Listen IP Address", "127.0.0.1");
    // Allowed Senders has no default written, so empty stays empty.
    allowedSenders_ = ini_.readString(kSection, "Allowed Senders");
    port_ = text("Broadcast Port", "9871");
    repeater_ = isOn(text("Broadcast Repeater", "0"));
    (void)text("Traffic Monitor", "1");
    (void)text("WT program name", "WT.EXE");
    trace_stored_ = isOn(text("Trace", "0"));
    trace_.traceWtOn = isOn(text("Trace2", "0"));
    serverCommands_ = isOn(text("Rotor Server Commands", "0"));
    dialog_.ChkWTServer.value = serverCommands_;
    for (std::size_t i = 0; i < kLoggerBandCount; ++i) {
        bands_[i].enabled = isOn(text(std::string("Rotor Band ") + kLoggerBandCaptions[i], "0"));
        dialog_.ChkBand[i].value = bands_[i].enabled;
    }
    stack_ = ini_.readString(kSection, "Stack Name");
    // The stack name may be empty. An absent key is written as empty.
    if (stack_.empty()) ini_.writeString(kSection, "Stack Name", "");
    for (std::size_t i = 0; i < kLoggerBandCount; ++i)
        bands_[i].name =
            text(std::string("Rotor Name ") + kLoggerBandCaptions[i], kLoggerBandCaptions[i]);
    for (std::size_t i = 0; i < kLoggerBandCount; ++i) {
        const std::string band = kLoggerBandCaptions[i];
        bands_[i].offset =
            toWholeInt16(leadingNumber(text("Rotor " + band + " Offset", "0"))).value_or(0);
    }
    for (std::size_t i = 0; i < kLoggerBandCount; ++i) {
        const std::string band = kLoggerBandCaptions[i];
        bands_[i].bidirectional = isOn(text("Rotor " + band + " Birectional", "0"));
    }
    autoBandChange_ = isOn(text("Auto Band change", "0"));
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        const std::string value =
            ini_.readString(kSection, std::string(kColumnNames[c]) + " Antenna");
        // A missing key means no site. A number outside 0 to kDirectorySites - 1 also becomes -1.
        const int site = value.empty() ? -1 : toWholeInt16(leadingNumber(value)).value_or(-1);
        // A position the directory does not have is no site.
        sites_[c] = site >= 0 && site < kDirectorySites ? site : -1;
    }
    const std::string enabled = ini_.readString(kSection, "Enabled WT feature");
    if (enabled.empty()) ini_.writeString(kSection, "Enabled WT feature", "0");
    // The boxes, the config button and the setup menu follow the stored flag. The network is not
    // opened here.
    const bool on = isOn(enabled);
    ip_.chkWT.setValue(on);
    settingsBox_.setValue(on);
    ip_.cmdWTConfig.enabled = on;
    antenna_.mnuWinTestSetup.visible = on;
    antenna_.mnuWinTestSetup.enabled = on;
}

void WinTestLink::saveSettings() {
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    ini_.writeString(kSection, "Network Station", station_);
    ini_.writeString(kSection, "Broadcast Address", broadcast_);
    ini_.writeString(kSection, "Broadcast Port", port_);
    ini_.writeString(kSection, "Listen IP Address", listenAddress_);
    ini_.writeString(kSection, "Allowed Senders", allowedSenders_);
    // The rotor name goes to the Antenna Setup section, not to WT.
    ini_.writeString("Antenna Setup", "Rotor Name", state_.rotorName);
    ini_.writeString(kSection, "Broadcast Repeater", flag(repeater_));
    ini_.writeString(kSection, "Rotor Server Commands", flag(serverCommands_));
    for (std::size_t i = 0; i < kLoggerBandCount; ++i)
        ini_.writeString(kSection, std::string("Rotor Band ") + kLoggerBandCaptions[i],
                         flag(bands_[i].enabled));
    ini_.writeString(kSection, "Auto Band change", flag(autoBandChange_));
    for (std::size_t c = 0; c < kMatrixColumns; ++c)
        ini_.writeString(kSection, std::string(kColumnNames[c]) + " Antenna",
                         blankNumberText(sites_[c]));
    ini_.writeString(kSection, "Stack Name", stack_);
    for (std::size_t i = 0; i < kLoggerBandCount; ++i)
        ini_.writeString(kSection, std::string("Rotor Name ") + kLoggerBandCaptions[i],
                         bands_[i].name);
    for (std::size_t i = 0; i < kLoggerBandCount; ++i)
        ini_.writeString(kSection, std::string("Rotor ") + kLoggerBandCaptions[i] + " Offset",
                         blankNumberText(bands_[i].offset));
    for (std::size_t i = 0; i < kLoggerBandCount; ++i)
        ini_.writeString(kSection, std::string("Rotor ") + kLoggerBandCaptions[i] + " Birectional",
                         flag(bands_[i].bidirectional));
}

void WinTestLink::fillDialog() {
    dialog_.txtStation.text = station_;
    dialog_.txtBroadcast.text = broadcast_;
    dialog_.txtWTPort.text = port_;
    dialog_.txtListen.text = listenAddress_;
    dialog_.txtAllowed.text = allowedSenders_;
    dialog_.txtRotorName.text = state_.rotorName;
    dialog_.txtStackName.text = stack_;
    dialog_.chkRpt.value = repeater_;
    for (std::size_t i = 0; i < kLoggerBandCount; ++i) {
        dialog_.txtAntennaName[i].text = bands_[i].name;
        dialog_.ChkBand[i].value = bands_[i].enabled;
    }
    dialog_.ChkWTServer.value = serverCommands_;
    matrixToDialog();
}

void WinTestLink::matrixToDialog() {
    const bool remote = modelRow(state_.model).remoteSite;
    // A model that is not a remote site has auto band change forced off in memory as well, and
    // CheckWT below shows it off.
    if (!remote) autoBandChange_ = false;
    for (Control* c :
         {static_cast<Control*>(&dialog_.CheckWT), static_cast<Control*>(&dialog_.Label8),
          static_cast<Control*>(&dialog_.FrameBandas)})
        c->visible = remote;
    dialog_.form.height = remote ? 9372 : 4968;
    dialog_.CheckWT.value = autoBandChange_;
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        const int site = sites_[c];
        // Only sites 0 to 5 have a matrix row, so a stored site from 6 to 99 ticks nothing here.
        if (site >= 0 && site < static_cast<int>(kMatrixRows))
            dialog_.ChkB[c][static_cast<std::size_t>(site)].value = true;
    }
    for (std::size_t r = 0; r < kMatrixRows; ++r)
        dialog_.lbR[r].caption = r < 5 ? remote_->siteName(static_cast<int>(r)) : std::string();
    checkMatrix();
}

void WinTestLink::refreshMatrix() {
    // Only a visible dialog is refilled.
    if (dialog_.form.visible) matrixToDialog();
}

void WinTestLink::checkMatrix() {
    const bool on = dialog_.CheckWT.value;
    dialog_.FrameBandas.enabled = on;
    dialog_.LblInfo.enabled = on;
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        dialog_.lblRemoto[r].enabled = on;
        dialog_.lbR[r].enabled = on;
        for (std::size_t c = 0; c < kMatrixColumns; ++c)
            dialog_.ChkB[c][r].enabled = on;
    }
}

void WinTestLink::openDialog() {
    fillDialog();
    dialogs_.showWindow(dialog_.form);
}

bool WinTestLink::validate() {
    const auto refuse = [this](const std::string& text) {
        dialogs_.message({text, "", MessageButtons::Ok, MessageIcon::Critical});
        return false;
    };
    // Names of enabled bands are checked for blanks and for matching any other band's name,
    // whether that band is enabled or not.
    if (dialog_.txtRotorName.text.empty()) return refuse("The Rotator name can not be blank!");
    for (std::size_t i = 0; i < kLoggerBandCount; ++i) {
        if (!dialog_.ChkBand[i].value) continue;
        const std::string& name = dialog_.txtAntennaName[i].text;
        if (name.empty()) return refuse("The antenna name can not be blank!");
        for (std::size_t j = 0; j < kLoggerBandCount; ++j) {
            if (j != i && dialog_.txtAntennaName[j].text == name)
                return refuse("The antenna name must be unique in a WT network!");
        }
    }
    const bool anyBand = std::any_of(dialog_.ChkBand.begin(), dialog_.ChkBand.end(),
                                     [](const CheckBox& b) { return b.value; });
    // With no band ticked on a non-remote model, band 0 is ticked and named "10m" if blank. Save
    // still stops, so the user sees the change.
    if (!anyBand && !modelRow(state_.model).remoteSite) {
        dialog_.ChkBand[0].value = true;
        if (dialog_.txtAntennaName[0].text.empty()) dialog_.txtAntennaName[0].text = "10m";
        return refuse(
            "You must have al least, one antenna enabled!\r\n10m Antenna has been enabled");
    }
    return true;
}

void WinTestLink::saveDialog() {
    if (!validate()) return;
    // This is decided before the fields are copied, because afterwards they would always match.
    const bool reopen =
        dialog_.txtBroadcast.text != broadcast_ || dialog_.txtWTPort.text != port_ ||
        dialog_.txtListen.text != listenAddress_ || dialog_.txtAllowed.text != allowedSenders_;
    listenAddress_ = dialog_.txtListen.text;
    allowedSenders_ = dialog_.txtAllowed.text;
    for (std::size_t i = 0; i < kLoggerBandCount; ++i)
        bands_[i].name = dialog_.txtAntennaName[i].text;
    station_ = dialog_.txtStation.text;
    broadcast_ = dialog_.txtBroadcast.text;
    port_ = dialog_.txtWTPort.text;
    state_.rotorName = dialog_.txtRotorName.text;
    stack_ = dialog_.txtStackName.text;
    serverCommands_ = dialog_.ChkWTServer.value;
    for (std::size_t i = 0; i < kLoggerBandCount; ++i)
        bands_[i].enabled = dialog_.ChkBand[i].value;
    // The matrix: a column's first ticked row, top to bottom.
    sites_.fill(-1);
    autoBandChange_ = dialog_.CheckWT.value;
    for (std::size_t c = 0; c < kMatrixColumns; ++c) {
        for (std::size_t r = 0; r < kMatrixRows; ++r) {
            if (dialog_.ChkB[c][r].value) {
                sites_[c] = static_cast<int>(r);
                break;
            }
        }
    }
    // Saving and then reloading runs every value through loadSettings' clamping and defaults. For
    // example, a blank station name comes back as STN1.
    saveSettings();
    loadSettings();
    fireEvent(hooks.switched);  // the dial shows the rotator's name
    // Reopens only when the broadcast address, port, listen address or sender list changed and the
    // link is on.
    if (reopen && enabled_) openNetwork();
    closeDialog();
}

void WinTestLink::cancelDialog() {
    // Reloading discards the dialog's edits, including antenna offsets accepted with OK but not
    // yet saved.
    loadSettings();
    fillDialog();
    closeDialog();
}

void WinTestLink::closeDialog() {
    antennaDialog_.form.visible = false;
    // Shows IP Setup again only when the dialog was opened from it.
    if (fromIpDialog_) ip_.form.visible = true;
    fromIpDialog_ = false;
    dialogs_.hideWindow(dialog_.form);
}

void WinTestLink::openAntennaDialog(std::size_t band) {
    // The band index is kept so that OK writes back to the same antenna.
    antennaDialog_.band = band;
    antennaDialog_.txtOffset.text = std::to_string(bands_[band].offset);
    antennaDialog_.chkBidirectional.value = bands_[band].bidirectional;
    antennaDialog_.form.visible = true;
    antennaDialog_.form.activate();
}

// The values reach the settings file with the WinTest dialog's Save.
void WinTestLink::antennaOk() {
    // The offset must be numeric and fit 16 bits. For example, "-15" is stored as -15, while "ab"
    // shows a warning and leaves the dialog open.
    const auto offset = wholeField(antennaDialog_.txtOffset.text);
    if (!offset) {
        dialogs_.message({"The antenna offset must be a whole number of degrees.", "",
                          MessageButtons::Ok, MessageIcon::Exclamation});
        return;
    }
    BandAntenna& b = bands_[antennaDialog_.band];
    b.offset = static_cast<std::int16_t>(*offset);
    b.bidirectional = antennaDialog_.chkBidirectional.value;
    antennaDialog_.form.visible = false;
}

}  // namespace kolt
