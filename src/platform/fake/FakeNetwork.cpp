/*
 * Simulates TCP and UDP in memory on one event loop. The network keeps listening servers by port
 * and bound UDP sockets in a list, and every socket posts its events as loop tasks. Each task is
 * guarded by a weak pointer to the socket's alive_, so it is dropped once the socket is destroyed.
 * A TCP connect resolves the host, finds the server by port and fires its connectionRequest
 * synchronously. The handler must call accept inside that event to pair the two sockets. UDP
 * sendTo and deliverDatagram hand a copy to the sockets bound to the target port.
 */
#include "platform/fake/FakeNetwork.h"

#include <algorithm>

#include "common/Events.h"

namespace kolt {
namespace {
bool loopbackText(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "::ffff:127.0.0.1";
}

constexpr int kAddressInUse = 10048;
constexpr int kAddressNotAvailable = 10049;
constexpr int kConnectionRefused = 10061;
constexpr int kNotConnected = 10057;
constexpr int kHostNotFound = 11001;
}  // namespace

std::unique_ptr<TcpServer> FakeNetwork::createTcpServer() {
    return std::make_unique<FakeTcpServer>(*this);
}

std::unique_ptr<TcpSocket> FakeNetwork::createTcpSocket() {
    return std::make_unique<FakeTcpSocket>(*this);
}

std::unique_ptr<UdpSocket> FakeNetwork::createUdpSocket() {
    return std::make_unique<FakeUdpSocket>(*this);
}

std::optional<std::string> FakeNetwork::resolveHost(const std::string& name) {
    ++resolutions;
    // Names are looked up in order: the hosts map, then localhost and hostName, then any text of
    // digits and dots, which is returned unchanged.
    if (const auto it = hosts.find(name); it != hosts.end()) return it->second;
    if (name == "localhost" || name == hostName) return "127.0.0.1";
    const bool dotted = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.';
    });
    if (dotted) return name;
    return std::nullopt;
}

void FakeNetwork::deliverDatagram(std::uint16_t port, const std::string& data,
                                  const std::string& fromHost, std::uint16_t fromPort) {
    for (FakeUdpSocket* s : udpSockets_) {
        if (s->port_ != port) continue;
        const bool own = std::any_of(interfaces.begin(), interfaces.end(),
                                     [&fromHost](const auto& i) { return i.address == fromHost; });
        if (loopbackText(s->address_) && !loopbackText(fromHost) && !own) continue;
        s->receive({data, fromHost, fromPort});
    }
}

// ---- TCP socket

FakeTcpSocket::FakeTcpSocket(FakeNetwork& net) : net_(net) {}

FakeTcpSocket::~FakeTcpSocket() {
    *alive_ = false;
    FakeTcpSocket::close();
}

void FakeTcpSocket::attach(FakeTcpSocket* peer, std::string host, std::uint16_t port) {
    peer_ = peer;
    remoteHost_ = std::move(host);
    remotePort_ = port;
    state_ = SocketState::Connected;
}

void FakeTcpSocket::fail(int code, const std::string& text) {
    state_ = SocketState::Error;
    fireEvent(events_.error, SocketError{code, text});
}

void FakeTcpSocket::connectToHost(const std::string& host, std::uint16_t port) {
    if (state_ != SocketState::Closed) return;
    state_ = SocketState::Connecting;
    std::weak_ptr<bool> alive = alive_;
    net_.loop_.post([this, alive, host, port] {
        // A close before the loop runs sets the state to Closed, which cancels the attempt here.
        if (alive.expired() || state_ != SocketState::Connecting) return;
        if (!net_.resolveHost(host)) return fail(kHostNotFound, "Host not found");
        const auto it = net_.servers_.find(port);
        // request() returns only after the server's handler has run, so a successful accept has
        // already attached this socket and made it Connected.
        if (it == net_.servers_.end() || !it->second->request(*this)) {
            return fail(kConnectionRefused, "Connection refused");
        }
        fireEvent(events_.connected);
    });
}

void FakeTcpSocket::close() {
    // Both sides are unlinked at once. The peer learns of the close only when the loop runs its
    // posted peerClosed.
    if (peer_) {
        FakeTcpSocket* peer = peer_;
        peer_ = nullptr;
        peer->peer_ = nullptr;
        std::weak_ptr<bool> alive = peer->alive_;
        net_.loop_.post([peer, alive] {
            if (!alive.expired()) peer->peerClosed();
        });
    }
    state_ = SocketState::Closed;
    inbox_.clear();
}

void FakeTcpSocket::peerClosed() {
    // This moves the peer to Closing only if it is still Connected.
    if (state_ != SocketState::Connected) return;
    state_ = SocketState::Closing;
    fireEvent(events_.closed);
}

std::optional<SocketError> FakeTcpSocket::send(std::string_view bytes) {
    if (state_ != SocketState::Connected || !peer_) {
        return SocketError{kNotConnected, "Socket is not connected"};
    }
    FakeTcpSocket* peer = peer_;
    if (!peer->reading_) {
        // The bytes are only counted, not kept. Turning reading back on does not deliver them.
        unsent_ += bytes.size();
        return std::nullopt;
    }
    peer->inbox_ += bytes;
    const std::size_t n = bytes.size();
    std::weak_ptr<bool> alive = peer->alive_;
    // Each chunk posts its own arrival with its size, but receiveAll takes the whole inbox. A
    // later arrival may therefore find it already empty.
    net_.loop_.post([peer, alive, n] {
        if (!alive.expired()) fireEvent(peer->events_.dataArrival, n);
    });
    return std::nullopt;
}

std::string FakeTcpSocket::receiveAll() {
    std::string out;
    out.swap(inbox_);
    return out;
}

// ---- TCP server

std::optional<SocketError> FakeTcpServer::listen(std::uint16_t port, const std::string& address) {
    // A server already listening cannot listen again until it is closed.
    if (state_ == SocketState::Listening) return SocketError{kAddressInUse, "Address in use"};
    // The machine's addresses, and every address, as far as the tests go.
    const bool own = std::any_of(net_.interfaces.begin(), net_.interfaces.end(),
                                 [&address](const auto& i) { return i.address == address; });
    // Allowed addresses are empty, one of the machine's interfaces, loopback, or an any address.
    // Anything else puts the server in Error.
    if (!address.empty() && !own && !loopbackText(address) && address != "0.0.0.0" &&
        address != "::") {
        state_ = SocketState::Error;
        return SocketError{kAddressNotAvailable, "The address is not available"};
    }
    address_ = address;
    // Port 0 is refused here, and so is a port another fake server holds.
    if (port == 0 || net_.servers_.count(port)) {
        state_ = SocketState::Error;
        return SocketError{kAddressInUse, "Address in use"};
    }
    net_.servers_[port] = this;
    port_ = port;
    state_ = SocketState::Listening;
    return std::nullopt;
}

void FakeTcpServer::close() {
    if (state_ == SocketState::Listening) net_.servers_.erase(port_);
    state_ = SocketState::Closed;
}

bool FakeTcpServer::request(FakeTcpSocket& client) {
    if (state_ != SocketState::Listening || !events_.connectionRequest) return false;
    // Loopback is not reached from another machine.
    if (loopbackText(address_) && !loopbackText(net_.clientHost)) return false;
    // pendingClient_ is set only while connectionRequest runs, so accept works only from inside
    // that handler.
    pendingId_ = nextRequest_++;
    pendingClient_ = &client;
    accepted_ = false;
    fireEvent(events_.connectionRequest, pendingId_);
    pendingClient_ = nullptr;
    return accepted_;
}

std::unique_ptr<TcpSocket> FakeTcpServer::accept(int requestId) {
    // The call returns null for a stale id, outside the handler, or on a second accept for the
    // same request.
    if (!pendingClient_ || requestId != pendingId_ || accepted_) return nullptr;
    auto server = std::make_unique<FakeTcpSocket>(net_);
    // Ephemeral ports count up from 40000 and are shared with UDP binds to port 0.
    const std::uint16_t clientPort = net_.nextEphemeral_++;
    server->attach(pendingClient_, net_.clientHost, clientPort);
    pendingClient_->attach(server.get(), "127.0.0.1", port_);
    accepted_ = true;
    return server;
}

// ---- UDP

std::optional<SocketError> FakeUdpSocket::bind(std::uint16_t port, const std::string& address,
                                               PortSharing sharing) {
    const bool exclusive = sharing == PortSharing::Exclusive;
    const bool heldBeside =
        std::any_of(net_.udpSockets_.begin(), net_.udpSockets_.end(), [&](const FakeUdpSocket* s) {
            // A clash needs the same nonzero port and an exclusive socket on either side. Two
            // Shared binds on 9871 coexist, but an Exclusive bind beside either of them fails.
            return port && s->port_ == port && (exclusive || s->sharing_ == PortSharing::Exclusive);
        });
    // Ports held by another program block every bind if taken, and block only exclusive binds if
    // shared.
    if (state_ != SocketState::Closed || net_.udpPortsTaken.count(port) || heldBeside ||
        (exclusive && net_.udpPortsShared.count(port)))
        return SocketError{kAddressInUse, "Address in use"};
    const bool own = std::any_of(net_.interfaces.begin(), net_.interfaces.end(),
                                 [&address](const auto& i) { return i.address == address; });
    if (!address.empty() && !own && !loopbackText(address) && address != "0.0.0.0" &&
        address != "::")
        return SocketError{kAddressNotAvailable, "The address is not available"};
    address_ = address;
    sharing_ = sharing;
    // Port 0 takes the next ephemeral port.
    port_ = port ? port : net_.nextEphemeral_++;
    state_ = SocketState::Open;
    net_.udpSockets_.push_back(this);
    return std::nullopt;
}

void FakeUdpSocket::close() {
    // The socket leaves the registry, so it receives nothing more. Tasks already posted are
    // dropped by the state check in receive.
    std::erase(net_.udpSockets_, this);
    state_ = SocketState::Closed;
}

std::optional<SocketError> FakeUdpSocket::sendTo(const std::string& host, std::uint16_t port,
                                                 std::string_view data) {
    net_.sentDatagrams.push_back({host, port, std::string(data)});
    const std::uint16_t from = port_;
    const std::string bytes(data);
    for (FakeUdpSocket* s : net_.udpSockets_) {
        if (s != this && s->port_ == port) s->receive({bytes, "127.0.0.1", from});
    }
    return std::nullopt;
}

void FakeUdpSocket::receive(const Datagram& d) {
    std::weak_ptr<bool> alive = alive_;
    net_.loop_.post([this, alive, d] {
        // Delivery is dropped if the socket was destroyed or is no longer Open when the loop runs.
        if (!alive.expired() && state_ == SocketState::Open) fireEvent(events_.datagram, d);
    });
}

}  // namespace kolt
