/*
 * Keeps koltconf-upload.ini, a profile file naming one port and the bytes an upload to that unit
 * is meant to leave, and judges a later read against it. keep merges new bytes into the record for
 * the same port, or starts a new record for another port. forget drops bytes that went out and
 * will not be read back. check compares a read memory image, and deletes the file when every
 * expected byte matches. read treats a missing, unreadable or empty record as none, and write
 * stores both keys in one held write.
 */
#include "config_tool/UploadRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <sstream>
#include <system_error>

#include "platform/ProfileFile.h"

namespace kolt {

namespace {

constexpr const char* kSection = "Upload";

bool isHexPair(std::string_view text) {
    return text.size() == 2 && std::isxdigit(static_cast<unsigned char>(text[0])) &&
           std::isxdigit(static_cast<unsigned char>(text[1]));
}

// "AA:VV AA:VV …", as the configuration file writes its pairs.
std::optional<MemoryBytes> readPairs(const std::string& text) {
    MemoryBytes bytes;
    std::istringstream in(text);
    for (std::string pair; in >> pair;) {
        // A token must be two hex digits, a colon and two hex digits, as "1F:A0" gives address
        // 0x1F, value 0xA0. One bad token discards the whole note.
        if (pair.size() != 5 || pair[2] != ':' || !isHexPair(pair.substr(0, 2)) ||
            !isHexPair(pair.substr(3)))
            return std::nullopt;
        const int address = parseHex(pair.substr(0, 2));
        // An address at or beyond kImageSize rejects the whole note. A repeated address keeps its
        // last value.
        if (address >= static_cast<int>(kImageSize)) return std::nullopt;
        bytes[address] = static_cast<std::uint8_t>(parseHex(pair.substr(3)));
    }
    return bytes;
}

}  // namespace

UploadRecord::UploadRecord(std::filesystem::path file) : path_(std::move(file)) {}

std::string UploadRecord::keep(int port, const MemoryBytes& bytes) {
    Expected expected{port, {}};
    // A record for another port is dropped, so only one unit is tracked. New values replace older
    // ones at the same address.
    if (const auto earlier = read(); earlier && earlier->port == port) expected = *earlier;
    for (const auto& [address, value] : bytes)
        expected.bytes[address] = value;
    return write(expected);
}

void UploadRecord::forget(int port, const MemoryBytes& bytes) {
    auto expected = read();
    if (!expected || expected->port != port) return;
    for (const auto& [address, value] : bytes) {
        const auto it = expected->bytes.find(address);
        // A byte is dropped only if it is still expected with the same value. An address that a
        // later keep changed stays expected.
        if (it != expected->bytes.end() && it->second == value) expected->bytes.erase(it);
    }
    // An emptied record deletes the file, which read would treat as no record anyway.
    if (expected->bytes.empty()) return remove();
    write(*expected);
}

UploadRecord::Verdict UploadRecord::check(int port, const EepromImage& memory) {
    const auto expected = read();
    if (!expected || expected->port != port) return Verdict::None;
    for (const auto& [address, value] : expected->bytes) {
        // At the first mismatch the record is kept, so the next read of that unit checks it again.
        if (memory[static_cast<std::size_t>(address)] != value) return Verdict::Differs;
    }
    remove();
    return Verdict::Holds;
}

std::optional<UploadRecord::Expected> UploadRecord::read() const {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return std::nullopt;
    const ProfileFile file(path_);
    const int port = file.readInt(kSection, "Port", 0);
    // A note that cannot be read tells nothing: it is as if there were none.
    const auto bytes = readPairs(file.readString(kSection, "Bytes"));
    // A port of 0 or less, bytes that fail to parse, and no bytes at all each count as no record.
    if (port <= 0 || !bytes || bytes->empty()) return std::nullopt;
    return Expected{port, *bytes};
}

std::string UploadRecord::write(const Expected& expected) {
    std::string pairs;
    for (const auto& [address, value] : expected.bytes)
        pairs += (pairs.empty() ? "" : " ") + hexPair(address) + ":" + hexPair(value);
    // The bytes may be the unit's password: the note is the user's alone.
    // A new file is made so, and the rewrite keeps its mode.
    const int made = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made >= 0) ::close(made);
    ProfileFile file(path_);
    // Both keys in one write, which replaces the file whole.
    file.hold();
    const bool edited = file.writeString(kSection, "Port", std::to_string(expected.port)) &&
                        file.writeString(kSection, "Bytes", pairs);
    // The edit error is taken before release, which can set lastError anew.
    const std::string editError = file.lastError();
    const bool saved = file.release();
    if (!edited) return editError;
    return saved ? std::string() : file.lastError();
}

void UploadRecord::remove() {
    std::error_code ignored;
    // Errors, including a file that is already gone, are ignored.
    std::filesystem::remove(path_, ignored);
}

}  // namespace kolt
