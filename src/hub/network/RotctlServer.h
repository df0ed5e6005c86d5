#pragma once

#include <cstddef>
#include <cstdint>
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
#include "hub/network/RotctlProtocol.h"
#include "hub/network/ServedClients.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Network.h"

namespace kolt {

// The door for Hamlib's NET rotctl protocol: trackers and loggers that speak
// to a rotator through Hamlib ("rotctl -m 2", Gpredict) reach the hub with no
// daemon between. It points as every door does, through the pointing port,
// and answers with the bearing the dial shows.
class RotctlServer : private RotctlRotator {
  public:
    static constexpr std::size_t kMaxClients = 100;

    RotctlServer(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                 IpSetupDialog& dialog, PointingPort& pointing, ControllerLink& link,
                 Network& network, EventLoop& loop, Dialogs& dialogs, TraceLog& trace);
    ~RotctlServer() override;
    RotctlServer(const RotctlServer&) = delete;
    RotctlServer& operator=(const RotctlServer&) = delete;

    // The dialog's frame from the settings, and listening when it is on.
    void load();
    // Listens or stops as the settings say; what it listens on, or why not.
    std::string apply();
    // Switches the door and keeps the choice in the settings file.
    std::string switchOn(bool on);

    bool listening() const { return listening_; }
    std::uint16_t localPort() const { return server_->localPort(); }
    std::size_t connectionCount() const { return clients_.size(); }
    const DoorGuard& guard() const { return guard_; }
    // Who may connect, stored and applied at once.
    void setAllowedSenders(const std::string& senders);

    // The dialog's Save and its opening.
    // False, and nothing stored, when the port is no port number.
    bool saveDialog();
    void showSettings();

  private:
    class Connection;
    friend class Connection;

    void wireDialog();
    void boxClicked();
    void stopListening();
    void acceptConnection(int requestId);
    std::string where() const;
    // Closes the clients silent for the idle timeout, and waits for the
    // next one that could be.
    void closeIdleClients();
    std::int64_t idleTimeoutMs() const;

    // What the protocol's commands act on.
    RotctlLimits limits() const override;
    RotctlStatus position(RotctlPosition& position) const override;
    RotctlStatus point(double azimuth, double elevation) override;
    RotctlStatus stop() override;
    RotctlStatus park() override;
    RotctlStatus move(int direction, int speed) override;
    std::string info() const override;
    bool elevationServed() const;
    RotctlStatus linkStatus() const;

    RotatorState& state_;
    HubSettings& settings_;
    SettingsFile& ini_;
    IpSetupDialog& dialog_;
    PointingPort& pointing_;
    ControllerLink& link_;
    Network& network_;
    Dialogs& dialogs_;
    EventLoop& loop_;
    DoorGuard guard_;
    std::unique_ptr<TcpServer> server_;
    // Runs only while there are clients, and then once per timeout at most.
    std::unique_ptr<Timer> idleTimer_;
    // The monitor hears of a full door once, until it has room again.
    bool toldFull_ = false;
    // The sender of the command being carried out.
    std::string sender_;
    bool listening_ = false;
    // What it listens on now, to restart only when that changes.
    std::uint16_t port_ = 0;
    std::string address_;
    ServedClients clients_;
};

}  // namespace kolt
