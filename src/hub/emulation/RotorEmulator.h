#pragma once

#include <cstdint>
#include <string>

#include "hub/controller/ControllerLink.h"
#include "hub/controller/PointingPort.h"
#include "hub/core/HubSettings.h"
#include "hub/core/HubTimers.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/core/TraceLog.h"
#include "hub/emulation/EmulationHost.h"
#include "hub/emulation/Emulations.h"
#include "hub/emulation/LineAssembler.h"
#include "hub/emulation/UpdateFilter.h"
#include "hub/emulation/VirtualPortDialog.h"
#include "hub/forms/DoorControls.h"
#include "platform/VirtualPort.h"

namespace kolt {

// The hub posing as a rotator controller on the virtual port: the bytes a
// program sends become lines, each line is read in the grammar of the
// selected emulation and ends in the pointing control (or, for a few
// commands, goes straight to the unit), and the answers go back on the port.
class RotorEmulator : private EmulationHost, private LineSink {
  public:
    RotorEmulator(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                  EmulationControls controls, VirtualPortDialog& dialog, HubTimers& timers,
                  TraceLog& trace, PointingPort& pointing, ControllerLink& link, VirtualPort& port);
    ~RotorEmulator() override;
    RotorEmulator(const RotorEmulator&) = delete;
    RotorEmulator& operator=(const RotorEmulator&) = delete;

    // One byte from the virtual port, in arrival order.
    void acceptVirtualByte(std::uint8_t byte);
    // Procesa_Comando_VCOM: one command line in the grammar of the active emulation.
    void processLine(const std::string& line);
    // Envia_VCOM: one answer on the virtual port, ended by CR LF.
    void writeAnswer(const std::string& text);
    // The other program has opened the port.
    void sendOpenGreeting();

    // Picks an emulation as a click on its main-window box does, or, for the
    // one whose box is greyed, as the dialog's list does.
    void selectEmulation(int index);
    int activeEmulation() const { return settings_.emulation; }
    // Every second, from start to end.
    void updateFilterTick();
    // The dialog became the active window: its filter and emulation controls
    // show the present settings.
    void refreshDialog();
    // The dialog's "Save": the filter and the emulation.
    void saveDialog();
    // The main window's "Save": the emulation.
    void saveMainTab();

    const UpdateFilter& updateFilter() const { return filter_; }
    const std::string& pendingLine() const { return assembler_.pending(); }
    const EmulationMemory& emulationMemory() const { return memory_; }

  private:
    void wireHandlers();
    void mainBoxClicked(int index);
    void showGs232Answer(ListControl& list) const;
    void debugButton();

    // EmulationHost
    int elevation() const override { return state_.elevation; }
    int antennaAzimuth() const override;
    bool simulateAz() const override { return state_.simulateAz; }
    bool simulateEl() const override { return state_.simulateEl; }
    int azUpdateThreshold() const override { return state_.azUpdateThreshold; }
    int elUpdateThreshold() const override { return state_.elUpdateThreshold; }
    Gs232Answer gs232Answer() const override {
        return settings_.gs232AnswerB ? Gs232Answer::B : Gs232Answer::A;
    }
    PointingPort& pointing() override { return pointing_; }
    bool positionKnown() override;
    void answer(const std::string& text) override { writeAnswer(text); }
    void answerAsIs(const std::string& text) override;
    void restartIdleCount() override { state_.autoParkingIdle = 0; }
    bool passUpdateFilter() override { return filter_.pass(settings_.limitCommands); }
    std::int16_t& requestedAz() override { return state_.requestedAz; }
    std::int16_t& requestedEl() override { return state_.requestedEl; }
    EmulationMemory& memory() override { return memory_; }

    // LineSink
    void monitor(std::string_view text) override { trace_.logToMonitor(text); }
    void monitorOnly(std::string_view text) override { trace_.showOnMonitor(text); }
    void traceWindow(std::string_view text) override { trace_.logToTraceWindow(text); }
    void traceFile(std::string_view text) override {
        trace_.logToFile(TraceChannel::VirtualPort, text);
    }
    void line(const std::string& text) override { processLine(text); }

    RotatorState& state_;
    HubSettings& settings_;
    SettingsFile& ini_;
    EmulationControls controls_;
    VirtualPortDialog& dialog_;
    HubTimers& timers_;
    TraceLog& trace_;
    PointingPort& pointing_;
    ControllerLink& link_;
    VirtualPort& port_;
    LineAssembler assembler_;
    UpdateFilter filter_;
    EmulationMemory memory_;
    bool boxesBusy_ = false;
    // The operator was told that position queries go unanswered.
    bool toldUnanswered_ = false;
};

// The seconds the dialog's filter list offers.
inline constexpr std::array<const char*, 10> kLimitSecondsChoices = {"0",  "5",  "10", "15", "20",
                                                                     "30", "45", "60", "90", "120"};

}  // namespace kolt
