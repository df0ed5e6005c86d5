/*
 * Decides whether a comN name in a port folder is free for the hub's link, and what to do when
 * that link is found replaced. whyNameTaken checks a name before the link is made; lookAtName
 * classifies what stands there later, and actOnName turns that into a put-back flag and a notice.
 * Wine prefixes get their own advice, since Wine recreates its comN links to /dev/ttyS devices at
 * each start; insideWinePrefix detects them by path and by resolved path.
 */
#include "platform/PortLinkRules.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

namespace kolt {

namespace {

// What a name in the port folder is when it is not a link.
const char* kindOf(std::filesystem::file_type type) {
    // Any type not listed, including unknown ones, is reported as a pipe or socket.
    switch (type) {
        case std::filesystem::file_type::regular:
            return "a file";
        case std::filesystem::file_type::directory:
            return "a folder";
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
            return "a device";
        default:
            return "a pipe or socket";
    }
}

// A prefix is recognised by a system.reg file beside a dosdevices folder; any error makes the
// checks false.
bool isWinePrefix(const std::filesystem::path& folder) {
    std::error_code ec;
    return std::filesystem::is_regular_file(folder / "system.reg", ec) &&
           std::filesystem::is_directory(folder / "dosdevices", ec);
}

// Of an absolute path: it or a folder above it.
bool underAWinePrefix(std::filesystem::path folder) {
    // Walks up to the root, where has_relative_path is false; e.g. /home/u/.wine/dosdevices
    // matches by name at once, and /home/u/.wine/x matches one step up if /home/u/.wine holds
    // system.reg and dosdevices.
    for (;;) {
        if (folder.filename() == "dosdevices" || isWinePrefix(folder)) return true;
        if (!folder.has_relative_path()) return false;
        folder = folder.parent_path();
    }
}

// "COM7" of ".../com7".
std::string comName(const std::filesystem::path& link) {
    std::string name = link.filename().string();
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The way out of Wine's links: Wine takes the name at its next start whatever
// the hub does, unless its registry maps the name somewhere Wine leaves alone.
std::string wineWayOut(const std::string& name) {
    // The digits after "COM", e.g. "7" of "COM7", name the target com7 in the registry command.
    std::string number = name.substr(3);
    return "give the hub's virtual port a port folder of its own (--port-dir DIR, or [Ports] "
           "Directory; the controller's links move with it, so link the unit's port there too) "
           "and map " +
           name +
           " there in Wine's registry, then let Wine start again: wine reg add "
           "'HKLM\\Software\\Wine\\Ports' /v " +
           name + " /t REG_SZ /d DIR/com" + number + " /f; wineserver -k";
}

}  // namespace

bool insideWinePrefix(const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(folder, ec);
    if (ec) return false;
    // The lexical path is tried first; weakly_canonical then resolves links in the part that
    // exists.
    if (underAWinePrefix(absolute.lexically_normal())) return true;
    // Reached through a link of the operator's, say ~/winecom for the prefix's dosdevices.
    const auto real = std::filesystem::weakly_canonical(absolute, ec);
    return !ec && underAWinePrefix(real);
}

std::string whyNameTaken(const std::filesystem::path& link, int number) {
    const std::string name = "COM" + std::to_string(number);
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(link, ec);
    // Nothing there is checked before the error, so a missing name counts as free.
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (ec) return "cannot look at " + link.string() + ": " + ec.message();
    const std::string taken = name + " is taken: " + link.string();
    if (!std::filesystem::is_symlink(status)) {
        return taken + " is " + kindOf(status.type()) + ", not a link. Choose another COM number.";
    }
    const std::string target = std::filesystem::read_symlink(link, ec).string();
    // exists follows the link, so there tells whether its target is present now.
    const bool there = std::filesystem::exists(link, ec);
    const std::string unreachable = ec      ? " (" + ec.message() + ")"
                                    : there ? ""
                                            : ", which is not there now";
    // Free only when the pseudo-terminal is gone and nothing went wrong looking; the link is then
    // made over it.
    if (!there && !ec && target.starts_with("/dev/pts/")) return {};
    if (target.starts_with("/dev/ttyS") && insideWinePrefix(link.parent_path())) {
        return taken + " links to " + target +
               " (a link Wine makes again at every start, for a real serial port). Choose another "
               "COM number, or " +
               wineWayOut(name);
    }
    if (target.starts_with("/dev/pts/") && there) {
        return taken + " links to " + target +
               ", a pseudo-terminal another program has made. Choose another COM number.";
    }
    return taken + " links to " + target + unreachable +
           ". Choose another COM number, or remove the link if nothing needs it.";
}

NameInPlace lookAtName(const std::filesystem::path& link, const std::string& slave) {
    using Kind = NameInPlace::Kind;
    NameInPlace seen;
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(link, ec);
    if (status.type() == std::filesystem::file_type::not_found) return seen;
    if (ec) return {Kind::Unreadable, {}, ec.message()};
    if (!std::filesystem::is_symlink(status)) return {Kind::NotALink, {}, kindOf(status.type())};
    seen.target = std::filesystem::read_symlink(link, ec).string();
    if (ec) return {Kind::Unreadable, {}, ec.message()};
    // Exact text match with the slave path; any other target, even one resolving to the same
    // device, is not Ours.
    if (seen.target == slave) {
        seen.kind = Kind::Ours;
        return seen;
    }
    struct stat there {};
    // stat follows the link: success means the target is there, ENOENT or ENOTDIR that it is not.
    if (::stat(link.c_str(), &there) == 0) {
        seen.kind = Kind::LiveLink;
    } else if (errno == ENOENT || errno == ENOTDIR) {
        seen.kind = Kind::DeadLink;
    } else {
        // A loop or a folder it may not enter: somebody's all the same.
        seen.kind = Kind::LiveLink;
        seen.detail = std::strerror(errno);
    }
    return seen;
}

NameAction actOnName(const std::filesystem::path& link, const NameInPlace& seen) {
    using Kind = NameInPlace::Kind;
    const std::string ours = "The virtual port's link " + link.string();
    const std::string leftAlone =
        "; it is left as it is, and the hub's link is made again once "
        "that is gone.";
    // Missing and DeadLink are put back and reported each time; the others are left alone and
    // marked tellOnce, so they are told when they change.
    switch (seen.kind) {
        case Kind::Ours:
            return {};
        case Kind::Missing:
            return {true, ours + " was removed; it is made again.", false};
        case Kind::DeadLink:
            return {true,
                    ours + " was replaced by a link to " + seen.target +
                        ", which is not there; the hub's link is put back.",
                    false};
        case Kind::LiveLink: {
            std::string text = ours + " was replaced by a link to " + seen.target;
            if (!seen.detail.empty()) text += " (" + seen.detail + ")";
            // The Wine case uses the link's own name, e.g. COM7 for .../com7, in the advice.
            if (seen.target.starts_with("/dev/ttyS") && insideWinePrefix(link.parent_path())) {
                return {false,
                        text + ", which Wine makes at every start for a real serial port" +
                            leftAlone + " Programs under Wine that open " + comName(link) +
                            " now get that port. To keep the name, " + wineWayOut(comName(link)) +
                            ".",
                        true};
            }
            return {false, text + leftAlone, true};
        }
        case Kind::NotALink:
            return {false, ours + " was replaced by " + seen.detail + leftAlone, true};
        case Kind::Unreadable:
            return {false, ours + " cannot be looked at: " + seen.detail + ".", true};
    }
    // Reached only for a kind value outside the enumeration.
    return {};
}

}  // namespace kolt
