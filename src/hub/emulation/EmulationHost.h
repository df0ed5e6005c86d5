#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hub/controller/PointingPort.h"
#include "hub/core/RotatorState.h"

namespace kolt {

enum class OrionAxis { Azimuth, Elevation };

// How the GS-232 emulation answers a position query: as the GS-232A does,
// "+0aaa+0eee", or as the GS-232B does, "AZ=aaa  EL=eee".
enum class Gs232Answer { A, B };

// What the grammars remember from one line to the next. Neither a change of
// emulation nor the other program opening the port again resets it.
struct EmulationMemory {
    OrionAxis orionAxis = OrionAxis::Azimuth;
    // The azimuth a DCU-1 "AP1" set for the next "AM1".
    std::optional<double> dcuAzimuth;
};

// What an emulated grammar reads of the hub and asks of it. The grammars are
// pure: a line in, calls on this out, so each is tested against a recording
// host and the hub gives the real one.
class EmulationHost {
  public:
    virtual ~EmulationHost() = default;

    // The active antenna's azimuth, the bearing the dial shows: the position
    // the controller reports plus the antenna's offset, 0..359. Every answer
    // and every comparison of an emulation is in bearings, never rotor angles.
    virtual int antennaAzimuth() const = 0;
    // The elevation the controller reports, whole degrees.
    virtual int elevation() const = 0;
    // The GS-232 position report gives the last target instead.
    virtual bool simulateAz() const = 0;
    virtual bool simulateEl() const = 0;
    virtual int azUpdateThreshold() const = 0;
    virtual int elUpdateThreshold() const = 0;
    virtual Gs232Answer gs232Answer() const = 0;

    // Where every pointing, stop and turn goes, with numbers.
    virtual PointingPort& pointing() = 0;

    // Whether the hub knows where the rotator is now. While it does not
    // (its port closed, the unit or the remote site silent) a position query
    // gets no answer, as a controller whose rotator link is down gives
    // none; the host tells the operator.
    virtual bool positionKnown() = 0;

    // One answer on the virtual port (the writer ends it with CR LF).
    virtual void answer(const std::string& text) = 0;
    // One answer written exactly as given, with no line end after it.
    virtual void answerAsIs(const std::string& text) = 0;
    // A tracking program is active: the auto-parking idle count starts again.
    virtual void restartIdleCount() = 0;
    // The rotor update filter: false drops the command.
    virtual bool passUpdateFilter() = 0;

    virtual std::int16_t& requestedAz() = 0;
    virtual std::int16_t& requestedEl() = 0;
    virtual EmulationMemory& memory() = 0;
};

}  // namespace kolt
