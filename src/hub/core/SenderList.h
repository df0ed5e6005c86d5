#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Network.h"

namespace kolt {

// An IPv4 or IPv6 address as bytes; an IPv4-mapped IPv6 address is its IPv4
// address, so a dual-stack socket's peer matches an IPv4 entry.
struct IpAddress {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t size() const { return v6 ? 16 : 4; }
    friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

// Dotted IPv4 or IPv6 text; an IPv6 zone ("%eth0") is dropped.
std::optional<IpAddress> parseIpAddress(std::string_view text);
std::string ipAddressText(const IpAddress& address);
bool isLoopback(const IpAddress& address);

// One entry of a door's "Allowed Senders": an address, or a network as
// address and prefix length.
struct SenderRule {
    IpAddress network;
    int prefix = 32;
    bool contains(const IpAddress& address) const;
    std::string text() const;
};

// Who may use a door: any sender, or those the rules name.
class SenderList {
  public:
    static SenderList anySender();
    // Loopback, and the networks of the machine's own interfaces: the
    // station's LAN, never what is routed in from elsewhere.
    static SenderList stationDefault(const std::vector<InterfaceAddress>& interfaces);
    // "127.0.0.1, 192.168.1.0/24, ::1", blanks or commas between entries;
    // "any" or "*" for any sender. Nothing when an entry is not an address,
    // with the entries in error.
    static std::optional<SenderList> parse(std::string_view text, std::string* error = nullptr);

    // A source that is no single machine (a broadcast, multicast or unset
    // address) is refused whatever the list says: only a forged packet
    // carries one.
    bool allows(std::string_view address) const;
    bool any() const { return any_; }
    const std::vector<SenderRule>& rules() const { return rules_; }
    // The list as the settings and the console write it.
    std::string text() const;

  private:
    void add(SenderRule rule);
    bool any_ = false;
    std::vector<SenderRule> rules_;
};

// The drops of one door, told at most once a minute per sender, with how
// many were dropped since it was last told. Senders are forgotten oldest
// first beyond a bound, so a flood of forged addresses cannot grow it.
class DropTally {
  public:
    static constexpr std::int64_t kTellEveryMs = 60'000;
    static constexpr std::size_t kMaxSenders = 1024;

    // One drop from a sender; the count to tell now, or nothing.
    std::optional<std::uint64_t> drop(const std::string& sender, std::int64_t nowMs);
    std::uint64_t total() const { return total_; }
    std::size_t senders() const { return senders_.size(); }

  private:
    struct Sender {
        std::uint64_t untold = 0;
        std::int64_t toldAt = 0;
    };
    std::map<std::string, Sender> senders_;
    std::uint64_t total_ = 0;
};

}  // namespace kolt
