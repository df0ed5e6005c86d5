/*
 * Answers which named port carries an axis for a model, and whether that port is closed, from a
 * table of five models. Models not in the table get null.
 */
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

namespace {

const AxisPort* axisPortOf(RotatorModel model) {
    for (const AxisPort& p : kAxisPorts) {
        if (p.model == model) return &p;
    }
    return nullptr;
}

}  // namespace

const char* portOf(const RotatorState& state, Axis axis) {
    const AxisPort* p = axisPortOf(state.model);
    if (!p) return nullptr;
    return axis == Axis::Elevation ? p->elevationPort : p->azimuthPort;
}

const char* closedPortOf(const RotatorState& state, Axis axis) {
    const AxisPort* p = axisPortOf(state.model);
    const char* port = portOf(state, axis);
    // An axis the model lacks, such as the azimuth of the elevation model, has no port and so is
    // never reported closed.
    if (!p || !port) return nullptr;
    // The elevation reads elPortOpen only where it has its own port. On the combo and KOLT-USB
    // port both axes follow azPortOpen, so one closed port reports both axes closed.
    const bool open =
        axis == Axis::Elevation && p->elevationOnItsOwnPort ? state.elPortOpen : state.azPortOpen;
    return open ? nullptr : port;
}

Axis mainAxisOf(RotatorModel model) {
    return model == RotatorModel::Elevation ? Axis::Elevation : Axis::Azimuth;
}

}  // namespace kolt
