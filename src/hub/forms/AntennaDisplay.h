#pragma once

#include <optional>
#include <string>

#include "hub/core/RotatorState.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/forms/MainWindow.h"

namespace kolt {

// Draws a new position: the dials, the antenna window's title and the
// position texts for other programs; and the busy colours of the buttons.
class AntennaDisplay {
  public:
    AntennaDisplay(RotatorState& state, MainWindow& mainWindow, AntennaWindow& antennaWindow)
        : state_(state), main_(mainWindow), window_(antennaWindow) {}

    void updateAzimuth();
    void updateElevation();
    // One rule for every kind of unit: "Stop" and "X" are green while the
    // axis turns, and no button is coloured while it rests.
    void showAzimuthBusy();
    void showElevationBusy();
    // For units that do not say when they turn: a needle that moved since the
    // last report counts as turning.
    void setBusyFromMovement(bool on) { busyFromMovement_ = on; }

    // Whether the position shown is the unit's now, and if not why: the
    // needles grey and the title says it in words. Also brings the title in
    // line with the model (an elevation no longer shown leaves it).
    void showLinkState(bool live, const std::string& why);
    bool linkLive() const { return linkLive_; }

    // The name of the connected remote site, for the title of model 4.
    void setRemoteSiteName(std::string name) { remoteSiteName_ = std::move(name); }

  private:
    void setTitle(int bearing);

    RotatorState& state_;
    MainWindow& main_;
    AntennaWindow& window_;
    // The elevation the window's title shows.
    int titledElevation_ = 0;
    // The bearing it shows, once a position has been drawn.
    std::optional<int> titledBearing_;
    bool linkLive_ = true;
    bool busyFromMovement_ = false;
    bool azMoving_ = false;
    bool elMoving_ = false;
    std::optional<int> seenBearing_;
    std::optional<int> seenElevation_;
    std::string linkWhy_;
    std::string remoteSiteName_;
};

}  // namespace kolt
