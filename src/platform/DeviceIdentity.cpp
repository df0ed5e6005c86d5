#include "platform/DeviceIdentity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <system_error>

namespace kolt {

namespace {

// The slaves of the kernel's pseudo-terminals have majors 136 to 143.
bool pseudoTerminalDevice(dev_t device) {
    const unsigned m = major(device);
    return m >= 136 && m <= 143;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// An adapter's name under /dev/serial/by-id carries its maker, model and
// serial number: whatever device it leads to is that adapter.
bool namesAnAdapter(const std::string& linkTarget) {
    return startsWith(linkTarget, "/dev/serial/by-id/");
}

}  // namespace

DeviceIdentity readDeviceIdentity(const std::filesystem::path& entry) {
    DeviceIdentity id;
    id.entry = entry.string();
    struct stat link {};
    if (::lstat(entry.c_str(), &link) != 0) return id;
    if (S_ISLNK(link.st_mode)) {
        std::error_code ec;
        id.linkTarget = std::filesystem::read_symlink(entry, ec).string();
        id.linkInode = link.st_ino;
        id.linkChangedNs =
            static_cast<std::int64_t>(link.st_ctim.tv_sec) * 1000000000 + link.st_ctim.tv_nsec;
    }
    struct stat device {};
    if (::stat(entry.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return id;
    id.device = device.st_rdev;
    id.pseudoTerminal =
        pseudoTerminalDevice(device.st_rdev) || startsWith(id.linkTarget, "/dev/pts/");
    return id;
}

DeviceVerdict compareDevices(const DeviceIdentity& opened, const DeviceIdentity& now) {
    using Kind = DeviceVerdict::Kind;
    // A link that went leaves the number to the machine's own port, which is
    // not the unit: wait for the link.
    if (now.entry != opened.entry || now.device == 0) return {Kind::Gone, {}};
    if (now.linkTarget != opened.linkTarget || now.linkInode != opened.linkInode ||
        now.linkChangedNs != opened.linkChangedNs)
        return {Kind::Relinked, {}};
    if (namesAnAdapter(opened.linkTarget)) return {Kind::Same, {}};
    const std::string what = opened.linkTarget.empty() ? opened.entry : opened.linkTarget;
    if (opened.pseudoTerminal) {
        return {Kind::Other, what +
                                 " was a pseudo-terminal, and one that closed is never the same "
                                 "again: another program has it now"};
    }
    if (now.device != opened.device) return {Kind::Other, what + " is another device now"};
    return {Kind::Same, {}};
}

}  // namespace kolt
