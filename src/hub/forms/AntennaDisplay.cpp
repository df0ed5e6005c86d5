#include "hub/forms/AntennaDisplay.h"

#include <algorithm>

#include "common/Angles.h"

namespace kolt {

namespace {
constexpr Rgb kBusyGreen{0, 192, 0};
}

void AntennaDisplay::updateAzimuth() {
    AntennaRecord& antenna = activeAntennaRecord(state_);
    const int b = antennaBearing(state_);
    // Measured from the last report, not from what was drawn: the first
    // position, or a redraw forced from elsewhere, is no movement.
    const bool azMoving = seenBearing_ && *seenBearing_ != b;
    seenBearing_ = b;
    if (busyFromMovement_ && azMoving != azMoving_) {
        azMoving_ = azMoving;
        showAzimuthBusy();
    }

    // The title carries the elevation too; which one it shows is kept apart
    // from the elevation needle's own record, so that an elevation taken in
    // before this update still moves the needle in the elevation update.
    if (state_.drawnBearing == b) {
        if (!state_.elevationShown || state_.displayElevation == titledElevation_) return;
    } else {
        state_.drawnBearing = toInt16(b);
    }

    state_.shownAzimuth = toInt16(b);
    antenna.bearing = toInt16(b);
    setTitle(b);

    window_.AG_Az.needle[0] = b;
    // After an antenna change the target is where the rotor goes, told in
    // the new antenna's bearings.
    if (state_.azimuthTarget) window_.AG_Az.setTarget(bearingAt(state_, *state_.azimuthTarget));
    main_.ddeAzimuth = "RA:" + std::to_string(b);
    window_.AG_Az.setSectorStart(0, b - 20);
    if (antenna.bidirectional) {
        window_.AG_Az.needleCount = 3;
        int back = b + 180;
        if (back > 359) back = b - 180;
        window_.AG_Az.needle[2] = back;
        window_.AG_Az.setSectorStart(1, back - 20);
        state_.shownAzimuth = toInt16(back);
        main_.ddeAzimuth = "RA:" + std::to_string(back);
    } else {
        window_.AG_Az.needleCount = 2;
    }
}

void AntennaDisplay::setTitle(int bearing) {
    std::string title = state_.model == RotatorModel::RemoteTcp ? "TCP/IP: " + remoteSiteName_
                                                                : activeAntennaRecord(state_).name;
    title += " @ " + std::to_string(bearing) + "º";
    titledBearing_ = bearing;
    titledElevation_ = state_.displayElevation;
    if (state_.elevationShown) title += " | " + std::to_string(state_.displayElevation) + "º";
    // The remote site's connection words its own state in the title.
    if (!linkLive_ && state_.model != RotatorModel::RemoteTcp)
        title += " (not live: " + linkWhy_ + ")";
    window_.form.caption = title;
}

void AntennaDisplay::showLinkState(bool live, const std::string& why) {
    window_.AG_Az.live = live;
    window_.AG_EL.live = live;
    linkLive_ = live;
    linkWhy_ = live ? std::string() : why;
    if (titledBearing_ && state_.model != RotatorModel::RemoteTcp) setTitle(*titledBearing_);
}

void AntennaDisplay::updateElevation() {
    const bool elMoving = seenElevation_ && *seenElevation_ != state_.displayElevation;
    seenElevation_ = state_.displayElevation;
    if (busyFromMovement_ && elMoving != elMoving_) {
        elMoving_ = elMoving;
        showElevationBusy();
    }
    if (state_.displayElevation != state_.drawnElevation) {
        const int v = std::clamp<int>(state_.displayElevation, 0, 180);
        state_.shownElevation = toInt16(v);
        window_.AG_EL.needle[0] = v;
        main_.ddeElevation = "RE:" + std::to_string(v);
        if (state_.elevationShown) setTitle(activeAntennaRecord(state_).bearing);
    }
    state_.drawnElevation = state_.displayElevation;
}

void AntennaDisplay::showAzimuthBusy() {
    const bool busy = state_.azBusy || azMoving_;
    main_.lblAzBusy.visible = busy;
    const std::optional<Rgb> stopColour = busy ? std::optional(kBusyGreen) : std::nullopt;
    window_.CmdStop.backColour = stopColour;
    window_.CmdStopAz.backColour = stopColour;
    window_.cmdGo.backColour = std::nullopt;
    window_.cmdPresetAz.backColour = std::nullopt;
}

void AntennaDisplay::showElevationBusy() {
    const bool busy = state_.elBusy || elMoving_;
    window_.CmdStopEl.backColour = busy ? std::optional(kBusyGreen) : std::nullopt;
    window_.cmdPresetEl.backColour = std::nullopt;
}

}  // namespace kolt
