/*
 * Derives values for display from the rotator state: the active antenna's record, bearings with
 * its offset, and the clamped elevation.
 */
#include "hub/core/RotatorState.h"

#include <algorithm>

#include "common/Angles.h"

namespace kolt {

AntennaRecord& activeAntennaRecord(RotatorState& state) {
    const int i = state.activeAntenna;
    // antennas has five entries, but only 0..3 are taken; any other index, such as 4 or -1, reads
    // antenna 0.
    return state.antennas[static_cast<std::size_t>(i >= 0 && i < kAntennaCount ? i : 0)];
}

const AntennaRecord& activeAntennaRecord(const RotatorState& state) {
    const int i = state.activeAntenna;
    return state.antennas[static_cast<std::size_t>(i >= 0 && i < kAntennaCount ? i : 0)];
}

int antennaBearing(const RotatorState& state) {
    return bearingAt(state, activeAntennaRecord(state).rotorAzimuth);
}

int bearingAt(const RotatorState& state, int rotorAngle) {
    // For the other models, a rotor angle of 350 with an offset of 20 passes 370 to wrapBearing.
    if (state.model == RotatorModel::RemoteTcp) return wrapBearing(rotorAngle);
    return wrapBearing(rotorAngle + activeAntennaRecord(state).offset);
}

int elevationAsShown(const RotatorState& state) {
    return std::clamp<int>(state.elevation, 0, 180);
}

}  // namespace kolt
