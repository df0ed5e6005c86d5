#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hub/controller/ControllerLink.h"
#include "hub/controller/PointingPort.h"
#include "hub/controller/RemoteSites.h"
#include "hub/core/DoorGuard.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/core/TraceLog.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/forms/IpSetupDialog.h"
#include "hub/loggers/WinTestForms.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Network.h"
#include "platform/WtCom.h"

namespace kolt {

// The hub on the WinTest network as a rotator: it announces where its band
// antennas point, carries out the SETAZIMUTH commands addressed to them, to
// its rotator, its stack or "AUTO" for a band, and follows its own
// station's band to choose the remote site (the band/remote matrix).
class WinTestLink {
  public:
    // WinTest's band numbers of the band antennas, 10 m to 160 m.
    static constexpr std::array<int, kLoggerBandCount> kBandNumbers = {9, 7, 5, 3, 2, 1};

    struct BandAntenna {
        bool enabled = false;
        std::string name;
        std::int16_t offset = 0;
        bool bidirectional = false;  // stored only
    };

    WinTestLink(RotatorState& state, SettingsFile& ini, CheckBox& settingsBox,
                AntennaWindow& antennaWindow, IpSetupDialog& ipDialog, PointingPort& pointing,
                const ControllerLink& link, Network& network, EventLoop& loop, TraceLog& trace,
                Dialogs& dialogs, RemoteSites& remoteSites);
    ~WinTestLink();
    WinTestLink(const WinTestLink&) = delete;
    WinTestLink& operator=(const WinTestLink&) = delete;

    void loadSettings();
    void saveSettings();
    void fillDialog();

    // UDP_WT_Listen and UDP_WT_Close.
    void openNetwork();
    void closeNetwork();
    // One line as WtCom delivers it, from the sender it came from.
    void handleLine(const std::string& line, const std::string& sender = {});
    // Where the network is heard ([WT] "Listen IP Address") and who may be
    // heard ("Allowed Senders"), as stored; setting them stores them and
    // opens an open network again.
    const std::string& listenAddress() const { return listenAddress_; }
    const std::string& allowedSenders() const { return allowedSenders_; }
    void setDoor(const std::string& address, const std::string& senders);
    const DoorGuard& guard() const { return guard_; }
    // One announcement cycle (TmrWT).
    void announce();
    // The band/remote matrix: the station's own WinTest is on this band.
    void bandChange(int bandNumber);
    // The matrix part of the dialog, when it is shown: the model changed.
    void refreshMatrix();

    bool enabled() const { return enabled_; }
    bool networkOpen() const { return wt_.isOpen(); }
    std::uint32_t received() const { return received_; }
    const BandAntenna& band(std::size_t i) const { return bands_[i]; }
    // The remote site of a matrix column, or -1.
    int site(std::size_t column) const { return sites_[column]; }

    WinTestDialog& dialog() { return dialog_; }
    WinTestAntennaDialog& antennaDialog() { return antennaDialog_; }
    WinTestMonitor& monitor() { return monitor_; }

    // The sites the matrix connects to (a test's own in its tests).
    void setRemoteSites(RemoteSites& sites) { remote_ = &sites; }

    // What the link tells the modules beside it.
    struct Hooks {
        // The link is switched: the menus and the dial's caption follow.
        std::function<void()> switched;
    } hooks;

  private:
    void wire();
    void boxClicked(CheckBox& box, CheckBox& other);
    void enable();
    void disable();
    void closeAndForget();
    void loadMonitor();
    void watchdogTick();
    void monitorAppend(const std::string& text);
    void winTestChannel(const std::string& text);
    void pointTo(int azimuth);
    void commandAuto(int band, int azimuth, const std::string& station);
    void commandByName(const std::string& kind, const std::string& name, int azimuth,
                       const std::string& station);
    void connectToRemote(int index);
    void openDialog();
    bool validate();
    void saveDialog();
    void cancelDialog();
    void closeDialog();
    void matrixToDialog();
    void checkMatrix();
    void openAntennaDialog(std::size_t band);
    void antennaOk();

    RotatorState& state_;
    SettingsFile& ini_;
    // The settings window's "WinTest" box.
    CheckBox& settingsBox_;
    AntennaWindow& antenna_;
    IpSetupDialog& ip_;
    PointingPort& pointing_;
    const ControllerLink& link_;
    EventLoop& loop_;
    TraceLog& trace_;
    Dialogs& dialogs_;
    RemoteSites* remote_;
    WtCom wt_;
    Network& network_;
    DoorGuard guard_;
    std::unique_ptr<Timer> tmrWT_;
    std::unique_ptr<Timer> watchdog_;
    WinTestDialog dialog_;
    WinTestAntennaDialog antennaDialog_;
    WinTestMonitor monitor_;

    std::string station_ = "STN1";
    int intervalSeconds_ = 2;
    std::string broadcast_ = "192.168.255.255";
    std::string listenAddress_ = "127.0.0.1";
    std::string allowedSenders_;
    // The sender of the line being handled.
    std::string sender_;
    // Listening on loopback is told once, not at every reopening.
    bool toldLoopback_ = false;
    // The broadcast address last said not to resolve.
    std::string toldUnresolved_;
    std::string port_ = "9871";
    bool repeater_ = false;
    bool trace_stored_ = false;
    bool serverCommands_ = false;
    std::array<BandAntenna, kLoggerBandCount> bands_{};
    std::string stack_;
    bool autoBandChange_ = false;
    std::array<int, kMatrixColumns> sites_{-1, -1, -1, -1, -1};
    bool enabled_ = false;
    bool monitorLoaded_ = false;
    bool fromIpDialog_ = false;
    std::uint32_t received_ = 0;
    std::uint32_t watchdogSeen_ = 0;
    // The exit clean-up outlives a link of a test's hub.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int watchdogTicks_ = 0;
};

// One step of a whole turn each way: 360 and more less a turn, then below 0
// plus a turn.
int wrapAzimuth(int azimuth);

}  // namespace kolt
