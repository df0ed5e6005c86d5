#include "hub/network/RotctlServer.h"

#include <algorithm>
#include <charconv>

#include "Version.h"
#include "hub/controller/units/UnitModels.h"
#include "hub/core/NumericText.h"
#include "hub/network/ControlSession.h"

namespace kolt {

namespace {

// Digits only: "45 33" or "4533x" is a typing slip, not port 45 or 4533.
std::optional<std::uint16_t> portNumber(const std::string& text) {
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port == 0 || port > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

}  // namespace

// One client and its dialogue.
class RotctlServer::Connection : public ServedClient {
  public:
    Connection(RotctlServer& server, std::unique_ptr<TcpSocket> socket)
        : ServedClient(std::move(socket)), server_(server) {}

  private:
    void arrived(std::string bytes) override {
        const std::string answer = session_.receive(bytes, server_);
        if (!answer.empty()) write(answer);
        if (session_.ended()) end();
    }

    RotctlServer& server_;
    RotctlSession session_;
};

RotctlServer::RotctlServer(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                           MainWindow& mainWindow, AntennaWindow& antennaWindow,
                           IpSetupDialog& dialog, PointingControl& pointing, ControllerLink& link,
                           Network& network, EventLoop& loop, Dialogs& dialogs)
    : state_(state),
      settings_(settings),
      ini_(ini),
      main_(mainWindow),
      antenna_(antennaWindow),
      dialog_(dialog),
      pointing_(pointing),
      link_(link),
      network_(network),
      dialogs_(dialogs),
      server_(network.createTcpServer()),
      clients_(loop) {
    TcpServer::Events e;
    e.connectionRequest = [this](int id) { acceptConnection(id); };
    server_->setEvents(std::move(e));
    wireDialog();
}

RotctlServer::~RotctlServer() {
    server_->setEvents({});
}

void RotctlServer::load() {
    showSettings();
    (void)apply();
}

std::string RotctlServer::where() const {
    const std::string port = std::to_string(port_);
    if (address_.empty()) return "every address, port " + port;
    if (address_.find(':') != std::string::npos) return "[" + address_ + "]:" + port;
    return address_ + ":" + port;
}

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
    if (server_->state() != SocketState::Closed) server_->close();
    listening_ = false;
}

void RotctlServer::acceptConnection(int requestId) {
    std::unique_ptr<TcpSocket> socket = server_->accept(requestId);
    if (!socket) return;
    // Below the program's descriptors, with room kept for its ports, files
    // and other doors.
    const std::size_t descriptors = network_.descriptorLimit();
    const std::size_t room = descriptors > 128 ? descriptors - 128 : 1;
    if (clients_.size() >= std::min(kMaxClients, room)) {
        socket->close();
        return;
    }
    clients_.add(std::make_shared<Connection>(*this, std::move(socket)));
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
    dialog_.chkRotctld.value = settings_.rotctldEnabled;
    dialog_.txtRotctldPort.text = settings_.rotctldPort.substr(0, dialog_.txtRotctldPort.maxLength);
    dialog_.txtRotctldListen.text = settings_.rotctldListenAddress;
    for (Control* c : {static_cast<Control*>(&dialog_.lblRotctldPort),
                       static_cast<Control*>(&dialog_.txtRotctldPort),
                       static_cast<Control*>(&dialog_.lblRotctldListen),
                       static_cast<Control*>(&dialog_.txtRotctldListen)}) {
        c->enabled = settings_.rotctldEnabled;
    }
}

bool RotctlServer::saveDialog() {
    if (!portNumber(dialog_.txtRotctldPort.text)) {
        dialogs_.message({"Hamlib rotctl server: the port must be a number from 1 to 65535", ""});
        return false;
    }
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
    RotctlLimits l;
    l.minAzimuth = 0;
    l.maxAzimuth = 360;
    l.minElevation = 0;
    l.maxElevation = 180;
    l.elevation = elevationServed();
    return l;
}

RotctlStatus RotctlServer::position(RotctlPosition& position) const {
    position.azimuth = antennaBearing(state_);
    position.elevation = elevationServed() ? elevationAsShown(state_) : 0;
    return linkStatus();
}

RotctlStatus RotctlServer::point(double azimuth, double elevation) {
    // A tracking program is at work: no auto-parking under it.
    state_.autoParkingIdle = 0;
    main_.txtPreAz.text = plainNumberText(azimuth);
    pointing_.goAzimuth();
    if (elevationServed()) {
        main_.txtPreEl.text = plainNumberText(elevation);
        pointing_.goElevation();
    }
    return linkStatus();
}

RotctlStatus RotctlServer::stop() {
    if (state_.model == RotatorModel::RemoteTcp) {
        pointing_.stopAzimuth();
        if (state_.remoteHasElevation) pointing_.stopElevation();
    } else {
        link_.halt(UnitAxis::Azimuth);
        if (elevationServed()) link_.halt(UnitAxis::Elevation);
    }
    return linkStatus();
}

RotctlStatus RotctlServer::park() {
    const bool elevation = elevationServed() && antenna_.mnuParkEl.reachable();
    if (!antenna_.mnuParkAz.reachable() && !elevation) return RotctlStatus::NotImplemented;
    antenna_.mnuParkAz.click();
    if (elevation) antenna_.mnuParkEl.click();
    return linkStatus();
}

RotctlStatus RotctlServer::move(int direction, int) {
    // Only the KOLT-USB unit turns on its own until told to stop; the
    // others are pointed to a place.
    if (state_.model != RotatorModel::KoltUsb) return RotctlStatus::NotImplemented;
    using namespace rotctl_move;
    std::string letters;
    if (direction == kLeft || direction == kUpLeft || direction == kDownLeft) letters += 'L';
    if (direction == kRight || direction == kUpRight || direction == kDownRight) letters += 'R';
    if (direction == kUp || direction == kUpLeft || direction == kUpRight) letters += 'U';
    if (direction == kDown || direction == kDownLeft || direction == kDownRight) letters += 'D';
    bool sent = false;
    for (const char letter : letters) {
        if ((letter == 'U' || letter == 'D') && !elevationServed()) continue;
        link_.send(std::string(1, letter) + "\r\n", LinkChannel::Azimuth);
        sent = true;
    }
    // Up or down on a rotator without an elevation.
    if (!sent) return RotctlStatus::InvalidArgument;
    return linkStatus();
}

// The control server's model line where it has one, the model's own name
// where that line is empty (the plain controllers).
std::string RotctlServer::info() const {
    std::string model = rotorModelText(state_);
    if (model.empty()) model = modelCaption(state_.model);
    return std::string("koltvcom ") + kVersionText + ", " + model;
}

}  // namespace kolt
