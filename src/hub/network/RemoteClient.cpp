/*
 * Connects the hub as a TCP client to a remote site picked from a directory, and turns that
 * station's reports into the rotator state and display. wire() runs once, from the constructor,
 * and hooks the socket events, both timers and every menu, list, button and dialog control to
 * methods here. connectRemote resolves the active entry's target and opens the socket; connected()
 * resets the per-connection report state, starts the poll and sends a greeting; each arrival
 * appends to rx_, the remote unit codec cuts it into events, and apply() dispatches them.
 * showState, driven by an outside tick, paints the title and ring from the socket state, rearms
 * auto-connect while closed and shows reach while connected. The dialog edits directory entries in
 * memory through showEntry and keepFields, and Save or Cancel reloads them from the file.
 */
#include "hub/network/RemoteClient.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/Angles.h"
#include "common/CommandText.h"
#include "common/Events.h"
#include "common/NumericText.h"
#include "hub/controller/units/UnitModels.h"

namespace kolt {

namespace {

// Ring colours: red for closed, error or not live, white while connecting, green once connected.
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kWhite{255, 255, 255};
}  // namespace

// The references are held, not owned; only the socket is created here. wire() runs last because
// its handlers capture this and reach members set above.
RemoteClient::RemoteClient(RotatorState& state, SettingsFile& directoryFile,
                           RemoteSiteControls controls, RotorSetup& rotorSetup,
                           AntennaWindow& antennaWindow, AntennaDisplay& display, HubTimers& timers,
                           PointingControl& pointing, ControllerLink& link, Network& network,
                           EventLoop& loop, Dialogs& dialogs, RemoteSiteDialog& dialog)
    : state_(state),
      file_(directoryFile),
      controls_(controls),
      setup_(rotorSetup),
      antenna_(antennaWindow),
      display_(display),
      timers_(timers),
      pointing_(pointing),
      link_(link),
      network_(network),
      loop_(loop),
      dialogs_(dialogs),
      dialog_(dialog),
      WinsockClient_(network.createTcpSocket()) {
    wire();
}

// The timers, the link and the socket's owner outlive nothing of this module.
RemoteClient::~RemoteClient() {
    // Every handler set in wire() captures this, so the socket events and timer handlers are
    // cleared before the object goes away.
    WinsockClient_->setEvents({});
    timers_.TmrRaspBerry->setHandler(nullptr);
    timers_.TmrAutoCnxIP->setHandler(nullptr);
}

void RemoteClient::wire() {
    TcpSocket::Events e;
    e.connected = [this] { connected(); };
    e.dataArrival = [this](std::size_t) { dataArrived(); };
    e.closed = [this] {
        // The remote station ended it: the next state tick shows it.
        timers_.TmrRaspBerry->stop();
        WinsockClient_->close();
    };
    WinsockClient_->setEvents(std::move(e));
    timers_.TmrRaspBerry->setHandler([this] { poll(); });
    // One-shot: the handler stops its own timer before trying, so each start yields one attempt;
    // showState starts it again while the socket stays closed.
    timers_.TmrAutoCnxIP->setHandler([this] {
        timers_.TmrAutoCnxIP->stop();
        connectRemote();
    });

    // Each site menu item connects to its own fixed directory index, captured by value.
    for (int i = 0; i < kRemoteSiteItems; ++i)
        antenna_.mnuRemotoIP[static_cast<std::size_t>(i)].onClick = [this, i] { connectTo(i); };
    antenna_.mnuConnect.enabled = true;
    antenna_.mnuDirectory.enabled = true;
    antenna_.mnuDisconnect.onClick = [this] { disconnect(); };
    antenna_.mnuDirectory.onClick = [this] { openDialog(); };
    antenna_.cmdAntA_B.onClick = [this] { switchAntenna(); };
    // Both site lists share one handler, keyed by their own listIndex, which counts named entries
    // only.
    for (ListControl* list : {&controls_.cmbIP, &setup_.lstRemoteSites})
        list->onClick = [this, list] { selectRemote(list->listIndex); };
    for (Button* b : {&controls_.cmdConnect, &setup_.cmdConnect})
        b->onClick = [this] { connectRemote(); };
    for (Button* b : {&controls_.cmdRemoteConfig, &setup_.cmdRemoteConfig})
        b->onClick = [this] { openDialog(); };

    dialog_.cmdPrev.onClick = [this] { dialogStep(-1); };
    dialog_.cmdNext.onClick = [this] { dialogStep(1); };
    // The dialog's fields are kept first so that targetOf, reached through connectTo, reads the
    // edited values and not the stored ones.
    dialog_.cmdConnect.onClick = [this] {
        keepFields();
        connectTo(dialog_.index);
    };
    dialog_.cmdDisconnect.onClick = [this] { disconnect(); };
    // Reloading after the save refreshes the menu captions and both lists from what was just
    // written.
    dialog_.cmdSave.onClick = [this] {
        keepFields();
        saveDirectory();
        loadDirectory();
        dialogs_.hideWindow(dialog_.form);
    };
    // Prev, Next and Connect write dialog fields straight into directory_, so Cancel discards
    // those edits by reloading the file; closing the form does the same and returns true.
    const auto cancel = [this] {
        loadDirectory();
        dialogs_.hideWindow(dialog_.form);
    };
    dialog_.cmdCancel.onClick = cancel;
    dialog_.form.onCloseRequest = [cancel] {
        cancel();
        return true;
    };
}

// A site menu item is shown only for a named entry, and its caption changes only then. The whole
// Remote menu follows the model row's remoteSite flag.
void RemoteClient::loadDirectory() {
    directory_.load(file_);
    for (int i = 0; i < kRemoteSiteItems; ++i) {
        const RemoteSite& site = directory_.sites[static_cast<std::size_t>(i)];
        MenuItem& item = antenna_.mnuRemotoIP[static_cast<std::size_t>(i)];
        item.visible = !site.name.empty();
        if (!site.name.empty()) item.caption = site.name;
    }
    antenna_.mnuRemote.visible = modelRow(state_.model).remoteSite;
    fillLists();
}

// Both lists are rebuilt from the named entries. listIndex is taken before addItem, so it is the
// active entry's position among named ones: names at entries 0 and 2 with entry 2 active give
// listIndex 1.
void RemoteClient::fillLists() {
    for (ListControl* list : {&controls_.cmbIP, &setup_.lstRemoteSites}) {
        list->clear();
        for (const RemoteSite& site : directory_.sites) {
            if (site.name.empty()) continue;
            if (&site == &directory_.activeSite())
                list->listIndex = static_cast<int>(list->items.size());
            list->addItem(site.name);
        }
        list->text = directory_.activeSite().name;
    }
    antenna_.cmdAntA_B.visible =
        modelRow(state_.model).remoteSite && directory_.activeSite().hasSecond;
}

void RemoteClient::saveDirectory() {
    directory_.save(file_);
}

// A position with no named entry behind it gives -1 and changes nothing. The file holds the index
// one-based: entry 2 is written as "3", which load reads back as 2.
void RemoteClient::selectRemote(int listPosition) {
    // The list holds the named entries only: its position names the entry.
    const int index = directory_.indexOfNamed(listPosition);
    if (index < 0) return;
    directory_.active = static_cast<std::int16_t>(index);
    file_.writeString("Remote", "Active", std::to_string(index + 1));
    fillLists();
}

// The socket must be Closed before connectRemote will connect; otherwise that call only
// disconnects. So an open socket is closed and the event loop run, letting the close settle first.
void RemoteClient::connectTo(int index) {
    directory_.active = static_cast<std::int16_t>(std::clamp(index, 0, RemoteDirectory::kStored));
    file_.writeString("Remote", "Active", std::to_string(directory_.active + 1));
    fillLists();
    if (WinsockClient_->state() != SocketState::Closed) {
        disconnect();
        loop_.processEvents();
    }
    connectRemote();
}

// The same call toggles: only Closed goes on to connect, states from Open to Error disconnect, and
// the remaining states (listening, pending, resolved, closing) do nothing.
void RemoteClient::connectRemote() {
    switch (WinsockClient_->state()) {
        case SocketState::Closed:
            break;
        case SocketState::Open:
        case SocketState::ResolvingHost:
        case SocketState::Connecting:
        case SocketState::Connected:
        case SocketState::Error:
            disconnect();
            return;
        default:
            return;
    }
    // The target is either antenna of the active entry; its offset, name, elevation flag and
    // password are taken now, and the password answers a later prompt.
    lastRemoteIndex_ = directory_.active;
    timers_.TmrAutoCnxIP->stop();
    const RemoteSite& site = directory_.activeSite();
    target_ = directory_.targetOf(site);
    pointing_.setRemoteOffset(target_.offset);
    display_.setRemoteSiteName(target_.name);
    state_.remoteHasElevation = site.hasElevation != 0;
    remotePassword_ = site.password;
    antenna_.AG_Az.connectionColour = kGreen;
    const std::optional<std::string> address = network_.resolveHost(target_.host);
    // A failed lookup, an empty address or a port outside 1..65535 stops here. The range check
    // lets the 16-bit cast below keep the port unchanged.
    if (!address || address->empty() || target_.port <= 0 || target_.port > 65535) {
        // Entries 1 to 6 say so; the state display shows the rest.
        if (directory_.active >= 0 && directory_.active <= 5) {
            dialogs_.message({site.name + " -> " + site.host, " Connecting Pb ", MessageButtons::Ok,
                              MessageIcon::Critical});
        }
        return;
    }
    WinsockClient_->connectToHost(*address, static_cast<std::uint16_t>(target_.port));
}

// A no-op when already closed. The event loop runs after the close so the close is handled before
// the caller goes on.
void RemoteClient::disconnect() {
    if (WinsockClient_->state() == SocketState::Closed) return;
    antenna_.AG_Az.connectionColour = kRed;
    timers_.TmrRaspBerry->stop();
    WinsockClient_->close();
    loop_.processEvents();
}

// Clearing the report state makes stationReach say "no report yet" until the first report;
// resetting drawnBearing forces the next redraw. The greeting goes on the link's azimuth channel
// as CR, then LF, then "O\r\n", each 100 ms apart.
void RemoteClient::connected() {
    stationSays_.reset();
    lastReportMs_.reset();
    showingNotLive_ = false;
    antenna_.form.caption = "TCP/IP: " + target_.name;
    state_.drawnBearing.reset();
    timers_.TmrRaspBerry->start();
    fireEvent(hooks.refreshLayout);
    link_.send("\r", LinkChannel::Azimuth);
    loop_.pause(100);
    link_.send("\n", LinkChannel::Azimuth);
    loop_.pause(100);
    link_.send("O\r\n", LinkChannel::Azimuth);
}

// Text is dropped while not connected, and the send result is ignored.
void RemoteClient::sendToStation(const std::string& text) {
    if (WinsockClient_->state() == SocketState::Connected) (void)WinsockClient_->send(text);
}

// Checked in this order: not connected gives closed; a status the station sent wins until its next
// report; no report yet gives silent; more than kReportsStaleMs without one gives silent with
// whole seconds, e.g. 4500 ms gives "for 4 s". Otherwise a default reach.
RotatorReach RemoteClient::stationReach() const {
    if (WinsockClient_->state() != SocketState::Connected)
        return RotatorReach::closed("the remote site is not connected");
    if (stationSays_) return *stationSays_;
    if (!lastReportMs_) return RotatorReach::silent("no report from the remote site yet");
    const std::int64_t quiet = loop_.elapsedMs() - *lastReportMs_;
    if (quiet > kReportsStaleMs) {
        return RotatorReach::silent("no report from the remote site for " +
                                    std::to_string(quiet / 1000) + " s");
    }
    return {};
}

// One azimuth poll per timer tick; a Reply restarts the timer, so the next poll comes a full
// period after the last answer.
void RemoteClient::poll() {
    sendToStation(remoteUnitCodec().poll(UnitAxis::Azimuth, UnitPhase::Normal, 0));
}

// rx_ keeps unfinished text across arrivals; the codec reads from it and applies the site offset
// through the context. Events are applied in the order read.
void RemoteClient::dataArrived() {
    if (WinsockClient_->state() != SocketState::Connected) return;
    rx_ += WinsockClient_->receiveAll();
    UnitReadContext context;
    context.siteOffset = target_.offset;
    std::vector<UnitEvent> events;
    remoteUnitCodec().read(UnitAxis::Azimuth, rx_, context, events);
    // The ring shows the connection's state, not each report: a colour that
    // flipped with every report would repaint the dial for nothing.
    for (const UnitEvent& e : events)
        apply(e);
}

// Returns early when both the flag and firmwareFlags[1] already agree, so a repeated model line
// does not refresh the layout.
void RemoteClient::showRemoteElevation(bool on) {
    if (on == state_.remoteHasElevation && on == (state_.firmwareFlags[1] == 1)) return;
    state_.firmwareFlags[1] = on ? 1 : 0;
    // The layout shows the elevation by this flag for the remote model.
    state_.remoteHasElevation = on;
    state_.elevationShown = elevationShownFor(state_);
    if (on) antenna_.mnuButton.checked = false;
    fireEvent(hooks.refreshLayout);
}

// The password sent is the one taken at connect time, not the dialog's current text. A status with
// flag set reads as closed, otherwise as silent, and it stands until takeReport clears it.
void RemoteClient::apply(const UnitEvent& e) {
    switch (e.kind) {
        case UnitEvent::Kind::Reply:
            // The station answers: the next poll a whole period from now.
            timers_.TmrRaspBerry->start();
            break;
        case UnitEvent::Kind::PasswordPrompt:
            link_.send(remotePassword_ + "\r\n", LinkChannel::Azimuth);
            break;
        case UnitEvent::Kind::ElevationAxis:
            // The latest model line is the answer: a station that was still
            // identifying its unit when this hub came sends it again.
            showRemoteElevation(e.flag);
            break;
        case UnitEvent::Kind::Report:
            takeReport(e.value, e.second);
            break;
        case UnitEvent::Kind::StationStatus:
            stationSays_ = e.flag ? RotatorReach::closed("the remote site says: " + e.text)
                                  : RotatorReach::silent("the remote site says: " + e.text);
            break;
        default:
            break;
    }
}

// Each report clears the station's status and stamps the time that stationReach measures staleness
// from. The azimuth is stored and labelled even when no elevation comes with it.
void RemoteClient::takeReport(int azimuth, std::optional<int> elevation) {
    stationSays_.reset();
    lastReportMs_ = loop_.elapsedMs();
    state_.azimuth = toInt16(azimuth);
    controls_.lblAZ.caption = std::to_string(azimuth);
    if (!elevation) return;
    // A station that never said it has an elevation axis shows it moving.
    if (*elevation != 0 && !state_.remoteHasElevation) showRemoteElevation(true);
    state_.elevation = toInt16(*elevation);
    state_.elevationReal = *elevation;
    state_.displayElevation = toInt16(*elevation);
    activeAntennaRecord(state_).rotorAzimuth = state_.azimuth;
    display_.updateAzimuth();
    // The elevation label and dial change only while firmwareFlags[1] is 1.
    if (state_.firmwareFlags[1] == 1) {
        controls_.lblEL.caption = std::to_string(*elevation);
        display_.updateElevation();
    }
}

namespace {

// What the window shows for each state of the connection; an empty caption
// leaves the title as it is, an absent colour the dial's ring.
struct StateDisplay {
    SocketState state;
    const char* caption;
    std::optional<Rgb> colour;
};

// One row for each socket state that showState looks up; a state with no row changes neither the
// title nor the ring.
constexpr std::array<StateDisplay, 10> kStateDisplay = {{
    {SocketState::Closed, "Disconnected", kRed},
    {SocketState::Open, "", kRed},
    {SocketState::Listening, "", std::nullopt},
    {SocketState::ConnectionPending, "Con. Pend.", kWhite},
    {SocketState::ResolvingHost, "", kWhite},
    {SocketState::HostResolved, "", kWhite},
    {SocketState::Connecting, "Connecting to ", kWhite},
    {SocketState::Connected, "", kGreen},
    {SocketState::Closing, "Closing", kRed},
    {SocketState::Error, "", kRed},
}};

}  // namespace

void RemoteClient::showState() {
    const SocketState s = WinsockClient_->state();
    for (const StateDisplay& d : kStateDisplay) {
        if (d.state != s) continue;
        if (*d.caption) {
            antenna_.form.caption = d.caption;
            // The Connecting caption ends in a blank so the target's name can follow it.
            if (s == SocketState::Connecting) antenna_.form.caption += target_.name;
        }
        if (d.colour) antenna_.AG_Az.connectionColour = *d.colour;
    }
    // While closed with openPortsAtStartup set, the auto-connect timer is rearmed when idle,
    // giving one retry per timer period.
    if (s == SocketState::Closed && state_.openPortsAtStartup && !timers_.TmrAutoCnxIP->isActive())
        timers_.TmrAutoCnxIP->start();
    // An error is closed here, so the next tick sees Closed and may retry.
    if (s == SocketState::Error) {
        timers_.TmrRaspBerry->stop();
        WinsockClient_->close();
    }
    // Runs after the table, so a connection with nothing live turns the green ring red.
    if (s == SocketState::Connected) showReach();
    showControls(s == SocketState::Closed);
}

// Connected but with nothing live to show: the title says why and the ring
// is red, as for a site that is not connected; the next report redraws the
// title.
void RemoteClient::showReach() {
    const RotatorReach reach = stationReach();
    if (!reach.live()) {
        showingNotLive_ = true;
        antenna_.form.caption = "TCP/IP: " + target_.name + ": " + reach.why;
        antenna_.AG_Az.connectionColour = kRed;
        return;
    }
    // Only the first live check after a not-live display resets the bearing and redraws; other
    // ticks return here without repainting.
    if (!showingNotLive_) return;
    showingNotLive_ = false;
    state_.drawnBearing.reset();
    display_.updateAzimuth();
}

// The connect buttons toggle their caption; site choice and Connect are allowed only while closed.
// The site menu items are re-enabled when closed but not disabled here.
void RemoteClient::showControls(bool closed) {
    const std::string& caption = closed ? captions.connect : captions.disconnect;
    controls_.cmdConnect.caption = caption;
    setup_.cmdConnect.caption = caption;
    controls_.cmbIP.enabled = closed;
    setup_.lstRemoteSites.enabled = closed;
    dialog_.cmdConnect.enabled = closed;
    dialog_.cmdDisconnect.enabled = !closed;
    antenna_.mnuDisconnect.enabled = !closed;
    if (closed) {
        for (MenuItem& item : antenna_.mnuRemotoIP)
            item.enabled = true;
    }
}

// Disconnecting and running events lets the socket reach Closed, so connectRemote connects rather
// than toggles. The button names the antenna not in use; useSecond is not saved, and load sets it
// false.
void RemoteClient::switchAntenna() {
    disconnect();
    loop_.processEvents();
    RemoteSite& site = directory_.activeSite();
    site.useSecond = !site.useSecond;
    antenna_.cmdAntA_B.caption = site.useSecond ? "Ant-A" : "Ant-B";
    connectRemote();
}

void RemoteClient::openDialog() {
    dialog_.helpTopic = 3300;
    showEntry(dialog_.index);
    dialogs_.showWindow(dialog_.form);
}

// A negative index shows entry 0. A model outside 0..6 is set to 6 in the entry itself, so the
// combo index below is in range.
void RemoteClient::showEntry(int index) {
    dialog_.index = index > RemoteDirectory::kStored ? 99 : std::max(index, 0);
    RemoteSite& s = directory_.sites[static_cast<std::size_t>(dialog_.index)];
    if (s.model < 0 || s.model > 6) s.model = 6;
    dialog_.fraSite.caption = captions.remoteMenu + ": " + std::to_string(dialog_.index + 1);
    dialog_.txtName.text = s.name;
    dialog_.txtIP.text = s.host;
    dialog_.txtPort.text = std::to_string(s.port);
    dialog_.txtOffset.text = std::to_string(s.offset);
    dialog_.txtPassword.text = s.password;
    dialog_.cmbModelo.listIndex = s.model;
    dialog_.cmbModelo.text = dialog_.cmbModelo.items[static_cast<std::size_t>(s.model)];
}

// Fields go into the in-memory entry only; the file changes on Save. A port that is not a number
// or lies outside 1..65535 becomes 0, so "70000" gives 0; a model outside 0..6 becomes 6.
void RemoteClient::keepFields() {
    RemoteSite& s = directory_.sites[static_cast<std::size_t>(dialog_.index)];
    s.name = dialog_.txtName.text;
    s.host = dialog_.txtIP.text;
    s.password = dialog_.txtPassword.text;
    const auto port = toWholeInt32(readNumber(dialog_.txtPort.text));
    s.port = port && *port > 0 && *port <= 65535 ? *port : 0;
    s.offset = wholeValue(readNumber(dialog_.txtOffset.text));
    const int model = dialog_.cmbModelo.listIndex;
    s.model = static_cast<std::int16_t>(model < 0 || model > 6 ? 6 : model);
    s.hasElevation = dialog_.optAzEl.value ? 1 : 0;
}

// Fields are kept before moving, so stepping does not lose edits; a step past 0 or kStored leaves
// the current entry shown.
void RemoteClient::dialogStep(int step) {
    keepFields();
    const int next = dialog_.index + step;
    if (next < 0 || next > RemoteDirectory::kStored) return;
    showEntry(next);
}

}  // namespace kolt
