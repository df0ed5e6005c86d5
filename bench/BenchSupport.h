#pragma once

// What the end-to-end benchmarks share beyond the test support's process
// figures and clients: starting the hub as a process, and silent units.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/FreePort.h"
#include "support/ManyClients.h"

extern char** environ;

namespace kolt::bench {

using test::cpuSeconds;
using test::residentKiB;

// A TCP port on loopback that nobody listens on just now.
inline std::uint16_t freePort() {
    return test::freeLoopbackPort();
}

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

// A program as a process, its output thrown away.
inline pid_t spawnQuietly(std::vector<std::string> args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0)
        fail("cannot start " + args[0]);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// The koltvcom beside this program.
inline std::string hubBesideMe() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "koltvcom").string();
}

// A fresh folder under /tmp, removed by the caller.
inline std::filesystem::path scratchFolder(const char* name) {
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) fail("no temporary folder");
    return pattern;
}

// Every descriptor the system allows, for a thousand sockets.
inline void takeAllDescriptors() {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
}

// Connects clients until all are in, retrying while the server starts.
inline std::vector<int> connectClients(std::uint16_t port, int count) {
    std::vector<int> clients;
    for (int tries = 0; static_cast<int>(clients.size()) < count && tries < count + 500; ++tries) {
        const int s = test::connectTo(port);
        if (s >= 0) {
            clients.push_back(s);
        } else {
            ::usleep(10000);
        }
    }
    if (static_cast<int>(clients.size()) < count) fail("the server took too few clients");
    return clients;
}

// A pty master, raw, with its slave's path: a unit that never answers, or
// one this program answers for itself.
inline int openSilentUnit(std::string& slave) {
    const int m = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m < 0 || ::grantpt(m) != 0 || ::unlockpt(m) != 0) fail("no pseudo-terminal");
    slave = ::ptsname(m);
    termios t{};
    ::tcgetattr(m, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m, TCSANOW, &t);
    return m;
}

}  // namespace kolt::bench
