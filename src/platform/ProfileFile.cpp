/*
 * Reads and edits ini-style profile files while keeping every line's text and line end, so
 * untouched parts are written back byte for byte. Each read parses the file into a Document of
 * classified lines; each write reads, edits and replaces the whole file. Between hold() and the
 * matching release() a single parsed copy is kept in Held: reads and edits use it, and the file is
 * written once at the last release if anything changed. A file that exists but cannot be read is
 * never written.
 */
#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/FileReplace.h"

namespace kolt {
// Named, not anonymous: the held copy of a file is a member of ProfileFile.
namespace profile {

constexpr std::string_view kBlanks = " \t";

// A string of blanks alone gives the empty view.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
    // ASCII case-insensitive; the four-iterator equal also requires equal lengths.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

enum class LineKind { Other, Section, Key };

struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n", "\r", or empty for a last line without one
    LineKind kind = LineKind::Other;
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed, quotes kept
};

void classify(Line& line, bool firstLine) {
    std::string_view body = line.text;
    // A UTF-8 byte-order mark is skipped for classifying only; the text keeps it, so it is written
    // back.
    if (firstLine && body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    const std::string_view t = trim(body);
    if (t.empty() || t.front() == ';') return;
    if (t.front() == '[') {
        // Without a closing bracket the rest is the name; e.g. "[ Ports ]x" gives Ports and
        // "[Ports" gives Ports too.
        const auto close = t.find(']');
        line.kind = LineKind::Section;
        line.name = std::string(
            trim(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1)));
        return;
    }
    // The first '=' splits, so a value may hold '=': "Dir = a=b" gives name Dir and value a=b.
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view name = trim(t.substr(0, eq));
    // A line such as "=x" stays Other.
    if (name.empty()) return;
    line.kind = LineKind::Key;
    line.name = std::string(name);
    line.value = std::string(trim(t.substr(eq + 1)));
}

std::string reasonOf(int error) {
    return std::strerror(error);
}

// All of a file's bytes; nullopt with the reason when it exists and cannot
// be read, and the empty text when it does not exist.
std::optional<std::string> readWhole(const std::filesystem::path& path, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file reads as empty, so the first write creates it.
        if (errno == ENOENT) return std::string();
        reason = reasonOf(errno);
        return std::nullopt;
    }
    std::string all;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = reasonOf(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        all.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return all;
}

// The file as lines. A line ends at LF, at CR LF or at a CR alone, and keeps
// its end, so a file is written back with the ends it had.
class Document {
  public:
    static Document parse(const std::string& all) {
        Document doc;
        std::size_t pos = 0;
        while (pos < all.size()) {
            const auto brk = all.find_first_of("\r\n", pos);
            Line line;
            if (brk == std::string::npos) {
                line.text = all.substr(pos);
                pos = all.size();
            } else {
                line.text = all.substr(pos, brk - pos);
                // CR LF only when both bytes are there; e.g. "a\r\nb\rc" gives a with CR LF, b
                // with CR, and c with no end.
                const bool crlf = all[brk] == '\r' && brk + 1 < all.size() && all[brk + 1] == '\n';
                line.end = crlf ? "\r\n" : all.substr(brk, 1);
                pos = brk + line.end.size();
            }
            classify(line, doc.lines.empty());
            doc.lines.push_back(std::move(line));
        }
        return doc;
    }

    // [first, last) of the section's lines after its header; nullopt if absent.
    std::optional<std::pair<std::size_t, std::size_t>> findSection(std::string_view name) const {
        // The first matching header wins; a later section of the same name is not reached by
        // lookups.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == LineKind::Section && sameName(lines[i].name, name)) {
                std::size_t end = i + 1;
                while (end < lines.size() && lines[end].kind != LineKind::Section)
                    ++end;
                return std::make_pair(i + 1, end);
            }
        }
        return std::nullopt;
    }

    std::optional<std::size_t> findKey(std::string_view section, std::string_view key) const {
        const auto range = findSection(section);
        if (!range) return std::nullopt;
        for (std::size_t i = range->first; i < range->second; ++i) {
            if (lines[i].kind == LineKind::Key && sameName(lines[i].name, key)) return i;
        }
        return std::nullopt;
    }

    // The line end this file uses; a new file uses LF.
    std::string lineEnd() const {
        for (const auto& l : lines) {
            // The end of the first line that has one; a file of one unended line also gets LF.
            if (!l.end.empty()) return l.end;
        }
        return "\n";
    }

    Line makeLine(std::string text) const {
        Line line;
        line.text = std::move(text);
        line.end = lineEnd();
        classify(line, false);
        return line;
    }

    std::string text() const {
        std::string out;
        for (const auto& l : lines)
            out += l.text + l.end;
        return out;
    }

    std::vector<Line> lines;
};

std::string unquote(const std::string& v) {
    // Only matching quotes at both ends are removed: 'x' gives x, "x' stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

bool validSection(std::string_view s) {
    // A ']' or line break would end or split the header line it makes.
    return !trim(s).empty() && s.find_first_of("]\r\n") == std::string_view::npos;
}

bool validKey(std::string_view k) {
    const auto t = trim(k);
    // A leading '[' or ';' would read back as a header or comment, and '=' would split the name.
    return !t.empty() && t.front() != '[' && t.front() != ';' &&
           k.find_first_of("=\r\n") == std::string_view::npos;
}

// Adds or replaces a key, adding the section at the end when it is new.
void setKey(Document& doc, std::string_view section, std::string_view key,
            const std::string& value) {
    if (const auto at = doc.findKey(section, key)) {
        Line& line = doc.lines[*at];
        // The stored name keeps its spelling; the spacing around '=' in the old line is not kept.
        line.text = line.name + "=" + value;
        line.value = std::string(trim(value));
        return;
    }
    const Line keyLine = doc.makeLine(std::string(trim(key)) + "=" + value);
    if (const auto range = doc.findSection(section)) {
        // After the section's last non-blank line, so blank separators stay below it.
        std::size_t insertAt = range->first;
        for (std::size_t i = range->first; i < range->second; ++i) {
            if (!trim(doc.lines[i].text).empty()) insertAt = i + 1;
        }
        // The line before, if it was the file's unended last line, gets an end first, or the new
        // key would join it.
        if (insertAt > 0 && doc.lines[insertAt - 1].end.empty()) {
            doc.lines[insertAt - 1].end = doc.lineEnd();
        }
        doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), keyLine);
        return;
    }
    if (!doc.lines.empty()) {
        if (doc.lines.back().end.empty()) doc.lines.back().end = doc.lineEnd();
        // A blank line goes before the new header unless the last line is already blank.
        if (!trim(doc.lines.back().text).empty()) doc.lines.push_back(doc.makeLine(""));
    }
    doc.lines.push_back(doc.makeLine("[" + std::string(trim(section)) + "]"));
    doc.lines.push_back(keyLine);
}

}  // namespace profile

using profile::Document;
using profile::Line;
using profile::LineKind;

struct ProfileFile::Held {
    Document doc;
    // Counts nested hold() calls; the copy goes at the release that brings it to zero.
    int depth = 1;
    bool dirty = false;
    // Set when the file exists and could not be read: nothing may be written.
    std::string unreadable;
};

ProfileFile::ProfileFile(std::filesystem::path path) : path_(std::move(path)) {}

ProfileFile::~ProfileFile() = default;
ProfileFile::ProfileFile(ProfileFile&&) noexcept = default;
ProfileFile& ProfileFile::operator=(ProfileFile&&) noexcept = default;

// The lines to read: the held copy, or the file as it is now. A file that
// cannot be read reads as empty, and says why.
const Document& ProfileFile::lines(Document& scratch) const {
    // Held: the copy, with any unsaved edits. Otherwise the file is read again at every call.
    if (held_) return held_->doc;
    std::string reason;
    const auto bytes = profile::readWhole(path_, reason);
    if (!bytes) lastError_ = "cannot read " + path_.string() + ": " + reason;
    scratch = Document::parse(bytes.value_or(""));
    return scratch;
}

// Applies a change to the lines and writes them, or keeps them for
// release() while held. A file that exists and cannot be read is never
// written: what it holds would be lost.
bool ProfileFile::change(const std::function<bool(Document&)>& edit) {
    lastError_.clear();
    Document scratch;
    // Edits go to the held copy, or to a fresh scratch parse that is saved at once.
    Document* doc = held_ ? &held_->doc : &scratch;
    std::string reason;
    if (held_ && !held_->unreadable.empty()) reason = held_->unreadable;
    if (!held_) {
        const auto bytes = profile::readWhole(path_, reason);
        if (bytes) scratch = Document::parse(*bytes);
    }
    // A reason means the file exists but could not be read, now or when it was held.
    if (!reason.empty()) {
        lastError_ = "cannot read " + path_.string() + ": " + reason + "; nothing is written to it";
        return false;
    }
    // An edit that changes nothing returns false and nothing is written; the call still succeeds.
    if (!edit(*doc)) return true;
    if (held_) {
        held_->dirty = true;
        return true;
    }
    return save(*doc);
}

bool ProfileFile::save(const Document& doc) {
    // replaceFileContents gives the empty text on success, else why it failed.
    const std::string reason = replaceFileContents(path_, doc.text());
    if (reason.empty()) return true;
    lastError_ = "cannot write " + path_.string() + ": " + reason;
    return false;
}

void ProfileFile::hold() {
    if (held_) {
        ++held_->depth;
        return;
    }
    held_ = std::make_unique<Held>();
    std::string reason;
    const auto bytes = profile::readWhole(path_, reason);
    if (bytes) {
        held_->doc = Document::parse(*bytes);
    } else {
        // The copy stays empty and marked unreadable, so every change refuses until release.
        held_->unreadable = reason;
    }
}

bool ProfileFile::release() {
    if (!held_ || --held_->depth > 0) return true;
    // held_ is emptied before saving, so reads after this go to the file even if the save fails.
    const std::unique_ptr<Held> held = std::move(held_);
    lastError_.clear();
    return !held->dirty || save(held->doc);
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize) const {
    Document scratch;
    const Document& doc = lines(scratch);
    const auto at = doc.findKey(section, key);
    std::string value =
        at ? profile::unquote(doc.lines[*at].value) : std::string(profile::trim(defaultValue));
    // Like a fixed buffer with room for its terminator: bufferSize 8 keeps 7 characters; 0 keeps
    // all.
    if (bufferSize > 0 && value.size() > bufferSize - 1) value.resize(bufferSize - 1);
    return value;
}

int ProfileFile::readInt(std::string_view section, std::string_view key, int defaultValue) const {
    const std::string text = readString(section, key);
    if (text.empty()) return defaultValue;
    std::size_t i = 0;
    bool negative = false;
    // One optional sign, then digits up to the first other character: "12abc" gives 12, and "abc"
    // or "-" gives 0, not the default.
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Capped at 2^31 so it cannot overflow: "-2147483648" gives INT32_MIN, "99999999999" gives
        // INT32_MAX.
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 31);
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

bool ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    lastError_.clear();
    if (!profile::validSection(section) || !profile::validKey(key)) return false;
    std::string clean(value);
    // Line breaks become spaces so the value stays on its one line.
    std::replace_if(
        clean.begin(), clean.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return change([&](Document& doc) {
        profile::setKey(doc, section, key, clean);
        return true;
    });
}

bool ProfileFile::deleteKey(std::string_view section, std::string_view key) {
    return change([&](Document& doc) {
        const auto at = doc.findKey(section, key);
        // No such key: false, so nothing is written and the call returns true.
        if (!at) return false;
        doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(*at));
        return true;
    });
}

bool ProfileFile::deleteSection(std::string_view section) {
    return change([&](Document& doc) {
        const auto range = doc.findSection(section);
        if (!range) return false;
        // From the header, one before the range, to the next header; only the first section of
        // that name goes.
        doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(range->first - 1),
                        doc.lines.begin() + static_cast<std::ptrdiff_t>(range->second));
        return true;
    });
}

std::vector<std::string> ProfileFile::sectionNames() const {
    Document scratch;
    std::vector<std::string> names;
    for (const auto& l : lines(scratch).lines) {
        // Duplicates included, in file order.
        if (l.kind == LineKind::Section) names.push_back(l.name);
    }
    return names;
}

std::vector<std::string> ProfileFile::keyNames(std::string_view section) const {
    Document scratch;
    const Document& doc = lines(scratch);
    std::vector<std::string> names;
    if (const auto range = doc.findSection(section)) {
        for (std::size_t i = range->first; i < range->second; ++i) {
            if (doc.lines[i].kind == LineKind::Key) names.push_back(doc.lines[i].name);
        }
    }
    return names;
}

}  // namespace kolt
