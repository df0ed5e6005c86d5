#include "hub/network/TcpControlServer.h"

#include <algorithm>

#include "Version.h"
#include "common/Events.h"
#include "hub/core/LinkStatus.h"
#include "hub/core/NumericText.h"
#include "platform/Memory.h"

namespace kolt {

// One accepted client: its socket and its dialogue. Its events hold it only
// weakly; the server's list owns it until it ends. The server's one report
// tick serves every connection: a timer each made a thousand clients cost a
// thousand wake-ups a second.
class TcpControlServer::Connection : public SessionOutput,
                                     public std::enable_shared_from_this<Connection> {
  public:
    Connection(TcpControlServer& server, std::unique_ptr<TcpSocket> socket)
        : server_(server), socket_(std::move(socket)) {}
    ~Connection() override {
        socket_->setEvents({});
        socket_->close();
    }

    void wire() {
        const std::weak_ptr<Connection> weak = weak_from_this();
        TcpSocket::Events e;
        e.dataArrival = [weak](std::size_t n) {
            if (const auto c = weak.lock()) c->dataArrived(n);
        };
        e.closed = [weak] {
            if (const auto c = weak.lock()) c->close();
        };
        e.error = [weak](const SocketError&) {
            if (const auto c = weak.lock()) c->close();
        };
        socket_->setEvents(std::move(e));
    }

    void start() {
        session_.start(server_.sessionSettings(), kVersionText, server_.modelText(), *this);
    }

    // Once a second: the report, the model line when it changed, or the
    // count towards the logon timeout.
    void tick() {
        if (ended_) return;
        const auto keep = shared_from_this();
        session_.showModel(server_.modelText(), *this);
        session_.tick(server_.sessionSettings(), server_.report(), *this);
    }

    // Envia_IP: only a connected socket sends.
    void send(const std::string& text) override {
        if (ended_ || socket_->state() != SocketState::Connected) return;
        (void)socket_->send(text);
        // A client that takes nothing would make the queue grow for ever.
        if (socket_->pendingSendBytes() > kMaxUnsent) close();
    }

    void close() override {
        if (ended_) return;
        ended_ = true;
        socket_->close();
        server_.release(*this);
    }

    void command(const ControlCommand& c) override { server_.execute(c); }

  private:
    void dataArrived(std::size_t n) {
        if (n == 0 || ended_) return;
        const auto keep = shared_from_this();
        session_.receive(socket_->receiveAll(), server_.sessionSettings(), *this);
    }
    TcpControlServer& server_;
    std::unique_ptr<TcpSocket> socket_;
    ControlSession session_;
    bool ended_ = false;
};

TcpControlServer::TcpControlServer(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                                   MainWindow& mainWindow, IpSetupDialog& dialog,
                                   PointingControl& pointing, Network& network, EventLoop& loop,
                                   Dialogs& dialogs)
    : state_(state),
      settings_(settings),
      ini_(ini),
      main_(mainWindow),
      dialog_(dialog),
      pointing_(pointing),
      network_(network),
      loop_(loop),
      dialogs_(dialogs),
      WS_(network.createTcpServer()),
      reportTick_(loop.createTimer()) {
    TcpServer::Events e;
    e.connectionRequest = [this](int id) { acceptConnection(id); };
    WS_->setEvents(std::move(e));
    reportTick_->setInterval(1000);
    reportTick_->setHandler([this] { reportToAll(); });
    wireDialog();
}

TcpControlServer::~TcpControlServer() {
    *alive_ = false;
    reportTick_->setHandler(nullptr);
    WS_->setEvents({});
    connections_.clear();
    ended_.clear();
}

// The position each second; while the unit's port is closed, that instead,
// so that no client takes the last position for a live one.
std::string TcpControlServer::report() const {
    if (const char* closed = closedPortOf(state_, mainAxisOf(state_.model)))
        return std::string("Rotor status: the ") + closed + " is closed\r\n";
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
    const auto port = toWholeInt32(readNumber(main_.txtTCP.text));
    if (!port || *port <= 0 || *port > 65535) return;
    if (const auto error =
            WS_->listen(static_cast<std::uint16_t>(*port), settings_.listenAddress)) {
        failed_ = true;
        listening_ = false;
        dialogs_.message({"TCP Error: " + error->description, ""});
        return;
    }
    listening_ = true;
}

void TcpControlServer::stopListening() {
    if (WS_->state() != SocketState::Closed) WS_->close();
    listening_ = false;
}

void TcpControlServer::acceptConnection(int requestId) {
    std::unique_ptr<TcpSocket> socket = WS_->accept(requestId);
    if (!socket) return;
    if (connections_.size() >= clientLimit()) {
        (void)socket->send("Too many clients: try again later\r\n");
        socket->close();
        return;
    }
    auto c = std::make_shared<Connection>(*this, std::move(socket));
    c->wire();
    connections_.push_back(c);
    if (!reportTick_->isActive()) reportTick_->start();
    c->start();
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
    if (connections_.empty()) {
        returnFreedMemory();
        reportTick_->stop();
        return;
    }
    // A report may end a connection (a client that takes nothing): the list
    // changes under the loop, so the loop walks a copy.
    const std::vector<std::shared_ptr<Connection>> all(connections_.begin(), connections_.end());
    for (const auto& c : all)
        c->tick();
}

void TcpControlServer::release(Connection& connection) {
    // Later, outside the events of the connection's own socket and timer.
    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                 [&](const auto& c) { return c.get() == &connection; });
    if (it == connections_.end()) return;
    ended_.push_back(std::move(*it));
    connections_.erase(it);
    if (ended_.size() > 1) return;  // a sweep is on its way
    loop_.post([this, alive = alive_] {
        if (*alive) ended_.clear();
    });
}

void TcpControlServer::execute(const ControlCommand& c) {
    using Kind = ControlCommand::Kind;
    switch (c.kind) {
        case Kind::PointAzimuth:
            main_.txtPreAz.text = std::to_string(c.azimuth);
            pointing_.goAzimuth();
            break;
        case Kind::PointElevation:
            main_.txtPreEl.text = std::to_string(c.elevation);
            pointing_.goElevation();
            break;
        case Kind::PointBoth:
            main_.txtPreAz.text = std::to_string(c.azimuth);
            pointing_.goAzimuth();
            loop_.processEvents();
            if (c.elevationInRange) {
                main_.txtPreEl.text = std::to_string(c.elevation);
                pointing_.goElevation();
            }
            break;
        case Kind::StopBoth:
            pointing_.stopAzimuth();
            loop_.processEvents();
            pointing_.stopElevation();
            break;
        case Kind::StopAzimuth:
            pointing_.stopAzimuth();
            break;
        case Kind::StopElevation:
            pointing_.stopElevation();
            break;
    }
}

void TcpControlServer::wireDialog() {
    dialog_.chkTCPServer.onClick = [this] { serverBoxClicked(); };
    // The settings window's "IP Setup" tab is the same switch as the dialog's.
    main_.chkTCPServer.onClick = [this] {
        if (dialog_.chkTCPServer.value == main_.chkTCPServer.value) return;
        dialog_.chkTCPServer.value = main_.chkTCPServer.value;
        serverBoxClicked();
    };
    dialog_.chkPassword.onClick = [this] { enablingRule(); };
    // The logger links' own switches and setups come with the links.
    dialog_.chkN1MM.onClick = [this] { dialog_.cmdN1MMConfig.enabled = dialog_.chkN1MM.value; };
    dialog_.chkDXLog.onClick = [this] { dialog_.cmdDXLogConfig.enabled = dialog_.chkDXLog.value; };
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
    main_.chkTCPServer.value = on;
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
    dialog_.txtPswd.text = settings_.serverPassword;
    dialog_.chkPassword.value = settings_.passwordRequired;
    dialog_.cmdN1MMConfig.enabled = false;
    dialog_.cmdDXLogConfig.enabled = false;
    // As a click would: the server starts listening, the links their listening.
    dialog_.chkN1MM.setValue(settings_.n1mmEnabled);
    dialog_.chkDXLog.setValue(settings_.dxlogEnabled);
    dialog_.chkTCPServer.value = settings_.tcpServerEnabled;
    serverBoxClicked();
}

void TcpControlServer::openDialog() {
    fireEvent(hooks.beforeDialog);
    dialog_.helpTopic = 1400;
    dialog_.form.visible = true;
    dialog_.form.activate();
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
    // From the server's next start of listening, as the port.
    settings_.listenAddress = dialog_.txtListen.text;
    // Open connections too log in by the new rule from now on. An empty
    // password is the built-in one, as it is at the next start.
    settings_.passwordRequired = dialog_.chkPassword.value;
    settings_.serverPassword =
        dialog_.txtPswd.text.empty() ? kDefaultPassword : dialog_.txtPswd.text;
    dialog_.form.visible = false;
    fireEvent(hooks.afterDialog);
}

void TcpControlServer::saveMainTab() {
    ini_.writeString("IP Server", "TCP", main_.chkTCPServer.value ? "1" : "0");
    storePort(main_.txtTCP.text);
}

// Both port boxes show the stored port, so neither Save can put back an old
// one; the server listens on it from its next start of listening.
void TcpControlServer::storePort(const std::string& port) {
    ini_.writeString("IP Server", "TCP Port", port);
    settings_.tcpPort = port;
    main_.txtTCP.text = port.substr(0, main_.txtTCP.maxLength);
    dialog_.txtTCP.text = port.substr(0, dialog_.txtTCP.maxLength);
}

void TcpControlServer::cancelDialog() {
    dialog_.form.visible = false;
    fireEvent(hooks.afterDialog);
}

}  // namespace kolt
