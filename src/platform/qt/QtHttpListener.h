#pragma once

#include <memory>

#include "platform/HttpListener.h"

class QWebSocket;

namespace kolt {

// HTTP on Qt HttpServer, on the hub's own event loop.
class QtHttpListener : public HttpListener {
  public:
    QtHttpListener();
    ~QtHttpListener() override;
    QtHttpListener(const QtHttpListener&) = delete;
    QtHttpListener& operator=(const QtHttpListener&) = delete;

    void setEvents(Events events) override { events_ = std::move(events); }
    std::optional<SocketError> listen(std::uint16_t port, const std::string& address) override;
    void close() override;
    bool listening() const override { return server_ != nullptr; }
    std::uint16_t localPort() const override { return port_; }

  private:
    class Server;
    HttpResponse answer(const HttpRequest& request) const;
    void opened(std::unique_ptr<QWebSocket> socket);

    Events events_;
    // Made anew for each listen: Qt's server cannot stop listening.
    Server* server_ = nullptr;
    std::uint16_t port_ = 0;
};

}  // namespace kolt
