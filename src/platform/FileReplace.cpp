/*
 * Replaces a file's whole contents atomically. It writes a temporary file named after the target,
 * the mark and the process id, syncs it, renames it over the target and then syncs the folder.
 * writeTarget follows links first, so the rename replaces the file rather than the link.
 * removeStaleTemporaries uses the same name pattern to find temporaries left by processes that no
 * longer exist. readableByOthers checks the group and other read bits.
 */
#include "platform/FileReplace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kolt {

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

std::string reasonOf(int error) {
    return std::strerror(error);
}

// Loops because a write may take fewer bytes than asked; an interrupted write is retried, while
// any other error or a zero count returns false.
bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Why a file of this kind is not replaced; empty for a regular file.
std::string refusalFor(const struct stat& st) {
    if (S_ISREG(st.st_mode)) {
        // Root may write anything: the write bits are the operator's word.
        if ((st.st_mode & 0222) == 0) return "the file is read-only";
        return {};
    }
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a file";
    return "it is not a regular file";
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    // A bare file name such as "settings.ini" has an empty parent, and "." stands for the current
    // folder.
    return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

}  // namespace

std::filesystem::path writeTarget(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    // At most 40 hops, so a loop of links ends; after that, the last path reached is used. A
    // relative link resolves against the link's folder: a/b pointing to ../c gives a/../c.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        // A path that is not a link, or does not exist, is where the write lands.
        if (!std::filesystem::is_symlink(at, ec)) return at;
        const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec) return at;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at;
}

std::string replaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                                mode_t newMode) {
    const std::filesystem::path target = writeTarget(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // A missing file is fine, since it will be created; any other stat error is returned as the
    // reason.
    if (!exists && errno != ENOENT) return reasonOf(errno);
    if (exists) {
        if (std::string refusal = refusalFor(old); !refusal.empty()) return refusal;
        // Write access is checked with the effective user and group ids.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return reasonOf(errno);
    }
    auto temporary = target;
    temporary += std::string(kTemporaryMark) + std::to_string(::getpid());
    // O_NOFOLLOW refuses a link sitting at the temporary's name; O_TRUNC clears a leftover from an
    // earlier run with the same process id.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                          kPrivateFileMode);
    if (fd < 0) return reasonOf(errno);
    std::string reason;
    // Keeps only the first error, so later failures during cleanup do not hide the cause.
    const auto fail = [&](int error) {
        if (reason.empty()) reason = reasonOf(error);
    };
    // Ownership first: a change of owner may clear the set-id bits of the mode.
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)::fchown(fd, old.st_uid, old.st_gid);
    // The exact mode, whatever the umask.
    if (::fchmod(fd, exists ? (old.st_mode & 07777) : newMode) != 0) fail(errno);
    if (reason.empty() && !writeAll(fd, bytes)) fail(errno);
    if (reason.empty() && ::fsync(fd) != 0) fail(errno);
    // close runs even after a failure so the descriptor is released, and a close error still
    // counts as a failure.
    if (::close(fd) != 0) fail(errno);
    if (reason.empty() && ::rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
    if (!reason.empty()) {
        ::unlink(temporary.c_str());
        return reason;
    }
    // The rename itself reaches the disk with the folder's entry.
    const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure to open or sync the folder is not reported, because the new contents are already
    // in place.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

int removeStaleTemporaries(const std::filesystem::path& path) {
    const std::filesystem::path target = writeTarget(path);
    const std::string prefix = target.filename().string() + std::string(kTemporaryMark);
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folderOf(target), ec)) {
        const std::string name = entry.path().filename().string();
        // Only names of the form target, mark, then one to nine digits are considered; nine digits
        // keep stol within range. For settings.ini, settings.ini.tmp-4242 matches and
        // settings.ini.tmp-x does not.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto pid = static_cast<pid_t>(std::stol(digits));
        // A process of that number may run still, or again: its file stays.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        // Only regular files are removed; a folder with a matching name is left alone.
        if (entry.is_regular_file(removeError) &&
            std::filesystem::remove(entry.path(), removeError))
            ++removed;
    }
    return removed;
}

bool readableByOthers(const std::filesystem::path& path) {
    struct stat st {};
    // 0044 is the group and other read bits; a missing path or a non-regular file counts as not
    // readable.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0044) != 0;
}

}  // namespace kolt
