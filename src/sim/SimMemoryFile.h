#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "sim/SimUnit.h"

namespace kolt::sim {

// The KOLT-USB unit's EEPROM kept in a file of its 128 raw bytes, so the unit
// keeps its memory across runs.
struct MemoryFileRead {
    std::optional<ParameterMemory> memory;  // none: no file yet, the defaults
    std::string error;                      // the file cannot be used
};

MemoryFileRead readMemoryFile(const std::filesystem::path& file);
// Replaces the file in one step; the error, or empty when written.
std::string writeMemoryFile(const std::filesystem::path& file, const ParameterMemory& memory);

}  // namespace kolt::sim
