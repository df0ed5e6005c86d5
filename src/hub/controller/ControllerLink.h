#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "hub/controller/ControllerPorts.h"
#include "hub/controller/units/ControllerReplies.h"
#include "hub/controller/units/UnitCodec.h"
#include "hub/forms/AntennaDisplay.h"
#include "platform/EventLoop.h"

namespace kolt {

class LibraryRotatorLink;

// The channel of a command: the azimuth unit (or the KOLT-USB unit, or the
// remote site) or the elevation unit. The KOLT-USB unit's own channel is 6.
enum class LinkChannel : int { Azimuth = 0, Elevation = 1, KoltUsb = 6 };

// Whether what the hub holds of the rotator is what the rotator says now:
// a door serves a position only while it is live, and says why not.
struct RotatorReach {
    enum class State {
        Live,
        Closed,  // no link at all: a port closed, a remote site not connected
        Silent,  // linked, but nothing fresh: a unit that does not answer
    };
    State state = State::Live;
    // For the operator: "the KOLT-USB port is closed".
    std::string why;

    bool live() const { return state == State::Live; }
    static RotatorReach closed(std::string why) { return {State::Closed, std::move(why)}; }
    static RotatorReach silent(std::string why) { return {State::Silent, std::move(why)}; }
};

// Where the link's commands go when the rotator is another hub's.
class RemoteTransport {
  public:
    virtual ~RemoteTransport() = default;
    virtual void sendToStation(const std::string& text) = 0;
    // Whether the station's reports are live.
    virtual RotatorReach stationReach() const = 0;
};

// The hub's side of the serial protocol to the controller units: how every
// command leaves the hub, the polls, and the reading of the replies.
class ControllerLink : private PortOpenings {
  public:
    ControllerLink(RotatorState& state, MainWindow& mainWindow, HubTimers& timers, TraceLog& trace,
                   SerialControls& ports, ControllerPorts& portControl, AntennaDisplay& display,
                   const EventLoop& clock);
    ~ControllerLink() override;
    ControllerLink(const ControllerLink&) = delete;
    ControllerLink& operator=(const ControllerLink&) = delete;

    // Sends a command on the channel of an axis; the KOLT-USB unit takes
    // both on its own.
    void send(std::string_view text, LinkChannel channel);
    void comboSend(std::string_view text, LinkChannel channel);
    // A tracking program's stop of one axis, as the unit words it.
    void halt(UnitAxis axis);

    // The codec of the selected model's unit; the single controllers' for a
    // model that has none of its own.
    const UnitCodec& codec() const;

    void pollAzimuth();
    void pollElevation();
    void pollCombo();

    // The serial controls' events.
    void azimuthPortEvent(int code);
    void elevationPortEvent(int code);
    void comboPortEvent(int code);

    // What the unit reported of its stored parameters, for the calibration form.
    const StoredParameters& storedParameters() const { return parameters_; }
    bool parametersComplete() const { return parametersComplete_; }
    // What the azimuth (or combo) port and the elevation port received and
    // is not read yet.
    const std::string& azimuthReceived() const { return rxAz_; }
    const std::string& elevationReceived() const { return rxEl_; }

    // Whether the unit on an open port of the model has left its polls
    // unanswered (and the operator was told): what it reported last is old.
    bool unitSilent() const;
    // Whether the position the hub holds is the rotator's now, whatever
    // the model: every door asks this before it serves one.
    RotatorReach reach() const;
    // Shows the reach in the antenna window: the title's words, the needles' grey.
    void showReach();

    // The remote site's connection, for the model "Remote TCP/IP"; none when null.
    void setRemoteTransport(RemoteTransport* transport) { remote_ = transport; }
    // The rotator behind the rotator library, for the model "Hamlib"; none when null.
    void setLibraryRotator(LibraryRotatorLink* rotator) { library_ = rotator; }
    LibraryRotatorLink* libraryRotator() const { return library_; }
    // A position the library's rotator reported: the rotor azimuth 0..359.
    void takeLibraryPosition(double azimuth, double elevation);

    // A position the board's own loop read, drawn as every unit's is.
    void takeBoardAzimuth(std::int16_t rotorAngle) { takeAzimuth(rotorAngle); }
    void takeBoardElevation(std::int16_t elevation) { takeElevation(elevation); }

  private:
    // The first position as soon as the unit can give it: a port just opened
    // is polled at once, not a whole poll period later.
    void portOpened(LinkPort port) override;
    void readUnit(const UnitCodec& codec, UnitAxis axis, std::string& received);
    void apply(const UnitCodec& codec, const UnitEvent& event);
    void takeAzimuth(std::int16_t rotorAngle);
    void askedWithoutAnswer(LinkPort port);
    void heardFrom(LinkPort port);
    void tellAboutUnit(LinkPort port, const char* before, const char* after);
    void takeElevation(std::int16_t elevation);
    void writeFailed(int channel, const SerialError& error, bool elevationPort);
    bool deviceLost(int code, TraceChannel channel, const char* portName);
    void traceLineEvent(int code, TraceChannel channel, bool combo);

    RotatorState& state_;
    MainWindow& main_;
    HubTimers& timers_;
    TraceLog& trace_;
    SerialControls& ports_;
    ControllerPorts& portControl_;
    AntennaDisplay& display_;
    const EventLoop& clock_;
    // Polls each port has had since the unit last said anything.
    static constexpr int kUnansweredPolls = 3;
    std::array<int, 3> unanswered_{};
    RemoteTransport* remote_ = nullptr;
    LibraryRotatorLink* library_ = nullptr;
    // A position has come since the port of the model's main axis opened:
    // until then the one the hub holds is from before.
    bool positionSinceOpen_ = false;
    std::string rxAz_;
    std::string rxEl_;
    StoredParameters parameters_;
    bool parametersComplete_ = false;
};

// The trace text of a serial line event; empty for data and unknown codes.
std::string lineEventText(int code);

}  // namespace kolt
