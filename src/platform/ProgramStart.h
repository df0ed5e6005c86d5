#pragma once

// What each of the programs settles before its event loop starts.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

namespace kolt {

// A window system to show windows on (or Qt's own platform, as tests choose).
inline bool displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

// The home folder, made when it is missing; nothing, after saying why on
// `err`, when it cannot be used.
inline std::optional<std::filesystem::path> usableHomeFolder(const std::filesystem::path& home,
                                                             const std::string& program,
                                                             std::ostream& err) {
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    if (ec || !std::filesystem::is_directory(home)) {
        err << program << ": cannot use the home folder " << home.string() << ": "
            << (ec ? ec.message() : "not a folder") << "\n";
        return std::nullopt;
    }
    return home;
}

}  // namespace kolt
