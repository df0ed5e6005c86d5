#pragma once

#include "config_tool/KoltUsbMemory.h"

namespace kolt::test {

// The image with the checksum a unit gives it: the sum of 0x00..0x7C.
inline EepromImage sealed(EepromImage image) {
    const int sum = imageSum(image, eeprom::kUnitSumEnd);
    image[eeprom::kChecksum] = static_cast<std::uint8_t>(sum % 256);
    image[eeprom::kChecksum + 1] = static_cast<std::uint8_t>(sum / 256);
    return image;
}

}  // namespace kolt::test
