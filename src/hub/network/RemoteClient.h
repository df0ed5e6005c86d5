#pragma once

#include <algorithm>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hub/controller/ControllerLink.h"
#include "hub/controller/PointingControl.h"
#include "hub/controller/RemoteSites.h"
#include "hub/controller/units/RemoteUnitCodec.h"
#include "hub/core/HubTimers.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/forms/AntennaDisplay.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/forms/DoorControls.h"
#include "hub/forms/RotorSetup.h"
#include "hub/network/RemoteDirectory.h"
#include "hub/network/RemoteSiteDialog.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Network.h"

namespace kolt {

// The hub as a client of another hub's control server (model "Remote
// TCP/IP"): the directory of remote sites and its dialog, the connection and
// its state display, the greeting, the poll and the reading of the reports.
class RemoteClient : public RemoteTransport, public RemoteSites {
  public:
    RemoteClient(RotatorState& state, SettingsFile& directoryFile, RemoteSiteControls controls,
                 RotorSetup& rotorSetup, AntennaWindow& antennaWindow, AntennaDisplay& display,
                 HubTimers& timers, PointingControl& pointing, ControllerLink& link,
                 Network& network, EventLoop& loop, Dialogs& dialogs, RemoteSiteDialog& dialog);
    ~RemoteClient();
    RemoteClient(const RemoteClient&) = delete;
    RemoteClient& operator=(const RemoteClient&) = delete;

    void loadDirectory();
    void saveDirectory();
    // A name chosen in a site list, by its position there.
    void selectRemote(int listPosition);
    void connectRemote() override;
    // TCP_Client_Close.
    void disconnect() override;
    // Every tick of TmrTcp while the model is "Remote TCP/IP".
    void showState();
    // The Ant-A/Ant-B button.
    void switchAntenna();

    void openDialog();

    // The link's commands while the model is "Remote TCP/IP".
    void sendToStation(const std::string& text) override;
    // Connected, and the station's reports coming: it may say its own port
    // is closed, and reports that stop are old news after a few seconds.
    RotatorReach stationReach() const override;
    static constexpr std::int64_t kReportsStaleMs = 3000;

    RemoteDirectory& directory() { return directory_; }
    SocketState connectionState() const override { return WinsockClient_->state(); }
    std::optional<int> lastRemoteIndex() const override { return lastRemoteIndex_; }
    void forgetLastRemote() override { lastRemoteIndex_.reset(); }
    void selectSite(int index) override {
        directory_.active =
            static_cast<std::int16_t>(std::clamp(index, 0, RemoteDirectory::kStored));
    }
    const std::string& siteName(int index) const override {
        return directory_
            .sites[static_cast<std::size_t>(std::clamp(index, 0, RemoteDirectory::kStored))]
            .name;
    }
    const std::string& remoteName() const { return target_.name; }

    struct Captions {
        std::string connect = "Connect";
        std::string disconnect = "Disconnect";
        std::string remoteMenu = "&Remote";
    } captions;

    struct Hooks {
        // Shows or hides the elevation as the model and the site say.
        std::function<void()> refreshLayout;
    } hooks;

  private:
    void wire();
    void fillLists();
    void connectTo(int index);
    void connected();
    void poll();
    void dataArrived();
    void apply(const UnitEvent& event);
    void takeReport(int azimuth, std::optional<int> elevation);
    void showReach();
    void showRemoteElevation(bool on);
    void showControls(bool closed);
    void showEntry(int index);
    void keepFields();
    void dialogStep(int step);

    RotatorState& state_;
    SettingsFile& file_;
    RemoteSiteControls controls_;
    RotorSetup& setup_;
    AntennaWindow& antenna_;
    AntennaDisplay& display_;
    HubTimers& timers_;
    PointingControl& pointing_;
    ControllerLink& link_;
    Network& network_;
    EventLoop& loop_;
    Dialogs& dialogs_;
    RemoteSiteDialog& dialog_;
    std::unique_ptr<TcpSocket> WinsockClient_;
    RemoteDirectory directory_;
    RemoteTarget target_;
    std::string remotePassword_;
    std::optional<int> lastRemoteIndex_;
    // What the station sent that makes no whole line yet.
    std::string rx_;
    // What the station last said instead of a report, until its next report.
    std::optional<RotatorReach> stationSays_;
    // When the last report of this connection came.
    std::optional<std::int64_t> lastReportMs_;
    // The window shows that the position is not live.
    bool showingNotLive_ = false;
};

}  // namespace kolt
