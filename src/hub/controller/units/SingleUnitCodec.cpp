// The single azimuth and elevation controllers: one port each, commands and
// replies framed as STX, address "A", text, CR.

#include <string>

#include "common/NumericText.h"
#include "hub/controller/units/UnitCodec.h"
#include "hub/controller/units/UnitEvents.h"

namespace kolt {

namespace {

using namespace unit_events;

// "<STX>A,?,123,B<CR>": the azimuth in the three characters after "A,?,",
// "B" while the rotor turns. Every complete frame waiting is read: one left
// for the next arrival would make every later reply a poll late.
void readAzimuthFrames(std::string& rx, std::vector<UnitEvent>& events) {
    while (rx.size() >= 11) {
        const std::size_t stx = rx.find(kStx);
        const std::size_t from = stx == std::string::npos ? 0 : stx + 1;
        // The rest of the frame comes later.
        if (rx.find(kCr, from) == std::string::npos) return;
        rx.erase(0, from);
        const std::size_t cr = rx.find(kCr);
        // Counting the address letter as position 1, the frame's CR lies
        // beyond 9; a shorter one holds no angle.
        if (cr + 1 > 9) {
            events.push_back(trace(UnitAxis::Azimuth, "RXD: >" + rx + "<"));
            events.push_back(only(UnitEvent::Kind::Reply));
            // An angle that is no number leaves the azimuth as it was.
            if (const auto azimuth = unitNumber(std::string_view(rx).substr(4, 3))) {
                events.push_back(busy(UnitAxis::Azimuth, rx[8] == 'B'));
                events.push_back(position(UnitAxis::Azimuth, *azimuth));
            }
        }
        rx.erase(0, cr + 1);
    }
}

// "<STX>A,?,45,.<CR>": the elevation from the sixth character to the next
// comma, one to three digits. False when no whole frame waits.
bool readElevationFrame(std::string& rx, std::vector<UnitEvent>& events) {
    std::size_t stx = rx.find(kStx);
    std::size_t cr = rx.find(kCr);
    if (cr != std::string::npos && stx != std::string::npos && cr < stx) {
        rx.erase(0, stx);
        stx = 0;
        cr = rx.find(kCr);
    }
    if (stx == std::string::npos || cr == std::string::npos || cr <= stx) return false;
    // Positions counted from the STX as 1; the value starts at 6 and ends at
    // the first comma after it.
    const std::size_t comma = rx.find(',', stx + 5);
    const std::size_t c = comma == std::string::npos ? 0 : comma - stx + 1;
    if (c >= 7 && c <= 9) {
        events.push_back(trace(UnitAxis::Elevation, "RXD: >" + rx + "<"));
        const double value = readNumber(std::string_view(rx).substr(stx + 5, c - 6));
        events.push_back(position(UnitAxis::Elevation, toWholeInt16(value).value_or(0)));
    }
    rx.erase(0, cr + 1);
    return true;
}

class SingleUnitCodec final : public UnitCodec {
  public:
    std::string point(UnitAxis axis, int value, std::string_view typed) const override {
        return "G" + (axis == UnitAxis::Azimuth ? std::to_string(value) : std::string(typed));
    }
    std::string stop(UnitAxis, bool fast) const override { return fast ? "G999" : "G977"; }
    std::string brake() const override { return "G999"; }
    std::string poll(UnitAxis, UnitPhase, int) const override { return "?"; }
    bool reopensWhenSilent() const override { return true; }
    std::string frame(std::string_view text, UnitAxis) const override {
        return addressedFrame('A', text);
    }
    int elevationOf(int reported, bool inverted) const override {
        return controllerElevation(reported, inverted);
    }
    void read(UnitAxis axis, std::string& received, const UnitReadContext&,
              std::vector<UnitEvent>& events) const override {
        if (axis == UnitAxis::Azimuth) {
            readAzimuthFrames(received, events);
        } else {
            // Every whole frame waiting, not one an arrival.
            while (readElevationFrame(received, events)) {
            }
        }
    }
};

}  // namespace

const UnitCodec& singleUnitCodec() {
    static const SingleUnitCodec codec;
    return codec;
}

}  // namespace kolt
