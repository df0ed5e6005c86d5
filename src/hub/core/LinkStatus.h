#pragma once

#include "hub/core/RotatorState.h"

namespace kolt {

enum class Axis { Azimuth, Elevation };

// The port that carries an axis's commands, as the operator knows it
// ("azimuth port", "KOLT-USB port"), when that port is closed; null when it
// is open, or when the model reaches its rotator another way.
const char* closedPortOf(const RotatorState& state, Axis axis);
// The port that carries an axis's commands, open or not; null when the
// model reaches its rotator another way.
const char* portOf(const RotatorState& state, Axis axis);

// The axis a model turns first: the elevation for an elevation-only rotator.
Axis mainAxisOf(RotatorModel model);

}  // namespace kolt
