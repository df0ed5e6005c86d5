// What a client of the control server sends, in chunks: the login and the
// commands. Nothing may run before the login, and the buffer stays bounded.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hub/network/ControlSession.h"

namespace {

struct Output : kolt::SessionOutput {
    void send(const std::string&) override {}
    void close() override { closed = true; }
    void command(const kolt::ControlCommand&) override { ++commands; }
    bool closed = false;
    int commands = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const kolt::SessionSettings settings{(data[0] & 1) != 0, "4821"};
    kolt::ControlSession session;
    Output out;
    session.start(settings, "1.0.0", "KOLT-USB interface Model: AzEl.", out);
    // The second byte sets the chunk size: the same bytes, however they come.
    const std::size_t chunk = 1 + data[1] % 64;
    const std::string_view all(reinterpret_cast<const char*>(data) + 2, size - 2);
    for (std::size_t at = 0; at < all.size() && !out.closed; at += chunk) {
        const bool wasLoggedIn = session.loggedIn();
        const int commandsBefore = out.commands;
        session.receive(all.substr(at, chunk), settings, out);
        if (session.inputBuffer().size() > kolt::ControlSession::kMaxInput) std::abort();
        // A chunk that logs in runs nothing of what follows the password.
        if (!wasLoggedIn && out.commands > commandsBefore) std::abort();
        if (session.loginAttempts() > kolt::ControlSession::kMaxAttempts + 1) std::abort();
        if ((at / chunk) % 16 == 0) session.tick(settings, "+0000+0000\r\n", out);
    }
    return 0;
}
