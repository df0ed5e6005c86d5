#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kolt {

// What a serial port's device is, beyond the path that names it: after a
// device goes away, the same path may name another program's device (a
// pseudo-terminal number handed out again, an adapter plugged in elsewhere).
struct DeviceIdentity {
    // What the port number names: its link in the port folder, or the
    // machine's own port.
    std::string entry;
    // What that link points to, as written; empty when the entry is no link.
    std::string linkTarget;
    // The link itself: one made again (the operator re-linked it) differs.
    std::uint64_t linkInode = 0;
    std::int64_t linkChangedNs = 0;
    // The character device the entry leads to; 0 when there is none now.
    std::uint64_t device = 0;
    // A pseudo-terminal is never the same one again once it was closed.
    bool pseudoTerminal = false;
};

// What the entry of a port names now, read from the file system.
DeviceIdentity readDeviceIdentity(const std::filesystem::path& entry);

// Whether a lost port found again may be opened as the unit it was.
struct DeviceVerdict {
    enum class Kind {
        Same,      // the same device, or one an adapter's stable name names
        Relinked,  // the operator linked the port anew: the new target is the choice
        Gone,      // nothing there yet, or the number names another entry now
        Other,     // something is there, but it cannot be known to be the unit
    };
    Kind kind = Kind::Gone;
    // For Other: why, for the operator.
    std::string why;
};
DeviceVerdict compareDevices(const DeviceIdentity& opened, const DeviceIdentity& now);

}  // namespace kolt
