// Another hub's control server, seen as a unit: one-letter commands and
// three digits, CR LF; reports "+0aaa+0eee" once a second, a password prompt,
// the station's model line.

#include "hub/controller/units/RemoteUnitCodec.h"

#include "common/Angles.h"
#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/controller/units/UnitEvents.h"

namespace kolt {

namespace {

using namespace unit_events;

constexpr double kMaxRemoteAzimuth = 450;
constexpr double kMaxRemoteElevation = 180;

// Four characters read as a number; nullopt when they are not one.
std::optional<double> numberIn(const std::string& line, int start) {
    const std::string text = midText(line, start, 4).value_or("");
    if (!isNumericText(text)) return std::nullopt;
    return readNumber(text);
}

UnitEvent elevationAxis(bool present) {
    UnitEvent e = only(UnitEvent::Kind::ElevationAxis);
    e.flag = present;
    return e;
}

class RemoteUnitCodec final : public UnitCodec {
  public:
    std::string point(UnitAxis axis, int value, std::string_view) const override {
        return (axis == UnitAxis::Azimuth ? "M" : "N") + threeDigits(value) + "\r\n";
    }
    std::string stop(UnitAxis axis, bool) const override {
        return axis == UnitAxis::Azimuth ? "A\r\n" : "E\r\n";
    }
    std::string poll(UnitAxis, UnitPhase, int) const override { return "C2\r\n"; }
    std::string frame(std::string_view text, UnitAxis) const override { return std::string(text); }
    int elevationOf(int reported, bool) const override { return reported; }

    // Every line ended by CR. What follows a password prompt or the firmware
    // line in the same read is the greeting's echo and is dropped.
    void read(UnitAxis, std::string& rx, const UnitReadContext& context,
              std::vector<UnitEvent>& events) const override {
        for (std::size_t cr; (cr = rx.find('\r')) != std::string::npos;) {
            if (cr > 0) {
                events.push_back(only(UnitEvent::Kind::Reply));
                if (readLine(rx.substr(0, cr), context.siteOffset, events)) {
                    rx.clear();
                    break;
                }
            }
            rx.erase(0, cr + 1);
        }
        // A station that never ends its lines cannot fill the memory; the
        // tail is kept, as the start of a line still coming.
        if (rx.size() > kRemoteMaxPending) rx.erase(0, rx.size() - 64);
    }

  private:
    // True when the rest of what was received goes.
    static bool readLine(const std::string& line, int offset, std::vector<UnitEvent>& events) {
        const RemoteLine r = readRemoteLine(line, offset);
        switch (r.kind) {
            case RemoteLine::Kind::Nothing:
                return false;
            case RemoteLine::Kind::PasswordPrompt:
                events.push_back(only(UnitEvent::Kind::PasswordPrompt));
                return true;
            case RemoteLine::Kind::ElevationFirmware:
                events.push_back(elevationAxis(true));
                return true;
            case RemoteLine::Kind::Model:
                if (r.hasElevation) events.push_back(elevationAxis(*r.hasElevation));
                return false;
            case RemoteLine::Kind::Status: {
                UnitEvent e = only(UnitEvent::Kind::StationStatus);
                e.text = r.status;
                e.flag = r.linkClosed;
                events.push_back(std::move(e));
                return false;
            }
            case RemoteLine::Kind::Azimuth:
            case RemoteLine::Kind::Position: {
                UnitEvent e = only(UnitEvent::Kind::Report);
                e.value = r.azimuth;
                if (r.kind == RemoteLine::Kind::Position) e.second = r.elevation;
                events.push_back(std::move(e));
                return false;
            }
        }
        return false;
    }
};

}  // namespace

RemoteLine readRemoteLine(const std::string& line, int remoteOffset) {
    RemoteLine r;
    const std::string upper = upperCase(line);
    if (upper.find("PASSWORD:") != std::string::npos) {
        r.kind = RemoteLine::Kind::PasswordPrompt;
        return r;
    }
    if (const int f = findText(upper, "FIRM:"); f > 0 && midText(line, f + 6, 1) == "1") {
        r.kind = RemoteLine::Kind::ElevationFirmware;
        return r;
    }
    // A hub whose rotator it cannot reach says so instead of a report.
    if (const int s = findText(line, "Rotor status: "); s > 0) {
        r.kind = RemoteLine::Kind::Status;
        r.status = midToEnd(line, s + 14);
        r.linkClosed = containsText(r.status, "closed") || containsText(r.status, "not connected");
        return r;
    }
    if (const int m = findText(line, "Rotor model: "); m > 0) {
        r.kind = RemoteLine::Kind::Model;
        const std::string model = midToEnd(line, m + 13);
        if (containsText(model, "AzEl.")) {
            r.hasElevation = true;
        } else if (containsText(model, "Az.") || containsText(model, "Az Prosistel")) {
            r.hasElevation = false;
        }
        return r;
    }
    if (line.size() < 10) return r;
    const int p = findText(line, "+");
    const auto azimuth = numberIn(line, p + 1);
    // A rotor turns at most 450 degrees and lifts at most 180: anything
    // beyond is not a position, whatever the station sent.
    if (!azimuth || *azimuth < 0 || *azimuth > kMaxRemoteAzimuth) return r;
    r.kind = RemoteLine::Kind::Azimuth;
    r.azimuth = wrapBearing(wholeValue(*azimuth) + remoteOffset);
    const auto elevation = numberIn(line, p + 6);
    if (!elevation || *elevation < 0 || *elevation > kMaxRemoteElevation) return r;
    r.kind = RemoteLine::Kind::Position;
    r.elevation = wholeValue(*elevation);
    return r;
}

const UnitCodec& remoteUnitCodec() {
    static const RemoteUnitCodec codec;
    return codec;
}

}  // namespace kolt
