// The combo unit: both axes on one port, addressed "A" (azimuth) and "B"
// (elevation), angles of four digits with the tenth last.

#include <string>

#include "common/Angles.h"
#include "hub/controller/units/UnitCodec.h"
#include "hub/controller/units/UnitEvents.h"

namespace kolt {

namespace {

using namespace unit_events;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// One frame: "<STX>A,?,123,B<CR>" or "<STX>B,?,045,.<CR>". Text that never
// makes a frame is dropped once it piles up. False when no whole frame waits.
bool readFrame(std::string& rx, std::vector<UnitEvent>& events) {
    const std::size_t stx = rx.find(kStx);
    if (stx != std::string::npos) rx.erase(0, stx);
    const std::size_t cr = stx == std::string::npos ? std::string::npos : rx.find(kCr);
    if (cr != std::string::npos && cr + 1 > 10) {
        events.push_back(trace(UnitAxis::Azimuth, "RXD: >" + rx + "<"));
        const std::string f = rx.substr(1, 9);
        rx.erase(0, cr + 1);
        const std::optional<std::int16_t> n = unitNumber(std::string_view(f).substr(4, 3));
        const bool turning = f[8] == 'B';
        if (contains(f, "B,?,")) {
            if (n) {
                events.push_back(trace(UnitAxis::Elevation, "RX-El: >" + std::to_string(*n) + "<"));
                events.push_back(position(UnitAxis::Elevation, *n));
            }
            events.push_back(busy(UnitAxis::Elevation, turning));
        } else if (contains(f, "A,?,")) {
            if (n) {
                events.push_back(trace(UnitAxis::Azimuth, "RX-Az: >" + std::to_string(*n) + "<"));
                events.push_back(position(UnitAxis::Azimuth, *n));
            }
            events.push_back(busy(UnitAxis::Azimuth, turning));
        }
        return true;
    }
    // A whole frame too short to hold an angle would hold up every reply
    // behind it.
    if (cr != std::string::npos) {
        rx.erase(0, cr + 1);
        return true;
    }
    if (rx.size() > 22) {
        const std::size_t last = rx.rfind(kCr);
        if (last != std::string::npos) rx.erase(0, last + 1);
    }
    return false;
}

class ComboUnitCodec final : public UnitCodec {
  public:
    std::string point(UnitAxis, int value, std::string_view) const override {
        return "G" + threeDigits(value) + "0";
    }
    std::string stop(UnitAxis, bool fast) const override { return fast ? "G999" : "G977"; }
    std::string brake() const override { return "G9999"; }
    std::string poll(UnitAxis, UnitPhase, int) const override { return "?"; }
    std::string frame(std::string_view text, UnitAxis axis) const override {
        return addressedFrame(axis == UnitAxis::Azimuth ? 'A' : 'B', text);
    }
    int elevationOf(int reported, bool inverted) const override {
        return controllerElevation(reported, inverted);
    }
    void read(UnitAxis, std::string& received, const UnitReadContext&,
              std::vector<UnitEvent>& events) const override {
        // Both axes' replies may arrive together: every whole frame is read
        // now, or the second would wait for the next arrival.
        while (readFrame(received, events)) {
        }
    }
};

}  // namespace

const UnitCodec& comboUnitCodec() {
    static const ComboUnitCodec codec;
    return codec;
}

}  // namespace kolt
