/*
 * Drives a PC parallel port's three registers, at base, base+1 and base+2. open() first looks for
 * a kernel port listed at that base and claims it through ppdev. Only when none is listed does it
 * fall back to ioperm, after a probe shows something answers there. read() and write() go through
 * whichever way opened, and reject addresses outside the three registers. close() releases both
 * ways.
 */
#include "platform/qt/LinuxParallelPort.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define KOLT_HAS_IOPERM 1
#endif

namespace kolt {

namespace {

std::string hexAddress(unsigned base) {
    char text[16];
    // 888 becomes "0x378".
    std::snprintf(text, sizeof text, "0x%X", base);
    return text;
}

}  // namespace

LinuxParallelPort::LinuxParallelPort() : LinuxParallelPort(Places{}) {}

LinuxParallelPort::LinuxParallelPort(Places places) : places_(std::move(places)) {}

LinuxParallelPort::~LinuxParallelPort() {
    close();
}

void LinuxParallelPort::close() {
    if (fd_ >= 0) {
        ::ioctl(fd_, PPRELEASE);
        ::close(fd_);
        fd_ = -1;
    }
#ifdef KOLT_HAS_IOPERM
    // Gives back the three ports that open() was granted.
    if (direct_) ::ioperm(base_, 3, 0);
#endif
    direct_ = false;
}

// The kernel lists each port it drives with its base address first.
std::string LinuxParallelPort::findPpdev(unsigned base) const {
    std::error_code ec;
    // The error_code overload turns a missing directory into an empty loop, so the result is an
    // empty string instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(places_.procParports, ec)) {
        std::ifstream in(entry.path() / "base-addr");
        unsigned long listed = 0;
        // Only the first number in base-addr is compared, so a listing at 0x378 matches only a
        // base of 888.
        if (!(in >> listed) || listed != base) continue;
        const std::string name = entry.path().filename().string();
        if (name.rfind("parport", 0) != 0) continue;
        return (places_.devices / name).string();
    }
    return {};
}

bool LinuxParallelPort::open(unsigned base) {
    close();
    base_ = base;
    error_.clear();
    std::string why;
    const std::string device = findPpdev(base);
    if (!device.empty()) {
        const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            why = device + ": " + std::strerror(errno);
        } else if (::ioctl(fd, PPCLAIM) != 0) {
            why = device + " is busy: " + std::strerror(errno);
            ::close(fd);
        } else {
            fd_ = fd;
            return true;
        }
    } else {
        why = "no parallel port at " + hexAddress(base) + " in " + places_.procParports.string();
    }
#ifdef KOLT_HAS_IOPERM
    // Direct access is tried only when no kernel port is listed. A listed port that cannot be
    // opened or claimed is reported, not bypassed.
    if (places_.directIo && device.empty()) {
        if (::ioperm(base, 3, 1) == 0) {
            // Where no port decodes the addresses the bus reads all ones;
            // reading is harmless, writing could switch a board's relays.
            const auto at = [](unsigned a) { return ::inb(static_cast<unsigned short>(a)); };
            // Any of the three registers not reading 0xFF counts as a port being there.
            if (at(base) != 0xFF || at(base + 1) != 0xFF || at(base + 2) != 0xFF) {
                direct_ = true;
                return true;
            }
            ::ioperm(base, 3, 0);
            why += "; nothing answers there";
        } else {
            why += "; direct I/O: " + std::string(std::strerror(errno));
        }
    }
#endif
    error_ = "The parallel port at " + hexAddress(base) + " cannot be used (" + why + ")";
    return false;
}

std::uint8_t LinuxParallelPort::read(unsigned address) {
    // The three registers map as base → data, base+1 → status, base+2 → control; any other
    // address, or a failed ioctl, reads 0xFF.
    if (address < base_ || address > base_ + 2) return 0xFF;
    const unsigned reg = address - base_;
    if (fd_ >= 0) {
        unsigned char value = 0xFF;
        const unsigned long request = reg == 0 ? PPRDATA : reg == 1 ? PPRSTATUS : PPRCONTROL;
        if (::ioctl(fd_, request, &value) != 0) return 0xFF;
        return value;
    }
#ifdef KOLT_HAS_IOPERM
    if (direct_) return ::inb(static_cast<unsigned short>(address));
#endif
    return 0xFF;
}

void LinuxParallelPort::write(unsigned address, std::uint8_t value) {
    // Addresses outside the three registers, and every address while nothing is open, are ignored.
    if (address < base_ || address > base_ + 2) return;
    const unsigned reg = address - base_;
    if (fd_ >= 0) {
        if (reg == 1) return;  // the status lines are the board's
        unsigned char byte = value;
        ::ioctl(fd_, reg == 0 ? PPWDATA : PPWCONTROL, &byte);
        return;
    }
#ifdef KOLT_HAS_IOPERM
    if (direct_) ::outb(value, static_cast<unsigned short>(address));
#endif
}

}  // namespace kolt
