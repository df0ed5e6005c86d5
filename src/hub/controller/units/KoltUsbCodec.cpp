// The KOLT-USB unit: plain text lines on one port. It first says who it is,
// then, while it is set up, reports its stored parameters and its sensor;
// otherwise it reports "+0aaa+0eee" positions.

#include <string>

#include "hub/controller/units/UnitCodec.h"
#include "hub/controller/units/UnitEvents.h"
#include "hub/core/Angles.h"
#include "hub/core/NumericText.h"

namespace kolt {

namespace {

using namespace unit_events;

// "Ver1.3D Firm:11": the version and the two flags after "Firm:" (the second
// says the unit has an elevation axis). The banner stays for the position
// reader, which skips it.
void readIdentity(std::string& rx, std::vector<UnitEvent>& events) {
    const std::size_t ver = rx.find("Ver");
    if (ver != std::string::npos) rx.erase(0, ver);
    const std::size_t firm = rx.find("Firm:");
    if (ver == std::string::npos || rx.size() < 16 || firm == std::string::npos ||
        firm + 7 > rx.size())
        return;
    UnitEvent e = only(UnitEvent::Kind::Identity);
    e.text = rx.substr(3, 4);
    for (std::size_t i = 0; i < 2; ++i) {
        e.flags[i] =
            toWholeInt16(readNumber(std::string_view(rx).substr(firm + 5 + i, 1))).value_or(0);
    }
    events.push_back(std::move(e));
}

// "ADC-B: 512 300": the sensor's reading and, when it came, a second one.
void readSensor(std::string& rx, std::vector<UnitEvent>& events) {
    static constexpr std::string_view kLabel = "ADC-B: ";
    const std::size_t at = rx.find(kLabel);
    if (at == std::string::npos) return;
    const std::size_t start = at + kLabel.size();
    const std::size_t space = rx.find(' ', start);
    if (space == std::string::npos) return;
    const std::size_t length = space - start;
    if (length < 1 || length > 4) return;
    UnitEvent e = only(UnitEvent::Kind::Sensor);
    if (const auto v = toWholeInt16(readNumber(std::string_view(rx).substr(start, length)))) {
        e.flag = true;
        e.value = *v;
    }
    rx.erase(0, space);
    if (rx.size() >= 2) {
        const std::size_t cr = rx.find(kCr, 1);
        const std::size_t end = cr == std::string::npos ? rx.size() : cr;
        if (const auto v = toWholeInt16(readNumber(std::string_view(rx).substr(1, end - 1))))
            e.second = *v;
    }
    events.push_back(std::move(e));
}

// "+0123+0045" CR LF, perhaps followed by the prompt "?>".
void readPositions(std::string& rx, bool hasElevation, std::vector<UnitEvent>& events) {
    for (int pass = 0; pass < 100; ++pass) {
        if (rx.size() < (pass == 0 ? 11u : 13u)) break;
        const std::size_t lf = rx.find(kLf);
        const std::size_t f = lf == std::string::npos ? 0 : lf + 1;
        if (f <= 10) {
            if (f == 0) break;  // no line end yet: the rest of the line is coming
            rx.erase(0, f);
            continue;
        }
        const std::size_t plus = rx.find('+');
        if (plus == std::string::npos || plus + 10 > rx.size()) {
            // A line without a position (what is left of the banner).
            rx.erase(0, f);
            continue;
        }
        const std::size_t waiting = rx.size();
        const std::string azText = rx.substr(plus + 1, 4);
        const std::string elText = rx.substr(plus + 6, 4);
        rx.erase(0, std::min(rx.size(), plus + 1 + (waiting < 12 ? 9 : 10)));
        if (const auto az = unitNumber(azText)) {
            events.push_back(position(UnitAxis::Azimuth, *az));
        } else {
            events.push_back(only(UnitEvent::Kind::UnreadableAzimuth));
        }
        if (hasElevation) {
            if (const auto el = unitNumber(elText))
                events.push_back(position(UnitAxis::Elevation, *el));
        }
        const std::size_t prompt = rx.find("?>");
        if (prompt != std::string::npos) rx.erase(0, prompt + 2);
    }
}

class KoltUsbCodec final : public UnitCodec {
  public:
    std::string point(UnitAxis axis, int value, std::string_view) const override {
        return (axis == UnitAxis::Azimuth ? "M" : "N") + threeDigits(value) + "\r\n";
    }
    // The unit stops its azimuth alone, or everything.
    std::string stop(UnitAxis axis, bool) const override {
        return axis == UnitAxis::Azimuth ? "A\r\n" : "S\r\n";
    }
    std::string halt(UnitAxis, bool) const override { return "S\r\n"; }
    std::string poll(UnitAxis axis, UnitPhase phase, int firmwareNumber) const override {
        if (axis != UnitAxis::Azimuth) return {};
        switch (phase) {
            case UnitPhase::Identify:
                return "O\r\n";
            case UnitPhase::Parameters:
                // Firmware up to 3.1.2 has only the older report.
                return firmwareNumber > 312 ? "FI\r\n" : "FS\r\n";
            case UnitPhase::Sensor:
                return "CB\r\n";
            case UnitPhase::Normal:
                return "C2\r\n";
        }
        return {};
    }
    std::string frame(std::string_view text, UnitAxis) const override { return std::string(text); }
    int elevationOf(int reported, bool) const override { return reported; }
    void read(UnitAxis axis, std::string& rx, const UnitReadContext& context,
              std::vector<UnitEvent>& events) const override {
        if (axis != UnitAxis::Azimuth) return;
        switch (context.phase) {
            case UnitPhase::Identify:
                readIdentity(rx, events);
                break;
            case UnitPhase::Parameters: {
                if (!context.parameters) break;
                // 3.1.3 is asked for the newer report but still sends the older one.
                const bool complete =
                    context.firmwareNumber > 313
                        ? (readNewerParameterLayout(rx, *context.parameters), false)
                        : readOlderParameterLayout(rx, *context.parameters, context.hasElevation);
                if (complete) events.push_back(only(UnitEvent::Kind::ParametersComplete));
                break;
            }
            case UnitPhase::Sensor:
                readSensor(rx, events);
                break;
            case UnitPhase::Normal:
                readPositions(rx, context.hasElevation, events);
                break;
        }
    }
};

}  // namespace

const UnitCodec& koltUsbCodec() {
    static const KoltUsbCodec codec;
    return codec;
}

}  // namespace kolt
