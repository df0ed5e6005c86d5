#include "platform/qt/VirtualPortLink.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <string_view>
#include <system_error>

#include "common/Events.h"

namespace kolt {

namespace {

// What in the port folder can concern the link: names made, removed or moved,
// and the folder itself going.
constexpr std::uint32_t kFolderNotices = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// What a name in the port folder is when it is not a link.
const char* kindOf(std::filesystem::file_type type) {
    switch (type) {
        case std::filesystem::file_type::regular:
            return "a file";
        case std::filesystem::file_type::directory:
            return "a folder";
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
            return "a device";
        default:
            return "a pipe or socket";
    }
}

// Empty when the port may be made under this link: nothing is there, or a
// link to a pseudo-terminal that has gone (a hub that crashed left it).
// Anything else is somebody's, and the text says whose and the way out.
std::string whyTaken(const std::filesystem::path& link, int number) {
    const std::string name = "COM" + std::to_string(number);
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(link, ec);
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (ec) return "cannot look at " + link.string() + ": " + ec.message();
    const std::string taken = name + " is taken: " + link.string();
    if (!std::filesystem::is_symlink(status)) {
        return taken + " is " + kindOf(status.type()) + ", not a link. Choose another COM number.";
    }
    const std::string target = std::filesystem::read_symlink(link, ec).string();
    const bool there = std::filesystem::exists(link, ec);
    const std::string unreachable = ec      ? " (" + ec.message() + ")"
                                    : there ? ""
                                            : ", which is not there now";
    if (!there && !ec && startsWith(target, "/dev/pts/")) return {};
    // Wine links its COM names to the machine's serial ports at every start,
    // so the link comes back if removed; mapping the name in Wine's registry
    // to a folder of the hub's own moves Wine's link out of the way.
    if (startsWith(target, "/dev/ttyS") && link.parent_path().filename() == "dosdevices") {
        return taken + " links to " + target +
               " (a link Wine makes again at every start, for a real serial port). Choose another "
               "COM number, or give "
               "the hub a port folder of its own (--port-dir DIR) and map " +
               name + " there in Wine's registry: wine reg add 'HKLM\\Software\\Wine\\Ports' /v " +
               name + " /t REG_SZ /d DIR/com" + std::to_string(number) + " /f";
    }
    if (startsWith(target, "/dev/pts/") && there) {
        return taken + " links to " + target +
               ", a pseudo-terminal another program has made. Choose another COM number.";
    }
    return taken + " links to " + target + unreachable +
           ". Choose another COM number, or remove the link if nothing needs it.";
}

// What a lock file says: the hub that made the link, and the slave it linked.
struct LinkRecord {
    long pid = 0;
    std::string slave;
};

LinkRecord readRecord(int fd) {
    std::array<char, 512> text{};
    const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    LinkRecord record;
    if (n <= 0) return record;
    std::istringstream in(std::string(text.data(), static_cast<std::size_t>(n)));
    in >> record.pid >> record.slave;
    return record;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

struct LockAttempt {
    int fd = -1;
    bool heldElsewhere = false;
    LinkRecord holder;
    std::string error;
};

// The lock file at path, locked; or why not, with the holder's record when a
// running hub holds it. A file removed between its open and its lock was let
// go by its last holder, and the lock is taken on the file there now.
LockAttempt takeLock(const std::filesystem::path& path) {
    LockAttempt a;
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Never through a link: nobody else's file may become the record.
        const int fd = ::open(
            path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) {
            a.error = "cannot open the lock file " + path.string() + ": " + std::strerror(errno);
            return a;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            a.error = path.string() + " is not a lock file of the hub's";
            return a;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            a.heldElsewhere = why == EWOULDBLOCK;
            if (a.heldElsewhere) a.holder = readRecord(fd);
            if (!a.heldElsewhere)
                a.error = "cannot lock " + path.string() + ": " + std::strerror(why);
            ::close(fd);
            return a;
        }
        struct stat there {};
        if (::lstat(path.c_str(), &there) == 0 && sameFile(opened, there)) {
            a.fd = fd;
            return a;
        }
        ::close(fd);
    }
    a.error = "cannot lock " + path.string() + ": it is replaced again and again";
    return a;
}

std::string inUse(int number, const std::filesystem::path& link, const LinkRecord& holder) {
    const std::string pid = holder.pid > 0 ? " (pid " + std::to_string(holder.pid) + ")" : "";
    return "COM" + std::to_string(number) + " is in use by a running hub" + pid + ": " +
           link.string() + " is its port. Choose another COM number.";
}

// The link is still the one the lock's last holder made, and nobody holds the
// lock: that hub ended without removing it.
bool madeByADeadHub(const std::filesystem::path& link, const LinkRecord& record) {
    std::error_code ec;
    return !record.slave.empty() && std::filesystem::read_symlink(link, ec) == record.slave && !ec;
}

// What stands in the link's place, for the operator.
std::string describe(const std::filesystem::path& link, std::filesystem::file_status status) {
    if (!std::filesystem::is_symlink(status)) return kindOf(status.type());
    std::error_code ec;
    return "a link to " + std::filesystem::read_symlink(link, ec).string();
}

}  // namespace

VirtualPortLink::~VirtualPortLink() {
    release();
}

std::string VirtualPortLink::claim(const PortDirectory& directory, int number) {
    release();
    std::error_code ec;
    std::filesystem::create_directories(directory.directory(), ec);
    if (ec) return "cannot make the folder " + directory.directory().string() + ": " + ec.message();
    const auto link = directory.entryPath(number);
    const auto lockPath = directory.directory() / (".com" + std::to_string(number) + ".lock");
    const LockAttempt lock = takeLock(lockPath);
    if (lock.heldElsewhere) return inUse(number, link, lock.holder);
    if (lock.fd < 0) return lock.error;
    if (!madeByADeadHub(link, readRecord(lock.fd))) {
        std::string taken = whyTaken(link, number);
        if (!taken.empty()) {
            // The link is not the one the record names: the record says nothing.
            ::unlink(lockPath.c_str());
            ::close(lock.fd);
            return taken;
        }
    }
    lock_ = lock.fd;
    lockPath_ = lockPath;
    link_ = link;
    return {};
}

std::string VirtualPortLink::make(const std::string& slave) {
    slave_ = slave;
    // Before the link, so that no link of ours is ever without its record.
    writeRecord();
    std::error_code ec;
    std::filesystem::remove(link_, ec);
    std::filesystem::create_symlink(slave_, link_, ec);
    if (ec) {
        const std::string why = "cannot make the link " + link_.string() + ": " + ec.message();
        release();
        return why;
    }
    watchFolder();
    return {};
}

// A record that cannot be written costs only the knowing of the link after a
// crash: the port works without it.
void VirtualPortLink::writeRecord() const {
    const std::string text = std::to_string(::getpid()) + " " + slave_ + "\n";
    if (lock_ < 0 || ::ftruncate(lock_, 0) != 0) return;
    [[maybe_unused]] const ssize_t n = ::pwrite(lock_, text.data(), text.size(), 0);
}

void VirtualPortLink::release() {
    // Off before its descriptor closes: the notifier itself goes only later.
    if (watchNotifier_) watchNotifier_->setEnabled(false);
    watchNotifier_.reset();
    if (watch_ >= 0) ::close(watch_);
    watch_ = -1;
    folderWatch_ = -1;
    std::error_code ec;
    // Only our own link: another program may have made the name its own since.
    if (!link_.empty() && !slave_.empty() && std::filesystem::read_symlink(link_, ec) == slave_ &&
        !ec)
        std::filesystem::remove(link_, ec);
    dropLock();
    link_.clear();
    lockPath_.clear();
    slave_.clear();
    toldLink_.clear();
    toldLock_.clear();
}

// The file is removed while still locked, so that nobody takes a lock on a
// file on its way out; a file at the path that is not ours stays.
void VirtualPortLink::dropLock() {
    if (lock_ < 0) return;
    if (lockIsAtItsPath()) ::unlink(lockPath_.c_str());
    ::close(lock_);
    lock_ = -1;
}

bool VirtualPortLink::lockIsAtItsPath() const {
    struct stat held {};
    struct stat there {};
    return lock_ >= 0 && ::fstat(lock_, &held) == 0 && ::lstat(lockPath_.c_str(), &there) == 0 &&
           sameFile(held, there);
}

// Without notices (the machine's limit of watches reached) a removed link
// stays removed: nothing looks for it.
void VirtualPortLink::watchFolder() {
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ < 0) return;
    folderWatch_ = ::inotify_add_watch(watch_, link_.parent_path().c_str(), kFolderNotices);
    if (folderWatch_ < 0) {
        ::close(watch_);
        watch_ = -1;
        return;
    }
    watchNotifier_.reset(new QSocketNotifier(watch_, QSocketNotifier::Read));
    QObject::connect(watchNotifier_.get(), &QSocketNotifier::activated,
                     [this] { folderChanged(); });
}

void VirtualPortLink::folderChanged() {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    const std::string linkName = link_.filename().string();
    const std::string lockName = lockPath_.filename().string();
    bool concerned = false;
    bool folderGone = false;
    ssize_t n = 0;
    while ((n = ::read(watch_, buffer.data(), buffer.size())) > 0) {
        for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += sizeof(inotify_event) + e->len;
            const std::string_view name = e->len > 0 ? std::string_view(e->name) : "";
            folderGone = folderGone || (e->wd == folderWatch_ && (e->mask & kFolderGone));
            concerned =
                concerned || name == linkName || name == lockName || (e->mask & IN_Q_OVERFLOW) != 0;
        }
    }
    if (folderGone) keepFolder();
    if (!folderGone && !concerned) return;
    keepLock();
    keepLink();
}

// The folder itself removed or moved away: made again where the link belongs,
// and watched there.
void VirtualPortLink::keepFolder() {
    ::inotify_rm_watch(watch_, folderWatch_);
    std::error_code ec;
    std::filesystem::create_directories(link_.parent_path(), ec);
    folderWatch_ = ::inotify_add_watch(watch_, link_.parent_path().c_str(), kFolderNotices);
}

// A lock file removed under the hub would let a second hub take the number:
// the lock is taken again at its path.
void VirtualPortLink::keepLock() {
    if (lockIsAtItsPath()) return;
    if (lock_ >= 0) ::close(lock_);
    const LockAttempt lock = takeLock(lockPath_);
    lock_ = lock.fd;
    if (lock_ >= 0) {
        toldLock_.clear();
        writeRecord();
        return;
    }
    const std::string why = lock.heldElsewhere ? "another hub holds it now" : lock.error;
    tellOnce(toldLock_, "The virtual port's lock file " + lockPath_.string() +
                            " was removed and cannot be taken again (" + why +
                            "); another hub may take its COM number.");
}

// Gone: made again, and said so at every removal. Anything else in its
// place is somebody's: told once and not fought, and the link is made again
// when that goes.
void VirtualPortLink::keepLink() {
    std::error_code ec;
    if (link_.empty() || (std::filesystem::read_symlink(link_, ec) == slave_ && !ec)) {
        toldLink_.clear();
        return;
    }
    const std::string link = "The virtual port's link " + link_.string();
    const auto status = std::filesystem::symlink_status(link_, ec);
    if (status.type() != std::filesystem::file_type::not_found) {
        tellOnce(toldLink_, ec ? link + " cannot be looked at: " + ec.message() + "."
                               : link + " was replaced by " + describe(link_, status) +
                                     "; it is made again once that is gone.");
        return;
    }
    std::filesystem::create_symlink(slave_, link_, ec);
    if (ec) {
        tellOnce(toldLink_, link + " was removed and cannot be made again: " + ec.message() + ".");
        return;
    }
    toldLink_.clear();
    fireEvent(onNotice, link + " was removed; it is made again.");
}

void VirtualPortLink::tellOnce(std::string& told, const std::string& text) {
    if (text == told) return;
    told = text;
    fireEvent(onNotice, text);
}

}  // namespace kolt
