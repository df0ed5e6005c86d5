// What a client of the rotctl door sends, in chunks. Every command the
// rotator carries out is within the limits it advertises, and every answer
// ends its line.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hub/network/RotctlProtocol.h"

namespace {

struct Rotator : kolt::RotctlRotator {
    kolt::RotctlLimits limits() const override { return limits_; }
    kolt::RotctlStatus position(kolt::RotctlPosition& p) const override {
        p = {123, 45};
        return heard ? kolt::RotctlStatus::Ok : kolt::RotctlStatus::Timeout;
    }
    kolt::RotctlStatus point(double azimuth, double elevation) override {
        if (azimuth < limits_.minAzimuth || azimuth > limits_.maxAzimuth) std::abort();
        if (limits_.elevation &&
            (elevation < limits_.minElevation || elevation > limits_.maxElevation))
            std::abort();
        return kolt::RotctlStatus::Ok;
    }
    kolt::RotctlStatus stop() override { return kolt::RotctlStatus::Ok; }
    kolt::RotctlStatus park() override { return kolt::RotctlStatus::Ok; }
    kolt::RotctlStatus move(int, int speed) override {
        if (speed != -1 && (speed < 1 || speed > 100)) std::abort();
        return kolt::RotctlStatus::Ok;
    }
    std::string info() const override { return "koltvcom"; }
    kolt::RotctlLimits limits_;
    bool heard = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Rotator rotator;
    rotator.limits_.elevation = (data[0] & 1) != 0;
    rotator.heard = (data[0] & 2) != 0;
    kolt::RotctlSession session;
    // The second byte sets the chunk size: the same bytes, however they come.
    const std::size_t chunk = 1 + data[1] % 64;
    const std::string_view all(reinterpret_cast<const char*>(data) + 2, size - 2);
    for (std::size_t at = 0; at < all.size() && !session.ended(); at += chunk) {
        const std::string answer = session.receive(all.substr(at, chunk), rotator);
        if (!answer.empty() && answer.back() != '\n') std::abort();
    }
    return 0;
}
