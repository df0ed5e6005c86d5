#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Network.h"

namespace kolt {

// One HTTP request as it arrived, whole: the listener has read the body.
struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // "/api/state", without the query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string remoteHost;

    // A header's value, its name matched in any case; empty when absent.
    std::string header(std::string_view name) const {
        for (const auto& [key, value] : headers) {
            if (key.size() == name.size() &&
                std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) ==
                           std::tolower(static_cast<unsigned char>(b));
                })) {
                return value;
            }
        }
        return {};
    }
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    // Further headers, as "Set-Cookie".
    std::vector<std::pair<std::string, std::string>> headers;
};

// One WebSocket the listener accepted: text messages out, and its end.
class WebSocketPeer {
  public:
    struct Events {
        std::function<void()> closed;  // the peer went, or the socket failed
    };
    virtual ~WebSocketPeer() = default;
    virtual void setEvents(Events events) = 0;
    virtual void sendText(std::string_view text) = 0;
    // Bytes queued for the peer that it has not taken yet.
    virtual std::size_t pendingBytes() const = 0;
    // Closes with a WebSocket close code and a reason the peer is shown.
    virtual void close(int code, const std::string& reason) = 0;
};

// A listener for HTTP on one address and port: every request is answered
// at once by the handler, on the hub's loop.
class HttpListener {
  public:
    struct Events {
        std::function<HttpResponse(const HttpRequest&)> request;
        // A WebSocket opened, with the request that asked for it.
        std::function<void(const HttpRequest&, std::unique_ptr<WebSocketPeer>)> webSocket;
    };

    virtual ~HttpListener() = default;
    virtual void setEvents(Events events) = 0;
    // Listens on one of the machine's addresses, or every address when it is empty.
    virtual std::optional<SocketError> listen(std::uint16_t port, const std::string& address) = 0;
    virtual void close() = 0;
    virtual bool listening() const = 0;
    virtual std::uint16_t localPort() const = 0;
};

}  // namespace kolt
