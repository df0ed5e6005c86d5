#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Network.h"

namespace kolt {

class ServedClients;

// One client a server accepted: its socket, and what the server makes of
// what it sends. Its socket's events hold it only weakly; the server's
// ServedClients owns it until it ends.
class ServedClient : public std::enable_shared_from_this<ServedClient> {
  public:
    // The most a client may have queued and not yet taken.
    static constexpr std::size_t kMaxUnsent = 64 * 1024;

    explicit ServedClient(std::unique_ptr<TcpSocket> socket) : socket_(std::move(socket)) {}
    virtual ~ServedClient();
    ServedClient(const ServedClient&) = delete;
    ServedClient& operator=(const ServedClient&) = delete;

    // Only while connected; a client that takes nothing would make the
    // queue grow for ever, so beyond kMaxUnsent it is dropped.
    void write(std::string_view text);
    // Closes the connection; the client is freed once its own events are over.
    void end();
    bool ended() const { return ended_; }

  protected:
    // What arrived, in the order it arrived; not called once ended.
    virtual void arrived(std::string bytes) = 0;

  private:
    friend class ServedClients;
    void wire(ServedClients& owner);

    std::unique_ptr<TcpSocket> socket_;
    ServedClients* owner_ = nullptr;
    bool ended_ = false;
};

// A server's live clients. A client that ends leaves the list at once and
// is freed by a task of the loop, outside its socket's events, so neither
// the number of clients ever seen nor one that ends in its own event makes
// the hub's memory grow or a freed object run.
class ServedClients {
  public:
    explicit ServedClients(EventLoop& loop) : loop_(loop) {}
    ~ServedClients();
    ServedClients(const ServedClients&) = delete;
    ServedClients& operator=(const ServedClients&) = delete;

    // Takes the client and wires its socket.
    void add(std::shared_ptr<ServedClient> client);
    std::size_t size() const { return live_.size(); }
    bool empty() const { return live_.empty(); }
    // A copy: what is done to one client may end others.
    std::vector<std::shared_ptr<ServedClient>> all() const { return {live_.begin(), live_.end()}; }

  private:
    friend class ServedClient;
    void release(ServedClient& client);

    EventLoop& loop_;
    std::list<std::shared_ptr<ServedClient>> live_;
    std::vector<std::shared_ptr<ServedClient>> ended_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kolt
