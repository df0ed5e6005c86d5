#include "hub/network/ServedClients.h"

#include <algorithm>

namespace kolt {

ServedClient::~ServedClient() {
    socket_->setEvents({});
    socket_->close();
}

void ServedClient::wire(ServedClients& owner) {
    owner_ = &owner;
    const std::weak_ptr<ServedClient> weak = weak_from_this();
    TcpSocket::Events e;
    e.dataArrival = [weak](std::size_t n) {
        const auto c = weak.lock();
        if (!c || n == 0 || c->ended_) return;
        // What it does may open a message box, whose loop may end this client.
        c->arrived(c->socket_->receiveAll());
    };
    e.closed = [weak] {
        if (const auto c = weak.lock()) c->end();
    };
    e.error = [weak](const SocketError&) {
        if (const auto c = weak.lock()) c->end();
    };
    socket_->setEvents(std::move(e));
}

void ServedClient::write(std::string_view text) {
    if (ended_ || socket_->state() != SocketState::Connected) return;
    (void)socket_->send(text);
    if (socket_->pendingSendBytes() > kMaxUnsent) end();
}

void ServedClient::end() {
    if (ended_) return;
    ended_ = true;
    socket_->close();
    if (owner_) owner_->release(*this);
}

ServedClients::~ServedClients() {
    *alive_ = false;
    // A client still held by its own event must not report to a list that is gone.
    for (const auto& c : live_)
        c->owner_ = nullptr;
    for (const auto& c : ended_)
        c->owner_ = nullptr;
    live_.clear();
    ended_.clear();
}

void ServedClients::add(std::shared_ptr<ServedClient> client) {
    client->wire(*this);
    live_.push_back(std::move(client));
}

void ServedClients::release(ServedClient& client) {
    const auto it =
        std::find_if(live_.begin(), live_.end(), [&](const auto& c) { return c.get() == &client; });
    if (it == live_.end()) return;
    ended_.push_back(std::move(*it));
    live_.erase(it);
    if (ended_.size() > 1) return;  // a sweep is on its way
    loop_.post([this, alive = alive_] {
        if (*alive) ended_.clear();
    });
}

}  // namespace kolt
