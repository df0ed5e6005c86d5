#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Network.h"
#include "platform/qt/QtSupport.h"

namespace kolt {

// One epoll set behind one notifier of the event loop. A thousand clients of
// the control server would otherwise be a thousand descriptors that every
// turn of the loop polls, whatever woke it: the virtual port's answers took
// half a millisecond instead of ten microseconds. Here a turn of the loop
// costs the same however many clients wait, and only the ready ones are
// looked at.
class EpollSet {
  public:
    using Handler = std::function<void(std::uint32_t events)>;

    EpollSet();
    ~EpollSet();
    EpollSet(const EpollSet&) = delete;
    EpollSet& operator=(const EpollSet&) = delete;

    bool add(int fd, std::uint32_t events, Handler handler);
    void modify(int fd, std::uint32_t events);
    void remove(int fd);

  private:
    void dispatch();

    int epoll_ = -1;
    QtOwned<QSocketNotifier> notifier_;
    std::unordered_map<int, std::shared_ptr<Handler>> handlers_;
};

// The control server's listener on plain sockets in an epoll set: it takes
// every waiting client per wake-up, and after an accept that fails (out of
// descriptors) it rests a second rather than be woken for the same client
// again at once.
class EpollTcpServer : public TcpServer {
  public:
    static constexpr int kBacklog = 1024;
    static constexpr int kAcceptPauseMs = 1000;

    EpollTcpServer();
    ~EpollTcpServer() override;

    void setEvents(Events events) override { events_ = std::move(events); }
    SocketState state() const override;
    using TcpServer::listen;
    std::optional<SocketError> listen(std::uint16_t port, const std::string& address) override;
    void close() override;
    std::unique_ptr<TcpSocket> accept(int requestId) override;
    std::uint16_t localPort() const override;

  private:
    struct Pending {
        int fd;
        std::string host;
        std::uint16_t port;
    };
    void takeConnections();
    void pauseAccepting(int error);

    std::shared_ptr<EpollSet> set_ = std::make_shared<EpollSet>();
    int fd_ = -1;
    bool failed_ = false;
    Events events_;
    int nextRequest_ = 1;
    std::map<int, Pending> pending_;
    QtOwned<QTimer> resume_{new QTimer};
    AliveToken token_;
};

}  // namespace kolt
