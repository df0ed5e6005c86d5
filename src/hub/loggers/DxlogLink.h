#pragma once

#include <array>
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

// DXLog's rotor datagrams: a turn on any band, for any antenna number and
// controller name, and a stop. The values of "DXLog Options" beyond the port
// are kept for the operator's reference only.
class DxlogLink {
  public:
    DxlogLink(HubSettings& settings, SettingsFile& ini, MainWindow& mainWindow,
              AntennaWindow& antennaWindow, IpSetupDialog& ipDialog, PointingControl& pointing,
              Network& network, TraceLog& trace, Dialogs& dialogs);
    DxlogLink(const DxlogLink&) = delete;
    DxlogLink& operator=(const DxlogLink&) = delete;

    void loadSettings();
    void saveSettings();
    void fillDialog();

    void listen();
    void close();
    bool listening() const { return listener_.bound(); }
    std::uint16_t port() const { return listener_.port(); }

    DxlogDialog& dialog() { return dialog_; }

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
    DxlogDialog dialog_;
    LoggerListener listener_;
    std::string port_ = "12040";
    std::string broadcast_;
    std::string antennaNumber_;
    std::string name_;
    std::array<bool, kLoggerBandCount> bands_{};
};

}  // namespace kolt
