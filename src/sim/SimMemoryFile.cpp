/*
 * Keeps the simulated unit's 128-byte parameter memory in a file between runs. readMemoryFile
 * accepts only a regular file of exactly that size and reads it whole; a missing file is not an
 * error if its folder exists, because the first save creates the file. writeMemoryFile writes a
 * temporary file in the same folder, flushes it to disk and renames it over the target. Both
 * report failure as a message, and an empty message means success.
 */
#include "sim/SimMemoryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kolt::sim {

namespace fs = std::filesystem;

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

}  // namespace

MemoryFileRead readMemoryFile(const fs::path& file) {
    MemoryFileRead result;
    // Not blocking: a FIFO given by mistake must not hang the start.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Any failure except the file being absent is reported. When the file is absent, memory
        // stays empty so the caller uses the defaults.
        if (errno != ENOENT) {
            result.error = "cannot read " + file.string() + ": " + reason(errno);
            return result;
        }
        // The first save makes the file; its folder has to be there by then.
        std::error_code ec;
        const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
        if (!fs::is_directory(folder, ec))
            result.error = "cannot keep the memory in " + file.string() + ": there is no folder " +
                           folder.string();
        return result;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        result.error = "cannot read " + file.string() + ": " + reason(errno);
    } else if (!S_ISREG(status.st_mode)) {
        result.error = file.string() + " is not a file";
    } else if (status.st_size != static_cast<off_t>(ParameterMemory{}.size())) {
        result.error = file.string() + " holds " + std::to_string(status.st_size) +
                       " bytes; the unit's memory is 128";
    } else {
        ParameterMemory memory{};
        std::size_t done = 0;
        // read may return fewer bytes than asked, so the loop runs until all 128 arrive and
        // retries on EINTR. A zero return means the file ended before fstat's size was reached.
        while (done < memory.size()) {
            const ssize_t n = ::read(fd, memory.data() + done, memory.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                result.error = "cannot read " + file.string() + ": " +
                               (n < 0 ? reason(errno) : std::string("it ended early"));
                break;
            }
        }
        // memory is set only when every byte arrived, so a partial image never reaches the caller.
        if (result.error.empty()) result.memory = memory;
    }
    ::close(fd);
    return result;
}

// A new file beside the old one, renamed over it: a crash leaves either the
// old memory or the new, never part of one.
std::string writeMemoryFile(const fs::path& file, const ParameterMemory& memory) {
    std::error_code ec;
    fs::path target = fs::weakly_canonical(file, ec);  // a link keeps pointing at it
    if (ec) target = file;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The temporary file sits in the target's own folder so the final rename stays within one file
    // system. mkostemp replaces the six X's with a unique suffix.
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return "cannot write " + file.string() + ": " + reason(errno);

    // The new file takes the old file's permission bits. On a first save it gets 0666 less the
    // umask, as an ordinary create would.
    mode_t mode = 0;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to zero and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int error = 0;
    if (::fchmod(fd, mode) != 0) error = errno;
    std::size_t done = 0;
    while (error == 0 && done < memory.size()) {
        const ssize_t n = ::write(fd, memory.data() + done, memory.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            error = errno;
        } else if (n == 0) {
            error = EIO;
        }
    }
    // The data is flushed to disk before the rename, so the name never points at contents that are
    // not yet written.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    // On any failure the temporary file is removed and the target keeps its old contents.
    if (error != 0) {
        ::unlink(temporary.c_str());
        return "cannot write " + file.string() + ": " + reason(error);
    }
    return {};
}

}  // namespace kolt::sim
