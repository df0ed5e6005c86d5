/*
 * Decides which source addresses a door accepts. Address text is parsed into bytes, with
 * IPv4-mapped IPv6 addresses turned into IPv4, and each entry becomes a masked network rule kept
 * once in a SenderList. allows() refuses an address that is no single machine, accepts everything
 * when the list is "any", refuses the directed broadcast of any IPv4 rule's network, and otherwise
 * accepts an address that some rule contains. DropTally counts refused packets per sender and
 * reports a count at most once per interval, forgetting the sender told longest ago when it is
 * full.
 */
#include "hub/core/SenderList.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace kolt {

namespace {

// The first twelve bytes of an IPv4-mapped IPv6 address (::ffff:a.b.c.d); the last four hold the
// IPv4 address.
constexpr std::array<std::uint8_t, 12> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// Compares leading bits, most significant first. Addresses of different families never match, and
// zero bits gives true for any two of one family.
bool sameBits(const IpAddress& a, const IpAddress& b, int bits) {
    if (a.v6 != b.v6) return false;
    for (int i = 0; i < bits; ++i) {
        const int byte = i / 8;
        const int mask = 0x80 >> (i % 8);
        if ((a.bytes[static_cast<std::size_t>(byte)] & mask) !=
            (b.bytes[static_cast<std::size_t>(byte)] & mask))
            return false;
    }
    return true;
}

IpAddress masked(IpAddress a, int prefix) {
    for (int i = prefix; i < static_cast<int>(a.size()) * 8; ++i)
        a.bytes[static_cast<std::size_t>(i / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (i % 8)));
    return a;
}

// Broadcast, multicast and the unset address are never a sender's own.
bool noSingleMachine(const IpAddress& a) {
    // IPv6: multicast (first byte 0xff) or the unspecified address ::.
    if (a.v6) return a.bytes[0] == 0xff || a == IpAddress{true, {}};
    const std::uint32_t v = (std::uint32_t{a.bytes[0]} << 24) | (std::uint32_t{a.bytes[1]} << 16) |
                            (std::uint32_t{a.bytes[2]} << 8) | a.bytes[3];
    return v == 0 || v == 0xffffffffu || (v >> 28) == 0xe;
}

// The highest address of an IPv4 network of 4 addresses or more: its broadcast.
bool directedBroadcast(const SenderRule& rule, const IpAddress& a) {
    if (rule.network.v6 || rule.prefix > 30 || !rule.contains(a)) return false;
    for (int i = rule.prefix; i < 32; ++i) {
        if (!(a.bytes[static_cast<std::size_t>(i / 8)] & (0x80 >> (i % 8)))) return false;
    }
    return true;
}

}  // namespace

std::optional<IpAddress> parseIpAddress(std::string_view text) {
    // The zone is cut before inet_pton sees it; with no '%', find gives npos and the whole text is
    // kept.
    std::string plain(text.substr(0, text.find('%')));
    IpAddress a;
    if (::inet_pton(AF_INET, plain.c_str(), a.bytes.data()) == 1) return a;
    if (::inet_pton(AF_INET6, plain.c_str(), a.bytes.data()) != 1) return std::nullopt;
    a.v6 = true;
    // A mapped address is returned as IPv4 so that it matches IPv4 rules.
    if (std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), a.bytes.begin())) {
        IpAddress v4;
        std::copy(a.bytes.begin() + 12, a.bytes.end(), v4.bytes.begin());
        return v4;
    }
    return a;
}

std::string ipAddressText(const IpAddress& address) {
    // Zero-filled, so a failed inet_ntop gives the empty text.
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(address.v6 ? AF_INET6 : AF_INET, address.bytes.data(), text, sizeof text);
    return text;
}

bool isLoopback(const IpAddress& address) {
    // IPv4 counts the whole 127/8 as loopback; IPv6 counts only ::1.
    if (!address.v6) return address.bytes[0] == 127;
    IpAddress one{true, {}};
    one.bytes[15] = 1;
    return address == one;
}

bool SenderRule::contains(const IpAddress& address) const {
    return sameBits(network, address, prefix);
}

std::string SenderRule::text() const {
    const std::string address = ipAddressText(network);
    // A host rule prints without "/32" or "/128", which parse reads back as the same full prefix.
    if (prefix == static_cast<int>(network.size()) * 8) return address;
    return address + "/" + std::to_string(prefix);
}

SenderList SenderList::anySender() {
    SenderList list;
    list.any_ = true;
    return list;
}

SenderList SenderList::stationDefault(const std::vector<InterfaceAddress>& interfaces) {
    SenderList list;
    list.add({*parseIpAddress("127.0.0.0"), 8});
    list.add({*parseIpAddress("::1"), 128});
    for (const InterfaceAddress& i : interfaces) {
        const auto address = parseIpAddress(i.address);
        // A network of the whole Internet is no station's LAN.
        if (!address || i.prefixLength <= 0 ||
            i.prefixLength > static_cast<int>(address->size()) * 8)
            continue;
        // Masking makes two addresses of one subnet give the same rule, which add keeps once.
        list.add({masked(*address, i.prefixLength), i.prefixLength});
    }
    return list;
}

std::optional<SenderList> SenderList::parse(std::string_view text, std::string* error) {
    SenderList list;
    std::string bad;
    std::string entry;
    // Finishes the collected entry. "any" sets the flag while later entries are still parsed and
    // checked.
    const auto take = [&] {
        if (entry.empty()) return;
        if (entry == "any" || entry == "ANY" || entry == "*") {
            list.any_ = true;
        } else {
            const std::size_t slash = entry.find('/');
            const auto address = parseIpAddress(entry.substr(0, slash));
            // Without a "/", the prefix is the full length, so the rule names a single host.
            int prefix = address ? static_cast<int>(address->size()) * 8 : 0;
            bool ok = address.has_value();
            if (ok && slash != std::string::npos) {
                const std::string digits = entry.substr(slash + 1);
                // At most three digits keeps stoi from overflowing; a "/" with nothing after it is
                // refused.
                ok = !digits.empty() && digits.size() <= 3 &&
                     std::all_of(digits.begin(), digits.end(), [](char c) {
                         return std::isdigit(static_cast<unsigned char>(c));
                     });
                if (ok) {
                    ok = std::stoi(digits) <= prefix;
                    prefix = ok ? std::stoi(digits) : prefix;
                }
            }
            if (ok) {
                list.add({masked(*address, prefix), prefix});
            } else {
                // Every bad entry is collected, so the error names them all.
                bad += (bad.empty() ? "" : ", ") + entry;
            }
        }
        entry.clear();
    };
    for (const char c : text) {
        // Runs of separators make empty entries, which take() ignores.
        if (c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c))) {
            take();
        } else {
            entry += c;
        }
    }
    // The last entry has no separator after it.
    take();
    // One bad entry fails the whole list. Empty text gives an empty list, which allows no one.
    if (!bad.empty()) {
        if (error) *error = "not an address or network: " + bad;
        return std::nullopt;
    }
    return list;
}

void SenderList::add(SenderRule rule) {
    const auto same = [&rule](const SenderRule& r) {
        return r.prefix == rule.prefix && r.network == rule.network;
    };
    // Duplicates are dropped and the first order is kept, which text() follows.
    if (std::none_of(rules_.begin(), rules_.end(), same)) rules_.push_back(rule);
}

bool SenderList::allows(std::string_view address) const {
    const auto a = parseIpAddress(address);
    // Checked before any_, so even "any" refuses these.
    if (!a || noSingleMachine(*a)) return false;
    if (any_) return true;
    // A broadcast of one rule's network is refused even when another rule contains the address.
    if (std::any_of(rules_.begin(), rules_.end(),
                    [&a](const SenderRule& r) { return directedBroadcast(r, *a); }))
        return false;
    return std::any_of(rules_.begin(), rules_.end(),
                       [&a](const SenderRule& r) { return r.contains(*a); });
}

std::string SenderList::text() const {
    // With any_ set, the rules are not written.
    if (any_) return "any";
    std::string out;
    for (const SenderRule& r : rules_)
        out += (out.empty() ? "" : ", ") + r.text();
    return out;
}

// total_ counts every drop, told or not.
std::optional<std::uint64_t> DropTally::drop(const std::string& sender, std::int64_t nowMs) {
    ++total_;
    auto it = senders_.find(sender);
    if (it == senders_.end()) {
        // When full, a linear scan evicts the sender with the smallest toldAt.
        if (senders_.size() >= kMaxSenders) {
            const auto oldest = std::min_element(
                senders_.begin(), senders_.end(),
                [](const auto& a, const auto& b) { return a.second.toldAt < b.second.toldAt; });
            senders_.erase(oldest);
        }
        // A new sender is told at once, with a count of 1.
        senders_[sender] = {0, nowMs};
        return 1;
    }
    Sender& s = it->second;
    ++s.untold;
    // Drops at 0, 10 s, 30 s and 61 s report 1, nothing, nothing, then 3.
    if (nowMs - s.toldAt < kTellEveryMs) return std::nullopt;
    const std::uint64_t count = s.untold;
    s.untold = 0;
    s.toldAt = nowMs;
    return count;
}

}  // namespace kolt
