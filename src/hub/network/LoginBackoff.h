#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace kolt {

// The control server's answer to password guessing: after kFreeFailures
// failed logins from one address, that address waits before its input is
// read again, 1 s at first, doubling with each further failure up to a
// minute; a correct login forgets it. Addresses are forgotten an hour after
// their last failure, and the oldest first beyond a bound, so forged
// addresses cannot grow it.
class LoginBackoff {
  public:
    static constexpr int kFreeFailures = 3;
    static constexpr std::int64_t kFirstWaitMs = 1000;
    static constexpr std::int64_t kLongestWaitMs = 60'000;
    static constexpr std::int64_t kForgetAfterMs = 3'600'000;
    static constexpr std::size_t kMaxAddresses = 4096;

    // A failed login; the wait it sets from now (0 while still free).
    std::int64_t failed(const std::string& address, std::int64_t nowMs);
    void succeeded(const std::string& address) { addresses_.erase(address); }
    // How long the address must still wait before it is read.
    std::int64_t waitLeft(const std::string& address, std::int64_t nowMs) const;
    int failures(const std::string& address) const;
    std::size_t size() const { return addresses_.size(); }

  private:
    struct Address {
        int failures = 0;
        std::int64_t waitMs = 0;
        std::int64_t lastFailureMs = 0;
        std::int64_t untilMs = 0;
    };
    void makeRoom(std::int64_t nowMs);
    std::map<std::string, Address> addresses_;
};

}  // namespace kolt
