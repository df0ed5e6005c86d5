/*
 * Serves TCP clients from plain non-blocking sockets whose readiness comes from a single epoll
 * set, watched through one Qt socket notifier. The server accepts every waiting client and files
 * each under a request id, then fires a connection request. The caller must call accept() during
 * that event, or the client is closed. An accepted socket joins the same set, reads in bounded
 * chunks and keeps unsent output until the kernel has room. Handlers are looked up by descriptor
 * at each wake-up, so removing one takes effect at once.
 */
#include "platform/qt/EpollTcpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "common/Events.h"

namespace kolt {

namespace {

SocketError lastError() {
    return {errno, std::strerror(errno)};
}

// Dotted IPv4 where the address is one, also when it came as IPv4-mapped IPv6.
std::string hostOf(const sockaddr_storage& a, std::uint16_t& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        port = ntohs(v4.sin_port);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        return text;
    }
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    port = ntohs(v6.sin6_port);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
        ::inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
    } else {
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    }
    return text;
}

// An accepted client on a plain socket in the server's epoll set.
class EpollTcpSocket : public TcpSocket {
  public:
    static constexpr std::size_t kReadChunk = 64 * 1024;

    EpollTcpSocket(std::shared_ptr<EpollSet> set, int fd, std::string host, std::uint16_t port)
        : set_(std::move(set)), fd_(fd), host_(std::move(host)), port_(port) {
        // The handler captures this. It stays registered only until release() removes the
        // descriptor, which the destructor always does.
        set_->add(fd_, EPOLLIN | EPOLLRDHUP, [this](std::uint32_t e) { ready(e); });
    }
    ~EpollTcpSocket() override { release(); }

    void setEvents(Events events) override { events_ = std::move(events); }
    SocketState state() const override {
        if (fd_ >= 0) return SocketState::Connected;
        // Error is set only by a failed read other than a reset; close() clears it.
        return failed_ ? SocketState::Error : SocketState::Closed;
    }
    void connectToHost(const std::string&, std::uint16_t) override {}
    void close() override {
        failed_ = false;
        release();
    }
    std::optional<SocketError> send(std::string_view bytes) override {
        // Once connected this always answers nullopt. Send failures surface later as a hang-up
        // handled in ready().
        if (fd_ < 0) return SocketError{ENOTCONN, "Socket is not connected"};
        output_.append(bytes);
        flush();
        return std::nullopt;
    }
    std::string receiveAll() override {
        std::string out;
        out.swap(input_);
        return out;
    }
    std::size_t pendingSendBytes() const override { return output_.size(); }
    std::string remoteHost() const override { return host_; }
    std::uint16_t remotePort() const override { return port_; }

  private:
    void release() {
        if (fd_ < 0) return;
        set_->remove(fd_);
        ::close(fd_);
        fd_ = -1;
        // Unsent output is dropped with the descriptor, so pendingSendBytes() reads 0 after a
        // close.
        output_.clear();
    }

    // Out now what the kernel takes; the rest when it says it has room.
    void flush() {
        while (!output_.empty()) {
            // MSG_NOSIGNAL keeps a peer that has gone from raising SIGPIPE. Suppose 100 bytes are
            // queued and the kernel takes 60: 40 stay, and EPOLLOUT is asked for below.
            const ssize_t n = ::send(fd_, output_.data(), output_.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            output_.erase(0, static_cast<std::size_t>(n));
        }
        // A failed send shows as a hang-up in the set, and is handled there.
        set_->modify(fd_, EPOLLIN | EPOLLRDHUP | (output_.empty() ? 0u : EPOLLOUT));
    }

    void ready(std::uint32_t events) {
        // The events fired below may destroy this socket; alive tells afterwards whether it still
        // exists.
        const auto alive = token_.watch();
        if (events & EPOLLOUT) flush();
        std::size_t arrived = 0;
        bool ended = false;
        int error = 0;
        std::array<char, 4096> buffer{};
        // The set is level-triggered, so a cap loses nothing. With 70000 bytes waiting, sixteen
        // 4096-byte reads fill the 65536-byte cap, and the rest wakes the next turn.
        while (arrived < kReadChunk) {
            const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n < 0) error = errno;
            if (n <= 0) {
                ended = true;
                break;
            }
            input_.append(buffer.data(), static_cast<std::size_t>(n));
            arrived += static_cast<std::size_t>(n);
        }
        if (arrived > 0) {
            fireEvent(events_.dataArrival, arrived);
            // The handler may have closed or destroyed the socket; either way nothing more is done
            // here.
            if (!*alive || fd_ < 0) return;
        }
        if (!ended) return;
        release();
        // A reset by the peer counts as an ordinary close. Only other errors leave the socket in
        // Error. Data read before the end was announced first.
        if (error == 0 || error == ECONNRESET) {
            fireEvent(events_.closed);
            return;
        }
        failed_ = true;
        fireEvent(events_.error, SocketError{error, std::strerror(error)});
    }

    std::shared_ptr<EpollSet> set_;
    int fd_;
    std::string host_;
    std::uint16_t port_;
    std::string input_;
    std::string output_;
    bool failed_ = false;
    Events events_;
    AliveToken token_;
};

}  // namespace

EpollSet::EpollSet() : epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
    if (epoll_ < 0) return;
    // A failed epoll_create1 leaves no notifier, and add() then refuses every descriptor.
    notifier_.reset(new QSocketNotifier(epoll_, QSocketNotifier::Read));
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { dispatch(); });
}

EpollSet::~EpollSet() {
    notifier_.reset();
    if (epoll_ >= 0) ::close(epoll_);
}

bool EpollSet::add(int fd, std::uint32_t events, Handler handler) {
    epoll_event e{};
    e.events = events;
    e.data.fd = fd;
    if (epoll_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) return false;
    handlers_[fd] = std::make_shared<Handler>(std::move(handler));
    return true;
}

void EpollSet::modify(int fd, std::uint32_t events) {
    epoll_event e{};
    e.events = events;
    e.data.fd = fd;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &e);
}

void EpollSet::remove(int fd) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    handlers_.erase(fd);
}

void EpollSet::dispatch() {
    std::array<epoll_event, 256> ready{};
    // A zero timeout never blocks the loop. More than 256 ready descriptors keep the epoll
    // descriptor readable, so the notifier fires again for the rest.
    const int n = ::epoll_wait(epoll_, ready.data(), static_cast<int>(ready.size()), 0);
    for (int i = 0; i < n; ++i) {
        // A handler may remove others; each is looked up afresh and kept
        // alive while it runs.
        const auto it = handlers_.find(ready[static_cast<std::size_t>(i)].data.fd);
        if (it == handlers_.end()) continue;
        // The copy keeps the function alive even if it removes its own descriptor while it runs.
        const std::shared_ptr<Handler> handler = it->second;
        (*handler)(ready[static_cast<std::size_t>(i)].events);
    }
}

EpollTcpServer::EpollTcpServer() {
    resume_->setSingleShot(true);
    resume_->setInterval(kAcceptPauseMs);
    // Ends a pause: EPOLLIN is restored only if the server is still listening.
    QObject::connect(resume_.get(), &QTimer::timeout, [this] {
        if (fd_ >= 0) set_->modify(fd_, EPOLLIN);
    });
}

EpollTcpServer::~EpollTcpServer() {
    close();
}

SocketState EpollTcpServer::state() const {
    if (fd_ >= 0) return SocketState::Listening;
    return failed_ ? SocketState::Error : SocketState::Closed;
}

// Every address, IPv4 and IPv6 alike, when none is given.
std::optional<SocketError> EpollTcpServer::listen(std::uint16_t port, const std::string& address) {
    if (fd_ >= 0) return SocketError{EADDRINUSE, "Already listening"};
    sockaddr_storage at{};
    socklen_t size = 0;
    auto& v4 = reinterpret_cast<sockaddr_in&>(at);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(at);
    if (address.empty() || ::inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        if (address.empty()) v6.sin6_addr = in6addr_any;
        size = sizeof v6;
    } else if (::inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        size = sizeof v4;
    } else {
        failed_ = true;
        return SocketError{EINVAL, "Not an address of this machine: " + address};
    }
    const int fd = ::socket(at.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        failed_ = true;
        return lastError();
    }
    const int on = 1;
    const int off = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (at.ss_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(fd, kBacklog) != 0) {
        const SocketError error = lastError();
        ::close(fd);
        failed_ = true;
        return error;
    }
    fd_ = fd;
    failed_ = false;
    set_->add(fd_, EPOLLIN, [this](std::uint32_t) { takeConnections(); });
    return std::nullopt;
}

void EpollTcpServer::close() {
    resume_->stop();
    failed_ = false;
    if (fd_ >= 0) {
        set_->remove(fd_);
        ::close(fd_);
        fd_ = -1;
    }
    // Clients waiting for accept() are closed with the listener.
    for (auto& [id, p] : pending_)
        ::close(p.fd);
    pending_.clear();
}

std::unique_ptr<TcpSocket> EpollTcpServer::accept(int requestId) {
    const auto it = pending_.find(requestId);
    if (it == pending_.end()) return nullptr;
    const Pending p = it->second;
    pending_.erase(it);
    // A client whose machine went away without a word is found out and its
    // place freed: probes after a minute of silence, ten seconds apart.
    const int on = 1;
    const int idle = 60;
    const int interval = 10;
    // Five unanswered probes end the connection, so a silent peer is dropped after about 60 + 5 ×
    // 10 = 110 seconds.
    const int count = 5;
    ::setsockopt(p.fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(p.fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(p.fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(p.fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    return std::make_unique<EpollTcpSocket>(set_, p.fd, p.host, p.port);
}

std::uint16_t EpollTcpServer::localPort() const {
    sockaddr_storage at{};
    socklen_t size = sizeof at;
    // Answers 0 when not listening. This reads back the port the kernel chose when listen was
    // given port 0.
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0) return 0;
    std::uint16_t port = 0;
    hostOf(at, port);
    return port;
}

void EpollTcpServer::takeConnections() {
    const auto alive = token_.watch();
    // Takes every waiting client, since one wake-up may stand for many. The fd_ check stops the
    // loop if an event handler closed the server.
    while (fd_ >= 0) {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        const int client =
            ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            // An aborted handshake only loses that client; the next one may be waiting.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) pauseAccepting(errno);
            return;
        }
        // Ids start at 1 and only increase, so a late accept() with an old id finds nothing.
        const int id = nextRequest_++;
        std::uint16_t port = 0;
        const std::string host = hostOf(peer, port);
        pending_[id] = {client, host, port};
        fireEvent(events_.connectionRequest, id);
        if (!*alive) return;
        // Not accepted during the event: refused.
        if (const auto it = pending_.find(id); it != pending_.end()) {
            ::close(it->second.fd);
            pending_.erase(it);
        }
    }
}

void EpollTcpServer::pauseAccepting(int error) {
    // Asking for no events keeps a failing accept, such as one out of descriptors, from waking the
    // loop again at once. The timer restores EPOLLIN after kAcceptPauseMs.
    set_->modify(fd_, 0);
    resume_->start();
    fireEvent(events_.error, SocketError{error, std::strerror(error)});
}

}  // namespace kolt
