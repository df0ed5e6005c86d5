// What a program writes on the virtual port, through the line assembly and
// the grammar of the emulation the first byte picks.

#include <cstdint>
#include <cstdlib>

#include "hub/emulation/Emulations.h"
#include "hub/emulation/LineAssembler.h"
#include "hub/emulation/RecordingHost.h"

namespace {

// Finished lines go through the chosen emulation into the recording host, and the monitor and
// trace channels discard their text.
struct Sink : kolt::LineSink {
    Sink(kolt::test::RecordingHost& h, const kolt::EmulationSpec& e) : host(h), emulation(e) {}
    void monitor(std::string_view) override {}
    void monitorOnly(std::string_view) override {}
    void traceWindow(std::string_view) override {}
    void traceFile(std::string_view) override {}
    void line(const std::string& text) override {
        emulation.interpret(text, host);
        // Clearing the recorded actions after every line keeps memory flat over long inputs.
        host.actions.clear();
    }
    void answer(const std::string& text) override {
        // The assembly answers only the over-long line.
        if (text != "Error\r") std::abort();
    }
    kolt::test::RecordingHost& host;
    const kolt::EmulationSpec& emulation;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the emulation modulo kEmulationCount, its top bit picks the GS-232
    // answer form, and its whole value becomes the host's bearing. For example, 0x83 gives form B
    // and bearing 131.
    const int index = data[0] % kolt::kEmulationCount;
    kolt::test::RecordingHost host;
    host.answerForm = (data[0] & 0x80) ? kolt::Gs232Answer::B : kolt::Gs232Answer::A;
    host.bearing = data[0];
    Sink sink(host, kolt::kEmulations[static_cast<std::size_t>(index)]);
    kolt::LineAssembler assembler;
    const bool dcu1 = index == static_cast<int>(kolt::RotorEmulation::Dcu1);
    // The bytes after the first are fed one at a time, and after each one the held partial line
    // must stay within kMaxLine.
    for (std::size_t i = 1; i < size; ++i) {
        assembler.accept(data[i], dcu1, sink);
        if (assembler.pending().size() > kolt::LineAssembler::kMaxLine) std::abort();
    }
    return 0;
}
