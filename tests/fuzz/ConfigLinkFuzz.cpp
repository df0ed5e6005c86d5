// What a unit sends to the configuration tool, on the test doubles: the first
// byte picks the firmware and whether a password is stored, the second how
// the bytes are cut; the rest is what the unit says. The tool keeps its
// buffer bounded, and every image it takes is shown without harm.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "hub/controller/units/ControllerReplies.h"
#include "support/ToolOnFakes.h"

namespace {

kolt::test::ToolOnFakes& tool() {
    // Kept to the end of the run, and its home folder removed then.
    static auto* t = [] {
        auto* made = new kolt::test::ToolOnFakes;
        kolt::test::removeAtExit(made->home.path());
        return made;
    }();
    return *t;
}

constexpr const char* kVersions[] = {"Ver2.1C Firm:10\r\n", "Ver2.3H Firm:11\r\n", "",
                                     "Ver2.0Z Firm:11\r\n"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    auto& t = tool();
    t.dialogs.messages.clear();
    t.dialogs.inputs.clear();
    t.serial.removeDevice(5);
    kolt::FakeSerialDevice& device = t.serial.addDevice(5);
    t.open(5);
    kolt::ConfigurationLink& link = t.tool->link();
    link.storedPassword = (data[0] & 4) ? "KOLT" : "";
    link.hooks.firmwareRefused = [] {};
    const std::string version = kVersions[data[0] % 4];
    if (!version.empty()) t.serial.deviceSends(5, "ZEB-USB by TOVRA\r\n" + version);
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t chunk = 1 + data[1] % 64;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        t.serial.deviceSends(5, bytes.substr(at, chunk));
        if (link.waitingText() > kolt::kReceiveBufferLimit) std::abort();
        if (data[1] & 0x80) t.loop.advance(500);
        device.written.clear();
    }
    // Both axes of whatever was taken, shown.
    t.tool->window().switchAxis();
    t.tool->window().switchAxis();
    t.tool->window().togglePort();
    return 0;
}
