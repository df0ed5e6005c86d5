/*
 * Plays the other end of a virtual port for tests. The hub's calls are logged in calls. Bytes the
 * test sends as the peer wait in input_ until read. Peer actions raise the events the hub
 * registered.
 */
#include "platform/fake/FakeVirtualPort.h"

#include <algorithm>

#include "common/Events.h"

namespace kolt {

bool FakeVirtualPort::create(std::string_view portName) {
    calls.push_back("create " + std::string(portName));
    lastError_.clear();
    // A refused create keeps the previous name and leaves lastError set to refusalReason.
    if (refusedNames.count(std::string(portName))) {
        lastError_ = refusalReason;
        return false;
    }
    name = portName;
    return true;
}

bool FakeVirtualPort::remove() {
    calls.emplace_back("remove");
    if (refuseRemove || name.empty()) return false;
    name.clear();
    return true;
}

void FakeVirtualPort::reset() {
    calls.emplace_back("reset");
    input_.clear();
}

int FakeVirtualPort::read(char* buffer, int count) {
    ++readCalls;
    fireEvent(onRead);
    // onRead runs before the count is taken, so input it adds is returned by this same read.
    const int n = std::min(count, waitingCount());
    std::copy_n(input_.begin(), n, buffer);
    input_.erase(0, static_cast<std::size_t>(n));
    return n;
}

int FakeVirtualPort::write(const char* buffer, int count) {
    written.append(buffer, static_cast<std::size_t>(count));
    return count;
}

void FakeVirtualPort::peerSends(const std::string& bytes) {
    input_ += bytes;
    fireEvent(events_.dataArrived, static_cast<int>(bytes.size()));
}

void FakeVirtualPort::peerOpens() {
    fireEvent(events_.openChanged, true);
}

void FakeVirtualPort::peerCloses() {
    fireEvent(events_.openChanged, false);
}

void FakeVirtualPort::peerSetsLine(const VirtualLineState& line) {
    const VirtualLineState before = line_;
    line_ = line;
    reportLineChanges(before, line_, events_);
}

}  // namespace kolt
