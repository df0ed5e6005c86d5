#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace kolt {

// The mode a new file of ours gets: settings and configuration files hold
// passwords.
inline constexpr mode_t kPrivateFileMode = 0600;

// Where a write to `path` lands: through any links to the file they name,
// so a link the user keeps (to a folder elsewhere) stays a link.
std::filesystem::path writeTarget(const std::filesystem::path& path);

// Makes `bytes` the whole content of `path`, or changes nothing: a
// temporary file beside the target, on the disk before it takes the
// target's name, so neither a crash nor a full disk leaves a short file.
// The file replaced keeps its mode and owner; a new one gets `newMode`.
// Only a regular file, or none, is replaced: a device, a folder or a file
// the user made read-only is refused. Empty on success, else the reason
// ("it is a device, not a file").
std::string replaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                                mode_t newMode = kPrivateFileMode);

// The temporary files of replaceFileContents left beside `path` by
// processes that no longer run (killed during a write): removed. How many.
int removeStaleTemporaries(const std::filesystem::path& path);

// Whether a file that exists may be read by other users than its owner.
bool readableByOthers(const std::filesystem::path& path);

}  // namespace kolt
