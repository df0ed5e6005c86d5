#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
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

// A listener for HTTP on one address and port: every request is answered
// at once by the handler, on the hub's loop.
class HttpListener {
  public:
    struct Events {
        std::function<HttpResponse(const HttpRequest&)> request;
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
