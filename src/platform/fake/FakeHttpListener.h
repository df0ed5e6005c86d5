#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "platform/HttpListener.h"

namespace kolt {

// A WebSocket in memory: what it was sent, and how it was closed. The
// test holds it through a shared record, since the door owns the peer.
class FakeWebSocketPeer : public WebSocketPeer {
  public:
    struct Record {
        std::vector<std::string> sent;
        std::size_t pending = 0;
        int closeCode = 0;
        std::string closeReason;
        bool alive = true;
        Events events;
    };
    explicit FakeWebSocketPeer(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    ~FakeWebSocketPeer() override { record_->alive = false; }
    void setEvents(Events events) override { record_->events = std::move(events); }
    void sendText(std::string_view text) override {
        if (record_->closeCode == 0) record_->sent.emplace_back(text);
    }
    std::size_t pendingBytes() const override { return record_->pending; }
    void close(int code, const std::string& reason) override {
        if (record_->closeCode != 0) return;
        record_->closeCode = code;
        record_->closeReason = reason;
    }

  private:
    std::shared_ptr<Record> record_;
};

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

    // A WebSocket asked for with this request; the test keeps a view of the peer.
    bool openWebSocket(HttpRequest request, std::unique_ptr<WebSocketPeer> peer) {
        if (!listening_ || !events_.webSocket) return false;
        events_.webSocket(request, std::move(peer));
        return true;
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
