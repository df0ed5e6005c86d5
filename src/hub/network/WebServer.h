#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "hub/controller/ControllerLink.h"
#include "hub/controller/PointingPort.h"
#include "hub/core/DoorGuard.h"
#include "hub/core/HubSettings.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/forms/IpSetupDialog.h"
#include "hub/network/LoginBackoff.h"
#include "hub/network/WebJson.h"
#include "platform/EventLoop.h"
#include "platform/HttpListener.h"
#include "platform/Network.h"

namespace kolt {

// The web door: the antenna's state and its pointing as a small JSON API,
// for a browser's page and for scripts. It points as every door does,
// through the pointing port, and tells the link's state as the others do.
class WebServer {
  public:
    // Sessions a login keeps at once; the oldest goes first beyond it.
    static constexpr std::size_t kMaxSessions = 64;
    // Addresses remembered as having connected, to tell each once.
    static constexpr std::size_t kMaxKnownAddresses = 256;
    static constexpr std::size_t kMaxBodyBytes = 4096;
    // Pages and scripts watching the events at once.
    static constexpr std::size_t kMaxViewers = 200;
    // What one viewer may leave untaken before it is closed as too slow: a
    // few dozen states, so a stalled one never holds the hub's memory.
    static constexpr std::size_t kMaxPendingBytes = 64 * 1024;

    WebServer(RotatorState& state, HubSettings& settings, SettingsFile& ini,
              IpSetupDialog& dialog, PointingPort& pointing, ControllerLink& link,
              Network& network, EventLoop& loop, TraceLog& trace);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // The machine's HTTP listener; a hub without one has no web door.
    void attach(std::unique_ptr<HttpListener> listener);

    // Listens or stops as the settings say; what it listens on, or why not.
    std::string apply();
    // Switches the door and keeps the choice in the settings file.
    std::string switchOn(bool on);
    void setAllowedSenders(const std::string& senders);
    // The IP Setup dialog's box: shown as the settings hold it when the
    // dialog opens; a click switches the door at once, Save keeps it.
    void showSettings();
    void saveDialog();

    bool listening() const { return listening_; }
    std::uint16_t localPort() const { return listener_ ? listener_->localPort() : 0; }
    const DoorGuard& guard() const { return guard_; }
    const LoginBackoff& backoff() const { return backoff_; }

    // What the door serves of the hub now.
    WebState webState() const;
    HttpResponse handle(const HttpRequest& request);
    // A WebSocket asked for: the event stream, once the request may have it.
    void openEvents(const HttpRequest& request, std::unique_ptr<WebSocketPeer> peer);
    std::size_t viewerCount() const { return viewers_.size(); }

  private:
    std::string where() const;
    void stopListening();
    // Nothing when the request may go on; otherwise the answer that refuses it.
    std::optional<HttpResponse> refusedLogin(const HttpRequest& request);
    bool sessionCookie(const HttpRequest& request) const;
    HttpResponse login(const HttpRequest& request);
    HttpResponse point(const HttpRequest& request);
    HttpResponse memory(const HttpRequest& request, std::string_view number);
    // After a command: 200, or 503 with why when the link cannot carry it.
    HttpResponse carriedOut() const;
    void tellConnected(const std::string& host);
    std::string newSessionToken();
    // Sends the state to every viewer when it changed since it was last sent.
    void sendChanges();
    void send(std::size_t viewer, const std::string& text);
    void dropClosedViewers();

    struct Viewer {
        std::unique_ptr<WebSocketPeer> peer;
        std::string host;
        bool closed = false;
    };

    RotatorState& state_;
    HubSettings& settings_;
    SettingsFile& ini_;
    IpSetupDialog& dialog_;
    PointingPort& pointing_;
    ControllerLink& link_;
    Network& network_;
    EventLoop& loop_;
    DoorGuard guard_;
    LoginBackoff backoff_;
    std::unique_ptr<HttpListener> listener_;
    bool listening_ = false;
    std::uint16_t port_ = 0;
    std::string address_;
    std::deque<std::string> sessions_;
    std::deque<std::string> knownAddresses_;
    std::vector<Viewer> viewers_;
    // Only while someone watches: the loop's wake-ups are where the state
    // can have changed, so nothing runs on a timer and an idle hub sleeps.
    std::unique_ptr<WaitHook> watch_;
    std::string lastSent_;
    // Tasks this door left on the loop may run after it is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kolt
