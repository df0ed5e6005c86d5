/*
 * Builds the warnings shown before a save would change the memory byte that azimuth offset 25 and
 * the password's first character share, and brings both in-memory copies into line afterwards.
 * Each check compares the byte about to be saved with the other use's copy in UnitParameters and
 * returns nothing when that copy already holds it. settleSharedByte follows a save of the byte.
 */
#include "config_tool/SharedByte.h"

namespace kolt {

namespace {

constexpr std::size_t kLast = eeprom::kAzimuthOffsetCount - 1;

std::string shown(std::uint8_t byte) {
    if (byte == 0) return "none";
    // Bytes '!' to '~' show quoted; space, control and high bytes show as hex.
    if (byte >= 0x21 && byte < 0x7F) return std::string("'") + static_cast<char>(byte) + "'";
    return "0x" + hexPair(byte);
}

}  // namespace

std::optional<std::string> offsetChangesPassword(const UnitParameters& unit, std::uint8_t byte) {
    const auto first = static_cast<std::uint8_t>(unit.password[0]);
    // A password the unit does not require loses nothing, whatever the byte.
    if (!unit.passwordRequired || byte == first) return std::nullopt;
    // The offset prints signed, so byte 0xFF shows as -1.
    return std::string(kSharedByteRule) + "\r\nSaving the offset " +
           std::to_string(static_cast<std::int8_t>(byte)) +
           " changes the password's first character from " + shown(first) + " to " + shown(byte) +
           ", and the unit will ask for that password.";
}

std::optional<std::string> passwordChangesOffset(const UnitParameters& unit, std::uint8_t byte) {
    const auto offset = static_cast<std::uint8_t>(unit.azimuthOffsets[kLast]);
    if (byte == offset) return std::nullopt;
    return std::string(kSharedByteRule) +
           "\r\nSaving this password changes azimuth offset 25 from " +
           std::to_string(static_cast<std::int8_t>(offset)) + " to " +
           std::to_string(static_cast<std::int8_t>(byte)) + ".";
}

void settleSharedByte(UnitParameters& unit, std::uint8_t byte) {
    unit.azimuthOffsets[kLast] = static_cast<std::int8_t>(byte);
    unit.password[0] = static_cast<char>(byte);
}

}  // namespace kolt
