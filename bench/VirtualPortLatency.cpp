// The virtual port's latency through real pseudo-terminals: a headless hub
// on a unit pty of this program's own, a client on the hub's virtual port.
//
//   kolt_vport_bench [iterations] [TCP clients]
//
// It prints the medians and 90th percentiles of: a bare pty round trip to
// another process that answers at once (the floor); a GS-232 "C2" query
// answered by the hub; and a GS-232 "M" command from the client's write until
// its "M" line arrives on the unit's pty. A wake-up on the other core costs
// far more than all the rest on a virtual machine, so each figure is taken
// twice, with the answering process on the client's core and on another one,
// and the hub is compared with the floor of the same placement. With TCP
// clients, the same is measured again while that many clients of the control
// server take their reports.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using kolt::bench::fail;

void makeRaw(int fd) {
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
}

void writeAll(int fd, const std::string& s) {
    if (::write(fd, s.data(), s.size()) != static_cast<ssize_t>(s.size())) fail("short write");
}

// Reads until the text ends with the terminator; false after a second of nothing.
bool readUntil(int fd, std::string& got, const std::string& end) {
    char buffer[256];
    while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Puts a process (0: this one) on one core.
void pin(pid_t pid, int core) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    ::sched_setaffinity(pid, sizeof set, &set);
}

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Figures {
    double median;
    double p90;
};

Figures figuresOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 9 / 10]};
}

// The floor: another process answers a query on a pty as soon as its CR comes.
Figures bareEcho(int iterations, int core) {
    std::string slave;
    const int master = kolt::bench::openSilentUnit(slave);
    const pid_t child = ::fork();
    if (child == 0) {
        pin(0, core);
        std::string line;
        char c;
        while (::read(master, &c, 1) == 1) {
            if (c != '\r') continue;
            writeAll(master, "+0000+0000\r\n");
        }
        ::_exit(0);
    }
    const int client = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    makeRaw(client);
    std::vector<double> times;
    for (int i = 0; i < iterations + 100; ++i) {
        std::string got;
        const auto t0 = Clock::now();
        writeAll(client, "C2\r");
        if (!readUntil(client, got, "\r\n")) fail("the echo did not answer");
        if (i >= 100) times.push_back(microseconds(Clock::now() - t0));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(client);
    ::close(master);
    return figuresOf(times);
}

Figures queryRoundTrips(int client, int iterations) {
    std::vector<double> times;
    for (int i = 0; i < iterations + 100; ++i) {
        std::string got;
        const auto t0 = Clock::now();
        writeAll(client, "C2\r");
        if (!readUntil(client, got, "\r\n")) fail("the hub did not answer C2");
        if (i >= 100) times.push_back(microseconds(Clock::now() - t0));
    }
    return figuresOf(times);
}

Figures commandsToUnit(int client, int unit, int iterations) {
    std::vector<double> times;
    std::string fromUnit;
    for (int i = 0; i < iterations + 100; ++i) {
        const int angle = i % 360;
        char command[16];
        char expected[16];
        std::snprintf(command, sizeof command, "M%d\r", angle);
        std::snprintf(expected, sizeof expected, "M%03d\r\n", angle);
        const auto t0 = Clock::now();
        writeAll(client, command);
        // The unit's pty also carries the hub's polls: read on to the M line,
        // dropping the whole lines before it.
        while (fromUnit.find(expected) == std::string::npos) {
            const std::size_t lastLine = fromUnit.rfind("\r\n");
            if (lastLine != std::string::npos) fromUnit.erase(0, lastLine + 2);
            if (!readUntil(unit, fromUnit, "\r\n")) fail("the M command did not reach the unit");
        }
        if (i >= 100) times.push_back(microseconds(Clock::now() - t0));
        fromUnit.clear();
    }
    return figuresOf(times);
}

struct Placement {
    const char* name;
    Figures floor;
    Figures query;
    Figures command;
};

void printPlacements(const std::vector<Placement>& placements) {
    for (const Placement& p : placements) {
        std::printf("answering process on the %s:\n", p.name);
        std::printf("  bare pty round trip (floor):       median %6.1f us   p90 %6.1f us\n",
                    p.floor.median, p.floor.p90);
        std::printf(
            "  GS-232 C2 query through the hub:   median %6.1f us   p90 %6.1f us   "
            "(%.2f x the floor)\n",
            p.query.median, p.query.p90, p.query.median / p.floor.median);
        std::printf("  GS-232 M command to the unit pty:  median %6.1f us   p90 %6.1f us\n",
                    p.command.median, p.command.p90);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const int tcpClients = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    ::signal(SIGPIPE, SIG_IGN);
    kolt::bench::takeAllDescriptors();
    pin(0, 0);

    const auto home = kolt::bench::scratchFolder("kolt-vport-bench");
    std::filesystem::create_directories(home / "ports");

    // The unit: a pty of ours, linked as com1; the hub's polls are left unanswered.
    std::string unitSlave;
    const int unit = kolt::bench::openSilentUnit(unitSlave);
    std::filesystem::create_symlink(unitSlave, home / "ports" / "com1");
    const std::uint16_t tcpPort = kolt::bench::freePort();
    std::ofstream(home / "koltvcom.ini")
        << "[Prosistel]\nModel=6\n[KOLTWIN]\nAuto Run=1\n[AZIMUTH]\nCOM=1\nREFRESH=10\n"
           "[VCOM]\nAuto Run=1\nCOM=COM7\n[Tracking]\nEmulation=0\n[Graphic]\nActive=0\n"
           "[IP Server]\nTCP="
        << (tcpClients > 0 ? 1 : 0) << "\nTCP Port=" << tcpPort
        << "\nMax Clients=" << tcpClients + 100 << "\n";
    const pid_t hub = kolt::bench::spawnQuietly(
        {kolt::bench::hubBesideMe(), "--headless", "--home", home.string()});

    const auto link = home / "ports" / "com7";
    for (int i = 0; i < 500 && !std::filesystem::is_symlink(link); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int client = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    if (client < 0) fail("the hub made no virtual port");
    makeRaw(client);
    // The hub notices the open.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const int cores = std::min<int>(2, static_cast<int>(std::thread::hardware_concurrency()));
    const auto measure = [&] {
        std::vector<Placement> placements;
        for (int core = 0; core < std::max(1, cores); ++core) {
            pin(hub, core);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            placements.push_back({core == 0 ? "same core" : "other core",
                                  bareEcho(iterations, core), queryRoundTrips(client, iterations),
                                  commandsToUnit(client, unit, iterations)});
        }
        return placements;
    };
    const std::vector<Placement> alone = measure();
    std::vector<int> tcp;
    std::vector<Placement> withClients;
    if (tcpClients > 0) {
        tcp = kolt::bench::connectClients(tcpPort, tcpClients);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        withClients = measure();
    }
    for (const int s : tcp)
        ::close(s);
    kolt::bench::stop(hub);
    std::filesystem::remove_all(home);

    std::printf("iterations: %d each (after 100 to warm up); client on core 0\n", iterations);
    printPlacements(alone);
    if (tcpClients > 0) {
        std::printf("the same with %d clients of the control server taking their reports:\n",
                    tcpClients);
        printPlacements(withClients);
    }
    return 0;
}
