#pragma once

#include <filesystem>
#include <string>

namespace kolt {

// What the virtual port's name comN in its port folder may be taken for, and
// what the hub does when somebody replaces its link there while it runs. The
// filesystem is only looked at here; the watching is the platform's.

// Whether a port folder lies in a Wine prefix (the prefix's dosdevices, or any
// folder under a prefix, reached by whatever path), where Wine makes its own
// comN links to the machine's serial ports at every start.
bool insideWinePrefix(const std::filesystem::path& folder);

// Empty when the port may be made under this link: nothing is there, or a
// link to a pseudo-terminal that has gone (a hub that crashed left it).
// Anything else is somebody's, and the text says whose and the way out.
std::string whyNameTaken(const std::filesystem::path& link, int number);

// What stands at the link's place now.
struct NameInPlace {
    enum class Kind {
        Ours,        // the hub's link to its slave
        Missing,     // nothing
        DeadLink,    // a link to something that is not there
        LiveLink,    // a link to something that is there, or that cannot be reached
        NotALink,    // a file, a folder, a device...
        Unreadable,  // cannot be looked at
    };
    Kind kind = Kind::Missing;
    std::string target;  // of a link
    std::string detail;  // what a NotALink is; why a link or the name cannot be reached
};
NameInPlace lookAtName(const std::filesystem::path& link, const std::string& slave);

// What the hub does about it: put its link back, and what it tells the
// operator (nothing while the link is its own). A notice with tellOnce is a
// state that may stay: told when it changes, not at every look.
struct NameAction {
    bool putBack = false;
    std::string notice;
    bool tellOnce = false;
};
NameAction actOnName(const std::filesystem::path& link, const NameInPlace& seen);

}  // namespace kolt
