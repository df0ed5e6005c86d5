#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Network.h"

namespace kolt {

// A contest logger's UDP listener: one socket bound to a local port, on one
// address or every address, shared with the logger and other programs on the same machine,
// and the latch that keeps a failed start from being repeated until the
// operator asks again.
class LoggerListener {
  public:
    // What the port text must be: a number read from its start (N1MM), or
    // a number and nothing else (DXLog, whose other text is a failure).
    enum class PortReading { Leading, Strict };

    LoggerListener(
        Network& network, Dialogs& dialogs, std::string errorPrefix, PortReading reading,
        std::function<void(const std::string& text, const std::string& sender)> onDatagram);
    ~LoggerListener();
    LoggerListener(const LoggerListener&) = delete;
    LoggerListener& operator=(const LoggerListener&) = delete;

    // Binds to the port the text names, on the address (every address when
    // it is empty); a port of 0 binds nothing. A failure is told once in a
    // box ("UDP Error: …, UDP port N") and sets the latch.
    void listen(const std::string& portText, const std::string& address = {});
    void close();
    void clearLatch() { latched_ = false; }
    // The socket reported an error.
    std::function<void()> onError;
    // The name of the hub's other link that listens on a port, or empty:
    // two of the hub's own listeners on one port would split its datagrams.
    std::function<std::string(std::uint16_t port)> heldBy;
    bool latched() const { return latched_; }
    bool bound() const { return socket_->state() != SocketState::Closed; }
    std::uint16_t port() const { return socket_->localPort(); }

  private:
    void fail(const std::string& description);

    Dialogs& dialogs_;
    std::string errorPrefix_;
    PortReading reading_;
    std::unique_ptr<UdpSocket> socket_;
    bool latched_ = false;
};

}  // namespace kolt
