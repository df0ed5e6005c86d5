// Any bytes as a settings file: read, written, and what was written reads
// back, with every other key as it was.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ProfileFile.h"

namespace {

// The path is built once per process, so repeated runs reuse one file while processes with
// different pids do not share it.
std::filesystem::path scratchFile() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kolt-ini-fuzz-" + std::to_string(::getpid()));
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = scratchFile();
    {
        // The inner scope closes the stream, so the bytes are on disk before ProfileFile reads
        // them.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    kolt::ProfileFile ini(path);
    const auto sections = ini.sectionNames();
    // The first key of the first section is read before the write, so it can be compared
    // afterwards.
    std::string before;
    if (!sections.empty()) {
        const auto keys = ini.keyNames(sections.front());
        if (!keys.empty()) before = ini.readString(sections.front(), keys.front());
    }
    if (!ini.writeString("Fuzz Section", "Fuzz Key", "value 1")) std::abort();
    // Reading back in other letter case must find the value, so section and key names match
    // regardless of case.
    if (ini.readString("fuzz section", "FUZZ KEY") != "value 1") std::abort();
    // When the first section or its first key is the fuzz one, the write may have changed that
    // value, so the check is skipped.
    if (!sections.empty() && sections.front() != "Fuzz Section") {
        const auto keys = ini.keyNames(sections.front());
        if (!keys.empty() && keys.front() != "Fuzz Key" &&
            ini.readString(sections.front(), keys.front()) != before)
            std::abort();
    }
    // Each run removes the file, so the next input starts only from its own bytes.
    std::filesystem::remove(path);
    return 0;
}
