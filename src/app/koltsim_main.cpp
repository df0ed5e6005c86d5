// The unit simulator: one controller unit on a pseudo-terminal.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "Version.h"
#include "platform/HubPaths.h"
#include "platform/StandardDescriptors.h"
#include "sim/SimCommandLine.h"
#include "sim/SimMemoryFile.h"
#include "sim/SimUnit.h"

namespace {

// Set only by onSignal and checked at the top of each pass. Because each pass polls for at most 20
// ms, a stop is noticed soon after the signal.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

// Uses the steady clock, so changes to the wall clock do not move the simulated unit.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A link may be replaced only when it is ours to replace: dangling, or left
// behind by an earlier pseudo-terminal.
bool mayReplace(const std::filesystem::path& link) {
    // The error_code overloads keep a missing path from throwing. When nothing is there, the link
    // may be made.
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(link, ec);
    if (ec || !std::filesystem::exists(status)) return true;
    if (!std::filesystem::is_symlink(status)) return false;
    const auto target = std::filesystem::read_symlink(link, ec);
    if (ec) return false;
    // A link whose target is gone, or one under /dev/pts/, may be replaced. A link to an existing
    // /dev/ttyUSB0 is refused.
    return !std::filesystem::exists(target, ec) || target.string().rfind("/dev/pts/", 0) == 0;
}

// Control and non-ASCII bytes become tags: STX becomes "<STX>", CR becomes "<CR>", and byte 0x07
// becomes "<07>".
std::string printable(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\x02') {
            out += "<STX>";
        } else if (c == '\r') {
            out += "<CR>";
        } else if (c == '\n') {
            out += "<LF>";
        } else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
            char b[8];
            std::snprintf(b, sizeof b, "<%02X>", static_cast<unsigned char>(c));
            out += b;
        } else {
            out += c;
        }
    }
    return out;
}

// Loops over partial writes and retries after EINTR. Any other failure, including EAGAIN on the
// non-blocking master, drops the rest of the bytes.
void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // nobody reads: an answer to no one is dropped
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kolt::sim;
    kolt::fillClosedStandardDescriptors();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const SimCommandLine line = parseSimCommandLine(arguments);
    // Exit status 2 means a usage mistake, and 1 means the unit could not be set up.
    if (!line.error.empty()) {
        std::cerr << "koltsim: " << line.error << "\n\n" << simUsage();
        return 2;
    }
    if (line.help) {
        std::cout << simUsage();
        return 0;
    }
    if (line.version) {
        std::cout << "koltsim " << kolt::kVersionText << "\n";
        return 0;
    }

    // The memory file is checked before the link appears, so a unit that
    // cannot start leaves nothing behind.
    UnitOptions options = line.unit;
    if (line.eepromFile) {
        MemoryFileRead kept = readMemoryFile(*line.eepromFile);
        if (!kept.error.empty()) {
            std::cerr << "koltsim: " << kept.error << "\n";
            return 1;
        }
        // A bad checksum only draws a warning; the unit still starts with that memory.
        if (kept.memory && !checksumHolds(*kept.memory))
            std::cerr << "koltsim: the checksum in " << line.eepromFile->string()
                      << " does not hold; the unit reports it so until its memory changes\n";
        // When the file yields no memory, options.memory is left empty in the same way.
        options.memory = kept.memory;
    }

    // With no port folder given, the link goes to ports under the default koltvcom home. Port 3,
    // for example, is linked as com3.
    const std::filesystem::path dir =
        line.portDir.value_or(kolt::defaultHomeFolder("koltvcom") / "ports");
    const std::filesystem::path link = dir / ("com" + std::to_string(line.com));
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Refuses a regular file, or a link to a device that still exists outside /dev/pts, rather
    // than removing it.
    if (!mayReplace(link)) {
        std::cerr << "koltsim: " << link.string()
                  << " exists and is not a link this program may replace\n";
        return 1;
    }

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::cerr << "koltsim: cannot make a pseudo-terminal: " << std::strerror(errno) << "\n";
        return 1;
    }
    // The slave's path is taken right after the master is unlocked, because it is both what gets
    // opened and what the link points to.
    const std::string slavePath = ::ptsname(master);
    // Held open so the line stays raw and reading never fails while no
    // program has the port open.
    const int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        std::cerr << "koltsim: cannot open " << slavePath << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    // mayReplace has already approved whatever is at this path, so it is removed before the new
    // link is made.
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(slavePath, link, ec);
    if (ec) {
        std::cerr << "koltsim: cannot link " << link.string() << ": " << ec.message() << "\n";
        return 1;
    }

    // The handler only sets g_stop; the links, descriptors and final message are handled after the
    // loop ends.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    SimUnit unit(options);
    std::cout << "koltsim: " << unitKindName(line.unit.kind) << " on " << slavePath
              << ", linked as " << link.string() << " (port " << line.com << ")" << std::endl;
    // A locked unit answers nothing useful until it receives this password, so the password is
    // shown in printable form.
    if (unit.locked())
        std::cout << "koltsim: locked until the password " << printable(unit.password())
                  << " arrives" << std::endl;

    const std::int64_t started = nowMs();
    std::int64_t lastReport = started;
    // The clock starts here, so simulated movement is timed from the start of the loop.
    unit.advanceTo(started);
    bool unplugged = false;
    while (!g_stop) {
        pollfd p{master, POLLIN, 0};
        // With the 20 ms timeout, the unit's positions move on even when no bytes arrive.
        const int ready = ::poll(&p, 1, 20);
        const std::int64_t now = nowMs();
        // The unit is advanced before input is handled, so a command sees the current positions.
        unit.advanceTo(now);
        if (ready > 0 && (p.revents & POLLIN)) {
            char buffer[512];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                const std::string in(buffer, static_cast<std::size_t>(n));
                const std::string out = unit.receive(in);
                if (line.verbose) {
                    std::cerr << "koltsim: < " << printable(in) << "\n";
                    if (!out.empty()) std::cerr << "koltsim: > " << printable(out) << "\n";
                }
                // Kept before the answers go out: whoever reads an answer to a
                // later command finds the file written.
                if (unit.takeStoredChange() && line.eepromFile) {
                    const std::string error = writeMemoryFile(*line.eepromFile, unit.stored());
                    if (!error.empty()) {
                        std::cerr << "koltsim: " << error << "\n";
                    } else if (line.verbose) {
                        std::cerr << "koltsim: memory kept in " << line.eepromFile->string()
                                  << "\n";
                    }
                }
                // An empty answer writes nothing.
                writeAll(master, out);
            }
        }
        // Reports the positions at most once a second, and only while an axis is moving.
        if (line.verbose && now - lastReport >= 1000 &&
            (unit.azimuth().moving() || unit.elevation().moving())) {
            lastReport = now;
            std::fprintf(stderr, "koltsim: azimuth %5.1f  elevation %5.1f  moving\n",
                         unit.azimuth().position, unit.elevation().position);
        }
        // For example, an unplug time of 2.5 s leaves the loop after 2500 ms. Leaving with break
        // still removes the link and prints "unplugged".
        if (line.unplugAfterSeconds > 0 &&
            static_cast<double>(now - started) >= line.unplugAfterSeconds * 1000.0) {
            unplugged = true;
            break;
        }
    }
    // The link is removed on every exit from the loop, by a signal or by unplugging, so no
    // dangling link is left.
    std::filesystem::remove(link, ec);
    ::close(slave);
    ::close(master);
    if (unplugged) std::cout << "koltsim: unplugged" << std::endl;
    return 0;
}
