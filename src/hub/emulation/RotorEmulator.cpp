#include "hub/emulation/RotorEmulator.h"

#include "common/NumericText.h"

namespace kolt {

RotorEmulator::RotorEmulator(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                             EmulationControls controls, VirtualPortDialog& dialog,
                             HubTimers& timers, TraceLog& trace, PointingPort& pointing,
                             ControllerLink& link, VirtualPort& port)
    : state_(state),
      settings_(settings),
      ini_(ini),
      controls_(controls),
      dialog_(dialog),
      timers_(timers),
      trace_(trace),
      pointing_(pointing),
      link_(link),
      port_(port) {
    wireHandlers();
}

// The timers outlive this module; nothing may call it once it is gone.
RotorEmulator::~RotorEmulator() {
    timers_.tmrLimitCmdVirtual->setHandler(nullptr);
}

void RotorEmulator::wireHandlers() {
    // The emulations' own names on the main window's boxes.
    for (std::size_t i = 0; i < controls_.chkEmul.size(); ++i)
        controls_.chkEmul[i].caption = kEmulations[i].checkCaption;
    // TrackBox is chosen in the Virtual Port dialog only.
    CheckBox& trackBox = controls_.chkEmul[static_cast<std::size_t>(RotorEmulation::TrackBox)];
    trackBox.enabled = false;
    trackBox.toolTip = "TrackBox is chosen in the \"Virtual Port and Emulation Setup\" dialog";
    for (int i = 0; i < kEmulationCount; ++i)
        controls_.chkEmul[static_cast<std::size_t>(i)].onClick = [this, i] { mainBoxClicked(i); };
    dialog_.cmbEmulacion.clear();
    for (const EmulationSpec& e : kEmulations)
        dialog_.cmbEmulacion.addItem(e.listCaption);
    dialog_.cmbEmulacion.onClick = [this] {
        if (emulationAt(dialog_.cmbEmulacion.listIndex))
            settings_.emulation = static_cast<std::int16_t>(dialog_.cmbEmulacion.listIndex);
    };
    dialog_.cmbGs232Answer.clear();
    for (const char* choice : kGs232AnswerChoices)
        dialog_.cmbGs232Answer.addItem(choice);
    // The dialog's choice holds at once and is stored by its Save; the tab's
    // is stored at once, as its emulation boxes are.
    dialog_.cmbGs232Answer.onClick = [this] {
        settings_.gs232AnswerB = dialog_.cmbGs232Answer.listIndex == 1;
        showGs232Answer(controls_.cmbGs232Answer);
    };
    controls_.cmbGs232Answer.onClick = [this] {
        settings_.gs232AnswerB = controls_.cmbGs232Answer.listIndex == 1;
        ini_.writeString("Tracking", "GS-232 Answer", settings_.gs232AnswerB ? "B" : "A");
        showGs232Answer(dialog_.cmbGs232Answer);
    };
    dialog_.cmdTrace.onClick = [this] { debugButton(); };
    timers_.tmrLimitCmdVirtual->setHandler([this] { updateFilterTick(); });
}

void RotorEmulator::acceptVirtualByte(std::uint8_t byte) {
    assembler_.accept(byte, settings_.emulation == static_cast<int>(RotorEmulation::Dcu1), *this);
}

void RotorEmulator::processLine(const std::string& text) {
    // An index outside the six (a hand-edited settings file) reads no grammar.
    if (const EmulationSpec* e = emulationAt(settings_.emulation)) e->interpret(text, *this);
}

void RotorEmulator::writeAnswer(const std::string& text) {
    // One write for the whole answer: the bytes go out in the same order as
    // one at a time would, with one call instead of one per byte.
    const std::string bytes = text + "\r\n";
    port_.write(bytes.data(), static_cast<int>(bytes.size()));
    trace_.logToMonitor("TX: " + text);
    trace_.logToTraceWindow("TX: " + text);
}

void RotorEmulator::answerAsIs(const std::string& text) {
    port_.write(text.data(), static_cast<int>(text.size()));
    trace_.logToMonitor("TX: " + text);
    trace_.logToTraceWindow("TX: " + text);
}

// Told once when the queries start going unanswered, and once when they are
// answered again.
bool RotorEmulator::positionKnown() {
    const RotatorReach reach = link_.reach();
    if (reach.live() == !toldUnanswered_) return reach.live();
    toldUnanswered_ = !reach.live();
    const std::string line =
        reach.live() ? "The virtual port answers position queries again."
                     : "The virtual port leaves position queries unanswered: " + reach.why + ".";
    trace_.logToFile(TraceChannel::VirtualPort, line);
    trace_.tellOperator(line);
    return reach.live();
}

void RotorEmulator::sendOpenGreeting() {
    if (const EmulationSpec* e = emulationAt(settings_.emulation); e && e->greet) e->greet(*this);
}

int RotorEmulator::antennaAzimuth() const {
    return antennaBearing(state_);
}

void RotorEmulator::mainBoxClicked(int index) {
    // Setting the boxes below clicks them too: those clicks are ours.
    if (boxesBusy_) return;
    boxesBusy_ = true;
    for (CheckBox& box : controls_.chkEmul)
        box.setValue(false);
    controls_.chkEmul[static_cast<std::size_t>(index)].setValue(true);
    boxesBusy_ = false;
    settings_.emulation = static_cast<std::int16_t>(index);
    ini_.writeString("Tracking", "Emulation", std::to_string(index));
}

void RotorEmulator::selectEmulation(int index) {
    if (!emulationAt(index)) return;
    CheckBox& box = controls_.chkEmul[static_cast<std::size_t>(index)];
    if (box.reachable()) {
        box.click();
    } else {
        // TrackBox has no box to click: the dialog's list chooses it, and
        // it is kept as a box's choice is.
        dialog_.cmbEmulacion.listIndex = index;
        dialog_.cmbEmulacion.text = dialog_.cmbEmulacion.items[static_cast<std::size_t>(index)];
        fireEvent(dialog_.cmbEmulacion.onClick);
        ini_.writeString("Tracking", "Emulation", std::to_string(settings_.emulation));
    }
}

void RotorEmulator::updateFilterTick() {
    filter_.tick(settings_.limitCommands, settings_.secondsLimit);
    dialog_.frmCmdFilter.caption = UpdateFilter::caption(settings_.secondsLimit, filter_.ticks());
}

void RotorEmulator::refreshDialog() {
    ListControl& limit = dialog_.cmbLimit;
    limit.clear();
    for (const char* choice : kLimitSecondsChoices)
        limit.addItem(choice);
    limit.text = std::to_string(settings_.secondsLimit);
    for (std::size_t i = 0; i < limit.items.size(); ++i) {
        if (limit.items[i] == limit.text) limit.listIndex = static_cast<int>(i);
    }
    dialog_.chkLimit.value = settings_.limitCommands;
    if (const EmulationSpec* e = emulationAt(settings_.emulation)) {
        dialog_.cmbEmulacion.listIndex = settings_.emulation;
        dialog_.cmbEmulacion.text = e->listCaption;
    }
    showGs232Answer(dialog_.cmbGs232Answer);
}

void RotorEmulator::showGs232Answer(ListControl& list) const {
    list.listIndex = settings_.gs232AnswerB ? 1 : 0;
    list.text = kGs232AnswerChoices[static_cast<std::size_t>(list.listIndex)];
}

void RotorEmulator::saveDialog() {
    settings_.limitCommands = dialog_.chkLimit.value;
    if (const auto seconds = toWholeInt16(readNumber(dialog_.cmbLimit.text)))
        settings_.secondsLimit = *seconds;
    ini_.writeString("VCOM", "Limit Commands", settings_.limitCommands ? "1" : "0");
    ini_.writeString("VCOM", "seconds limit", std::to_string(settings_.secondsLimit));
    saveMainTab();
}

void RotorEmulator::saveMainTab() {
    ini_.writeString("Tracking", "Emulation", std::to_string(settings_.emulation));
    ini_.writeString("Tracking", "GS-232 Answer", settings_.gs232AnswerB ? "B" : "A");
}

void RotorEmulator::debugButton() {
    dialog_.traceOn = !dialog_.traceOn;
    trace_.traceWindowOn = dialog_.traceOn;
    trace_.window().form.visible = dialog_.traceOn;
}

}  // namespace kolt
