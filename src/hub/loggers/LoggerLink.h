#pragma once

#include <cstdint>
#include <string>

#include "hub/controller/PointingControl.h"
#include "hub/core/TraceLog.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/forms/IpSetupDialog.h"
#include "hub/forms/MainWindow.h"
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
        MainWindow& main;
        AntennaWindow& antenna;
        IpSetupDialog& ip;
        CheckBox& box;       // its box in IP Setup
        Button& config;      // its "Config" there
        FormState& options;  // its options dialog
    };

    LoggerLink(Forms forms, PointingControl& pointing, Network& network, TraceLog& trace,
               Dialogs& dialogs, std::string errorPrefix, LoggerListener::PortReading reading);
    virtual ~LoggerLink() = default;
    LoggerLink(const LoggerLink&) = delete;
    LoggerLink& operator=(const LoggerLink&) = delete;

    virtual void listen() = 0;
    virtual void close() { listener_.close(); }
    bool listening() const { return listener_.bound(); }
    // Who else of the hub listens on a port (set by the application object).
    void setPortHolder(std::function<std::string(std::uint16_t)> heldBy) {
        listener_.heldBy = std::move(heldBy);
    }
    std::uint16_t port() const { return listener_.port(); }

    // One datagram, as the socket delivers it.
    virtual void datagram(const std::string& text) = 0;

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
    // Where the datagram points: the preset box, the dial's target, the pointing.
    void turnTo(int azimuth);

    Forms forms_;
    PointingControl& pointing_;
    TraceLog& trace_;
    LoggerListener listener_;
};

}  // namespace kolt
