/*
 * Looks up an emulation's spec by its stored settings index.
 */
#include "hub/emulation/Emulations.h"

namespace kolt {

const EmulationSpec* emulationAt(int index) {
    if (index < 0 || index >= kEmulationCount) return nullptr;
    return &kEmulations[static_cast<std::size_t>(index)];
}

}  // namespace kolt
