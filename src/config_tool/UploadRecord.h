#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "config_tool/KoltUsbMemory.h"

namespace kolt {

// Bytes of the unit's memory, by address.
using MemoryBytes = std::map<int, std::uint8_t>;

// What uploads meant a unit to hold, kept beside koltconf.ini from before an
// upload's first write until a read of that unit finds it there. The unit
// keeps its checksum valid over every byte it takes, so a memory left half
// written (the tool killed, the unit unplugged) reads as sound: only this
// note tells it at the next read, whichever run of the tool makes it.
class UploadRecord {
  public:
    static constexpr const char* kFileName = "koltconf-upload.ini";
    enum class Verdict { None, Holds, Differs };

    explicit UploadRecord(std::filesystem::path file);

    const std::filesystem::path& path() const { return path_; }
    // Before an upload to the unit on the port: its bytes join what an
    // unfinished one to that unit still expects. Why they could not be kept,
    // or empty.
    std::string keep(int port, const MemoryBytes& bytes);
    // The bytes went out and nothing will read them back: no longer expected.
    void forget(int port, const MemoryBytes& bytes);
    // A read of the unit on the port; a memory that holds it all ends the record.
    Verdict check(int port, const EepromImage& memory);

  private:
    struct Expected {
        int port = 0;
        MemoryBytes bytes;
    };
    std::optional<Expected> read() const;
    std::string write(const Expected& expected);
    void remove();

    std::filesystem::path path_;
};

}  // namespace kolt
