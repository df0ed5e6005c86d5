#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hub/controller/PointingPort.h"
#include "hub/core/HubSettings.h"
#include "hub/core/HubTimers.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/core/TraceLog.h"
#include "hub/forms/AntennaWindow.h"
#include "platform/DdeLink.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"

namespace kolt {

// What the tracker's text says: "AO-7 AZ:123.4 EL:+12.6 ..." gives the
// satellite "AO-7", azimuth 123 and elevation 13. A value that is missing (or
// a negative elevation, which the text's "EL:+" leaves out) counts as 0.
struct NovaText {
    // The text before " AZ:", when there is one.
    std::optional<std::string> satellite;
    double azimuth = 0;
    double elevation = 0;
};
NovaText readNovaText(std::string_view text);

// The client of the satellite tracker Nova: a hot link on its item, and the
// rotator follows the satellite whenever it moves by the set steps.
class NovaClient {
  public:
    static constexpr const char* kApplication = "NFW32";
    static constexpr const char* kTopic = "NFW_DATA";
    static constexpr const char* kItem = "NFW_SERVER";

    NovaClient(RotatorState& state, HubSettings& settings, SettingsFile& ini,
               AntennaWindow& antennaWindow, HubTimers& timers, PointingPort& pointing,
               TraceLog& trace, Dialogs& dialogs, EventLoop& loop, DdeLink& link);
    ~NovaClient();
    NovaClient(const NovaClient&) = delete;
    NovaClient& operator=(const NovaClient&) = delete;

    // At start: the link on when the settings say so (set up at the first
    // tick), and the debug entry shown only then.
    void load();
    // The menu entry "DDE Nova".
    void switchLink();
    // DDENova_Activar, DDENova_Desactivar.
    void activate();
    void deactivate();
    // TmrDDENova: the retry while the tracker does not answer.
    void tick();
    // "Display debug DDE Nova".
    void debugClicked();
    // The linked text changed.
    void textChanged(const std::string& text);

    bool enabled() const { return settings_.ddeNova; }
    bool linked() const { return linked_; }
    std::int16_t lastAzimuth() const { return lastAz_; }
    std::int16_t lastElevation() const { return lastEl_; }

  private:
    void showCaption(const std::string& text);
    void showSatellite(const std::string& name);
    void endSatellite();
    void linkClosed();
    void writeSetting();

    RotatorState& state_;
    HubSettings& settings_;
    SettingsFile& ini_;
    AntennaWindow& window_;
    HubTimers& timers_;
    PointingPort& pointing_;
    TraceLog& trace_;
    Dialogs& dialogs_;
    EventLoop& loop_;
    DdeLink& link_;
    std::unique_ptr<DdeConversation> conversation_;
    bool linked_ = false;
    // What the settings file holds of the switch, as far as this knows.
    std::optional<bool> written_;
    std::int16_t lastAz_ = 0;
    std::int16_t lastEl_ = 0;
    // The elevation dial's own caption while it shows the satellite's.
    std::optional<std::string> dialCaption_;
};

}  // namespace kolt
