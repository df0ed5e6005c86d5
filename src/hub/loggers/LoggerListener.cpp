/*
 * Gives each logger link one UDP socket and routes the datagrams it receives. When the two paired
 * listeners ask for the same port, address and sharing, the second does not bind: host_ points it
 * at its partner, and the partner's route() hands it the datagrams its claims function accepts. A
 * socket error fires onError for the owner and for any listener riding on it. A failure closes the
 * listener, sets the latch and shows one message; listen then does nothing until clearLatch.
 */
#include "hub/loggers/LoggerListener.h"

#include "common/Events.h"
#include "common/NumericText.h"

namespace kolt {

LoggerListener::LoggerListener(
    Network& network, Dialogs& dialogs, std::string linkName, std::string errorPrefix,
    PortReading reading, std::function<void(const std::string&, const std::string&)> onDatagram)
    : dialogs_(dialogs),
      linkName_(std::move(linkName)),
      errorPrefix_(std::move(errorPrefix)),
      reading_(reading),
      onDatagram_(std::move(onDatagram)),
      socket_(network.createUdpSocket()) {
    UdpSocket::Events e;
    e.datagram = [this](const UdpSocket::Datagram& d) { route(d.data, d.host); };
    e.error = [this](const SocketError&) {
        // A partner riding on this socket hears of the error first, then this listener.
        if (partner_ && partner_->host_ == this) fireEvent(partner_->onError);
        fireEvent(onError);
    };
    socket_->setEvents(std::move(e));
}

// Unlinks both ways so the partner keeps no pointer to this object. Events are cleared before the
// close so no callback reaches a listener being destroyed.
LoggerListener::~LoggerListener() {
    if (partner_) {
        if (partner_->host_ == this) partner_->host_ = nullptr;
        partner_->partner_ = nullptr;
    }
    socket_->setEvents({});
    socket_->close();
}

void LoggerListener::pairWith(LoggerListener& other) {
    partner_ = &other;
    other.partner_ = this;
}

void LoggerListener::listen(const std::string& portText, const std::string& address,
                            PortSharing sharing) {
    // While latched, even corrected port text is ignored until clearLatch.
    if (latched_) return;
    if (bound()) close();
    // Strict reading fails "12040x" with a message; Leading reads it as 12040.
    if (reading_ == PortReading::Strict && !isNumericText(portText)) {
        fail("\"" + portText + "\" is not a port number");
        return;
    }
    const double number = leadingNumber(portText);
    // A port of 0 leaves the listener closed and shows no message.
    if (number == 0) return;
    const auto port = toWholeInt32(number);
    // Text such as "70000" gets past the zero check but fails the 1 to 65535 range and latches.
    if (!port || *port < 1 || *port > 65535) {
        fail("\"" + portText + "\" is not a port number");
        return;
    }
    port_ = static_cast<std::uint16_t>(*port);
    address_ = address;
    sharing_ = sharing;
    // The paired logger already listens here: its socket serves both, as the
    // two loggers' datagrams cannot be taken for each other.
    if (partner_ && partner_->ownSocketBound() && partner_->port() == port_) {
        // The shared socket was bound with the partner's address and sharing, so this listener may
        // ride it only if it asks for the same ones.
        if (partner_->address_ != address_ || partner_->sharing_ != sharing_) {
            fail("the " + partner_->linkName_ + " link listens on UDP port " +
                 std::to_string(port_) +
                 " with another listen address or sharing; give both links the same, or "
                 "another port");
            return;
        }
        // Nothing is bound; bound() is now true through host_, and port() returns port_.
        host_ = partner_;
        return;
    }
    bindOwn();
}

void LoggerListener::bindOwn() {
    if (const auto error = socket_->bind(port_, address_, sharing_)) {
        const std::string on = address_.empty() ? "" : " on " + address_;
        fail(error->description + ", UDP port " + std::to_string(port_) + on);
    }
}

// A datagram goes to the paired listener riding on this socket when it is
// that logger's, else it is this one's.
void LoggerListener::route(const std::string& text, const std::string& sender) {
    // The partner gets a datagram only if it rides here and claims it; anything unclaimed stays
    // with this listener.
    LoggerListener* to = this;
    if (partner_ && partner_->host_ == this && partner_->claims && partner_->claims(text))
        to = partner_;
    if (to->onDatagram_) to->onDatagram_(text, sender);
}

void LoggerListener::close() {
    // A rider just gives up its ride; the partner's socket stays open.
    if (host_) {
        host_ = nullptr;
        return;
    }
    socket_->close();
    // The paired listener rode on this socket: it binds its own now.
    if (partner_ && partner_->host_ == this) {
        partner_->host_ = nullptr;
        partner_->bindOwn();
    }
}

void LoggerListener::fail(const std::string& description) {
    // A rider that fails gives up its ride too, so bound() turns false.
    host_ = nullptr;
    socket_->close();
    latched_ = true;
    dialogs_.message({errorPrefix_ + description, ""});
}

}  // namespace kolt
