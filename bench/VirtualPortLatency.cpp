// The virtual port's latency through real pseudo-terminals: a headless hub
// on a unit pty of this program's own, a client on the hub's virtual port.
//
//   kolt_vport_bench [iterations] [path to koltvcom]
//
// It prints the medians and 90th percentiles of: a bare pty round trip to
// another process that answers at once (the floor); a GS-232 "C2" query
// answered by the hub; and a GS-232 "M" command from the client's write until
// its "M" line arrives on the unit's pty. A wake-up on the other core costs
// far more than all the rest on a virtual machine, so each figure is taken
// twice, with the answering process on the client's core and on another one,
// and the hub is compared with the floor of the same placement.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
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

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "kolt_vport_bench: %s\n", what.c_str());
    std::exit(1);
}

void makeRaw(int fd) {
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
}

// A pty master, raw, with its slave's path.
int openMaster(std::string& slave) {
    const int m = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m < 0 || ::grantpt(m) != 0 || ::unlockpt(m) != 0) fail("no pseudo-terminal");
    slave = ::ptsname(m);
    makeRaw(m);
    return m;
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
    const int master = openMaster(slave);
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
        // The unit's pty also carries the hub's polls: read to the M line.
        while (fromUnit.find(expected) == std::string::npos) {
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

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const std::string hubPath =
        argc > 2
            ? argv[2]
            : (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "koltvcom").string();
    ::signal(SIGPIPE, SIG_IGN);
    pin(0, 0);

    char pattern[] = "/tmp/kolt-vport-bench-XXXXXX";
    if (!::mkdtemp(pattern)) fail("no temporary folder");
    const std::filesystem::path home = pattern;
    std::filesystem::create_directories(home / "ports");

    // The unit: a pty of ours, linked as com1; the hub's polls are left unanswered.
    std::string unitSlave;
    const int unit = openMaster(unitSlave);
    std::filesystem::create_symlink(unitSlave, home / "ports" / "com1");
    std::ofstream(home / "koltvcom.ini") << "[Prosistel]\nModel=6\n[KOLTWIN]\nAuto Run=1\n"
                                            "[AZIMUTH]\nCOM=1\nREFRESH=10\n[VCOM]\nAuto Run=1\n"
                                            "COM=COM7\n[Tracking]\nEmulation=0\n"
                                            "[Graphic]\nActive=0\n";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {hubPath, "--headless", "--home", home.string()};
    std::vector<char*> argv2;
    for (auto& a : args)
        argv2.push_back(a.data());
    argv2.push_back(nullptr);
    pid_t hub = -1;
    if (::posix_spawn(&hub, hubPath.c_str(), &actions, nullptr, argv2.data(), environ) != 0)
        fail("cannot start " + hubPath);

    const auto link = home / "ports" / "com7";
    for (int i = 0; i < 500 && !std::filesystem::is_symlink(link); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int client = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    if (client < 0) fail("the hub made no virtual port");
    makeRaw(client);
    // The hub notices the open within its watch.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const int cores = std::min<int>(2, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<Placement> placements;
    for (int core = 0; core < std::max(1, cores); ++core) {
        pin(hub, core);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        placements.push_back({core == 0 ? "same core" : "other core", bareEcho(iterations, core),
                              queryRoundTrips(client, iterations),
                              commandsToUnit(client, unit, iterations)});
    }
    ::kill(hub, SIGTERM);
    ::waitpid(hub, nullptr, 0);
    std::filesystem::remove_all(home);

    std::printf("iterations: %d each (after 100 to warm up); client on core 0\n", iterations);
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
    return 0;
}
