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
#include "platform/PortLinkRules.h"

namespace kolt {

namespace {

// What in the port folder can concern the link: names made, removed or moved,
// and the folder itself going.
constexpr std::uint32_t kFolderNotices = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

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
        std::string taken = whyNameTaken(link, number);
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

// Gone, or replaced by a dead link: put back, and said so every time.
// Anything else in its place is somebody's: told once and not fought, and the
// link is made again when that goes.
void VirtualPortLink::keepLink() {
    if (link_.empty()) return;
    const NameAction action = actOnName(link_, lookAtName(link_, slave_));
    if (action.notice.empty()) {
        toldLink_.clear();
        return;
    }
    if (!action.putBack) {
        tellOnce(toldLink_, action.notice);
        return;
    }
    // Made beside it and moved into place: the name is never without a link,
    // and whatever came meanwhile is replaced as the dead link would have been.
    std::error_code ec;
    const auto fresh = link_.parent_path() / ("." + link_.filename().string() + ".new");
    std::filesystem::remove(fresh, ec);
    std::filesystem::create_symlink(slave_, fresh, ec);
    if (!ec) std::filesystem::rename(fresh, link_, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(fresh, ignored);
        tellOnce(toldLink_, "The virtual port's link " + link_.string() +
                                " is gone and cannot be made again: " + ec.message() + ".");
        return;
    }
    toldLink_.clear();
    fireEvent(onNotice, action.notice);
}

void VirtualPortLink::tellOnce(std::string& told, const std::string& text) {
    if (text == told) return;
    told = text;
    fireEvent(onNotice, text);
}

}  // namespace kolt
