#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config_tool/KoltUsbMemory.h"

namespace kolt {

// Address 0x41 is both the last azimuth offset and the first character of the
// unit's password. Each window keeps its own copy of it, so one window's save
// could silently undo the other's: before a save changes the byte, these say
// what the other use would lose, or nothing when it is not in use or agrees.
// An offset is always in use (0 is a correction too); the password is while
// the unit requires it.

// The rule, in the words every place that applies it starts with.
inline constexpr const char* kSharedByteRule =
    "Azimuth offset 25 and the first letter of the unit's password are one byte of its "
    "memory: changing one changes the other.";

// Saving the azimuth offsets with this last entry.
std::optional<std::string> offsetChangesPassword(const UnitParameters& unit, std::uint8_t byte);
// Saving the password whose first character is this byte (0 for none).
std::optional<std::string> passwordChangesOffset(const UnitParameters& unit, std::uint8_t byte);

// After a save of the byte, both copies agree with what the unit now holds.
void settleSharedByte(UnitParameters& unit, std::uint8_t byte);

}  // namespace kolt
