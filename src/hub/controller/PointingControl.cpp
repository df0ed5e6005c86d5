#include "hub/controller/PointingControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/Angles.h"
#include "common/NumericText.h"
#include "hub/controller/LibraryRotatorLink.h"
#include "hub/controller/units/UnitModels.h"

namespace kolt {

namespace {

std::size_t indexOf(Axis axis) {
    return axis == Axis::Azimuth ? 0 : 1;
}

const char* nameOf(Axis axis) {
    return axis == Axis::Azimuth ? "azimuth" : "elevation";
}

UnitAxis unitAxisOf(Axis axis) {
    return axis == Axis::Azimuth ? UnitAxis::Azimuth : UnitAxis::Elevation;
}

// What the operator typed in a preset box: text that is no number is no
// value at all, never 0 (north).
double typedValue(const std::string& text) {
    return readNumberOrNaN(text);
}

}  // namespace

PointingControl::PointingControl(RotatorState& state, const HubSettings& settings,
                                 MainWindow& mainWindow, AntennaWindow& antennaWindow,
                                 HubTimers& timers, TraceLog& trace, ControllerLink& link,
                                 Dialogs& dialogs)
    : state_(state),
      settings_(settings),
      main_(mainWindow),
      antenna_(antennaWindow),
      timers_(timers),
      trace_(trace),
      link_(link),
      dialogs_(dialogs) {
    wireEntryPoints();
}

// The timers outlive this module; nothing may call it once it is gone.
PointingControl::~PointingControl() {
    timers_.tmrPersist->setHandler(nullptr);
    timers_.Tmr_Preset->setHandler(nullptr);
}

void PointingControl::wireEntryPoints() {
    main_.txtPreAz.onEnter = [this] { pointFromBox(Axis::Azimuth); };
    main_.txtPreEl.onEnter = [this] { pointFromBox(Axis::Elevation); };
    main_.cmdGoPreAz.onClick = [this] { pointFromBox(Axis::Azimuth); };
    main_.cmdGoPreEl.onClick = [this] { pointFromBox(Axis::Elevation); };
    antenna_.txtPreset.onEnter = [this] {
        point(Axis::Azimuth, typedValue(antenna_.txtPreset.text));
    };
    antenna_.cmdGo.onClick = [this] { point(Axis::Azimuth, typedValue(antenna_.txtPreset.text)); };
    antenna_.txtPresetEl.onEnter = [this] {
        point(Axis::Elevation, typedValue(antenna_.txtPresetEl.text));
    };
    antenna_.AG_Az.onStep = [this](int degrees) { step(degrees); };
    antenna_.AG_EL.onStep = [this](int degrees) {
        point(Axis::Elevation, std::clamp(state_.shownElevation + degrees, 0, 180));
    };
    antenna_.cmdPresetAz.onClick = [this] { presetFromDial(Axis::Azimuth); };
    antenna_.cmdPresetEl.onClick = [this] { presetFromDial(Axis::Elevation); };
    // A click sets the dial's target needle where the pointer is; the
    // antenna goes to the whole degree nearest to it.
    antenna_.AG_Az.onClick = [this] {
        point(Axis::Azimuth, roundHalfEven(antenna_.AG_Az.needle[1]));
    };
    antenna_.AG_EL.onClick = [this] {
        point(Axis::Elevation, roundHalfEven(antenna_.AG_EL.needle[1]));
    };
    antenna_.AG_Az.onMouseButton = [this](int button) {
        if (button != 2) return;
        stop(Axis::Azimuth);
        fireEvent(hooks.giveFocusBack);
    };
    antenna_.AG_EL.onMouseButton = [this](int button) {
        if (button == 2) stop(Axis::Elevation);
    };
    for (Button* b : {&antenna_.CmdStop, &antenna_.CmdStopAz, &main_.cmdStopPreAz})
        b->onClick = [this] { stop(Axis::Azimuth); };
    for (Button* b : {&antenna_.CmdStopEl, &main_.cmdStopPreEl})
        b->onClick = [this] { stop(Axis::Elevation); };
    antenna_.mnuStepLeft15.onClick = [this] { step(-15); };
    antenna_.mnuStepLeft5.onClick = [this] { step(-5); };
    antenna_.mnuStepRight5.onClick = [this] { step(5); };
    antenna_.mnuStepRight15.onClick = [this] { step(15); };
    timers_.tmrPersist->setHandler([this] { checkPersist(); });
    timers_.Tmr_Preset->setHandler([this] { timers_.Tmr_Preset->stop(); });
}

PointingLimits PointingControl::limits() const {
    PointingLimits l;
    l.elevation = elevationAxisFor(state_);
    const LibraryRotatorLink* library = link_.libraryRotator();
    if (modelRow(state_.model).libraryRotator && library && library->opened()) {
        // The backend's own range; a rotator that turns less than a whole
        // turn takes no bearing outside it.
        const LibraryRange r = library->range();
        if (r.maxAzimuth - r.minAzimuth < 360) {
            l.minAzimuth = r.minAzimuth;
            l.maxAzimuth = r.maxAzimuth;
        }
        // Below the horizon a tracker's target still waits at it, as on every model.
        l.maxElevation = r.maxElevation;
    }
    return l;
}

bool PointingControl::accepts(Axis axis, double value) {
    const PointingLimits l = limits();
    const bool azimuth = axis == Axis::Azimuth;
    const double low = azimuth ? l.minAzimuth : l.minElevation;
    const double high = azimuth ? l.maxAzimuth : l.maxElevation;
    std::string why;
    if (std::isnan(value)) {
        why = "not a number";
    } else if (value < low || value > high) {
        why =
            (std::isinf(value) ? std::string(value < 0 ? "-inf" : "inf") : plainNumberText(value)) +
            " is outside " + plainNumberText(low) + " to " + plainNumberText(high);
    }
    bool& told = toldRefused_[indexOf(axis)];
    if (why.empty()) {
        told = false;
        return true;
    }
    const std::string text = std::string("Not pointed: the ") + nameOf(axis) + " asked for is " +
                             why + "; nothing was sent to the rotator";
    // A program that keeps sending the same bad value is heard of once.
    if (told) {
        trace_.logToFile(TraceChannel::Azimuth, text);
    } else {
        trace_.tellOperator(text);
        told = true;
    }
    return false;
}

bool PointingControl::point(Axis axis, double value) {
    if (!accepts(axis, value)) return false;
    if (axis == Axis::Elevation) {
        pointElevation(value);
        return true;
    }
    remember(axis, value);
    pointAzimuth(*toWholeInt16(value));
    return true;
}

void PointingControl::remember(Axis axis, double value) {
    lastTarget_[indexOf(axis)] = value;
    // The preset box shows the last target, in three digits where they hold
    // it; the operator's own text stays while it says the same.
    TextBox& box = axis == Axis::Azimuth ? main_.txtPreAz : main_.txtPreEl;
    if (isNumericText(box.text) && readNumber(box.text) == value) return;
    const bool threeFit = value >= 0 && value < 1000 && value == std::floor(value);
    box.text = threeFit ? threeDigits(static_cast<int>(value)) : plainNumberText(value);
}

std::optional<double> PointingControl::lastTarget(Axis axis) const {
    return lastTarget_[indexOf(axis)];
}

void PointingControl::pointFromBox(Axis axis) {
    point(axis, typedValue(axis == Axis::Azimuth ? main_.txtPreAz.text : main_.txtPreEl.text));
}

namespace {

// Of an angle and its reverse (both 0..359), the one nearer to where the
// antenna is now.
int nearerOfEnds(int angle, int now) {
    const int d = std::abs(angle - now);
    if (d > 90 && d < 270) return angle + 180 < 360 ? angle + 180 : angle - 180;
    return angle;
}

}  // namespace

std::int16_t PointingControl::rotorAngleFor(std::int16_t bearing) const {
    const AntennaRecord& antenna = activeAntennaRecord(state_);
    int a = wrapBearing(bearing - antenna.offset);
    if (antenna.bidirectional) a = nearerOfEnds(a, antenna.rotorAzimuth);
    return toInt16(a);
}

double PointingControl::nearerEnd(double bearing) const {
    const PointingLimits l = limits();
    if (!std::isfinite(bearing) || bearing < l.minAzimuth || bearing > l.maxAzimuth) return bearing;
    const int wrapped = wrapBearing(*toWholeInt16(bearing));
    return nearerOfEnds(wrapped, antennaBearing(state_));
}

void PointingControl::pointAzimuth(std::int16_t requested) {
    const int angle = rotorAngleFor(requested);
    const RotatorModel model = state_.model;

    const UnitCodec& unit = link_.codec();
    if (model == RotatorModel::KoltUsb) {
        showAzimuthTarget(angle);
        sendOn(unit.point(UnitAxis::Azimuth, angle, {}), LinkChannel::Azimuth);
    } else if (modelRow(model).libraryRotator) {
        // The backend keeps its rotator's habits: no persist, no brake.
        showAzimuthTarget(angle);
        if (LibraryRotatorLink* library = link_.libraryRotator()) library->point(angle, {});
    } else if (model == RotatorModel::RemoteTcp) {
        showAzimuthTarget(angle);
        int remote = angle - remoteOffset_;
        if (remote > 360) remote -= 360;
        if (remote < 0) remote += 360;
        sendOn(unit.point(UnitAxis::Azimuth, remote, {}), LinkChannel::Azimuth);
    } else {
        if (model == RotatorModel::ZebSe) {
            if (state_.boardRunning) {
                showAzimuthTarget(angle);
                if (board_) board_->startAzimuthPointing(angle);
            }
        } else if (requested == lastSentAzimuth_) {
            // Sent again only while the rotor is elsewhere.
            if (requested != state_.azimuth) {
                showAzimuthTarget(angle);
                sendOn(unit.point(UnitAxis::Azimuth, angle, {}), LinkChannel::Azimuth);
            }
        } else {
            lastSentAzimuth_ = requested;
            if (state_.azBusy && state_.fastStop[0]) sendOn(unit.brake(), LinkChannel::Azimuth);
            showAzimuthTarget(angle);
            sendOn(unit.point(UnitAxis::Azimuth, angle, {}), LinkChannel::Azimuth);
        }
        if (state_.presetPersist) {
            persistTarget_ = toInt16(angle);
            timers_.tmrPersist->start();
        }
    }
    fireEvent(hooks.giveFocusBack);
}

void PointingControl::pointElevation(double asked) {
    // Whichever door asked, a rotator without that axis gets no elevation
    // command (a unit takes "N020" as something else).
    if (!elevationAxisFor(state_)) {
        trace_.logToFile(TraceChannel::Azimuth,
                         "No elevation axis: elevation " + plainNumberText(asked) + " not sent");
        return;
    }
    remember(Axis::Elevation, asked);
    // A tracker asks for a satellite still below the horizon: the antenna
    // waits at the horizon, and no unit gets a minus sign ("N-003").
    const double number = asked < 0 ? 0.0 : asked;
    // A unit that takes the elevation as text gets it as the box shows it.
    const std::string text = asked < 0 ? "0" : main_.txtPreEl.text;
    const int value = *toWholeInt16(number);
    const RotatorModel model = state_.model;
    const UnitCodec& unit = link_.codec();
    if (model == RotatorModel::KoltUsb || model == RotatorModel::RemoteTcp) {
        antenna_.AG_EL.setTarget(number);
        sendOn(unit.point(UnitAxis::Elevation, value, text), LinkChannel::Azimuth);
    } else if (model == RotatorModel::ZebSe) {
        if (state_.boardRunning) {
            antenna_.AG_EL.setTarget(number);
            if (board_) board_->startElevationPointing(value);
        }
    } else if (modelRow(model).libraryRotator) {
        antenna_.AG_EL.setTarget(number);
        if (LibraryRotatorLink* library = link_.libraryRotator()) library->point({}, number);
    } else if (state_.elevationInverted) {
        // The unit counts from the other end; both needles show the antenna's elevation.
        const int v = 90 - value;
        antenna_.AG_EL.setTarget(number);
        sendOn(unit.point(UnitAxis::Elevation, v, std::to_string(v)), LinkChannel::Elevation);
    } else {
        antenna_.AG_EL.setTarget(number);
        sendOn(unit.point(UnitAxis::Elevation, value, text), LinkChannel::Elevation);
    }
}

void PointingControl::stop(Axis axis) {
    const ModelRow& row = modelRow(state_.model);
    const std::size_t i = indexOf(axis);
    // After a stop there is no target: a needle left on the old one would
    // say the rotator is still going there.
    (axis == Axis::Azimuth ? antenna_.AG_Az : antenna_.AG_EL).targetShown = false;
    if (axis == Axis::Azimuth) state_.azimuthTarget.reset();
    // A remote station takes every command on its one connection.
    const LinkChannel channel =
        axis == Axis::Elevation && !row.remoteSite ? LinkChannel::Elevation : LinkChannel::Azimuth;
    if (row.codec) sendOn(row.codec->stop(unitAxisOf(axis), state_.fastStop[i]), channel);
    if (LibraryRotatorLink* library = link_.libraryRotator(); library && row.libraryRotator)
        library->stop();
    if (row.boardControls && board_ && state_.boardRunning) {
        if (axis == Axis::Azimuth)
            board_->stopAzimuthPointing();
        else
            board_->stopElevationPointing();
    }
    // A remote station persists for itself.
    if (axis == Axis::Azimuth && !row.remoteSite) timers_.tmrPersist->stop();
}

void PointingControl::halt(Axis axis) {
    // A remote station is stopped as the operator stops it; it halts for itself.
    // The board has no unit: its loop is stopped as the operator stops it.
    if (modelRow(state_.model).remoteSite || modelRow(state_.model).boardControls) {
        stop(axis);
        return;
    }
    link_.halt(unitAxisOf(axis));
}

void PointingControl::haltAll() {
    halt(Axis::Azimuth);
    if (elevationAxisFor(state_)) halt(Axis::Elevation);
}

void PointingControl::park() {
    // The backend parks its rotator where it keeps its parking position.
    if (modelRow(state_.model).libraryRotator) {
        antenna_.AG_Az.targetShown = antenna_.AG_EL.targetShown = false;
        state_.azimuthTarget.reset();
        if (LibraryRotatorLink* library = link_.libraryRotator()) library->park();
        return;
    }
    if (mainAxisOf(state_.model) == Axis::Azimuth) point(Axis::Azimuth, settings_.azimuthParking);
    if (elevationAxisFor(state_)) point(Axis::Elevation, settings_.elevationParking);
}

bool PointingControl::turn(Turn direction) {
    const bool elevation = direction == Turn::Up || direction == Turn::Down;
    if (elevation && !elevationAxisFor(state_)) return false;
    if (modelRow(state_.model).libraryRotator) {
        LibraryRotatorLink* library = link_.libraryRotator();
        if (!library || !library->opened()) return false;
        constexpr std::array<LibraryMove, 4> moves = {LibraryMove::Left, LibraryMove::Right,
                                                      LibraryMove::Up, LibraryMove::Down};
        library->move(moves[static_cast<std::size_t>(direction)]);
        return true;
    }
    const std::string text = link_.codec().turn(direction);
    if (text.empty()) return false;
    sendOn(text, LinkChannel::Azimuth);
    return true;
}

void PointingControl::checkPersist() {
    if (state_.azBusy) return;
    const int d = std::abs(activeAntennaRecord(state_).rotorAzimuth - persistTarget_);
    if (d < 10 || d > 350) {
        timers_.tmrPersist->stop();
        return;
    }
    trace_.logToFile(TraceChannel::Azimuth, "Warning: Persist Detection. PresetAz sent again");
    if (const auto target = lastTarget(Axis::Azimuth)) point(Axis::Azimuth, *target);
}

void PointingControl::step(int degrees) {
    const double base =
        timers_.Tmr_Preset->isActive() ? antenna_.AG_Az.needle[1] : state_.shownAzimuth;
    double bearing = base + degrees;
    if (bearing >= 360) bearing -= 360;
    if (bearing < 0) bearing += 360;
    const int target = static_cast<int>(roundHalfEven(bearing));
    antenna_.AG_Az.setTarget(target);
    point(Axis::Azimuth, target);
    timers_.Tmr_Preset->setInterval(5000);
    timers_.Tmr_Preset->start();
}

// The target needle shows bearings of the active antenna, as the position
// needle does, whatever rotor angle the bearing asked for.
void PointingControl::showAzimuthTarget(int rotorAngle) {
    state_.azimuthTarget = toInt16(rotorAngle);
    antenna_.AG_Az.setTarget(bearingAt(state_, rotorAngle));
}

void PointingControl::presetFromDial(Axis axis) {
    TextBox& box = axis == Axis::Azimuth ? main_.txtPreAz : main_.txtPreEl;
    // Cancel leaves the antenna and the target as they were.
    const std::optional<std::string> answer = dialogs_.input({"", "Preset:", box.text});
    if (!answer) return;
    point(axis, typedValue(*answer));
}

}  // namespace kolt
