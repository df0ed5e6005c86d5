#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/Events.h"
#include "platform/VirtualPort.h"

namespace kolt {

// The virtual port for tests: the test plays the other program, which opens
// and closes the port, sets its line and sends bytes; what the hub wrote
// collects in written.
class FakeVirtualPort : public VirtualPort {
  public:
    void setPortDirectory(const PortDirectory& directory) override {
        portDirectory = directory.directory();
    }
    bool create(std::string_view name) override;
    std::string lastError() const override { return lastError_; }
    bool remove() override;
    void reset() override;
    int waitingCount() const override { return static_cast<int>(input_.size()); }
    int read(char* buffer, int count) override;
    int write(const char* buffer, int count) override;
    void setEventHandlers(VirtualPortEvents events) override { events_ = std::move(events); }

    // The other program's side.
    void peerSends(const std::string& bytes);
    void peerOpens();
    void peerCloses();
    void peerSetsLine(const VirtualLineState& line);
    void peerSetsRts(bool on) { fireEvent(events_.rtsChanged, on); }
    void peerSetsDtr(bool on) { fireEvent(events_.dtrChanged, on); }
    // The machine's side: what became of the port's link.
    void linkNotice(const std::string& text) { fireEvent(events_.linkNotice, text); }

    // Names whose create fails, the reason it gives, and whether a remove fails.
    std::set<std::string> refusedNames;
    std::string refusalReason;
    bool refuseRemove = false;

    std::filesystem::path portDirectory;
    std::string name;  // empty: no port
    std::string written;
    std::vector<std::string> calls;  // "create COM5", "remove", "reset"
    int readCalls = 0;
    // Runs at every read, as the time a slow machine takes would.
    std::function<void()> onRead;

  private:
    std::string input_;
    std::string lastError_;
    VirtualLineState line_;
    VirtualPortEvents events_;
};

}  // namespace kolt
