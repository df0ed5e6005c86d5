/*
 * Drives the board model from the hub. It loads the board's settings and azimuth correction and
 * opens the parallel port, then runs a timer whose tick reads the ADC, steps the pointing loop for
 * each axis that is pointing, and hands whole-degree positions to the controller link. Readiness
 * lives in ready_ and is mirrored in state_.boardRunning. A failed init leaves the timer retrying
 * every 500 ms. Each distinct failure reason reaches the operator once, and the window caption is
 * put back when init succeeds again.
 */
#include "hub/board/ZebBoard.h"

#include <exception>

#include "common/NumericText.h"
#include "hub/controller/units/UnitModels.h"

namespace kolt {

namespace {

// Gauge caption colours: the caption the board I/O names turns red, the other stays grey.
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGrey{192, 192, 192};

// Rounds halves to even, then narrows for the link: 12.5 gives 12 and 13.5 gives 14.
std::int16_t wholeDegrees(double position) {
    return static_cast<std::int16_t>(roundHalfEven(position));
}

}  // namespace

ZebBoard::ZebBoard(RotatorState& state, SettingsFile& ini, MainWindow& mainWindow,
                   AntennaWindow& antennaWindow, ControllerLink& link, AntennaDisplay& display,
                   TraceLog& trace, EventLoop& loop, ParallelPort& port)
    : state_(state),
      ini_(ini),
      main_(mainWindow),
      antenna_(antennaWindow),
      link_(link),
      display_(display),
      trace_(trace),
      eventLoop_(loop),
      port_(&port),
      io_(port, loop, settings_),
      loop_(io_, settings_),
      timer_(loop.createTimer()) {
    // The slow retry period, used until the board is ready.
    timer_->setInterval(500);
    timer_->setHandler([this] { tick(); });
    // The board I/O names which caption of an axis to mark; showCaptions colours the gauge.
    io_.onCaptions = [this](bool elevation, RedCaption red) { showCaptions(elevation, red); };
}

void ZebBoard::loadSettings() {
    std::string why;
    // The result and reason are not used here. The call only writes every missing key with its
    // default, and init reports failures.
    loadBoardSettings(ini_, settings_, &why);
}

void ZebBoard::startSelected() {
    // Only models whose row has board controls drive the board.
    if (!modelRow(state_.model).boardControls) return;
    // Once settings and port are up, the azimuth relays are set ready and stopped before the first
    // tick.
    if (init()) {
        io_.azimuthReady();
        io_.azimuthStop();
    }
    timer_->setInterval(ready_ ? 200 : 500);
    timer_->start();
}

void ZebBoard::modelApplied() {
    // Leaving the board model stops the timer and clears readiness, so choosing the board again
    // runs init from the tick.
    if (!modelRow(state_.model).boardControls) {
        if (timer_->isActive()) timer_->stop();
        ready_ = false;
        state_.boardRunning = false;
        return;
    }
    // Started only when idle, so a running timer keeps its current period.
    if (!timer_->isActive()) {
        timer_->setInterval(500);
        timer_->start();
    }
}

void ZebBoard::axesChosen() {
    // Any axis count other than 2 is stored as model 1.
    settings_.model = state_.boardAxes == 2 ? 2 : 1;
}

void ZebBoard::notReady(const std::string& why) {
    ready_ = false;
    state_.boardRunning = false;
    // The caption is saved only on the first failure of a run. Otherwise later failures would save
    // "ZEBX Error" itself and it could never be restored.
    if (!errorShown_) {
        captionBeforeError_ = main_.form.caption;
        errorShown_ = true;
    }
    main_.form.caption = "ZEBX Error";
    // A reason equal to the last one is not repeated every tick. A non-empty told_ also tells init
    // to announce recovery.
    if (why != told_) {
        trace_.tellOperator("ZEB-SE board: " + why);
        told_ = why;
    }
}

bool ZebBoard::init() {
    // Exceptions from the settings or port code become a not-ready reason instead of escaping the
    // tick.
    try {
        std::string why;
        if (!loadBoardSettings(ini_, settings_, &why)) {
            notReady(why);
            return false;
        }
        loadAzimuthCorrection(ini_, settings_);
        // An open port is kept as it is; only a closed one is opened at the base address.
        if (!port_->isOpen() && !port_->open(settings_.baseAddress)) {
            notReady(port_->error());
            return false;
        }
    } catch (const std::exception& e) {
        notReady(e.what());
        return false;
    }
    ready_ = true;
    state_.boardRunning = true;
    // Model 2 means two axes with elevation shown; any other model is one axis.
    state_.boardAxes = settings_.model == 2 ? 2 : 1;
    state_.elevationShown = settings_.model == 2;
    // Index 1 stands for two axes and 0 for one; the text is copied only if the list has that
    // index.
    main_.cmbBoardAxes.listIndex = settings_.model == 2 ? 1 : 0;
    if (main_.cmbBoardAxes.listIndex < static_cast<int>(main_.cmbBoardAxes.items.size()))
        main_.cmbBoardAxes.text =
            main_.cmbBoardAxes.items[static_cast<std::size_t>(main_.cmbBoardAxes.listIndex)];
    if (errorShown_) {
        main_.form.caption = captionBeforeError_;
        errorShown_ = false;
    }
    // The ready message follows only a told failure. It is cleared so the next failure is told
    // again.
    if (!told_.empty()) {
        trace_.tellOperator("ZEB-SE board: ready on port " +
                            portAddressText(settings_.baseAddress));
        told_.clear();
    }
    if (hooks.refreshModel) hooks.refreshModel();
    // Redraws the link state now that boardRunning is true.
    link_.showReach();
    return true;
}

void ZebBoard::tick() {
    // Also covers a model change that did not go through modelApplied.
    if (!modelRow(state_.model).boardControls) {
        ready_ = false;
        state_.boardRunning = false;
        timer_->stop();
        return;
    }
    // While not ready, each tick retries init, and a failure keeps the 500 ms period.
    if (!ready_ && !init()) {
        timer_->setInterval(500);
        return;
    }
    timer_->setInterval(200);
    io_.readAdc(state_.ccw);
    int azClass = 0;
    int elClass = 0;
    // Only axes the I/O reports as pointing are stepped; an idle axis keeps speed class 0.
    if (io_.azimuthPointing) {
        loop_.azimuthStep();
        azClass = BoardLoop::speedClass(true, loop_.azimuth().distance);
    }
    if (io_.elevationPointing) {
        loop_.elevationStep();
        elClass = BoardLoop::speedClass(true, loop_.elevation().distance);
    }
    // Azimuth is always reported; elevation only on model 2.
    link_.takeBoardAzimuth(wholeDegrees(io_.azimuthPosition));
    state_.azBusy = io_.azimuthState != AzimuthMotor::Idle;
    display_.showAzimuthBusy();
    if (settings_.model == 2) {
        link_.takeBoardElevation(wholeDegrees(io_.elevationPosition));
        state_.elBusy = io_.elevationState != ElevationMotor::Idle;
        display_.showElevationBusy();
    }
    // The fastest need wins: class 1 on either axis gives 100 ms, else class 2 gives 300 ms, else
    // 500 ms. For example, azimuth class 2 with elevation class 1 gives 100 ms.
    const bool near = azClass == 1 || elClass == 1;
    const bool between = azClass == 2 || elClass == 2;
    timer_->setInterval(near ? 100 : between ? 300 : 500);
    if (hooks.ticked) hooks.ticked();
}

void ZebBoard::startAzimuthPointing(int angle) {
    // Pointing requests are ignored while the board is not ready.
    if (!ready_) return;
    loop_.startAzimuth(angle);
}

void ZebBoard::startElevationPointing(int angle) {
    if (!ready_) return;
    loop_.startElevation(angle);
}

void ZebBoard::stopAzimuthPointing() {
    if (!ready_) return;
    loop_.stopAzimuth();
}

void ZebBoard::stopElevationPointing() {
    if (!ready_) return;
    loop_.stopElevation();
}

void ZebBoard::saveModel() {
    // Written in the board's number format, e.g. " 2".
    ini_.writeString(kBoardSection, "Model-1", boardNumberText(settings_.model));
}

void ZebBoard::setBaseAddress(unsigned base) {
    settings_.baseAddress = base;
    if (!ready_) return;  // the next tick opens it there
    // While ready, the port is opened at the new address at once; a failure makes the board not
    // ready, and the tick then retries.
    if (!port_->open(base)) notReady(port_->error());
}

void ZebBoard::saveCalibration() {
    // Azimuth first, then elevation.
    saveBoardCalibration(ini_, settings_, false);
    saveBoardCalibration(ini_, settings_, true);
}

void ZebBoard::showCaptions(bool elevation, RedCaption red) {
    auto& captions = (elevation ? antenna_.AG_EL : antenna_.AG_Az).appearance.captions;
    // Captions 1 and 2 are needed; a gauge with fewer is left alone.
    if (captions.size() < 3) return;
    // At most one of the two turns red; any other value leaves both grey.
    captions[1].color = red == RedCaption::First ? kRed : kGrey;
    captions[2].color = red == RedCaption::Second ? kRed : kGrey;
}

}  // namespace kolt
