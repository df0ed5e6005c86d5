#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace kolt {

// A program started with its standard input, output or error closed would
// give those numbers to the first files it opens: its messages would then go
// down a serial line, and its own event loop's descriptors would be read as
// typed commands. /dev/null takes the free ones first. Call it before
// anything else opens a file.
inline void fillClosedStandardDescriptors() {
    for (;;) {
        const int fd = ::open("/dev/null", O_RDWR);
        if (fd < 0) return;
        if (fd > STDERR_FILENO) {
            ::close(fd);
            return;
        }
    }
}

}  // namespace kolt
