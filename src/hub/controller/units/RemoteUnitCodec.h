#pragma once

#include <optional>
#include <string>

#include "hub/controller/units/UnitCodec.h"

namespace kolt {

// What one line from a remote station's control server says.
struct RemoteLine {
    enum class Kind {
        Nothing,
        PasswordPrompt,
        ElevationFirmware,
        Model,
        Azimuth,
        Position,
        Status,  // the station cannot report a position now: `status` says why
    };
    Kind kind = Kind::Nothing;
    int azimuth = 0;  // with the site's offset, 0..359
    int elevation = 0;
    // Model: whether the station's rotator turns in elevation; nullopt when
    // its model line does not say.
    std::optional<bool> hasElevation;
    // Status: what follows "Rotor status: ", and whether the station's link
    // to its rotator is closed (rather than silent).
    std::string status;
    bool linkClosed = false;
};
RemoteLine readRemoteLine(const std::string& line, int remoteOffset);

// The most a remote station's text waits without a line end.
inline constexpr std::size_t kRemoteMaxPending = 1024;

const UnitCodec& remoteUnitCodec();

}  // namespace kolt
