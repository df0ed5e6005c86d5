#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hub/controller/ControllerLink.h"
#include "hub/controller/PointingPort.h"
#include "hub/core/DoorGuard.h"
#include "hub/core/SettingsFile.h"
#include "hub/core/TraceLog.h"
#include "hub/forms/IpSetupDialog.h"
#include "hub/loggers/LoggerListener.h"
#include "platform/Dialogs.h"
#include "platform/Network.h"

namespace kolt {

// What the N1MM and DXLog links share: the listener, the IP Setup box that
// switches it, the "Config" button that opens the link's options in place
// of IP Setup, and the turn or stop a datagram asks for.
class LoggerLink {
  public:
    // The forms a link works on.
    struct Forms {
        IpSetupDialog& ip;
        CheckBox& box;       // its box in IP Setup
        Button& config;      // its "Config" there
        FormState& options;  // its options dialog
    };

    LoggerLink(Forms forms, PointingPort& pointing, Network& network, TraceLog& trace,
               Dialogs& dialogs, std::string errorPrefix, LoggerListener::PortReading reading,
               std::string door);
    virtual ~LoggerLink() = default;
    LoggerLink(const LoggerLink&) = delete;
    LoggerLink& operator=(const LoggerLink&) = delete;

    virtual void listen() = 0;
    virtual void close() { listener_.close(); }
    bool listening() const { return listener_.bound(); }
    // The other logger link: on one port their listeners share a socket.
    void shareListenerWith(LoggerLink& other) { listener_.pairWith(other.listener_); }
    std::uint16_t port() const { return listener_.port(); }

    // One datagram, as the socket delivers it.
    virtual void datagram(const std::string& text) = 0;

    // Where the listener binds (empty: every address) and who may send to
    // it (empty: loopback and the machine's own networks), as stored.
    const std::string& listenAddress() const { return listenAddress_; }
    const std::string& allowedSenders() const { return allowedSenders_; }
    // The one rotor name this hub obeys (empty: every name), and whether the
    // port is shared with other programs, as stored.
    const std::string& rotorName() const { return rotorName_; }
    bool sharesPort() const { return sharePort_; }
    // Both kept in the link's section and applied: the listener binds anew.
    void setDoor(const std::string& address, const std::string& senders);
    const DoorGuard& guard() const { return guard_; }

  protected:
    // The box, the button and the options' close box; called by a link once
    // its options dialog is made.
    void wireForms();
    // What the options show as they open.
    virtual void fillOptions() {}
    // The box was ticked (the listener starts afresh) or unticked.
    void boxClicked();
    // The options take IP Setup's place, and give it back.
    void openOptions();
    void closeOptions();
    // Whether a datagram naming this rotor (or none) is for this hub.
    bool forThisRotor(std::optional<std::string_view> named) const;
    // Where the datagram points; a value the pointing refuses is not done.
    void turnTo(double azimuth);
    void stopAzimuth();
    // A received datagram, on the monitor and the trace file, and on the
    // console while the operator asked for it there.
    void traceDatagram(std::string_view prefix, std::string_view text);
    // Binds the port text's port on the stored address, the allowed senders
    // read afresh with the machine's interfaces.
    void listenOn(const std::string& portText);
    // The door's keys from the link's settings section; and written.
    void loadDoor(SettingsFile& ini, const char* section);
    void saveDoor(SettingsFile& ini, const char* section) const;
    // The door's rows in the options dialog.
    struct DoorBoxes {
        TextBox& listen;
        TextBox& senders;
        TextBox& rotor;
        CheckBox& share;
    };
    void showDoor(DoorBoxes boxes) const;
    // Takes the boxes; true when the listener must bind again for them.
    bool takeDoor(const DoorBoxes& boxes);

    Forms forms_;
    PointingPort& pointing_;
    TraceLog& trace_;
    Network& network_;
    Dialogs& dialogs_;
    DoorGuard guard_;
    LoggerListener listener_;
    std::string listenAddress_;
    std::string allowedSenders_;
    std::string rotorName_;
    bool sharePort_ = false;
    SettingsFile* doorIni_ = nullptr;
    const char* doorSection_ = nullptr;
    // The sender of the datagram being handled.
    std::string sender_;
};

}  // namespace kolt
