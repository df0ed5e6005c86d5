// The reading of the controller units' replies: how long one reply takes
// from the serial event to the rotator state, on the test doubles.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

// Builds a hub on the test doubles with azimuth port 1 open in the given model, then feeds one
// reply per iteration whose angle cycles 0 to 359, so every reply carries a new position and moves
// the state's azimuth.
void replies(benchmark::State& s, RotatorModel model, bool trace) {
    test::HubOnFakes b;
    b.state().traceAz = trace;
    b.useModel(model);
    b.openAzimuth(1);
    // The version line goes in once, before the timed loop, so only position replies are timed.
    if (model == RotatorModel::KoltUsb) b.serial.deviceSends(1, "Ver2.3H Firm:11\r\n");
    int i = 0;
    for (auto _ : s) {
        const int angle = i++ % 360;
        char reply[32];
        if (model == RotatorModel::KoltUsb) {
            // For angle 7 this writes "+0007+0045\r\n".
            std::snprintf(reply, sizeof reply, "+%04d+0045\r\n", angle);
        } else {
            // For angle 7 this writes STX, then "A,?,007,B" and a CR.
            std::snprintf(reply, sizeof reply,
                          "\x02"
                          "A,?,%03d,B\r",
                          angle);
        }
        b.serial.deviceSends(1, reply);
        benchmark::DoNotOptimize(b.state().azimuth);
    }
    // If more than 64 are still held as received after the run, the replies piled up rather than
    // being read, so the figures would not measure reading and the run is marked as an error.
    if (b.link().azimuthReceived().size() > 64) s.SkipWithError("replies were left unread");
}

void BM_KoltUsbPosition(benchmark::State& s) {
    replies(s, RotatorModel::KoltUsb, false);
}
void BM_KoltUsbPositionTraced(benchmark::State& s) {
    replies(s, RotatorModel::KoltUsb, true);
}
void BM_SingleControllerFrame(benchmark::State& s) {
    replies(s, RotatorModel::Azimuth, false);
}
BENCHMARK(BM_KoltUsbPosition);
BENCHMARK(BM_KoltUsbPositionTraced);
BENCHMARK(BM_SingleControllerFrame);

}  // namespace
}  // namespace kolt

BENCHMARK_MAIN();
