/*
 * Counts failed logins per address in an ordered map and derives the wait each address must sit
 * out. failed restarts stale counts, inserts new addresses through makeRoom and sets the wait;
 * waitLeft and failures only read.
 */
#include "hub/network/LoginBackoff.h"

#include <algorithm>

namespace kolt {

std::int64_t LoginBackoff::failed(const std::string& address, std::int64_t nowMs) {
    auto it = addresses_.find(address);
    // An hour after the last failure the count starts over from nothing.
    if (it != addresses_.end() && nowMs - it->second.lastFailureMs >= kForgetAfterMs) {
        addresses_.erase(it);
        it = addresses_.end();
    }
    if (it == addresses_.end()) {
        makeRoom(nowMs);
        it = addresses_.emplace(address, Address{}).first;
    }
    Address& a = it->second;
    ++a.failures;
    a.lastFailureMs = nowMs;
    if (a.failures < kFreeFailures) return 0;
    // With three free failures, the third failure returns 1000, then 2000, 4000, 8000, 16000,
    // 32000, and from the ninth on the cap of 60000.
    a.waitMs = a.waitMs == 0 ? kFirstWaitMs : std::min(a.waitMs * 2, kLongestWaitMs);
    a.untilMs = nowMs + a.waitMs;
    return a.waitMs;
}

std::int64_t LoginBackoff::waitLeft(const std::string& address, std::int64_t nowMs) const {
    const auto it = addresses_.find(address);
    if (it == addresses_.end()) return 0;
    // Clamped at zero, so a wait already over reads as none.
    return std::max<std::int64_t>(0, it->second.untilMs - nowMs);
}

int LoginBackoff::failures(const std::string& address) const {
    const auto it = addresses_.find(address);
    return it == addresses_.end() ? 0 : it->second.failures;
}

void LoginBackoff::makeRoom(std::int64_t nowMs) {
    if (addresses_.size() < kMaxAddresses) return;
    // Stale entries go first; when the map is still full, the entry with the oldest last failure
    // is dropped, found by a linear scan.
    std::erase_if(addresses_, [nowMs](const auto& entry) {
        return nowMs - entry.second.lastFailureMs >= kForgetAfterMs;
    });
    if (addresses_.size() < kMaxAddresses) return;
    addresses_.erase(
        std::min_element(addresses_.begin(), addresses_.end(), [](const auto& a, const auto& b) {
            return a.second.lastFailureMs < b.second.lastFailureMs;
        }));
}

}  // namespace kolt
