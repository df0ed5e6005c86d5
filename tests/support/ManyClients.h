#pragma once

// What the load test and the benchmarks share: a process's CPU time and
// memory, and many TCP clients on loopback read at once.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace kolt::test {

// Resident memory of a process, in KiB.
inline long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// CPU time of a process, user and system, in seconds.
inline double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string f;
    long ticks = 0;
    for (int i = 3; fields >> f && i <= 15; ++i) {
        if (i == 14 || i == 15) ticks += std::atol(f.c_str());
    }
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A client on a loopback port, connected at once, or still connecting
// (without blocking) when asked so; -1 when nobody answers.
inline int connectTo(std::uint16_t port, bool wait = true) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && wait) {
        ::close(s);
        return -1;
    }
    return s;
}

// Reads whatever the clients have for up to the time given, and hands on
// each of their lines (without its CR LF) with the client's index.
inline void readLines(const std::vector<int>& clients, std::vector<std::string>& pending,
                      int limitMs,
                      const std::function<void(std::size_t, const std::string&)>& line) {
    std::vector<pollfd> fds;
    for (const int s : clients)
        fds.push_back({s, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), limitMs) <= 0) return;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        char buffer[512];
        const auto n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) continue;
        pending[i].append(buffer, static_cast<std::size_t>(n));
        for (std::size_t at; (at = pending[i].find("\r\n")) != std::string::npos;) {
            line(i, pending[i].substr(0, at));
            pending[i].erase(0, at + 2);
        }
    }
}

}  // namespace kolt::test
