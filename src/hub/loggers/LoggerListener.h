#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Dialogs.h"
#include "platform/Network.h"

namespace kolt {

// A contest logger's UDP listener: one socket bound to a local port, on one
// address or every address, and the latch that keeps a failed start from
// being repeated until the operator asks again. The hub's two logger
// listeners may be paired: on one port they share one socket, each datagram
// going to the logger whose format it is.
class LoggerListener {
  public:
    // What the port text must be: a number read from its start (N1MM), or
    // a number and nothing else (DXLog, whose other text is a failure).
    enum class PortReading { Leading, Strict };

    LoggerListener(
        Network& network, Dialogs& dialogs, std::string linkName, std::string errorPrefix,
        PortReading reading,
        std::function<void(const std::string& text, const std::string& sender)> onDatagram);
    ~LoggerListener();
    LoggerListener(const LoggerListener&) = delete;
    LoggerListener& operator=(const LoggerListener&) = delete;

    // Binds to the port the text names, on the address (every address when
    // it is empty); a port of 0 binds nothing. A failure is told once in a
    // box ("UDP Error: …, UDP port N") and sets the latch.
    void listen(const std::string& portText, const std::string& address = {},
                PortSharing sharing = PortSharing::Exclusive);
    void close();
    void clearLatch() { latched_ = false; }
    // The socket reported an error.
    std::function<void()> onError;
    // Whether a datagram is this logger's, when the paired listener's
    // socket carries both.
    std::function<bool(std::string_view text)> claims;
    // Pairs the two listeners, both ways.
    void pairWith(LoggerListener& other);
    bool latched() const { return latched_; }
    bool bound() const { return host_ != nullptr || ownSocketBound(); }
    std::uint16_t port() const { return host_ ? port_ : socket_->localPort(); }

  private:
    bool ownSocketBound() const { return socket_->state() != SocketState::Closed; }
    void bindOwn();
    void route(const std::string& text, const std::string& sender);
    void fail(const std::string& description);

    Dialogs& dialogs_;
    std::string linkName_;
    std::string errorPrefix_;
    PortReading reading_;
    std::function<void(const std::string&, const std::string&)> onDatagram_;
    std::unique_ptr<UdpSocket> socket_;
    bool latched_ = false;
    // As last asked for.
    std::uint16_t port_ = 0;
    std::string address_;
    PortSharing sharing_ = PortSharing::Exclusive;
    LoggerListener* partner_ = nullptr;
    // The partner whose socket this one's datagrams come by.
    LoggerListener* host_ = nullptr;
};

}  // namespace kolt
