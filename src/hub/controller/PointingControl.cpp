#include "hub/controller/PointingControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/Angles.h"
#include "common/NumericText.h"
#include "hub/controller/units/UnitModels.h"

namespace kolt {

namespace {

// A preset box's value; text that is not a number points to 0.
int presetValue(const std::string& text) {
    return toWholeInt16(readNumber(text)).value_or(0);
}

int wholeOf(double value) {
    return toWholeInt16(value).value_or(0);
}

}  // namespace

PointingControl::PointingControl(RotatorState& state, MainWindow& mainWindow,
                                 AntennaWindow& antennaWindow, HubTimers& timers, TraceLog& trace,
                                 ControllerLink& link, Dialogs& dialogs)
    : state_(state),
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
    main_.txtPreAz.onEnter = [this] { goAzimuth(); };
    main_.txtPreEl.onEnter = [this] { goElevation(); };
    main_.cmdGoPreAz.onClick = [this] { goAzimuth(); };
    main_.cmdGoPreEl.onClick = [this] { goElevation(); };
    antenna_.txtPreset.onEnter = [this] { presetFromAntennaWindow(); };
    antenna_.cmdGo.onClick = [this] { presetFromAntennaWindow(); };
    antenna_.txtPresetEl.onEnter = [this] {
        antenna_.AG_EL.setTarget(readNumber(antenna_.txtPresetEl.text));
        main_.txtPreEl.text = threeDigits(wholeOf(antenna_.AG_EL.needle[1]));
        goElevation();
    };
    antenna_.AG_Az.onStep = [this](int degrees) { stepAzimuth(degrees); };
    antenna_.AG_EL.onStep = [this](int degrees) {
        const int target = std::clamp(state_.shownElevation + degrees, 0, 180);
        antenna_.AG_EL.setTarget(target);
        main_.txtPreEl.text = threeDigits(target);
        goElevation();
    };
    antenna_.cmdPresetAz.onClick = [this] {
        presetFromDial(antenna_.AG_Az, main_.txtPreAz, true, "Preset:");
    };
    antenna_.cmdPresetEl.onClick = [this] {
        presetFromDial(antenna_.AG_EL, main_.txtPreEl, false, "Preset:");
    };
    antenna_.AG_Az.onClick = [this] {
        main_.txtPreAz.text = threeDigits(wholeOf(antenna_.AG_Az.needle[1]));
        goAzimuth();
    };
    antenna_.AG_EL.onClick = [this] {
        main_.txtPreEl.text = threeDigits(wholeOf(antenna_.AG_EL.needle[1]));
        goElevation();
    };
    antenna_.AG_Az.onMouseButton = [this](int button) {
        if (button != 2) return;
        stopAzimuth();
        fireEvent(hooks.giveFocusBack);
    };
    antenna_.AG_EL.onMouseButton = [this](int button) {
        if (button == 2) stopElevation();
    };
    for (Button* stop : {&antenna_.CmdStop, &antenna_.CmdStopAz, &main_.cmdStopPreAz})
        stop->onClick = [this] { stopAzimuth(); };
    for (Button* stop : {&antenna_.CmdStopEl, &main_.cmdStopPreEl})
        stop->onClick = [this] { stopElevation(); };
    antenna_.mnuStepLeft15.onClick = [this] { stepAzimuth(-15); };
    antenna_.mnuStepLeft5.onClick = [this] { stepAzimuth(-5); };
    antenna_.mnuStepRight5.onClick = [this] { stepAzimuth(5); };
    antenna_.mnuStepRight15.onClick = [this] { stepAzimuth(15); };
    timers_.tmrPersist->setHandler([this] { checkPersist(); });
    timers_.Tmr_Preset->setHandler([this] { timers_.Tmr_Preset->stop(); });
}

std::int16_t PointingControl::rotorAngleFor(std::int16_t bearing) const {
    const AntennaRecord& antenna = activeAntennaRecord(state_);
    int a = wrapBearing(bearing - antenna.offset);
    if (antenna.bidirectional) {
        const int d = std::abs(a - antenna.rotorAzimuth);
        if (d > 90 && d < 270) a = a + 180 < 360 ? a + 180 : a - 180;
    }
    return toInt16(a);
}

void PointingControl::goAzimuth() {
    const int requested = presetValue(main_.txtPreAz.text);
    const int angle = rotorAngleFor(toInt16(requested));
    const RotatorModel model = state_.model;

    const UnitCodec& unit = link_.codec();
    if (model == RotatorModel::KoltUsb) {
        showAzimuthTarget(angle);
        sendOn(unit.point(UnitAxis::Azimuth, angle, {}), LinkChannel::Azimuth);
    } else if (model == RotatorModel::RemoteTcp) {
        showAzimuthTarget(angle);
        int remote = angle - remoteOffset_;
        if (remote > 360) remote -= 360;
        if (remote < 0) remote += 360;
        sendOn(unit.point(UnitAxis::Azimuth, remote, {}), LinkChannel::Azimuth);
    } else {
        if (model == RotatorModel::ZebSe) {
            if (state_.boardRunning) showAzimuthTarget(angle);
        } else if (requested == state_.lastPresetAz) {
            // Sent again only while the rotor is elsewhere.
            if (requested != state_.azimuth) {
                showAzimuthTarget(angle);
                sendOn(unit.point(UnitAxis::Azimuth, angle, {}), LinkChannel::Azimuth);
            }
        } else {
            state_.lastPresetAz = toInt16(requested);
            if (state_.azBusy && state_.fastStop[0]) sendOn(unit.brake(), LinkChannel::Azimuth);
            showAzimuthTarget(angle);
            sendOn(unit.point(UnitAxis::Azimuth, angle, {}), LinkChannel::Azimuth);
        }
        if (state_.presetPersist) {
            state_.persistTarget = toInt16(angle);
            timers_.tmrPersist->start();
        }
    }
    fireEvent(hooks.giveFocusBack);
}

void PointingControl::goElevation() {
    // Whichever door asked, a rotator without that axis gets no elevation
    // command (a unit takes "N020" as something else).
    if (!elevationAxisFor(state_)) {
        trace_.logToFile(TraceChannel::Azimuth,
                         "No elevation axis: elevation " + main_.txtPreEl.text + " not sent");
        return;
    }
    // A tracker asks for a satellite still below the horizon: the antenna
    // waits at the horizon, and no unit gets a minus sign ("N-003").
    const bool belowHorizon = readNumber(main_.txtPreEl.text) < 0;
    const double number = belowHorizon ? 0.0 : readNumber(main_.txtPreEl.text);
    const std::string text = belowHorizon ? "0" : main_.txtPreEl.text;
    const int value = toWholeInt16(number).value_or(0);
    const RotatorModel model = state_.model;
    const UnitCodec& unit = link_.codec();
    if (model == RotatorModel::KoltUsb || model == RotatorModel::RemoteTcp) {
        antenna_.AG_EL.setTarget(number);
        sendOn(unit.point(UnitAxis::Elevation, value, text), LinkChannel::Azimuth);
    } else if (model == RotatorModel::ZebSe) {
        if (state_.boardRunning) antenna_.AG_EL.setTarget(number);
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

void PointingControl::stopAzimuth() {
    const ModelRow& row = modelRow(state_.model);
    // After a stop there is no target: a needle left on the old one would
    // say the rotator is still going there.
    antenna_.AG_Az.targetShown = false;
    state_.azimuthTarget.reset();
    if (row.codec)
        sendOn(row.codec->stop(UnitAxis::Azimuth, state_.fastStop[0]), LinkChannel::Azimuth);
    // A remote station persists for itself.
    if (row.remoteSite) return;
    timers_.tmrPersist->stop();
}

void PointingControl::stopElevation() {
    const ModelRow& row = modelRow(state_.model);
    antenna_.AG_EL.targetShown = false;
    // A remote station takes every command on its one connection.
    if (row.codec) {
        sendOn(row.codec->stop(UnitAxis::Elevation, state_.fastStop[1]),
               row.remoteSite ? LinkChannel::Azimuth : LinkChannel::Elevation);
    }
}

void PointingControl::checkPersist() {
    if (state_.azBusy) return;
    const int d = std::abs(activeAntennaRecord(state_).rotorAzimuth - state_.persistTarget);
    if (d < 10 || d > 350) {
        timers_.tmrPersist->stop();
        return;
    }
    trace_.logToFile(TraceChannel::Azimuth, "Warning: Persist Detection. PresetAz sent again");
    goAzimuth();
}

void PointingControl::stepAzimuth(int step) {
    const double base =
        timers_.Tmr_Preset->isActive() ? antenna_.AG_Az.needle[1] : state_.shownAzimuth;
    double bearing = base + step;
    if (bearing >= 360) bearing -= 360;
    if (bearing < 0) bearing += 360;
    const int target = static_cast<int>(roundHalfEven(bearing));
    antenna_.AG_Az.setTarget(target);
    main_.txtPreAz.text = threeDigits(target);
    goAzimuth();
    timers_.Tmr_Preset->setInterval(5000);
    timers_.Tmr_Preset->start();
}

void PointingControl::presetFromAntennaWindow() {
    antenna_.AG_Az.setTarget(readNumber(antenna_.txtPreset.text));
    main_.txtPreAz.text = threeDigits(wholeOf(antenna_.AG_Az.needle[1]));
    goAzimuth();
}

// The target needle shows bearings of the active antenna, as the position
// needle does, whatever rotor angle the bearing asked for.
void PointingControl::showAzimuthTarget(int rotorAngle) {
    state_.azimuthTarget = toInt16(rotorAngle);
    antenna_.AG_Az.setTarget(bearingAt(state_, rotorAngle));
}

void PointingControl::presetFromDial(Dial& dial, TextBox& box, bool azimuth, const char* title) {
    // Cancel leaves the antenna and the target as they were.
    const std::optional<std::string> answer = dialogs_.input({"", title, box.text});
    if (!answer) return;
    dial.setTarget(readNumber(*answer));
    box.text = threeDigits(wholeOf(dial.needle[1]));
    if (azimuth) {
        goAzimuth();
    } else {
        goElevation();
    }
}

}  // namespace kolt
