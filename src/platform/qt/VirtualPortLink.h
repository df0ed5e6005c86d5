#pragma once

#include <QSocketNotifier>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/PortDirectory.h"
#include "platform/qt/QtSupport.h"

namespace kolt {

// The name a virtual port is known by: the link <dir>/comN to its slave, and
// beside it the lock file <dir>/.comN.lock, held (flock) while the port exists
// and holding the hub's pid and the slave it linked. A lock held elsewhere is
// a running hub's port. A lock nobody holds whose record names the slave the
// link still points to is a dead hub's link: it is replaced, whatever that
// pseudo-terminal is now. While the port exists its folder is watched
// (inotify, on the event loop: nothing runs while nothing changes), and what
// becomes of the link is decided by actOnName: put back when it is removed or
// replaced by a dead link, left to whoever put something else there.
class VirtualPortLink {
  public:
    VirtualPortLink() = default;
    ~VirtualPortLink();
    VirtualPortLink(const VirtualPortLink&) = delete;
    VirtualPortLink& operator=(const VirtualPortLink&) = delete;

    // Takes port number n of the folder for this port: makes the folder,
    // takes the lock and checks the name. Empty when the name is ours to
    // link; otherwise why not, in words an operator can act on.
    std::string claim(const PortDirectory& directory, int number);
    // Links the claimed name to the slave and starts watching it. Empty, or
    // why the link could not be made (the claim is then given up).
    std::string make(const std::string& slave);
    // Our link removed, the lock let go and its file removed.
    void release();

    // The link other programs open; empty without a claim.
    const std::filesystem::path& path() const { return link_; }

    // What became of the link while the port exists, for the operator.
    std::function<void(const std::string& text)> onNotice;

  private:
    void writeRecord() const;
    bool lockIsAtItsPath() const;
    void dropLock();
    void watchFolder();
    void folderChanged();
    void keepFolder();
    void keepLock();
    void keepLink();
    void tellOnce(std::string& told, const std::string& text);

    std::filesystem::path link_;
    std::filesystem::path lockPath_;
    std::string slave_;
    int lock_ = -1;
    int watch_ = -1;
    int folderWatch_ = -1;
    QtOwned<QSocketNotifier> watchNotifier_;
    // The last trouble told of each, so that a state that stays is told once.
    std::string toldLink_;
    std::string toldLock_;
};

}  // namespace kolt
