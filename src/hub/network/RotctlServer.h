#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "hub/controller/ControllerLink.h"
#include "hub/controller/PointingControl.h"
#include "hub/core/HubSettings.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/forms/MainWindow.h"
#include "hub/network/IpSetupDialog.h"
#include "hub/network/RotctlProtocol.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Network.h"

namespace kolt {

// The door for Hamlib's NET rotctl protocol: trackers and loggers that speak
// to a rotator through Hamlib ("rotctl -m 2", Gpredict) reach the hub with no
// daemon between. It points as every door does, through the preset boxes and
// PointingControl, and answers with the bearing the dial shows.
class RotctlServer : private RotctlRotator {
  public:
    // The most a connection may have queued and not yet taken by its client.
    static constexpr std::size_t kMaxUnsent = 64 * 1024;
    static constexpr std::size_t kMaxClients = 100;

    RotctlServer(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                 MainWindow& mainWindow, AntennaWindow& antennaWindow, IpSetupDialog& dialog,
                 PointingControl& pointing, ControllerLink& link, Network& network, EventLoop& loop,
                 Dialogs& dialogs);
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
    std::size_t connectionCount() const { return connections_.size(); }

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
    void release(Connection& connection);
    std::string where() const;

    // What the protocol's commands act on.
    RotctlLimits limits() const override;
    std::optional<RotctlPosition> position() const override;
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
    MainWindow& main_;
    AntennaWindow& antenna_;
    IpSetupDialog& dialog_;
    PointingControl& pointing_;
    ControllerLink& link_;
    Network& network_;
    EventLoop& loop_;
    Dialogs& dialogs_;
    std::unique_ptr<TcpServer> server_;
    bool listening_ = false;
    // What it listens on now, to restart only when that changes.
    std::uint16_t port_ = 0;
    std::string address_;
    std::list<std::shared_ptr<Connection>> connections_;
    // Ended connections, freed by a task of the loop once their own events are over.
    std::vector<std::shared_ptr<Connection>> ended_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kolt
