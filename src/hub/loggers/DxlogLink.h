#pragma once

#include <array>
#include <string>

#include "hub/core/HubSettings.h"
#include "hub/core/SettingsFile.h"
#include "hub/loggers/LoggerDialogs.h"
#include "hub/loggers/LoggerLink.h"

namespace kolt {

// DXLog's rotor datagrams: a turn on any band, for any antenna number and
// controller name, and a stop. The values of "DXLog Options" beyond the port
// are kept for the operator's reference only.
class DxlogLink : public LoggerLink {
  public:
    DxlogLink(HubSettings& settings, SettingsFile& ini, IpSetupDialog& ipDialog,
              PointingPort& pointing, Network& network, TraceLog& trace, Dialogs& dialogs);

    void loadSettings();
    void saveSettings();
    void fillDialog();

    void listen() override;

    DxlogDialog& dialog() { return dialog_; }

    void datagram(const std::string& text) override;

  private:
    DoorBoxes doorBoxes() {
        return {dialog_.txtListen, dialog_.txtAllowed, dialog_.txtRotorName, dialog_.chkSharePort};
    }
    void saveDialog();
    void cancelDialog();

    HubSettings& settings_;
    SettingsFile& ini_;
    DxlogDialog dialog_;
    std::string port_ = "12040";
    std::string broadcast_;
    std::string antennaNumber_;
    std::string name_;
    std::array<bool, kLoggerBandCount> bands_{};
};

}  // namespace kolt
