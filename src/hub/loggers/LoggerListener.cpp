#include "hub/loggers/LoggerListener.h"

#include "common/Events.h"
#include "common/NumericText.h"

namespace kolt {

LoggerListener::LoggerListener(
    Network& network, Dialogs& dialogs, std::string errorPrefix, PortReading reading,
    std::function<void(const std::string&, const std::string&)> onDatagram)
    : dialogs_(dialogs),
      errorPrefix_(std::move(errorPrefix)),
      reading_(reading),
      socket_(network.createUdpSocket()) {
    UdpSocket::Events e;
    e.datagram = [handler = std::move(onDatagram)](const UdpSocket::Datagram& d) {
        handler(d.data, d.host);
    };
    e.error = [this](const SocketError&) { fireEvent(onError); };
    socket_->setEvents(std::move(e));
}

LoggerListener::~LoggerListener() {
    socket_->setEvents({});
    socket_->close();
}

void LoggerListener::listen(const std::string& portText, const std::string& address) {
    if (latched_) return;
    if (socket_->state() != SocketState::Closed) close();
    if (reading_ == PortReading::Strict && !isNumericText(portText)) {
        fail("\"" + portText + "\" is not a port number");
        return;
    }
    const double number = leadingNumber(portText);
    if (number == 0) return;
    const auto port = toWholeInt32(number);
    if (!port || *port < 1 || *port > 65535) {
        fail("\"" + portText + "\" is not a port number");
        return;
    }
    const auto portNumber = static_cast<std::uint16_t>(*port);
    if (const std::string holder = heldBy ? heldBy(portNumber) : std::string(); !holder.empty()) {
        fail("the " + holder + " link listens on UDP port " + std::to_string(*port));
        return;
    }
    if (const auto error = socket_->bind(portNumber, address)) {
        const std::string on = address.empty() ? "" : " on " + address;
        fail(error->description + ", UDP port " + std::to_string(*port) + on);
    }
}

void LoggerListener::close() {
    socket_->close();
}

void LoggerListener::fail(const std::string& description) {
    socket_->close();
    latched_ = true;
    dialogs_.message({errorPrefix_ + description, ""});
}

}  // namespace kolt
