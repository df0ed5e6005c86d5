#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>

namespace kolt::test {

// What a descriptor gives until `wanted` bytes are in or it stays silent for
// `limitMs`.
inline std::string readFrom(int fd, std::size_t wanted, int limitMs) {
    std::string got;
    while (got.size() < wanted) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, limitMs) <= 0) break;
        char buffer[256];
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

}  // namespace kolt::test
