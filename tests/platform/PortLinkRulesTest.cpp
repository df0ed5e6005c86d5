/*
 * Checks the rules for names of virtual serial port links. insideWinePrefix tells whether a folder
 * lies within a Wine prefix, and whyNameTaken explains a link that already holds a COM name.
 * lookAtName classifies whatever now sits at the hub's link, and actOnName decides whether to put
 * the link back and what notice to give. Every case runs in a temporary folder with a prefix built
 * by makePrefix. Expected texts write "@" for the link path, which is replaced by the real path
 * before comparing.
 */
#include "platform/PortLinkRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "support/TempDir.h"

namespace kolt {
namespace {

namespace fs = std::filesystem;

// A Wine prefix as wineboot leaves it, in so far as it tells one.
void makePrefix(const fs::path& prefix) {
    // insideWinePrefix tells a prefix by what is in it, and these are the marks these tests rely
    // on: dosdevices, drive_c and a system.reg with a header line.
    fs::create_directories(prefix / "dosdevices");
    fs::create_directories(prefix / "drive_c");
    test::writeFile(prefix / "system.reg", "WINE REGISTRY Version 2\n");
}

// From the cases: a folder counts if it, or a folder above it, is such a prefix, even when that
// folder does not exist yet or is reached through a link. A folder named dosdevices counts alone,
// but a folder holding only system.reg does not.
TEST(PortLinkRulesTest, AFolderIsInAWinePrefixByWhatItIsNotByItsName) {
    test::TempDir dir;
    makePrefix(dir / "prefix");
    fs::create_directories(dir / "ports");
    // half has a dosdevices folder and nothing else that marks a prefix.
    fs::create_directories(dir / "half/dosdevices");
    fs::create_directories(dir / "registry only");
    test::writeFile(dir / "registry only/system.reg", "");
    // Both links lead into the prefix under names that say nothing of it, so the test depends on
    // links being resolved.
    fs::create_directory_symlink(dir / "prefix/dosdevices", dir / "wine com");
    fs::create_directory_symlink(dir / "prefix", dir / "wine");
    struct Case {
        const char* folder;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"prefix/dosdevices", true},
        {"prefix/ports", true},              // a folder of the hub's own inside the prefix
        {"prefix/drive_c/com ports", true},  // not there yet
        {"prefix", true},
        {"wine com", true},  // the prefix's dosdevices under another name
        {"wine/ports", true},
        {"half/dosdevices", true},  // named as Wine names it, whatever is around it
        {"ports", false},
        {"registry only", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // An empty name gives the temporary folder itself, which lies outside the prefix.
        EXPECT_EQ(insideWinePrefix(dir / c.folder), c.inside);
    }
    EXPECT_FALSE(insideWinePrefix("/"));
}

// Wine's link to a serial port of the machine is told as Wine's wherever the
// port folder lies in a prefix, with the way out that survives Wine.
TEST(PortLinkRulesTest, AWineLinkInAnyFolderOfAPrefixGetsTheWineWayOut) {
    test::TempDir dir;
    makePrefix(dir / "prefix");
    // The same suffix follows the reason for every folder inside the prefix, whatever its name.
    const std::string wayOut =
        " (a link Wine makes again at every start, for a real serial port). Choose another COM "
        "number, or give the hub's virtual port a port folder of its own (--port-dir DIR, or "
        "[Ports] Directory; the controller's links move with it, so link the unit's port there "
        "too) and map COM3 there in Wine's registry, then let Wine start again: wine reg add "
        "'HKLM\\Software\\Wine\\Ports' /v COM3 /t REG_SZ /d DIR/com3 /f; wineserver -k";
    struct Case {
        const char* folder;
        std::string reason;  // "@" is the link
    };
    const std::vector<Case> cases = {
        {"prefix/dosdevices", "COM3 is taken: @ links to /dev/ttyS999" + wayOut},
        {"prefix/com ports", "COM3 is taken: @ links to /dev/ttyS999" + wayOut},
        {"ports",
         "COM3 is taken: @ links to /dev/ttyS999, which is not there now. Choose another COM "
         "number, or remove the link if nothing needs it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Each folder is made once per case. "ports" lies outside the prefix, so its reason
        // carries no Wine advice and instead says the target is missing.
        fs::create_directories(dir / c.folder);
        const auto link = dir / c.folder / "com3";
        // Whether the machine has the device or not.
        fs::create_symlink("/dev/ttyS999", link);
        std::string reason = c.reason;
        // Each reason holds a single "@", so replacing the first is enough.
        reason.replace(reason.find('@'), 1, link.string());
        EXPECT_EQ(whyNameTaken(link, 3), reason);
    }
}

// What the hub does when its link is changed under it while the port exists.
// "@" in a notice is the link.
TEST(PortLinkRulesTest, OnlyAGoneOrDeadLinkIsPutBackAndEveryChangeIsTold) {
    test::TempDir dir;
    makePrefix(dir / "prefix");
    fs::create_directories(dir / "ports");
    // The hub's own pseudo-terminal. A link to it is classed as Ours.
    const std::string slave = "/dev/pts/4242";
    using Make = std::function<void(const fs::path&)>;
    // The target is captured by value, so each maker keeps its own path after linkTo returns.
    auto linkTo = [](std::string target) -> Make {
        return [target](const fs::path& p) { fs::create_symlink(target, p); };
    };
    // A regular file, so "a file/com7" cannot resolve and a link to it is dead.
    test::writeFile(dir / "ports/a file", "");
    // The message for a link loop is taken from the library, so the expected notice matches the
    // system's own wording.
    const std::string loop =
        std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
    const std::string leftAlone =
        "; it is left as it is, and the hub's link is made again once that is gone.";
    struct Case {
        const char* what;
        const char* folder;
        Make make;
        NameInPlace::Kind kind;
        bool putBack;
        bool tellOnce;
        std::string notice;
    };
    using Kind = NameInPlace::Kind;
    // Missing and DeadLink are put back without a lasting notice. LiveLink and NotALink are left
    // as they are and told once. Ours needs nothing and says nothing. A link to itself counts as
    // live, and its loop error is shown in parentheses.
    const std::vector<Case> cases = {
        {"the hub's own link", "ports", linkTo(slave), Kind::Ours, false, false, ""},
        {"removed", "ports", [](const fs::path&) {}, Kind::Missing, true, false,
         "The virtual port's link @ was removed; it is made again."},
        {"a dead link", "ports", linkTo("/dev/pts/gone-long-ago"), Kind::DeadLink, true, false,
         "The virtual port's link @ was replaced by a link to /dev/pts/gone-long-ago, which is not "
         "there; the hub's link is put back."},
        {"a dead link through a file", "ports", linkTo("a file/com7"), Kind::DeadLink, true, false,
         "The virtual port's link @ was replaced by a link to a file/com7, which is not there; the "
         "hub's link is put back."},
        {"a live link", "ports", linkTo("/dev/null"), Kind::LiveLink, false, true,
         "The virtual port's link @ was replaced by a link to /dev/null" + leftAlone},
        {"a link to itself", "ports", [](const fs::path& p) { fs::create_symlink(p, p); },
         Kind::LiveLink, false, true,
         "The virtual port's link @ was replaced by a link to @ (" + loop + ")" + leftAlone},
        {"a file", "ports", [](const fs::path& p) { test::writeFile(p, "somebody's"); },
         Kind::NotALink, false, true,
         "The virtual port's link @ was replaced by a file" + leftAlone},
        {"a folder", "ports", [](const fs::path& p) { fs::create_directory(p); }, Kind::NotALink,
         false, true, "The virtual port's link @ was replaced by a folder" + leftAlone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto link = dir / c.folder / "com7";
        c.make(link);
        const NameInPlace seen = lookAtName(link, slave);
        EXPECT_EQ(seen.kind, c.kind);
        const NameAction action = actOnName(link, seen);
        EXPECT_EQ(action.putBack, c.putBack);
        EXPECT_EQ(action.tellOnce, c.tellOnce);
        std::string notice = c.notice;
        // Every "@" is replaced, because the self-link notice names the link twice.
        for (auto at = notice.find('@'); at != std::string::npos; at = notice.find('@'))
            notice.replace(at, 1, link.string());
        EXPECT_EQ(action.notice, notice);
        // Clears whatever the case made at com7, including a folder, so the next case starts with
        // the name free. Errors are ignored when nothing is there.
        std::error_code ignored;
        fs::remove_all(link, ignored);
    }
}

// Wine takes a name at its start with a link to a serial port of the machine,
// which the hub cannot win back: it says whose it is and the way out.
TEST(PortLinkRulesTest, WinesLinkOverTheHubsIsLeftWithTheWayOut) {
    test::TempDir dir;
    makePrefix(dir / "prefix");
    const auto link = dir / "prefix/dosdevices/com2";
    // seen is built by hand instead of by lookAtName, so /dev/ttyS0 need not exist on the machine.
    NameInPlace seen;
    seen.kind = NameInPlace::Kind::LiveLink;
    seen.target = "/dev/ttyS0";
    const NameAction action = actOnName(link, seen);
    EXPECT_FALSE(action.putBack);
    EXPECT_EQ(action.notice,
              "The virtual port's link " + link.string() +
                  " was replaced by a link to /dev/ttyS0, which Wine makes at every start for a "
                  "real serial port; it is left as it is, and the hub's link is made again once "
                  "that is gone. Programs under Wine that open COM2 now get that port. To keep the "
                  "name, give the hub's virtual port a port folder of its own (--port-dir DIR, or "
                  "[Ports] Directory; the controller's links move with it, so link the unit's port "
                  "there too) and map COM2 there in Wine's registry, then let Wine start again: "
                  "wine reg add 'HKLM\\Software\\Wine\\Ports' /v COM2 /t REG_SZ /d DIR/com2 /f; "
                  "wineserver -k.");
    // The same link outside a prefix is anybody's.
    EXPECT_EQ(actOnName(dir / "ports/com2", seen).notice,
              "The virtual port's link " + (dir / "ports/com2").string() +
                  " was replaced by a link to /dev/ttyS0; it is left as it is, and the hub's link "
                  "is made again once that is gone.");
}

}  // namespace
}  // namespace kolt
