#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "hub/core/HubSettings.h"
#include "hub/core/SettingsFile.h"
#include "hub/loggers/LoggerDialogs.h"
#include "hub/loggers/LoggerLink.h"

namespace kolt {

// N1MM's rotor datagrams: a turn is carried out on the bands the operator
// ticked, a stop always; nothing goes back to N1MM. Switched by the IP
// Setup dialog's "N1MM Network Messages" (and the settings window's box),
// set up in "N1MM Options".
class N1mmLink : public LoggerLink {
  public:
    // settingsBox: the settings window's "N1MM" box.
    N1mmLink(HubSettings& settings, SettingsFile& ini, CheckBox& settingsBox,
             IpSetupDialog& ipDialog, PointingPort& pointing, Network& network, TraceLog& trace,
             Dialogs& dialogs);

    // The section "N1MM" of the settings, into the boxes; a stored
    // "Enabled N1MM feature" of 1 starts the listener.
    void loadSettings();
    void saveSettings();
    void fillDialog();

    void listen() override;
    void close() override;
    // The band of the last recognised frequency (index into the band list).
    std::optional<std::size_t> band() const { return band_; }

    N1mmDialog& dialog() { return dialog_; }

    struct Hooks {
        // The listener closed: the band/remote matrix connects afresh.
        std::function<void()> closed;
    } hooks;

    void datagram(const std::string& text) override;

  private:
    DoorBoxes doorBoxes() {
        return {dialog_.txtListen, dialog_.txtAllowed, dialog_.txtRotorName, dialog_.chkSharePort};
    }
    void wire();
    void fillOptions() override { fillDialog(); }
    void saveDialog();
    void cancelDialog();

    HubSettings& settings_;
    CheckBox& settingsBox_;
    SettingsFile& ini_;
    N1mmDialog dialog_;
    std::array<bool, kLoggerBandCount> bands_{};
    std::optional<std::size_t> band_;
};

}  // namespace kolt
