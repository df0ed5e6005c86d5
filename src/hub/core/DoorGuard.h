#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hub/core/SenderList.h"
#include "hub/core/TraceLog.h"
#include "platform/EventLoop.h"
#include "platform/Network.h"

namespace kolt {

// A network door's watch: who may use it ("Allowed Senders"), what it
// keeps out (counted, and told once a minute per sender), and who each
// turn it carries out came from.
class DoorGuard {
  public:
    // What an empty "Allowed Senders" means for the door.
    enum class Default {
        Station,  // loopback and the networks of the machine's interfaces
        Anyone,   // a door its password guards
    };

    DoorGuard(std::string door, Default fallback, TraceLog& trace)
        : door_(std::move(door)), default_(fallback), clock_(trace.clock()), trace_(trace) {}

    // The stored text, read as the door opens; a list that cannot be read
    // lets in this machine only, and says so.
    void configure(const std::string& text, const std::vector<InterfaceAddress>& interfaces);
    const SenderList& senders() const { return senders_; }
    const std::string& door() const { return door_; }

    // "datagram" or "connection" from a sender: true when it may pass.
    bool admit(const std::string& sender, std::string_view what);
    std::uint64_t dropped() const { return tally_.total(); }

    // A turn or stop carried out, with its sender, on the monitor and the trace.
    void tellAction(const std::string& action, const std::string& sender);
    // Something of the door the operator must hear of: also on the console.
    void tell(const std::string& text);

  private:
    std::string door_;
    Default default_;
    const EventLoop& clock_;
    TraceLog& trace_;
    SenderList senders_ = SenderList::anySender();
    DropTally tally_;
    // Forged sources may be many: at most kTellsAMinute senders are named a
    // minute, the rest summed up when the minute is over.
    static constexpr int kTellsAMinute = 10;
    std::int64_t minuteStart_ = 0;
    int toldThisMinute_ = 0;
    std::uint64_t untoldThisMinute_ = 0;
};

}  // namespace kolt
