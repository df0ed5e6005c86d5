#pragma once

#include <array>
#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "hub/controller/ControllerLink.h"
#include "hub/controller/PointingPort.h"
#include "hub/core/DoorGuard.h"
#include "hub/core/HubSettings.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/forms/DoorControls.h"
#include "hub/forms/IpSetupDialog.h"
#include "hub/network/ControlSession.h"
#include "hub/network/LoginBackoff.h"
#include "hub/network/ServedClients.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Network.h"

namespace kolt {

// The TCP control server: the listener and its upkeep, one connection per
// accepted client with its dialogue and its report timer, and the IP Setup
// dialog. A connection is released as soon as it ends, and one whose client
// does not read what it is sent is dropped, so neither the number of
// connections ever seen nor a stalled client makes the hub's memory grow.
class TcpControlServer {
  public:
    // Descriptors kept for the ports, the files and the other doors.
    static constexpr std::size_t kReservedDescriptors = 64;

    TcpControlServer(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                     TcpServerControls controls, IpSetupDialog& dialog, PointingPort& pointing,
                     const ControllerLink& link, Network& network, EventLoop& loop,
                     Dialogs& dialogs, TraceLog& trace);
    ~TcpControlServer();
    TcpControlServer(const TcpControlServer&) = delete;
    TcpControlServer& operator=(const TcpControlServer&) = delete;

    // Every tick of TmrTcp: listens, closes or recovers as the settings say.
    void upkeep();
    // TCP_Server_Listen.
    void startListening();
    // TCP_Server_Close.
    void stopListening();

    bool listening() const { return listening_; }
    bool failed() const { return failed_; }
    SocketState state() const { return WS_->state(); }
    std::uint16_t localPort() const { return WS_->localPort(); }
    std::size_t connectionCount() const { return clients_.size(); }
    // The address it listens on: the stored one; without one, every address
    // while a password guards it, this machine alone while none does.
    std::string effectiveAddress() const;
    const DoorGuard& guard() const { return guard_; }
    const LoginBackoff& backoff() const { return backoff_; }
    // Who may connect, stored and applied at once.
    void setAllowedSenders(const std::string& senders);

    // The dialog's boxes from the settings, as the start sets them.
    void loadDialog();
    void openDialog();
    void saveDialog();
    void cancelDialog();
    // The settings window's Save and the leaving of its tabs: the "IP Setup" tab.
    void saveMainTab();

  private:
    class Connection;
    // The dialog's switches act at once; Cancel puts back what they were.
    std::array<CheckBox*, 4> dialogSwitches();
    std::optional<std::array<bool, 4>> switchesAtOpen_;

    void wireDialog();
    void enablingRule();
    void serverBoxClicked();
    void storePort(const std::string& port);
    // Conectar: takes a waiting client, or turns it away beyond the limit.
    void acceptConnection(int requestId);
    void execute(const ControlCommand& command, const std::string& sender);
    void loginFailed(const std::string& sender);
    // What the operator is told at every start of listening on a door a
    // password does not really guard.
    void warnIfOpen(const std::string& address);
    SessionSettings sessionSettings() const;
    std::size_t clientLimit() const;
    void reportToAll();
    std::string modelText() const;
    std::string report() const;

    RotatorState& state_;
    HubSettings& settings_;
    SettingsFile& ini_;
    TcpServerControls controls_;
    IpSetupDialog& dialog_;
    PointingPort& pointing_;
    const ControllerLink& link_;
    Network& network_;
    EventLoop& loop_;
    Dialogs& dialogs_;
    DoorGuard guard_;
    LoginBackoff backoff_;
    std::unique_ptr<TcpServer> WS_;
    // Once a second while any client is there: every connection's report.
    std::unique_ptr<Timer> reportTick_;
    bool listening_ = false;
    bool failed_ = false;
    ServedClients clients_;
};

}  // namespace kolt
