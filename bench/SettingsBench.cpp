// What the start costs in settings work: the main loader on a first start
// (every default written back, one rename per key) and on a complete file.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "hub/app/MainSettingsLoader.h"
#include "platform/fake/VirtualEventLoop.h"

namespace {

using namespace kolt;

// Uses one folder per process id under the system temp directory; it is created on each call if
// needed, and main removes it at the end.
std::filesystem::path benchFolder() {
    auto dir =
        std::filesystem::temp_directory_path() / ("kolt-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Every object is built fresh on each call, so each load starts from defaults. The trace log
// writes into the settings file's folder.
void load(const std::filesystem::path& file, bool firstStart) {
    VirtualEventLoop loop;
    RotatorState state;
    HubSettings settings;
    HubTimers timers(loop);
    MainWindow mainWindow;
    RotorSetup rotorSetup;
    LogBox monitor;
    TraceLog trace(state, loop, file.parent_path(), monitor);
    SettingsFile ini(file);
    SettingsTargets targets{state, settings, timers, mainWindow, rotorSetup, trace};
    loadMainSettings(ini, targets, firstStart);
}

void FirstStartLoad(benchmark::State& s) {
    const auto file = benchFolder() / "first.ini";
    for (auto _ : s) {
        // Deleting the file before each iteration makes every load a first start that writes every
        // default back.
        std::filesystem::remove(file);
        load(file, true);
    }
}
BENCHMARK(FirstStartLoad)->Unit(benchmark::kMillisecond);

void LoadOfACompleteFile(benchmark::State& s) {
    const auto file = benchFolder() / "complete.ini";
    std::filesystem::remove(file);
    // One untimed first-start load writes a complete file; the timed loads then read it with
    // firstStart false.
    load(file, true);
    for (auto _ : s)
        load(file, false);
}
BENCHMARK(LoadOfACompleteFile)->Unit(benchmark::kMillisecond);

void ReadOneKey(benchmark::State& s) {
    const auto file = benchFolder() / "read.ini";
    std::filesystem::remove(file);
    load(file, true);
    // The file is opened once outside the loop, so only the lookup of one key is timed.
    const SettingsFile ini(file);
    for (auto _ : s)
        benchmark::DoNotOptimize(ini.readString("DXLog", "Enabled DXLog feature"));
}
BENCHMARK(ReadOneKey)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Runs after every benchmark has finished, since each one writes into this folder.
    std::filesystem::remove_all(benchFolder());
    return 0;
}
