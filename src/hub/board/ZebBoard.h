#pragma once

#include <functional>
#include <memory>
#include <string>

#include "hub/board/BoardIo.h"
#include "hub/board/BoardLoop.h"
#include "hub/board/BoardSettings.h"
#include "hub/controller/BoardPointing.h"
#include "hub/controller/ControllerLink.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/core/TraceLog.h"
#include "hub/forms/AntennaDisplay.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/forms/MainWindow.h"
#include "platform/EventLoop.h"
#include "platform/ParallelPort.h"

namespace kolt {

// Model 5 in the hub: the board's settings, its port, its loop on the board
// timer, and what it reads shown as every unit's position is.
class ZebBoard : public BoardPointing {
  public:
    ZebBoard(RotatorState& state, SettingsFile& ini, MainWindow& mainWindow,
             AntennaWindow& antennaWindow, ControllerLink& link, AntennaDisplay& display,
             TraceLog& trace, EventLoop& loop, ParallelPort& port);

    // At every start, so that the board's keys are in every settings file.
    void loadSettings();
    // At start with the board as the model: its relays to rest.
    void startSelected();
    // The model was applied: the board timer runs exactly while it is the board.
    void modelApplied();
    // The operator chose one or two axes.
    void axesChosen();

    // Settings, correction, the port; false leaves the board not ready.
    bool init();
    void tick();

    void startAzimuthPointing(int angle) override;
    void startElevationPointing(int angle) override;
    void stopAzimuthPointing() override;
    void stopElevationPointing() override;

    // The port the board sits on; a machine without one has none to give.
    void setPort(ParallelPort& port) {
        port_ = &port;
        io_.setPort(port);
    }

    bool ready() const { return ready_; }
    BoardSettings& settings() { return settings_; }
    BoardIo& io() { return io_; }
    const BoardLoop& loop() const { return loop_; }
    Timer& timer() { return *timer_; }
    // The general settings' save: the board's axes alone.
    void saveModel();
    // The port moved to another address: used from now on.
    void setBaseAddress(unsigned base);
    // Writes the calibration of both axes, as the calibration form's OK does.
    void saveCalibration();

    struct Hooks {
        // The windows follow a board model that changed its axes.
        std::function<void()> refreshModel;
        // Runs at the end of every tick (the WinTest status).
        std::function<void()> ticked;
    } hooks;

  private:
    void notReady(const std::string& why);
    void showCaptions(bool elevation, RedCaption red);

    RotatorState& state_;
    SettingsFile& ini_;
    MainWindow& main_;
    AntennaWindow& antenna_;
    ControllerLink& link_;
    AntennaDisplay& display_;
    TraceLog& trace_;
    EventLoop& eventLoop_;
    ParallelPort* port_;
    BoardSettings settings_;
    BoardIo io_;
    BoardLoop loop_;
    std::unique_ptr<Timer> timer_;
    bool ready_ = false;
    // What the operator was last told of the board: said once, not every tick.
    std::string told_;
    std::string captionBeforeError_;
    bool errorShown_ = false;
};

}  // namespace kolt
