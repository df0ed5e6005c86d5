#include "hub/network/TcpControlServer.h"

#include <algorithm>

#include "Version.h"
#include "common/Events.h"
#include "common/NumericText.h"
#include "platform/Memory.h"

namespace kolt {

// One accepted client and its dialogue. The server's one report tick
// serves every connection: a timer each made a thousand clients cost a
// thousand wake-ups a second.
class TcpControlServer::Connection : public ServedClient, public SessionOutput {
  public:
    Connection(TcpControlServer& server, std::unique_ptr<TcpSocket> socket)
        : ServedClient(std::move(socket)), server_(server) {}

    void start(std::string host) {
        host_ = std::move(host);
        session_.start(server_.sessionSettings(), kVersionText, server_.modelText(), *this);
    }

    // Input held while the address waits after failed logins is read once
    // the wait is over.
    void resumeIfDue() {
        if (held_.empty() || ended()) return;
        if (server_.backoff_.waitLeft(host_, server_.loop_.elapsedMs()) > 0) return;
        std::string bytes;
        bytes.swap(held_);
        arrived(std::move(bytes));
    }

    // Once a second: the report, the model line when it changed, or the
    // count towards the logon timeout.
    void tick() {
        if (ended()) return;
        const auto keep = shared_from_this();
        resumeIfDue();
        // A waiting address's login time runs only once it is read again.
        if (ended() || !held_.empty()) return;
        if (!session_.loggedIn() && server_.backoff_.waitLeft(host_, server_.loop_.elapsedMs()) > 0)
            return;
        session_.showModel(server_.modelText(), *this);
        session_.tick(server_.sessionSettings(), server_.report(), *this);
    }

    // Envia_IP: only a connected socket sends.
    void send(const std::string& text) override { write(text); }
    void close() override { end(); }
    void command(const ControlCommand& c) override { server_.execute(c, host_); }
    void loginFailed() override { server_.loginFailed(host_); }
    void loginSucceeded() override { server_.backoff_.succeeded(host_); }

  private:
    // The most input held for a waiting address; a client that sends more
    // meanwhile is no logger waiting its turn.
    static constexpr std::size_t kMaxHeld = 1024;

    void arrived(std::string bytes) override {
        if (!held_.empty() || server_.backoff_.waitLeft(host_, server_.loop_.elapsedMs()) > 0) {
            held_ += bytes;
            if (held_.size() > kMaxHeld) end();
            return;
        }
        session_.receive(bytes, server_.sessionSettings(), *this);
    }

    TcpControlServer& server_;
    ControlSession session_;
    std::string host_;
    std::string held_;
};

TcpControlServer::TcpControlServer(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                                   TcpServerControls controls, IpSetupDialog& dialog,
                                   PointingPort& pointing, const ControllerLink& link,
                                   Network& network, EventLoop& loop, Dialogs& dialogs,
                                   TraceLog& trace)
    : state_(state),
      settings_(settings),
      ini_(ini),
      controls_(controls),
      dialog_(dialog),
      pointing_(pointing),
      link_(link),
      network_(network),
      loop_(loop),
      dialogs_(dialogs),
      guard_("Control server", DoorGuard::Default::Anyone, trace),
      WS_(network.createTcpServer()),
      reportTick_(loop.createTimer()),
      clients_(loop) {
    TcpServer::Events e;
    e.connectionRequest = [this](int id) { acceptConnection(id); };
    WS_->setEvents(std::move(e));
    reportTick_->setInterval(1000);
    reportTick_->setHandler([this] { reportToAll(); });
    wireDialog();
}

TcpControlServer::~TcpControlServer() {
    reportTick_->setHandler(nullptr);
    WS_->setEvents({});
}

// The position each second; while the hub cannot know it (the unit's port
// closed, the unit silent, a remote site gone), why instead, so that no
// client takes the last position for a live one.
std::string TcpControlServer::report() const {
    const RotatorReach reach = link_.reach();
    if (!reach.live()) return "Rotor status: " + reach.why + "\r\n";
    return positionReport(antennaBearing(state_), state_.elevation);
}

std::string TcpControlServer::modelText() const {
    return rotorModelText(state_);
}

SessionSettings TcpControlServer::sessionSettings() const {
    return {settings_.passwordRequired, settings_.serverPassword};
}

void TcpControlServer::upkeep() {
    switch (WS_->state()) {
        case SocketState::Closed:
            if (settings_.tcpServerEnabled) startListening();
            break;
        case SocketState::Open:
        case SocketState::Listening:
        case SocketState::Connected:
            if (!settings_.tcpServerEnabled) stopListening();
            break;
        case SocketState::Error:
            stopListening();
            break;
        default:
            break;
    }
}

void TcpControlServer::startListening() {
    if (failed_ || listening_) return;
    const auto port = toWholeInt32(readNumber(controls_.txtTCP.text));
    if (!port || *port <= 0 || *port > 65535) return;
    guard_.configure(settings_.allowedSenders, network_.interfaceAddresses());
    const std::string address = effectiveAddress();
    if (const auto error = WS_->listen(static_cast<std::uint16_t>(*port), address)) {
        failed_ = true;
        listening_ = false;
        dialogs_.message({"TCP Error: " + error->description, ""});
        return;
    }
    listening_ = true;
    warnIfOpen(address);
}

std::string TcpControlServer::effectiveAddress() const {
    if (!settings_.listenAddress.empty()) return settings_.listenAddress;
    return settings_.passwordRequired ? std::string() : std::string("127.0.0.1");
}

void TcpControlServer::warnIfOpen(const std::string& address) {
    const auto at = parseIpAddress(address);
    if (at && isLoopback(*at)) return;
    const std::string where = address.empty() ? "every address" : address;
    if (!settings_.passwordRequired) {
        guard_.tell("Control server: listening on " + where +
                    " with no password: whoever reaches it can turn the antenna");
    } else if (settings_.serverPassword == kDefaultPassword) {
        guard_.tell("Control server: listening on " + where +
                    " with the built-in password: set a password of your own in IP Setup");
    }
}

void TcpControlServer::setAllowedSenders(const std::string& senders) {
    settings_.allowedSenders = senders;
    ini_.writeString("IP Server", "Allowed Senders", senders);
    dialog_.txtAllowed.text = senders;
    guard_.configure(senders, network_.interfaceAddresses());
}

void TcpControlServer::loginFailed(const std::string& sender) {
    const std::int64_t wait = backoff_.failed(sender, loop_.elapsedMs());
    std::string text = "failed login";
    if (wait > 0) text += "; its next input waits " + std::to_string((wait + 999) / 1000) + " s";
    guard_.tellAction(text, sender);
}

void TcpControlServer::stopListening() {
    if (WS_->state() != SocketState::Closed) WS_->close();
    listening_ = false;
}

void TcpControlServer::acceptConnection(int requestId) {
    std::unique_ptr<TcpSocket> socket = WS_->accept(requestId);
    if (!socket) return;
    const std::string host = socket->remoteHost();
    if (!guard_.admit(host, "connection")) {
        socket->close();
        return;
    }
    if (clients_.size() >= clientLimit()) {
        (void)socket->send("Too many clients: try again later\r\n");
        socket->close();
        return;
    }
    auto c = std::make_shared<Connection>(*this, std::move(socket));
    clients_.add(c);
    if (!reportTick_->isActive()) reportTick_->start();
    c->start(host);
}

// Below the program's descriptors, with some kept for its ports and files:
// at the limit a save would fail and the listener could not take a client.
std::size_t TcpControlServer::clientLimit() const {
    const std::size_t descriptors = network_.descriptorLimit();
    const std::size_t room =
        descriptors > kReservedDescriptors ? descriptors - kReservedDescriptors : 1;
    return std::min(static_cast<std::size_t>(settings_.maxClients), room);
}

void TcpControlServer::reportToAll() {
    // The last client of a wave has gone: what the connections took goes
    // back (a tick after, when the sockets' own deferred deletions are done
    // too), and the tick rests until the next client.
    if (clients_.empty()) {
        returnFreedMemory();
        reportTick_->stop();
        return;
    }
    // A report may end a connection (a client that takes nothing).
    for (const auto& c : clients_.all())
        static_cast<Connection&>(*c).tick();
}

void TcpControlServer::execute(const ControlCommand& c, const std::string& sender) {
    using Kind = ControlCommand::Kind;
    switch (c.kind) {
        case Kind::PointAzimuth:
            if (pointing_.point(Axis::Azimuth, c.azimuth))
                guard_.tellAction("azimuth to " + plainNumberText(c.azimuth), sender);
            break;
        case Kind::PointElevation:
            if (pointing_.point(Axis::Elevation, c.elevation))
                guard_.tellAction("elevation to " + plainNumberText(c.elevation), sender);
            break;
        case Kind::PointBoth: {
            const bool azimuth = pointing_.point(Axis::Azimuth, c.azimuth);
            loop_.processEvents();
            const bool elevation =
                c.elevationInRange && pointing_.point(Axis::Elevation, c.elevation);
            if (azimuth || elevation) {
                guard_.tellAction(
                    (azimuth ? "azimuth to " + plainNumberText(c.azimuth) : std::string()) +
                        (azimuth && elevation ? ", " : "") +
                        (elevation ? "elevation to " + plainNumberText(c.elevation)
                                   : std::string()),
                    sender);
            }
            break;
        }
        case Kind::StopBoth:
            guard_.tellAction("stop", sender);
            pointing_.stop(Axis::Azimuth);
            loop_.processEvents();
            pointing_.stop(Axis::Elevation);
            break;
        case Kind::StopAzimuth:
            guard_.tellAction("stop of the azimuth", sender);
            pointing_.stop(Axis::Azimuth);
            break;
        case Kind::StopElevation:
            guard_.tellAction("stop of the elevation", sender);
            pointing_.stop(Axis::Elevation);
            break;
    }
}

void TcpControlServer::wireDialog() {
    dialog_.chkTCPServer.onClick = [this] { serverBoxClicked(); };
    // The settings window's "IP Setup" tab is the same switch as the dialog's.
    controls_.chkTCPServer.onClick = [this] {
        if (dialog_.chkTCPServer.value == controls_.chkTCPServer.value) return;
        dialog_.chkTCPServer.value = controls_.chkTCPServer.value;
        serverBoxClicked();
    };
    dialog_.chkPassword.onClick = [this] { enablingRule(); };
    dialog_.cmdSave.onClick = [this] { saveDialog(); };
    dialog_.cmdCancel.onClick = [this] { cancelDialog(); };
    dialog_.form.onCloseRequest = [this] {
        cancelDialog();
        return true;
    };
    dialog_.form.onActivate = [this] { enablingRule(); };
}

void TcpControlServer::enablingRule() {
    dialog_.chkPassword.enabled = dialog_.chkTCPServer.value;
    dialog_.txtPswd.enabled = dialog_.chkTCPServer.value && dialog_.chkPassword.value;
}

void TcpControlServer::serverBoxClicked() {
    const bool on = dialog_.chkTCPServer.value;
    controls_.chkTCPServer.value = on;
    dialog_.lblTcpPort.enabled = on;
    dialog_.txtTCP.enabled = on;
    settings_.tcpServerEnabled = on;
    if (on) {
        failed_ = false;
        startListening();
    } else {
        stopListening();
    }
    enablingRule();
}

void TcpControlServer::loadDialog() {
    dialog_.txtTCP.text = settings_.tcpPort.substr(0, dialog_.txtTCP.maxLength);
    dialog_.txtListen.text = settings_.listenAddress;
    dialog_.txtAllowed.text = settings_.allowedSenders;
    dialog_.txtPswd.text = settings_.serverPassword;
    dialog_.chkPassword.value = settings_.passwordRequired;
    // As a click would: the server starts listening. The logger links set
    // their own boxes as their settings load.
    dialog_.chkTCPServer.value = settings_.tcpServerEnabled;
    serverBoxClicked();
}

std::array<CheckBox*, 4> TcpControlServer::dialogSwitches() {
    return {&dialog_.chkTCPServer, &dialog_.chkN1MM, &dialog_.chkDXLog, &dialog_.chkWT};
}

void TcpControlServer::openDialog() {
    const auto switches = dialogSwitches();
    switchesAtOpen_.emplace();
    for (std::size_t i = 0; i < switches.size(); ++i)
        (*switchesAtOpen_)[i] = switches[i]->value;
    dialog_.helpTopic = 1400;
    dialogs_.showWindow(dialog_.form);
}

void TcpControlServer::saveDialog() {
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    ini_.writeString("IP Server", "TCP", flag(dialog_.chkTCPServer.value));
    storePort(dialog_.txtTCP.text);
    ini_.writeString("N1MM", "Enabled N1MM feature", flag(dialog_.chkN1MM.value));
    ini_.writeString("DXLog", "Enabled DXlog feature", flag(dialog_.chkDXLog.value));
    ini_.writeString("WT", "Enabled WT feature", flag(dialog_.chkWT.value));
    ini_.writeString("IP Server", "Password_required", flag(dialog_.chkPassword.value));
    ini_.writeString("IP Server", "Password", dialog_.txtPswd.text);
    ini_.writeString("IP Server", "Listen Address", dialog_.txtListen.text);
    ini_.writeString("IP Server", "Allowed Senders", dialog_.txtAllowed.text);
    switchesAtOpen_.reset();
    // From the server's next start of listening, as the port.
    settings_.listenAddress = dialog_.txtListen.text;
    // At once, for the next connection.
    settings_.allowedSenders = dialog_.txtAllowed.text;
    guard_.configure(settings_.allowedSenders, network_.interfaceAddresses());
    // Open connections too log in by the new rule from now on. An empty
    // password is the built-in one, as it is at the next start.
    settings_.passwordRequired = dialog_.chkPassword.value;
    settings_.serverPassword =
        dialog_.txtPswd.text.empty() ? kDefaultPassword : dialog_.txtPswd.text;
    dialogs_.hideWindow(dialog_.form);
}

void TcpControlServer::saveMainTab() {
    ini_.writeString("IP Server", "TCP", controls_.chkTCPServer.value ? "1" : "0");
    storePort(controls_.txtTCP.text);
}

// Both port boxes show the stored port, so neither Save can put back an old
// one; the server listens on it from its next start of listening.
void TcpControlServer::storePort(const std::string& port) {
    ini_.writeString("IP Server", "TCP Port", port);
    settings_.tcpPort = port;
    controls_.txtTCP.text = port.substr(0, controls_.txtTCP.maxLength);
    dialog_.txtTCP.text = port.substr(0, dialog_.txtTCP.maxLength);
}

void TcpControlServer::cancelDialog() {
    // A logger link or the server switched on and cancelled is off again, its
    // stored switch with it.
    const auto switches = dialogSwitches();
    for (std::size_t i = 0; switchesAtOpen_ && i < switches.size(); ++i)
        switches[i]->setValue((*switchesAtOpen_)[i]);
    switchesAtOpen_.reset();
    dialogs_.hideWindow(dialog_.form);
}

}  // namespace kolt
