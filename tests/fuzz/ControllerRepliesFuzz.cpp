// What a controller unit answers, to the hub on the test doubles: the model
// and the KOLT-USB phase the first byte picks, the reply the rest. The hub
// keeps its buffers bounded and its angles in range.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "hub/controller/units/ControllerReplies.h"
#include "support/HubOnFakes.h"

namespace {

kolt::test::HubOnFakes& hub() {
    // Kept to the end of the run, and its home folder removed then.
    static auto* h = [] {
        auto* made = new kolt::test::HubOnFakes;
        kolt::test::removeAtExit(made->home.path());
        return made;
    }();
    return *h;
}

constexpr kolt::RotatorModel kModels[] = {
    kolt::RotatorModel::AzimuthElevation, kolt::RotatorModel::Azimuth,
    kolt::RotatorModel::Elevation, kolt::RotatorModel::Combo, kolt::RotatorModel::KoltUsb};
constexpr kolt::UnitPhase kPhases[] = {kolt::UnitPhase::Identify, kolt::UnitPhase::Parameters,
                                       kolt::UnitPhase::Sensor, kolt::UnitPhase::Normal};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    auto& h = hub();
    h.state() = kolt::RotatorState{};
    h.useModel(kModels[data[0] % 5]);
    h.state().unitPhase = kPhases[(data[0] / 5) % 4];
    h.state().firmwareNumber = (data[0] & 0x80) ? 400 : 300;
    h.state().firmwareFlags[1] = data[1] & 1;
    h.openAzimuth(5);
    h.openElevation(6);
    const std::string reply(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t chunk = 1 + data[1] % 32;
    for (std::size_t at = 0; at < reply.size(); at += chunk) {
        h.serial.deviceSends((data[1] & 2) ? 6 : 5, reply.substr(at, chunk));
        const kolt::RotatorState& s = h.state();
        if (h.link().azimuthReceived().size() > kolt::kReceiveBufferLimit ||
            h.link().elevationReceived().size() > kolt::kReceiveBufferLimit)
            std::abort();
        if (s.shownAzimuth < 0 || s.shownAzimuth > 359) std::abort();
    }
    h.ports().closeAzimuthPort();
    h.ports().closeElevationPort();
    h.ports().closeComboPort();
    h.taken(5);
    h.taken(6);
    return 0;
}
