#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <filesystem>
#include <string>

#include "platform/PortDirectory.h"
#include "platform/VirtualPort.h"
#include "platform/qt/QtSupport.h"
#include "platform/qt/VirtualPortLink.h"

namespace kolt {

// The virtual port as a pseudo-terminal whose slave is linked under the
// port's name in the port directory ("COM7": <dir>/com7), which any program,
// native or under Wine, opens. Packet mode with EXTPROC makes the master hear
// of the other program's line settings. The master reports a hang-up exactly
// while no program has the slave open, which says whether the port is open;
// the kernel's notices of opens, writes and closes on the slave (inotify)
// say when to look, so whatever a program writes is read as it arrives, also
// from one that writes and closes at once, and nothing polls while nobody
// is there. The link is kept by a VirtualPortLink: locked while the port
// exists, made again when it is removed. A pty keeps its line at 8 bits
// without parity, so those two always read so; the baud rate, stop bits, flow
// control, special characters and read timer are the other program's own.
class PtyVirtualPort : public VirtualPort {
  public:
    // The most received bytes held unread; past it the other program waits.
    static constexpr std::size_t kMaxBuffered = 64 * 1024;
    // Where the kernel gives no notices: how often to look for a program.
    static constexpr int kFallbackWatchMs = 20;

    explicit PtyVirtualPort(PortDirectory directory);
    ~PtyVirtualPort() override;
    PtyVirtualPort(const PtyVirtualPort&) = delete;
    PtyVirtualPort& operator=(const PtyVirtualPort&) = delete;

    void setPortDirectory(const PortDirectory& directory) override { directory_ = directory; }
    bool create(std::string_view name) override;
    std::string lastError() const override { return lastError_; }
    bool remove() override;
    void reset() override;
    int waitingCount() const override { return static_cast<int>(buffer_.size()); }
    int read(char* buffer, int count) override;
    int write(const char* buffer, int count) override;
    void setEventHandlers(VirtualPortEvents events) override { events_ = std::move(events); }

    // The link other programs open; empty without a port.
    const std::filesystem::path& linkPath() const { return link_.path(); }

  private:
    void watchSlave();
    void closePty();
    void wake();
    bool programsHaveIt() const;
    void dropNotices() const;
    bool readMaster();
    void flushSlaveInput() const;
    void peerOpened();
    void peerClosed();
    void checkLine();
    void resumeReading();

    PortDirectory directory_;
    int master_ = -1;
    int notices_ = -1;
    std::string slavePath_;
    VirtualPortLink link_;
    std::string lastError_;
    std::string buffer_;
    bool peerOpen_ = false;
    VirtualLineState line_;
    QtOwned<QSocketNotifier> dataNotifier_;
    QtOwned<QSocketNotifier> noticeNotifier_;
    QtOwned<QTimer> fallbackWatch_{new QTimer};
    VirtualPortEvents events_;
    AliveToken token_;
};

}  // namespace kolt
