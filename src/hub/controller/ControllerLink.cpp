/*
 * Carries the controller traffic between the hub and the rotator units. Commands are framed by the
 * unit's codec and written to the azimuth, elevation or combo serial port. The ports are polled on
 * their timers, and received bytes are decoded into unit events that update the rotator state,
 * labels and display. Polls without an answer are counted per port, so the operator hears once
 * when a unit falls silent and once when it answers again. From the model, port state, silence and
 * first position the link derives whether the rotator is reachable. The constructor installs the
 * timer and port handlers and the destructor removes them again.
 */
#include "hub/controller/ControllerLink.h"

#include <cmath>

#include "common/Angles.h"
#include "common/NumericText.h"
#include "hub/controller/LibraryRotatorLink.h"
#include "hub/controller/units/RemoteUnitCodec.h"
#include "hub/controller/units/UnitModels.h"
#include "hub/core/LinkStatus.h"

namespace kolt {

// Trace text for a serial line event. Frame errors and receive overruns share one text. Any other
// code gives an empty string, which traceLineEvent skips.
std::string lineEventText(int code) {
    switch (code) {
        case comm::kEvSend:
            return "RX: comEvSend";
        case comm::kEvCTS:
            return "RX: comEvCTS";
        case comm::kEvDSR:
            return "RX: comEvDSR";
        case comm::kEvCD:
            return "RX: comEvCD";
        case comm::kEvRing:
            return "RX: comEvRing";
        case comm::kEvEOF:
            return "RX: comEvEOF";
        case comm::kEventBreak:
            return "RX: Break";
        case comm::kEventFrame:
        case comm::kEventRxOver:
            return "RX: comEventFrame";
        case comm::kEventOverrun:
            return "RX: comEventOverrun";
        case comm::kEventRxParity:
            return "RX: comEventRxParity";
        case comm::kEventTxFull:
            return "RX: comEventTxFull";
        case comm::kEventDCB:
            return "RX: comEventDCB";
        default:
            return {};
    }
}

ControllerLink::ControllerLink(RotatorState& state, MainWindow& mainWindow, HubTimers& timers,
                               TraceLog& trace, SerialControls& ports, ControllerPorts& portControl,
                               AntennaDisplay& display, const EventLoop& clock)
    : state_(state),
      main_(mainWindow),
      timers_(timers),
      trace_(trace),
      ports_(ports),
      portControl_(portControl),
      display_(display),
      clock_(clock) {
    // Every poll timer and port event lands in this link; the destructor clears these handlers
    // before the link goes.
    timers_.TmrAz->setHandler([this] { pollAzimuth(); });
    timers_.TmrEl->setHandler([this] { pollElevation(); });
    timers_.TmrCombo->setHandler([this] { pollCombo(); });
    ports_.MSComAz->setEventHandler([this](int code) { azimuthPortEvent(code); });
    ports_.MSComEL->setEventHandler([this](int code) { elevationPortEvent(code); });
    ports_.MSComcombo->setEventHandler([this](int code) { comboPortEvent(code); });
    // The first position as soon as the unit can give it: a port just opened
    // is polled at once, not a whole poll period later.
    portControl_.setOpenings(this);
}

// Opening the port of the model's main axis, or the combo port, clears positionSinceOpen_. Reach
// then says no position yet until takeAzimuth or takeElevation runs. A poll follows at once.
void ControllerLink::portOpened(LinkPort port) {
    switch (port) {
        case LinkPort::Azimuth:
            if (mainAxisOf(state_.model) == Axis::Azimuth) positionSinceOpen_ = false;
            pollAzimuth();
            break;
        case LinkPort::Elevation:
            if (mainAxisOf(state_.model) == Axis::Elevation) positionSinceOpen_ = false;
            pollElevation();
            break;
        case LinkPort::Combo:
            positionSinceOpen_ = false;
            pollCombo();
            break;
    }
}

// The ports and timers outlive the link; nothing may call it once it is gone.
ControllerLink::~ControllerLink() {
    for (Timer* t : {timers_.TmrAz.get(), timers_.TmrEl.get(), timers_.TmrCombo.get()})
        t->setHandler(nullptr);
    for (SerialPort* p : {ports_.MSComAz.get(), ports_.MSComEL.get(), ports_.MSComcombo.get()})
        p->setEventHandler(nullptr);
    portControl_.setOpenings(nullptr);
}

void ControllerLink::send(std::string_view text, LinkChannel asked) {
    // Combo models send everything through comboSend.
    if (state_.comboModel) {
        comboSend(text, asked);
        return;
    }
    int channel = static_cast<int>(asked);
    // The trace uses the channel asked for, before any rerouting.
    trace_.logToFile(channel, "TXD: >" + std::string(text));
    // A remote site gets the text unframed when connected; otherwise it is dropped after the trace
    // line.
    if (modelRow(state_.model).remoteSite) {
        if (remote_) remote_->sendToStation(std::string(text));
        return;
    }
    // A unit with memory takes every command on the KOLT-USB channel, which writes to the azimuth
    // port.
    if (modelRow(state_.model).unitWithMemory) channel = static_cast<int>(LinkChannel::KoltUsb);
    // Channels 0 and 1 are the single controllers' ports, channel 6 the KOLT-USB unit's.
    const UnitCodec& single = singleUnitCodec();
    // Each azimuth write raises azTxCount, which pollAzimuth checks to reopen a silent port. The
    // azimuth poll timer is stopped during the write. A closed port, or any other channel, sends
    // nothing.
    if (channel == 0 && state_.azPortOpen) {
        ++state_.azTxCount;
        timers_.TmrAz->stop();
        const std::optional<SerialError> error =
            ports_.MSComAz->write(single.frame(text, UnitAxis::Azimuth));
        timers_.TmrAz->start();
        if (error) writeFailed(channel, *error, false);
    } else if (channel == 1 && state_.elPortOpen) {
        if (const auto error = ports_.MSComEL->write(single.frame(text, UnitAxis::Elevation)))
            writeFailed(channel, *error, true);
    } else if (channel == static_cast<int>(LinkChannel::KoltUsb)) {
        if (const auto error = ports_.MSComAz->write(koltUsbCodec().frame(text, UnitAxis::Azimuth)))
            writeFailed(channel, *error, false);
    }
}

void ControllerLink::halt(UnitAxis axis) {
    // The library's backend stops its rotator as a whole.
    if (modelRow(state_.model).libraryRotator) {
        if (library_) library_->stop();
        return;
    }
    const bool elevation = axis == UnitAxis::Elevation;
    // The halt carries that axis's fast-stop flag, index 0 for azimuth and 1 for elevation.
    send(codec().halt(axis, state_.fastStop[elevation ? 1 : 0]),
         elevation ? LinkChannel::Elevation : LinkChannel::Azimuth);
}

const UnitCodec& ControllerLink::codec() const {
    // A model without a codec of its own falls back on the single-controller codec.
    const UnitCodec* unit = modelRow(state_.model).codec;
    return unit ? *unit : singleUnitCodec();
}

// A failed write is traced and closes the port it went to; the KOLT-USB channel closes the azimuth
// port.
void ControllerLink::writeFailed(int channel, const SerialError& error, bool elevationPort) {
    trace_.logToFile(channel, "Error TX data COM: " + std::to_string(channel) +
                                  ". Description: " + error.description);
    if (elevationPort) {
        portControl_.closeElevationPort();
    } else {
        portControl_.closeAzimuthPort();
    }
}

void ControllerLink::comboSend(std::string_view text, LinkChannel asked) {
    const int channel = static_cast<int>(asked);
    trace_.logToFile(channel, "TXD: >" + std::string(text));
    std::optional<SerialError> error;
    // On the single combo port, channel 0 is framed as azimuth and 1 as elevation; any other
    // channel is dropped after the trace line.
    if (channel == 0) {
        timers_.TmrCombo->stop();
        error = ports_.MSComcombo->write(comboUnitCodec().frame(text, UnitAxis::Azimuth));
        timers_.TmrCombo->start();
    } else if (channel == 1) {
        error = ports_.MSComcombo->write(comboUnitCodec().frame(text, UnitAxis::Elevation));
    } else {
        return;
    }
    // Any write failure closes the combo port.
    if (error) {
        trace_.logToFile(channel, "Error TX data COMBO: " + std::to_string(channel) +
                                      ". Description: " + error->description);
        portControl_.closeComboPort();
    }
}

void ControllerLink::pollAzimuth() {
    const ModelRow& row = modelRow(state_.model);
    // The combo unit has a timer of its own; the elevation controller and the
    // board none on this one.
    if (!row.codec || row.comboPort || (!row.azimuthPort && !row.remoteSite)) return;
    // For codecs that reopen when silent, more than three counted azimuth writes replace the poll
    // with a close and reopen.
    if (row.codec->reopensWhenSilent() && state_.azTxCount > 3) {
        portControl_.closeAzimuthPort();
        // Opened again, the port is polled at once.
        portControl_.openAzimuthPort();
        return;
    }
    const std::string command = row.codec->poll(UnitAxis::Azimuth, state_.unitPhase,
                                                static_cast<int>(state_.firmwareNumber));
    // An empty poll sends nothing and counts no unanswered poll.
    if (command.empty()) return;
    // A remote station's silence is its connection's to tell.
    if (!row.remoteSite) askedWithoutAnswer(LinkPort::Azimuth);
    send(command, LinkChannel::Azimuth);
}

void ControllerLink::pollElevation() {
    // Counted only while the elevation port is open, since send drops the poll otherwise.
    if (state_.elPortOpen) askedWithoutAnswer(LinkPort::Elevation);
    send(singleUnitCodec().poll(UnitAxis::Elevation, UnitPhase::Normal, 0), LinkChannel::Elevation);
}

void ControllerLink::pollCombo() {
    askedWithoutAnswer(LinkPort::Combo);
    // The flag flips before each poll, so combo polls alternate between azimuth and elevation.
    state_.comboPollToggle = !state_.comboPollToggle;
    const UnitAxis axis = state_.comboPollToggle ? UnitAxis::Azimuth : UnitAxis::Elevation;
    comboSend(comboUnitCodec().poll(axis, UnitPhase::Normal, 0),
              axis == UnitAxis::Azimuth ? LinkChannel::Azimuth : LinkChannel::Elevation);
}

namespace {

// Indexed by the LinkPort value, so the order must follow LinkPort's.
constexpr std::array<const char*, 3> kLinkPortNames = {"azimuth", "elevation", "combo"};

}  // namespace

// A unit that stops answering (switched off, its cable out while the adapter
// stays) is told once, after a few polls; and once when it answers again.
void ControllerLink::askedWithoutAnswer(LinkPort port) {
    // The post-increment compares the old count, so the operator is told exactly once, on the poll
    // where the count reaches kUnansweredPolls. With 3, the fourth unanswered poll tells; later
    // ones keep counting silently.
    int& unanswered = unanswered_[static_cast<std::size_t>(port)];
    if (unanswered++ == kUnansweredPolls) tellAboutUnit(port, "No answer from the unit on ", ".");
}

bool ControllerLink::unitSilent() const {
    const auto silent = [this](LinkPort port) {
        // Silent means past kUnansweredPolls, the same point at which askedWithoutAnswer spoke.
        return unanswered_[static_cast<std::size_t>(port)] > kUnansweredPolls;
    };
    // Combo models use the combo counter, gated on the azimuth port's open flag; others check each
    // single port that is open.
    if (modelRow(state_.model).comboPort) return state_.azPortOpen && silent(LinkPort::Combo);
    return (state_.azPortOpen && silent(LinkPort::Azimuth)) ||
           (state_.elPortOpen && silent(LinkPort::Elevation));
}

RotatorReach ControllerLink::reach() const {
    const ModelRow& row = modelRow(state_.model);
    // Remote, library and board models each take reach from one source. Only serial units go on to
    // the port, silence and first-position checks, in that order.
    if (row.remoteSite) {
        return remote_ ? remote_->stationReach()
                       : RotatorReach::closed("the remote site is not connected");
    }
    if (row.libraryRotator) {
        return library_ ? library_->reach() : RotatorReach::closed("the Hamlib link is not open");
    }
    if (row.boardControls) {
        return state_.boardRunning ? RotatorReach{}
                                   : RotatorReach::closed("the board is not running");
    }
    const Axis axis = mainAxisOf(state_.model);
    // A closed port is reported before any silence.
    if (const char* port = closedPortOf(state_, axis))
        return RotatorReach::closed(std::string("the ") + port + " is closed");
    const char* port = portOf(state_, axis);
    const std::string where = port ? std::string(" on the ") + port : "";
    if (unitSilent()) return RotatorReach::silent("the unit" + where + " does not answer");
    // An answering unit still counts as silent until a position arrives after the port opened.
    if (!positionSinceOpen_) return RotatorReach::silent("no position from the unit yet");
    return {};
}

void ControllerLink::showReach() {
    const RotatorReach r = reach();
    display_.showLinkState(r.live(), r.why);
}

void ControllerLink::heardFrom(LinkPort port) {
    int& unanswered = unanswered_[static_cast<std::size_t>(port)];
    // "Answers again" is told only after the silence threshold was passed; any answer resets the
    // count to 0.
    if (unanswered > kUnansweredPolls) tellAboutUnit(port, "The unit on ", " answers again.");
    unanswered = 0;
}

// "… the azimuth port (5) …", in the trace of that port's channel and to
// the operator.
void ControllerLink::tellAboutUnit(LinkPort port, const char* before, const char* after) {
    // The combo port takes the azimuth port's name and trace channel.
    const bool elevation = port == LinkPort::Elevation;
    const std::string line = before + std::string("the ") +
                             kLinkPortNames[static_cast<std::size_t>(port)] + " port (" +
                             (elevation ? state_.elPortName : state_.azPortName) + ")" + after;
    trace_.logToFile(elevation ? TraceChannel::Elevation : TraceChannel::Azimuth, line);
    trace_.tellOperator(line);
}

bool ControllerLink::deviceLost(int code, TraceChannel channel, const char* portName) {
    // Only the device-lost code is handled here; the caller closes the port and reports it lost.
    if (code != comm::kEventDeviceLost) return false;
    const std::string line =
        std::string("The device of the ") + portName + " port went away; the port is closed.";
    trace_.logToFile(channel, line);
    trace_.tellOperator(line);
    return true;
}

void ControllerLink::traceLineEvent(int code, TraceChannel channel, bool combo) {
    // Carrier-detect changes on the combo port are not traced.
    if (combo && code == comm::kEvCD) return;
    const std::string text = lineEventText(code);
    if (!text.empty()) trace_.logToFile(channel, text);
}

void ControllerLink::azimuthPortEvent(int code) {
    // A lost device closes the port and skips decoding.
    if (deviceLost(code, TraceChannel::Azimuth, "azimuth")) {
        portControl_.closeAzimuthPort();
        portControl_.portLost(LinkPort::Azimuth);
        return;
    }
    if (code == comm::kEvReceive) {
        // Read only from an open port; an empty chunk does not count as an answer.
        if (ports_.MSComAz->isOpen()) {
            const std::string chunk = ports_.MSComAz->readAll();
            trace_.logToFile(TraceChannel::Azimuth, "RX: Data ->" + chunk);
            appendBounded(rxAz_, chunk);
            if (!chunk.empty()) heardFrom(LinkPort::Azimuth);
        }
        // Replies piling up within the second of the last one while the
        // rotor turns towards a persisting preset are old news.
        if (state_.presetPersist && state_.azBusy &&
            clock_.localNow().second == state_.lastReplySecond && rxAz_.size() > 1) {
            rxAz_.resize(1);
        }
    } else {
        traceLineEvent(code, TraceChannel::Azimuth, false);
    }
    // The poll timer is stopped while the reply is decoded. Memory units use the KOLT-USB codec
    // and skip the busy redraw.
    timers_.TmrAz->stop();
    const bool koltUsb = modelRow(state_.model).unitWithMemory;
    readUnit(koltUsb ? koltUsbCodec() : singleUnitCodec(), UnitAxis::Azimuth, rxAz_);
    if (!koltUsb) display_.showAzimuthBusy();
    timers_.TmrAz->start();
}

void ControllerLink::elevationPortEvent(int code) {
    if (deviceLost(code, TraceChannel::Elevation, "elevation")) {
        portControl_.closeElevationPort();
        portControl_.portLost(LinkPort::Elevation);
        return;
    }
    if (code == comm::kEvReceive) {
        const std::string chunk = ports_.MSComEL->readAll();
        if (!chunk.empty()) heardFrom(LinkPort::Elevation);
        appendBounded(rxEl_, chunk);
    }
    // An empty buffer returns before decoding or redrawing.
    if (rxEl_.empty()) return;
    readUnit(singleUnitCodec(), UnitAxis::Elevation, rxEl_);
    display_.showElevationBusy();
}

void ControllerLink::comboPortEvent(int code) {
    if (deviceLost(code, TraceChannel::Azimuth, "combo")) {
        portControl_.closeComboPort();
        portControl_.portLost(LinkPort::Combo);
        return;
    }
    if (code == comm::kEvReceive) {
        const std::string chunk = ports_.MSComcombo->readAll();
        if (!chunk.empty()) heardFrom(LinkPort::Combo);
        appendBounded(rxAz_, chunk);
    } else {
        traceLineEvent(code, TraceChannel::Azimuth, true);
    }
    // Combo replies share rxAz_ and redraw both busy displays.
    if (rxAz_.empty()) return;
    timers_.TmrCombo->stop();
    readUnit(comboUnitCodec(), UnitAxis::Azimuth, rxAz_);
    display_.showAzimuthBusy();
    display_.showElevationBusy();
    timers_.TmrCombo->start();
}

void ControllerLink::readUnit(const UnitCodec& unit, UnitAxis axis, std::string& received) {
    UnitReadContext context;
    context.phase = state_.unitPhase;
    context.firmwareNumber = static_cast<int>(state_.firmwareNumber);
    // Elevation support is taken from the unit's second firmware flag.
    context.hasElevation = state_.firmwareFlags[1] == 1;
    context.parameters = &parameters_;
    // Applying an event may poll, and a unit may answer at once: each read
    // has its own list.
    std::vector<UnitEvent> events;
    unit.read(axis, received, context, events);
    for (const UnitEvent& e : events)
        apply(unit, e);
    // A unit that answers again is live in the title at once, also headless.
    if (!events.empty()) showReach();
}

void ControllerLink::apply(const UnitCodec& unit, const UnitEvent& e) {
    const bool azimuth = e.axis == UnitAxis::Azimuth;
    switch (e.kind) {
        case UnitEvent::Kind::Trace:
            trace_.logToFile(azimuth ? TraceChannel::Azimuth : TraceChannel::Elevation, e.text);
            break;
        case UnitEvent::Kind::Reply:
            // Seconds field of the local clock at the last reply, which azimuthPortEvent compares
            // to trim piled-up replies.
            state_.lastReplySecond = static_cast<std::int16_t>(clock_.localNow().second);
            break;
        case UnitEvent::Kind::Position:
            if (azimuth) {
                takeAzimuth(toInt16(e.value));
            } else {
                // Elevation values go through the codec with the inverted flag before they are
                // stored.
                takeElevation(toInt16(unit.elevationOf(e.value, state_.elevationInverted)));
            }
            break;
        case UnitEvent::Kind::UnreadableAzimuth:
            display_.updateAzimuth();
            break;
        case UnitEvent::Kind::Busy:
            (azimuth ? state_.azBusy : state_.elBusy) = e.flag;
            break;
        // Identification stores the firmware text, number and flags and returns the unit to the
        // normal phase before the model is applied again.
        case UnitEvent::Kind::Identity:
            state_.firmwareText = e.text;
            state_.firmwareNumber = firmwareNumberOf(e.text);
            state_.firmwareFlags = e.flags;
            state_.unitPhase = UnitPhase::Normal;
            portControl_.applyModel();
            // Identified: its position at once.
            pollAzimuth();
            break;
        case UnitEvent::Kind::ParametersComplete:
            // The end of the parameters clears the flag and moves to the sensor phase; a sensor
            // event sets it again.
            parametersComplete_ = false;
            state_.unitPhase = UnitPhase::Sensor;
            break;
        case UnitEvent::Kind::Sensor:
            // The first sensor value is stored only when flagged; the second only when present.
            if (e.flag) state_.sensorValue = toInt16(e.value);
            parametersComplete_ = true;
            if (e.second) state_.sensorValue2 = toInt16(*e.second);
            break;
        case UnitEvent::Kind::PasswordPrompt:
        case UnitEvent::Kind::ElevationAxis:
        case UnitEvent::Kind::Report:
        case UnitEvent::Kind::StationStatus:
            // A remote station's: its client reads those.
            break;
    }
}

// Every unit's azimuth reaches the state and the display the same way: the
// rotor angle, the active antenna's bearing drawn from it, and the texts
// other programs read.
void ControllerLink::takeAzimuth(std::int16_t rotorAngle) {
    // A position on the model's main axis marks the link as heard since the port opened.
    if (mainAxisOf(state_.model) == Axis::Azimuth) positionSinceOpen_ = true;
    state_.azimuth = rotorAngle;
    main_.lblAZ.caption = std::to_string(rotorAngle);
    activeAntennaRecord(state_).rotorAzimuth = rotorAngle;
    display_.updateAzimuth();
}

void ControllerLink::takeLibraryPosition(double azimuth, double elevation) {
    if (!modelRow(state_.model).libraryRotator) return;
    // Rounded, then wrapped with %. For example, 359.6 rounds to 360 and becomes 0, while -1.6
    // rounds to -2 and stays -2, because % keeps the sign.
    takeAzimuth(toInt16(static_cast<int>(std::lround(azimuth)) % 360));
    if (state_.libraryElevation) takeElevation(toInt16(static_cast<int>(std::lround(elevation))));
    display_.showAzimuthBusy();
    if (state_.libraryElevation) display_.showElevationBusy();
    showReach();
}

void ControllerLink::takeElevation(std::int16_t elevation) {
    if (mainAxisOf(state_.model) == Axis::Elevation) positionSinceOpen_ = true;
    state_.elevation = elevation;
    // The same elevation goes to the real, the displayed and the plain field.
    state_.elevationReal = elevation;
    state_.displayElevation = elevation;
    main_.lblEL.caption = std::to_string(elevation);
    display_.updateElevation();
}

}  // namespace kolt
