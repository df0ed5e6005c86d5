// The KOLT-USB unit: plain text lines on one port. It first says who it is,
// then, while it is set up, reports its stored parameters and its sensor;
// otherwise it reports "+0aaa+0eee" positions.

#include <string>

#include "common/Angles.h"
#include "common/NumericText.h"
#include "hub/controller/units/UnitCodec.h"
#include "hub/controller/units/UnitEvents.h"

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

// "+0123+0045" CR LF, perhaps followed by the prompt "?>". A position is
// taken as soon as its line ends (at the CR, or a lone LF), whatever came
// with it: waiting for the next line would serve every position a poll late.
void readPositions(std::string& rx, bool hasElevation, std::vector<UnitEvent>& events) {
    for (std::size_t end; (end = rx.find_first_of("\r\n")) != std::string::npos;) {
        const std::string_view line(rx.data(), end);
        const std::size_t plus = line.find('+');
        // Lines without a position: the rest of the banner, a prompt, a blank.
        if (plus != std::string_view::npos && plus + 10 <= line.size()) {
            if (const auto az = unitNumber(line.substr(plus + 1, 4))) {
                events.push_back(position(UnitAxis::Azimuth, *az));
            } else {
                events.push_back(only(UnitEvent::Kind::UnreadableAzimuth));
            }
            if (hasElevation) {
                if (const auto el = unitNumber(line.substr(plus + 6, 4)))
                    events.push_back(position(UnitAxis::Elevation, *el));
            }
        }
        rx.erase(0, end + 1);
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
    // It turns until told to stop.
    std::string turn(Turn direction) const override {
        switch (direction) {
            case Turn::Left:
                return "L\r\n";
            case Turn::Right:
                return "R\r\n";
            case Turn::Up:
                return "U\r\n";
            case Turn::Down:
                return "D\r\n";
        }
        return {};
    }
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
