// The control server with many clients, each taking its report every
// second: the hub's CPU and memory, how far apart the clients get the same
// second's report, and the memory after they have gone. The reference of the
// same run is a minimal server doing the same work (a banner, then one line a
// second to every client) in Python's asyncio, with the same clients.
//
//   kolt_server_bench [clients] [seconds]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace kolt::bench;

// Sends a two-line banner on connect and keeps the writer in a set until its reader reaches end of
// file. Once a second it writes one "+0000+0000" line to each writer, which passes the "+0" filter
// in watch just as a report does. A backlog of 1024 keeps a thousand quick connects from being
// refused.
const char* const kReferenceServer = R"(
import asyncio, sys
writers = set()
async def serve(reader, writer):
    writer.write(b"KOLTVCOM Version 1.0.0\r\nRotor model: \r\n")
    writers.add(writer)
    try:
        while await reader.read(512):
            pass
    finally:
        writers.discard(writer)
async def tick():
    while True:
        await asyncio.sleep(1)
        for w in list(writers):
            w.write(b"+0000+0000\r\n")
async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", int(sys.argv[1]), backlog=1024)
    asyncio.ensure_future(tick())
    async with server:
        await server.serve_forever()
asyncio.run(main())
)";

// cpuShare is CPU seconds per wall-clock second, so 1.0 is one whole core. The spreads are in
// milliseconds, and reportsPerClient is the fewest reports any single client got.
struct Figures {
    double cpuShare = 0;
    double medianSpreadMs = 0;
    double worstSpreadMs = 0;
    long residentKiB = 0;
    int reportsPerClient = 0;
};

// Reads every client for a while: the CPU share of the server, and for each
// second how long after the first client's report the last one got its own.
Figures watch(pid_t server, const std::vector<int>& clients, int seconds) {
    // pending holds each client's unfinished line between reads, and reports holds each client's
    // count of report lines.
    std::vector<std::string> pending(clients.size());
    std::vector<int> reports(clients.size(), 0);
    std::vector<double> spreads;
    Clock::time_point tickFirst{};
    Clock::time_point tickLast{};
    // Counts the report lines since the first one of the current second. When it reaches the
    // number of clients, that second's spread is recorded and counting starts over.
    std::size_t inTick = 0;
    const double cpuBefore = cpuSeconds(server);
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        kolt::test::readLines(clients, pending, 50, [&](std::size_t i, const std::string& line) {
            // Banner lines, and anything else that does not begin with "+0", are not counted as
            // reports.
            if (line.rfind("+0", 0) != 0) return;
            const auto now = Clock::now();
            ++reports[i];
            if (inTick == 0) tickFirst = now;
            tickLast = now;
            // With 1000 clients, the 1000th report line closes the group. If its first line came
            // at t and this one at t + 3.2 ms, the group adds 3.2 to spreads.
            if (++inTick == clients.size()) {
                spreads.push_back(
                    std::chrono::duration<double, std::milli>(tickLast - tickFirst).count());
                inTick = 0;
            }
        });
    }
    Figures f;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // For example, 0.8 CPU seconds used over 10 s elapsed gives 0.08, which is printed as 8.0 %.
    f.cpuShare = (cpuSeconds(server) - cpuBefore) / elapsed;
    f.residentKiB = residentKiB(server);
    // reports is never empty here, because count is at least 1 and connectClients ends the program
    // when fewer clients connect.
    f.reportsPerClient = *std::min_element(reports.begin(), reports.end());
    if (!spreads.empty()) {
        std::sort(spreads.begin(), spreads.end());
        // This takes the upper middle: 5 spreads give index 2, and 4 spreads also give index 2.
        f.medianSpreadMs = spreads[spreads.size() / 2];
        f.worstSpreadMs = spreads.back();
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // The client count is at least 1 (default 1000), and the watch time is at least 3 seconds
    // (default 10).
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int seconds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 10;
    // Raises the descriptor limit so a thousand sockets fit. SIGPIPE is ignored so that writing to
    // a closed socket does not end the benchmark.
    takeAllDescriptors();
    ::signal(SIGPIPE, SIG_IGN);

    const auto home = scratchFolder("kolt-server-bench");
    std::filesystem::create_directories(home / "ports");
    std::string unitSlave;
    // A pty that never answers is linked as ports/com1, so the hub's azimuth port (COM=1 in the
    // ini) opens something real.
    const int unit = openSilentUnit(unitSlave);
    std::filesystem::create_symlink(unitSlave, home / "ports" / "com1");
    const std::uint16_t port = freePort();
    // The TCP server is turned on at the free port, and Max Clients is set 100 above the client
    // count so no client is turned away.
    std::ofstream(home / "koltvcom.ini")
        << "[General]\nRunonce=0\n[Prosistel]\nModel=6\n[KOLTWIN]\nAuto Run=1\n"
           "[AZIMUTH]\nCOM=1\nREFRESH=10\n[Graphic]\nActive=0\n[IP Server]\nTCP=1\n"
           "TCP Port="
        << port << "\nMax Clients=" << count + 100 << "\n";
    const pid_t hub = spawnQuietly({hubBesideMe(), "--headless", "--home", home.string()});
    // Gives the hub half a second to start before its starting memory is read. connectClients
    // retries on its own if the server is still not listening.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long atStart = residentKiB(hub);
    std::vector<int> clients = connectClients(port, count);
    const Figures hubFigures = watch(hub, clients, seconds);
    for (const int s : clients)
        ::close(s);
    // The 2.5 s wait lets the hub see every close before memory is read again; the printed label
    // names the same wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const long afterwards = residentKiB(hub);
    stop(hub);
    ::close(unit);

    const auto script = home / "reference.py";
    std::ofstream(script) << kReferenceServer;
    const std::uint16_t refPort = freePort();
    // posix_spawnp looks up python3 on PATH. The reference gets the same client count and watch
    // time as the hub.
    const pid_t reference = spawnQuietly({"python3", script.string(), std::to_string(refPort)});
    clients = connectClients(refPort, count);
    const Figures refFigures = watch(reference, clients, seconds);
    for (const int s : clients)
        ::close(s);
    stop(reference);
    // Removes the ini, the ports link and the script together.
    std::filesystem::remove_all(home);

    std::printf("%d clients, each taking a report a second, watched for %d s\n", count, seconds);
    std::printf(
        "  hub:       CPU %5.1f %% of a core, reports a second apart across the clients: "
        "median %.1f ms, worst %.1f ms; at least %d reports each\n",
        100 * hubFigures.cpuShare, hubFigures.medianSpreadMs, hubFigures.worstSpreadMs,
        hubFigures.reportsPerClient);
    std::printf(
        "             memory %ld KiB at start, %ld KiB with the clients, %ld KiB 2.5 s "
        "after they left\n",
        atStart, hubFigures.residentKiB, afterwards);
    std::printf(
        "  reference: CPU %5.1f %% of a core (Python asyncio, one timer), spread median "
        "%.1f ms, worst %.1f ms\n",
        100 * refFigures.cpuShare, refFigures.medianSpreadMs, refFigures.worstSpreadMs);
    return 0;
}
