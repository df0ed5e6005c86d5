/*
 * Serves Hamlib's NET rotctl protocol over TCP and is itself the RotctlRotator its sessions
 * command. acceptConnection admits a client past the DoorGuard and below a client limit and wraps
 * it in a Connection. The Connection hands each batch of bytes to its own RotctlSession with the
 * server as rotator, after setting the shared sender_ to its host so the rotator methods log who
 * asked. Those methods drive the pointing port and report the controller link's reach as their
 * status. A timer ends silent clients, and showSettings, apply and saveDialog keep the dialog, the
 * settings and the ini file in step.
 */
#include "hub/network/RotctlServer.h"

#include <algorithm>
#include <charconv>

#include "Version.h"
#include "common/NumericText.h"
#include "hub/controller/units/UnitModels.h"
#include "hub/network/ControlSession.h"

namespace kolt {

namespace {

// Digits only: "45 33" or "4533x" is a typing slip, not port 45 or 4533.
std::optional<std::uint16_t> portNumber(const std::string& text) {
    // from_chars takes no sign or blank, so "+4533", " 4533" and "" fail as well; 0 and 70000 are
    // refused by the range test.
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port == 0 || port > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

// Digits only, as a port, for a count of seconds.
std::optional<unsigned> secondsNumber(const std::string& text) {
    // No upper bound here: saveDialog caps the idle timeout at 86400.
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

}  // namespace

// One client and its dialogue.
class RotctlServer::Connection : public ServedClient {
  public:
    // Silence is counted from the connection, so a client that never sends anything is ended after
    // one timeout.
    Connection(RotctlServer& server, std::unique_ptr<TcpSocket> socket, std::string host)
        : ServedClient(std::move(socket)),
          server_(server),
          host_(std::move(host)),
          lastHeardMs_(server.loop_.elapsedMs()) {}

    std::int64_t lastHeardMs() const { return lastHeardMs_; }

  private:
    // sender_ is shared by all connections and set just before the session runs, so point, stop,
    // park and move log this client's host. The answer is written before end, so lines sent ahead
    // of a q in the same bytes are still answered.
    void arrived(std::string bytes) override {
        lastHeardMs_ = server_.loop_.elapsedMs();
        server_.sender_ = host_;
        const std::string answer = session_.receive(bytes, server_);
        if (!answer.empty()) write(answer);
        if (session_.ended()) end();
    }

    RotctlServer& server_;
    RotctlSession session_;
    std::string host_;
    std::int64_t lastHeardMs_;
};

// Only wires events: nothing listens until load, switchOn, boxClicked or saveDialog calls apply.
RotctlServer::RotctlServer(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                           IpSetupDialog& dialog, PointingPort& pointing, ControllerLink& link,
                           Network& network, EventLoop& loop, Dialogs& dialogs, TraceLog& trace)
    : state_(state),
      settings_(settings),
      ini_(ini),
      dialog_(dialog),
      pointing_(pointing),
      link_(link),
      network_(network),
      dialogs_(dialogs),
      loop_(loop),
      guard_("rotctl", DoorGuard::Default::Station, trace),
      server_(network.createTcpServer()),
      idleTimer_(loop.createTimer()),
      clients_(loop) {
    TcpServer::Events e;
    e.connectionRequest = [this](int id) { acceptConnection(id); };
    server_->setEvents(std::move(e));
    idleTimer_->setHandler([this] { closeIdleClients(); });
    wireDialog();
}

// Clears both handlers so no timer tick or connection request reaches a destroyed server.
RotctlServer::~RotctlServer() {
    idleTimer_->setHandler(nullptr);
    server_->setEvents({});
}

std::int64_t RotctlServer::idleTimeoutMs() const {
    // At least one second: 30 gives 30000 ms, and 0 or a negative setting gives 1000 ms.
    return std::int64_t{std::max(1, settings_.rotctldIdleSeconds)} * 1000;
}

// Hamlib's protocol has no login: a client that holds its place and says
// nothing would keep the door full for ever.
void RotctlServer::closeIdleClients() {
    const std::int64_t now = loop_.elapsedMs();
    const std::int64_t timeout = idleTimeoutMs();
    // next ends as the shortest time any kept client has left; with a 60 s timeout, clients silent
    // 45 s and 10 s have 15 s and 50 s left, so the timer next fires in 15 s.
    std::int64_t next = timeout;
    std::size_t closed = 0;
    for (const auto& c : clients_.all()) {
        const auto& connection = static_cast<Connection&>(*c);
        const std::int64_t silent = now - connection.lastHeardMs();
        if (silent >= timeout) {
            c->end();
            ++closed;
        } else {
            next = std::min(next, timeout - silent);
        }
    }
    if (closed > 0) {
        guard_.tellAction("closed " + std::to_string(closed) + " client" +
                              (closed == 1 ? "" : "s") + " silent for " +
                              std::to_string(timeout / 1000) + " s",
                          "the idle timeout");
    }
    // With no client the timer stops; acceptConnection starts it again for the next one.
    if (clients_.empty()) {
        idleTimer_->stop();
        return;
    }
    // Never sooner than one second, even when a client is only milliseconds from its limit.
    idleTimer_->setInterval(static_cast<int>(std::max<std::int64_t>(next, 1000)));
    idleTimer_->start();
}

// The guard is reconfigured at once, without listening anew.
void RotctlServer::setAllowedSenders(const std::string& senders) {
    settings_.rotctldAllowedSenders = senders;
    ini_.writeString("Rotctld", "Allowed Senders", senders);
    dialog_.txtRotctldAllowed.text = senders;
    guard_.configure(senders, network_.interfaceAddresses());
}

void RotctlServer::load() {
    showSettings();
    (void)apply();
}

// An empty address means all of them; an address with a colon is IPv6 and is bracketed, so "::1"
// with port 4533 gives "[::1]:4533".
std::string RotctlServer::where() const {
    const std::string port = std::to_string(port_);
    if (address_.empty()) return "every address, port " + port;
    if (address_.find(':') != std::string::npos) return "[" + address_ + "]:" + port;
    return address_ + ":" + port;
}

// Returns a status line in every case, and also shows a message for a bad port or a failed listen.
std::string RotctlServer::apply() {
    if (!settings_.rotctldEnabled) {
        stopListening();
        return "rotctl server: off";
    }
    const auto port = portNumber(settings_.rotctldPort);
    if (!port) {
        stopListening();
        const std::string text = "Hamlib rotctl server: \"" + settings_.rotctldPort +
                                 "\" is no port number (1 to 65535)";
        dialogs_.message({text, ""});
        return text;
    }
    // The guard is configured before the unchanged case returns, so a new sender list applies
    // without closing the listening socket.
    guard_.configure(settings_.rotctldAllowedSenders, network_.interfaceAddresses());
    if (listening_ && *port == port_ && settings_.rotctldListenAddress == address_)
        return "rotctl server: listening on " + where();
    stopListening();
    port_ = *port;
    address_ = settings_.rotctldListenAddress;
    if (const auto error = server_->listen(port_, address_)) {
        const std::string text =
            "Hamlib rotctl server: cannot listen on " + where() + ": " + error->description;
        dialogs_.message({text, ""});
        return text;
    }
    listening_ = true;
    const auto at = parseIpAddress(address_);
    // An empty address (every address), or anything that does not parse as a loopback address,
    // draws the warning.
    if (!at || !isLoopback(*at)) {
        guard_.tell("rotctl: listening on " + where() +
                    ": Hamlib's protocol has no password, so whoever reaches it can turn the "
                    "antenna; keep it on 127.0.0.1 unless the network is trusted");
    }
    return "rotctl server: listening on " + where();
}

std::string RotctlServer::switchOn(bool on) {
    settings_.rotctldEnabled = on;
    ini_.writeString("Rotctld", "Enabled", on ? "1" : "0");
    dialog_.chkRotctld.value = on;
    showSettings();
    return apply();
}

void RotctlServer::stopListening() {
    // Closes only a server that is not already closed, so it may be called any number of times.
    if (server_->state() != SocketState::Closed) server_->close();
    listening_ = false;
}

void RotctlServer::acceptConnection(int requestId) {
    std::unique_ptr<TcpSocket> socket = server_->accept(requestId);
    if (!socket) return;
    const std::string host = socket->remoteHost();
    if (!guard_.admit(host, "connection")) {
        socket->close();
        return;
    }
    // Below the program's descriptors, with room kept for its ports, files
    // and other doors.
    const std::size_t descriptors = network_.descriptorLimit();
    // With a limit of 1024 descriptors, room is 896; at 128 or below, room is 1.
    const std::size_t room = descriptors > 128 ? descriptors - 128 : 1;
    const std::size_t limit = std::min(kMaxClients, room);
    // A refused client gets one line before the close; the log hears of a full door only once
    // until a client is admitted again.
    if (clients_.size() >= limit) {
        (void)socket->send("Too many clients: " + std::to_string(limit) +
                           " are served at once; try again later\n");
        socket->close();
        if (!toldFull_) {
            toldFull_ = true;
            guard_.tell("rotctl: the door is full (" + std::to_string(limit) +
                        " clients); more are turned away until one leaves");
        }
        return;
    }
    // There was room: the next time it is full is news again.
    toldFull_ = false;
    clients_.add(std::make_shared<Connection>(*this, std::move(socket), host));
    // The first client after an idle spell starts the timer with a full timeout; a running timer
    // keeps its current, possibly shorter, interval.
    if (!idleTimer_->isActive()) {
        idleTimer_->setInterval(static_cast<int>(idleTimeoutMs()));
        idleTimer_->start();
    }
}

void RotctlServer::wireDialog() {
    dialog_.chkRotctld.onClick = [this] { boxClicked(); };
}

void RotctlServer::boxClicked() {
    // As the control server's box: the door opens or closes at once, on the
    // stored port and address; Save stores the box.
    settings_.rotctldEnabled = dialog_.chkRotctld.value;
    showSettings();
    (void)apply();
}

void RotctlServer::showSettings() {
    // The port text is cut to the box's maxLength; the eight port, address, sender and idle
    // controls below are enabled only while the server is on.
    dialog_.chkRotctld.value = settings_.rotctldEnabled;
    dialog_.txtRotctldPort.text = settings_.rotctldPort.substr(0, dialog_.txtRotctldPort.maxLength);
    dialog_.txtRotctldListen.text = settings_.rotctldListenAddress;
    dialog_.txtRotctldAllowed.text = settings_.rotctldAllowedSenders;
    dialog_.txtRotctldIdle.text = std::to_string(settings_.rotctldIdleSeconds);
    for (Control* c : {static_cast<Control*>(&dialog_.lblRotctldPort),
                       static_cast<Control*>(&dialog_.txtRotctldPort),
                       static_cast<Control*>(&dialog_.lblRotctldListen),
                       static_cast<Control*>(&dialog_.txtRotctldListen),
                       static_cast<Control*>(&dialog_.lblRotctldAllowed),
                       static_cast<Control*>(&dialog_.txtRotctldAllowed),
                       static_cast<Control*>(&dialog_.lblRotctldIdle),
                       static_cast<Control*>(&dialog_.txtRotctldIdle)}) {
        c->enabled = settings_.rotctldEnabled;
    }
}

bool RotctlServer::saveDialog() {
    // Every field is checked before anything is stored, so a refused save leaves the settings and
    // the ini file as they were; an empty sender list is accepted without parsing.
    if (!portNumber(dialog_.txtRotctldPort.text)) {
        dialogs_.message({"Hamlib rotctl server: the port must be a number from 1 to 65535", ""});
        return false;
    }
    const auto idle = secondsNumber(dialog_.txtRotctldIdle.text);
    if (!idle || *idle > 86400) {
        dialogs_.message(
            {"Hamlib rotctl server: the idle timeout must be from 1 to 86400 seconds", ""});
        return false;
    }
    std::string listError;
    if (!dialog_.txtRotctldAllowed.text.empty() &&
        !SenderList::parse(dialog_.txtRotctldAllowed.text, &listError)) {
        dialogs_.message({"Hamlib rotctl server: allowed senders: " + listError, ""});
        return false;
    }
    // Once validation passes, the method returns true even if apply then fails to listen; that
    // failure shows its own message.
    settings_.rotctldIdleSeconds = static_cast<std::int32_t>(*idle);
    settings_.rotctldAllowedSenders = dialog_.txtRotctldAllowed.text;
    ini_.writeString("Rotctld", "Idle Timeout", std::to_string(*idle));
    ini_.writeString("Rotctld", "Allowed Senders", settings_.rotctldAllowedSenders);
    settings_.rotctldEnabled = dialog_.chkRotctld.value;
    settings_.rotctldPort = dialog_.txtRotctldPort.text;
    // An empty box is the default, as the settings file reads it at the next
    // start: this machine only, never every address by accident.
    settings_.rotctldListenAddress = dialog_.txtRotctldListen.text.empty()
                                         ? kRotctldDefaultAddress
                                         : dialog_.txtRotctldListen.text;
    ini_.writeString("Rotctld", "Enabled", settings_.rotctldEnabled ? "1" : "0");
    ini_.writeString("Rotctld", "Port", settings_.rotctldPort);
    ini_.writeString("Rotctld", "Listen Address", settings_.rotctldListenAddress);
    showSettings();
    (void)apply();
    return true;
}

bool RotctlServer::elevationServed() const {
    return elevationShownFor(state_);
}

// A closed port or a remote site gone, or a unit or site that stopped
// answering: no tracker may take the last position for a live one, nor a
// command sent nowhere for one carried out.
RotctlStatus RotctlServer::linkStatus() const {
    // Closed gives RPRT -6 and Silent gives RPRT -5 in the reply.
    switch (link_.reach().state) {
        case RotatorReach::State::Closed:
            return RotctlStatus::InputOutput;
        case RotatorReach::State::Silent:
            return RotctlStatus::Timeout;
        case RotatorReach::State::Live:
            break;
    }
    return RotctlStatus::Ok;
}

RotctlLimits RotctlServer::limits() const {
    // Azimuth 0 to 360 and elevation 0 to 180, ends included, for set_pos; with no elevation
    // served, dump_state advertises max_el as 0.
    RotctlLimits l;
    l.minAzimuth = 0;
    l.maxAzimuth = 360;
    l.minElevation = 0;
    l.maxElevation = 180;
    l.elevation = elevationServed();
    return l;
}

RotctlStatus RotctlServer::position(RotctlPosition& position) const {
    // Filled in even when the link fails; rotctlAnswer prints the values only on Ok.
    position.azimuth = antennaBearing(state_);
    position.elevation = elevationServed() ? elevationAsShown(state_) : 0;
    return linkStatus();
}

RotctlStatus RotctlServer::point(double azimuth, double elevation) {
    // A tracking program is at work: no auto-parking under it.
    state_.autoParkingIdle = 0;
    guard_.tellAction(
        "azimuth to " + plainNumberText(azimuth) +
            (elevationServed() ? ", elevation to " + plainNumberText(elevation) : std::string()),
        sender_);
    // The target goes to the pointing port whatever the link's state, so an error status does not
    // mean nothing was sent.
    pointing_.point(Axis::Azimuth, azimuth);
    if (elevationServed()) pointing_.point(Axis::Elevation, elevation);
    return linkStatus();
}

RotctlStatus RotctlServer::stop() {
    guard_.tellAction("stop", sender_);
    pointing_.haltAll();
    return linkStatus();
}

RotctlStatus RotctlServer::park() {
    guard_.tellAction("park", sender_);
    pointing_.park();
    return linkStatus();
}

RotctlStatus RotctlServer::move(int direction, int) {
    // Only a unit that turns on its own until told to stop has manual
    // turns; the others are pointed to a place.
    if (link_.codec().turn(Turn::Left).empty()) return RotctlStatus::NotImplemented;
    using namespace rotctl_move;
    const struct {
        Turn turn;
        char letter;
        std::array<int, 3> directions;
    } turns[] = {{Turn::Left, 'L', {kLeft, kUpLeft, kDownLeft}},
                 {Turn::Right, 'R', {kRight, kUpRight, kDownRight}},
                 {Turn::Up, 'U', {kUp, kUpLeft, kUpRight}},
                 {Turn::Down, 'D', {kDown, kDownLeft, kDownRight}}};
    // A diagonal maps to two turns: kUpLeft (32) sends Left and Up, giving the letters "LU". Where
    // turn refuses Up, it sends only "L", and kUp alone ends with no letters and RPRT -1.
    std::string letters;
    for (const auto& t : turns) {
        if (std::find(t.directions.begin(), t.directions.end(), direction) == t.directions.end())
            continue;
        // Up or down on a rotator without an elevation is not sent.
        if (pointing_.turn(t.turn)) letters += t.letter;
    }
    if (letters.empty()) return RotctlStatus::InvalidArgument;
    guard_.tellAction("move " + letters, sender_);
    return linkStatus();
}

// The control server's model line where it has one, the model's own name
// where that line is empty (the plain controllers).
std::string RotctlServer::info() const {
    // The answer reads "koltvcom ", the version text, a comma and the model.
    std::string model = rotorModelText(state_);
    if (model.empty()) model = modelCaption(state_.model);
    return std::string("koltvcom ") + kVersionText + ", " + model;
}

}  // namespace kolt
