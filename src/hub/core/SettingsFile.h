#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ProfileFile.h"

namespace kolt {

// Flags are on when their text starts with "1".
inline bool flagOn(const std::string& text) {
    return !text.empty() && text.front() == '1';
}

// Access to one of the hub's ini files, as every module reads and writes its
// keys: a read gives at most what the profile read returns into a buffer of
// 120 characters (119 and its terminator), an absent key the empty text.
// The modules go on when a write fails, as the settings mechanics say; the
// operator hears of it here, once for each new reason.
class SettingsFile {
  public:
    static constexpr std::size_t kReadBuffer = 120;

    explicit SettingsFile(std::filesystem::path path) : file_(std::move(path)) {}

    const std::filesystem::path& path() const { return file_.path(); }

    std::string readString(std::string_view section, std::string_view key,
                           std::size_t buffer = kReadBuffer) const {
        return file_.readString(section, key, {}, buffer);
    }
    bool writeString(std::string_view section, std::string_view key, std::string_view value) {
        return outcome(file_.writeString(section, key, value));
    }
    int readInt(std::string_view section, std::string_view key, int defaultValue) const {
        return file_.readInt(section, key, defaultValue);
    }

    // A burst of writes goes to the file once, at the last release.
    void hold() { file_.hold(); }
    bool release() { return file_.release() || outcome(false); }

    // How many writes have failed so far, and why the last one did.
    std::uint64_t failedWrites() const { return failedWrites_; }
    const std::string& lastProblem() const { return file_.lastError(); }

    // Where the operator hears of a write that failed.
    std::function<void(const std::string& text)> onProblem;

  private:
    bool outcome(bool written) {
        if (written) {
            reported_.clear();
            return true;
        }
        const std::string& reason = file_.lastError();
        // A name the file format cannot take is the caller's mistake, not
        // the file's: nothing to tell the operator.
        if (reason.empty()) return false;
        ++failedWrites_;
        if (reason != reported_ && onProblem) onProblem("The settings are not saved: " + reason);
        reported_ = reason;
        return false;
    }

    ProfileFile file_;
    std::uint64_t failedWrites_ = 0;
    std::string reported_;
};

}  // namespace kolt
