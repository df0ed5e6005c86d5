#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hub/controller/units/ControllerReplies.h"
#include "hub/core/RotatorState.h"

namespace kolt {

enum class UnitAxis : int { Azimuth = 0, Elevation = 1 };

// Manual turns, for a unit that turns on its own until told to stop.
enum class Turn { Left, Right, Up, Down };

// One thing a unit said, read from its bytes.
struct UnitEvent {
    enum class Kind {
        Trace,              // a line for the trace of `axis`: `text`
        Reply,              // a reply frame of the azimuth unit: its time is what persist compares
        Position,           // `axis` at `value`: a rotor angle, or the elevation as the unit counts
        UnreadableAzimuth,  // a position line whose azimuth is no number
        Busy,               // `axis` turning or not: `flag`
        Identity,           // the firmware version `text` and its two `flags`
        ParametersComplete,  // the stored parameters have all been read
        Sensor,              // the sensor's `value`, and `second` when the unit gave it
        PasswordPrompt,      // a remote station asks for its password
        ElevationAxis,       // a remote station says whether it has an elevation: `flag`
        Report,              // a remote station's bearing `value`, and `second` its elevation
        StationStatus,       // a remote station has no position to give: `text` says why,
                             // `flag` that its link to the rotator is closed
    };
    Kind kind = Kind::Trace;
    UnitAxis axis = UnitAxis::Azimuth;
    int value = 0;
    std::optional<int> second;
    bool flag = false;
    std::string text;
    std::array<std::int16_t, 2> flags{};

    bool operator==(const UnitEvent&) const = default;
};

// What a reader must know of the exchange so far.
struct UnitReadContext {
    UnitPhase phase = UnitPhase::Normal;
    int firmwareNumber = 0;
    // The unit reports an elevation axis (KOLT-USB firmware flag).
    bool hasElevation = false;
    // Filled while the stored parameters are read; may be null otherwise.
    StoredParameters* parameters = nullptr;
    // A remote site's offset, added to the bearings it reports.
    int siteOffset = 0;
};

// A kind of unit: the commands it takes and how its replies read. Pure: no
// port, no form, no state is touched here, so each kind is tested alone and
// any program that speaks to such a unit can use it.
class UnitCodec {
  public:
    virtual ~UnitCodec() = default;

    // The command text that turns an axis to a rotor angle (azimuth) or an
    // elevation; `typed` is the elevation as the operator typed it, which a
    // single controller is sent as it stands.
    virtual std::string point(UnitAxis axis, int value, std::string_view typed) const = 0;
    // The operator's stop of one axis; `fast` is the axis's fast stop setting.
    virtual std::string stop(UnitAxis axis, bool fast) const = 0;
    // A tracking program's stop of one axis.
    virtual std::string halt(UnitAxis axis, bool fast) const { return stop(axis, fast); }
    // Sent before a new azimuth while the rotor still turns, with the fast stop on.
    virtual std::string brake() const { return {}; }
    // A manual turn; empty for a unit that has none.
    virtual std::string turn(Turn) const { return {}; }
    // The poll of the port of `axis` in a phase of the exchange; empty for none.
    virtual std::string poll(UnitAxis axis, UnitPhase phase, int firmwareNumber) const = 0;
    // The bytes a command text becomes on the wire of the port of `axis`.
    virtual std::string frame(std::string_view text, UnitAxis axis) const = 0;
    // Some units stop answering after a few commands until their port is
    // opened again: the link reopens it after three commands without a reply.
    virtual bool reopensWhenSilent() const { return false; }
    // The elevation the hub takes from one the unit reported.
    virtual int elevationOf(int reported, bool inverted) const = 0;
    // Takes what it can of the text received on the port of `axis`, leaving
    // the rest for later, and says what it read, in order.
    virtual void read(UnitAxis axis, std::string& received, const UnitReadContext& context,
                      std::vector<UnitEvent>& events) const = 0;
};

// The codec of each unit kind.
const UnitCodec& singleUnitCodec();
const UnitCodec& comboUnitCodec();
const UnitCodec& koltUsbCodec();

// The controllers' elevation: above 180 is no elevation (0); an inverted
// unit counts from the other end.
int controllerElevation(int reported, bool inverted);

// A field that is not a whole number in range keeps the previous value.
std::optional<std::int16_t> unitNumber(std::string_view text);

// The frame of the single controllers and the combo unit: STX, address, text, CR.
std::string addressedFrame(char address, std::string_view text);

}  // namespace kolt
