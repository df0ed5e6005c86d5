#include "hub/network/TcpControlServer.h"

#include <algorithm>

#include "Version.h"
#include "common/Events.h"
#include "hub/core/NumericText.h"
#include "platform/Memory.h"

namespace kolt {

// One accepted client and its dialogue. The server's one report tick
// serves every connection: a timer each made a thousand clients cost a
// thousand wake-ups a second.
class TcpControlServer::Connection : public ServedClient, public SessionOutput {
  public:
    Connection(TcpControlServer& server, std::unique_ptr<TcpSocket> socket)
        : ServedClient(std::move(socket)), server_(server) {}

    void start() {
        session_.start(server_.sessionSettings(), kVersionText, server_.modelText(), *this);
    }

    // Once a second: the report, the model line when it changed, or the
    // count towards the logon timeout.
    void tick() {
        if (ended()) return;
        const auto keep = shared_from_this();
        session_.showModel(server_.modelText(), *this);
        session_.tick(server_.sessionSettings(), server_.report(), *this);
    }

    // Envia_IP: only a connected socket sends.
    void send(const std::string& text) override { write(text); }
    void close() override { end(); }
    void command(const ControlCommand& c) override { server_.execute(c); }

  private:
    void arrived(std::string bytes) override {
        session_.receive(bytes, server_.sessionSettings(), *this);
    }

    TcpControlServer& server_;
    ControlSession session_;
};

TcpControlServer::TcpControlServer(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                                   MainWindow& mainWindow, IpSetupDialog& dialog,
                                   PointingControl& pointing, const ControllerLink& link,
                                   Network& network, EventLoop& loop, Dialogs& dialogs)
    : state_(state),
      settings_(settings),
      ini_(ini),
      main_(mainWindow),
      dialog_(dialog),
      pointing_(pointing),
      link_(link),
      network_(network),
      loop_(loop),
      dialogs_(dialogs),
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
    if (clients_.size() >= clientLimit()) {
        (void)socket->send("Too many clients: try again later\r\n");
        socket->close();
        return;
    }
    auto c = std::make_shared<Connection>(*this, std::move(socket));
    clients_.add(c);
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
    if (clients_.empty()) {
        returnFreedMemory();
        reportTick_->stop();
        return;
    }
    // A report may end a connection (a client that takes nothing).
    for (const auto& c : clients_.all())
        static_cast<Connection&>(*c).tick();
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
    // As a click would: the server starts listening. The logger links set
    // their own boxes as their settings load.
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
