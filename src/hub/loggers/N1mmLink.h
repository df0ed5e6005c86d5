#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "hub/controller/PointingControl.h"
#include "hub/core/HubSettings.h"
#include "hub/core/SettingsFile.h"
#include "hub/core/TraceLog.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/forms/IpSetupDialog.h"
#include "hub/forms/MainWindow.h"
#include "hub/loggers/LoggerDialogs.h"
#include "hub/loggers/LoggerListener.h"
#include "platform/Dialogs.h"
#include "platform/Network.h"

namespace kolt {

// N1MM's rotor datagrams: a turn is carried out on the bands the operator
// ticked, a stop always; nothing goes back to N1MM. Switched by the IP
// Setup dialog's "N1MM Network Messages" (and the settings window's box),
// set up in "N1MM Options".
class N1mmLink {
  public:
    N1mmLink(HubSettings& settings, SettingsFile& ini, MainWindow& mainWindow,
             AntennaWindow& antennaWindow, IpSetupDialog& ipDialog, PointingControl& pointing,
             Network& network, TraceLog& trace, Dialogs& dialogs);
    N1mmLink(const N1mmLink&) = delete;
    N1mmLink& operator=(const N1mmLink&) = delete;

    // The section "N1MM" of the settings, into the boxes; a stored
    // "Enabled N1MM feature" of 1 starts the listener.
    void loadSettings();
    void saveSettings();
    void fillDialog();

    void listen();
    void close();
    bool listening() const { return listener_.bound(); }
    std::uint16_t port() const { return listener_.port(); }
    // The band of the last recognised frequency (index into the band list).
    std::optional<std::size_t> band() const { return band_; }

    N1mmDialog& dialog() { return dialog_; }

    struct Hooks {
        // The listener closed: the band/remote matrix connects afresh.
        std::function<void()> closed;
    } hooks;

    // One datagram, as the socket delivers it.
    void datagram(const std::string& text);

  private:
    void wire();
    void boxClicked();
    void openDialog();
    void saveDialog();
    void cancelDialog();
    void closeDialog();

    HubSettings& settings_;
    SettingsFile& ini_;
    MainWindow& main_;
    AntennaWindow& antenna_;
    IpSetupDialog& ip_;
    PointingControl& pointing_;
    TraceLog& trace_;
    N1mmDialog dialog_;
    LoggerListener listener_;
    std::array<bool, kLoggerBandCount> bands_{};
    std::optional<std::size_t> band_;
};

}  // namespace kolt
