#include "platform/VirtualPort.h"

#include "common/Events.h"

namespace kolt {

namespace {

// A POSIX line has no COMMTIMEOUTS; its read timer stands in for the read
// interval and, when no minimum count is asked for, the total read time.
std::array<int, 5> timeoutsOf(const VirtualLineState& s) {
    const int ms = s.readTimeTenths * 100;
    return {ms, 0, s.readMinimum == 0 ? ms : 0, 0, 0};
}

}  // namespace

void reportLineChanges(const VirtualLineState& before, const VirtualLineState& after,
                       const VirtualPortEvents& e) {
    if (after.baud != before.baud) fireEvent(e.baudRateChanged, after.baud);
    if (after.dataBits != before.dataBits || after.parityCode != before.parityCode ||
        after.stopBitsCode != before.stopBitsCode) {
        fireEvent(e.lineControlChanged, after.stopBitsCode, after.parityCode, after.dataBits);
    }
    if (after.flow != before.flow) fireEvent(e.flowControlChanged);
    if (after.specialChars != before.specialChars) fireEvent(e.specialCharsChanged);
    if (after.readTimeTenths != before.readTimeTenths || after.readMinimum != before.readMinimum)
        fireEvent(e.timeoutsChanged, timeoutsOf(after));
}

}  // namespace kolt
