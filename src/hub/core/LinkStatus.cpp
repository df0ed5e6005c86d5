#include "hub/core/LinkStatus.h"

#include <array>

namespace kolt {

namespace {

// Which port carries an axis's commands, per model, and whether the
// elevation has a port of its own.
struct AxisPort {
    RotatorModel model;
    const char* azimuthPort;  // null: the model has no such axis
    const char* elevationPort;
    bool elevationOnItsOwnPort;
};

constexpr std::array<AxisPort, 5> kAxisPorts = {{
    {RotatorModel::AzimuthElevation, "azimuth port", "elevation port", true},
    {RotatorModel::Azimuth, "azimuth port", nullptr, false},
    {RotatorModel::Elevation, nullptr, "elevation port", true},
    {RotatorModel::Combo, "combo port", "combo port", false},
    {RotatorModel::KoltUsb, "KOLT-USB port", "KOLT-USB port", false},
}};

}  // namespace

const char* closedPortOf(const RotatorState& state, Axis axis) {
    for (const AxisPort& p : kAxisPorts) {
        if (p.model != state.model) continue;
        const bool elevation = axis == Axis::Elevation;
        const char* port = elevation ? p.elevationPort : p.azimuthPort;
        const bool open =
            elevation && p.elevationOnItsOwnPort ? state.elPortOpen == 1 : state.azPortOpen == 1;
        return port && !open ? port : nullptr;
    }
    return nullptr;
}

Axis mainAxisOf(RotatorModel model) {
    return model == RotatorModel::Elevation ? Axis::Elevation : Axis::Azimuth;
}

}  // namespace kolt
