#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "hub/controller/BoardPointing.h"
#include "hub/controller/ControllerLink.h"
#include "hub/controller/PointingPort.h"
#include "hub/core/HubSettings.h"
#include "platform/Dialogs.h"

namespace kolt {

// The pointing port of the hub: turns a wish to point the antenna, or to
// stop it, into commands for the selected model. The per-model rules live
// here and in the codec table, nowhere else.
class PointingControl : public PointingPort {
  public:
    PointingControl(RotatorState& state, const HubSettings& settings, MainWindow& mainWindow,
                    AntennaWindow& antennaWindow, HubTimers& timers, TraceLog& trace,
                    ControllerLink& link, Dialogs& dialogs);
    ~PointingControl() override;
    PointingControl(const PointingControl&) = delete;
    PointingControl& operator=(const PointingControl&) = delete;

    // The rotor angle that points the active antenna to a bearing: its offset
    // taken off, and for a bidirectional antenna the nearer of its two ends.
    std::int16_t rotorAngleFor(std::int16_t bearing) const;

    bool point(Axis axis, double value) override;
    void stop(Axis axis) override;
    void halt(Axis axis) override;
    void haltAll() override;
    void park() override;
    void step(int degrees) override;
    bool turn(Turn direction) override;
    std::optional<double> lastTarget(Axis axis) const override;
    PointingLimits limits() const override;
    double nearerEnd(double bearing) const override;

    // The connected remote site's offset (model 4).
    void setRemoteOffset(int offset) { remoteOffset_ = offset; }
    // The board's loop, which turns model 5.
    void setBoard(BoardPointing* board) { board_ = board; }

    struct Hooks {
        // The last step of every azimuth pointing, and of a stop from the
        // dial: the contest logger gets the keyboard back.
        std::function<void()> giveFocusBack;
    } hooks;

  private:
    void wireEntryPoints();
    // Whether the axis can take the value; the operator hears of the first
    // refusal, the trace file of every one.
    bool accepts(Axis axis, double value);
    void pointAzimuth(std::int16_t bearing);
    void pointElevation(double elevation);
    // The operator's own Enter or Go: the preset box's text.
    void pointFromBox(Axis axis);
    void checkPersist();
    void presetFromDial(Axis axis);
    void showAzimuthTarget(int rotorAngle);
    void remember(Axis axis, double value);
    void sendOn(const std::string& text, LinkChannel channel) { link_.send(text, channel); }

    RotatorState& state_;
    const HubSettings& settings_;
    MainWindow& main_;
    AntennaWindow& antenna_;
    HubTimers& timers_;
    TraceLog& trace_;
    ControllerLink& link_;
    Dialogs& dialogs_;
    int remoteOffset_ = 0;
    BoardPointing* board_ = nullptr;
    std::array<std::optional<double>, 2> lastTarget_;
    // The last whole azimuth sent, so that a bearing asked again goes out
    // again only while the rotor is elsewhere; none before the first.
    std::optional<std::int16_t> lastSentAzimuth_;
    // The rotor angle the persist detection keeps the rotor at.
    std::int16_t persistTarget_ = 0;
    // The operator was told of a refused value, per axis, since the last taken.
    std::array<bool, 2> toldRefused_{};
};

}  // namespace kolt
