/*
 * Keeps one network door's Allowed Senders list and throttles its refusal reports. configure sets
 * the list as the door opens, and admit checks each sender. tell writes to the console and
 * tellAction to the monitor; both also write to the trace window's receive pane when it is on.
 */
#include "hub/core/DoorGuard.h"

namespace kolt {

void DoorGuard::configure(const std::string& text,
                          const std::vector<InterfaceAddress>& interfaces) {
    // Empty text, or only spaces and tabs, selects the door's default list.
    if (text.find_first_not_of(" \t") == std::string::npos) {
        senders_ = default_ == Default::Anyone ? SenderList::anySender()
                                               : SenderList::stationDefault(interfaces);
        return;
    }
    std::string error;
    if (const auto list = SenderList::parse(text, &error)) {
        senders_ = *list;
        return;
    }
    senders_ = *SenderList::parse("127.0.0.0/8, ::1");
    tell(door_ + ": Allowed Senders: " + error + "; only this machine is let in");
}

bool DoorGuard::admit(const std::string& sender, std::string_view what) {
    if (senders_.allows(sender)) return true;
    const std::int64_t now = clock_.elapsedMs();
    // A new minute starts only when a refusal arrives after the last minute ended, so the sum of
    // untold refusals waits for such a refusal.
    if (now - minuteStart_ >= DropTally::kTellEveryMs) {
        if (untoldThisMinute_ > 0) {
            tell(door_ + ": refused " + std::to_string(untoldThisMinute_) +
                 " more from other senders (not in Allowed Senders)");
        }
        minuteStart_ = now;
        toldThisMinute_ = 0;
        untoldThisMinute_ = 0;
    }
    const auto count = tally_.drop(sender, now);
    if (!count) return false;
    // Only ten senders are named a minute. With twelve senders due in one minute, ten are named,
    // and the counts of the other two are summed into the next minute's report.
    if (toldThisMinute_ >= kTellsAMinute) {
        untoldThisMinute_ += *count;
        return false;
    }
    ++toldThisMinute_;
    tell(door_ + ": refused " + std::to_string(*count) + " " + std::string(what) +
         (*count == 1 ? "" : "s") + " from " + sender + " (not in Allowed Senders)");
    return false;
}

void DoorGuard::tellAction(const std::string& action, const std::string& sender) {
    const std::string text = door_ + ": " + action + " from " + sender;
    trace_.logToMonitor(text);
    if (trace_.traceWindowOn) trace_.window().txtRX.append(text, clock_.localNow());
}

void DoorGuard::tell(const std::string& text) {
    trace_.tellOperator(text);
    if (trace_.traceWindowOn) trace_.window().txtRX.append(text, clock_.localNow());
}

}  // namespace kolt
