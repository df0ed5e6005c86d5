// A line from a remote station: whatever it says, a position is in range.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "hub/controller/units/RemoteUnitCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte is read as signed, so it runs from -128 to 127, and times 17 it gives offsets
    // from -2176 to 2159, well past one turn either way.
    const int offset = static_cast<std::int8_t>(data[0]) * 17;
    const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
    const kolt::RemoteLine r = kolt::readRemoteLine(line, offset);
    if (r.kind == kolt::RemoteLine::Kind::Azimuth || r.kind == kolt::RemoteLine::Kind::Position) {
        // Both kinds that carry an azimuth must keep it in 0 to 359, whatever the line and offset.
        if (r.azimuth < 0 || r.azimuth > 359) std::abort();
    }
    if (r.kind == kolt::RemoteLine::Kind::Position && (r.elevation < 0 || r.elevation > 180))
        std::abort();
    return 0;
}
