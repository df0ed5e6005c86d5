#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/HttpListener.h"

namespace kolt {

// An HTTP listener in memory: a test sends requests as a browser would
// and reads the answers.
class FakeHttpListener : public HttpListener {
  public:
    void setEvents(Events events) override { events_ = std::move(events); }
    std::optional<SocketError> listen(std::uint16_t port, const std::string& address) override {
        if (refuse) return SocketError{98, "Address already in use"};
        listening_ = true;
        port_ = port;
        address_ = address;
        ++listens;
        return std::nullopt;
    }
    void close() override { listening_ = false; }
    bool listening() const override { return listening_; }
    std::uint16_t localPort() const override { return port_; }
    const std::string& address() const { return address_; }

    // A request from a host; a listener that is not listening answers nothing.
    std::optional<HttpResponse> request(HttpRequest request) {
        if (!listening_ || !events_.request) return std::nullopt;
        return events_.request(request);
    }

    bool refuse = false;
    int listens = 0;

  private:
    Events events_;
    bool listening_ = false;
    std::uint16_t port_ = 0;
    std::string address_;
};

}  // namespace kolt
