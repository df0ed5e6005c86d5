// Who may use a network door: the lists of addresses and networks, the
// default computed from the machine's interfaces, and the count of what was
// kept out.

#include "hub/core/SenderList.h"

#include <gtest/gtest.h>

namespace kolt {
namespace {

// A station PC on a home LAN, with an IPv6 prefix and a link-local address
// as Qt lists them (zone included), and a VPN of its own.
const std::vector<InterfaceAddress> kStation{
    {"127.0.0.1", 8},       {"::1", 128},          {"192.168.1.20", 24},
    {"2001:db8:1::20", 64}, {"fe80::20%eth0", 64}, {"10.8.0.6", 32},
};

TEST(SenderListTest, TheDefaultIsLoopbackAndTheMachinesOwnNetworks) {
    const SenderList list = SenderList::stationDefault(kStation);
    EXPECT_EQ(list.text(),
              "127.0.0.0/8, ::1, 192.168.1.0/24, 2001:db8:1::/64, fe80::/64, 10.8.0.6");
    struct Case {
        const char* sender;
        bool allowed;
    };
    const Case cases[] = {
        {"127.0.0.1", true},         // this machine
        {"127.0.0.2", true},         // this machine, another loopback address
        {"::1", true},               // this machine over IPv6
        {"::ffff:127.0.0.1", true},  // this machine on a dual-stack socket
        {"192.168.1.33", true},      // the next PC of the station LAN
        {"::ffff:192.168.1.33", true},
        {"2001:db8:1::99", true},  // the LAN's IPv6 prefix
        {"fe80::1234", true},      // link-local on the LAN
        {"192.168.2.33", false},   // routed in from another network
        {"8.8.8.8", false},        // the Internet
        {"2001:db8:2::1", false},  // another IPv6 network
        {"10.8.0.7", false},       // the VPN's other end: only the address itself was the machine's
        {"192.168.1.255", false},  // the LAN's broadcast is no sender
        {"255.255.255.255", false},  // nor the limited broadcast
        {"224.0.0.1", false},        // nor a multicast group
        {"0.0.0.0", false},
        {"ff02::1", false},
        {"not an address", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.allows(c.sender), c.allowed) << c.sender;
}

TEST(SenderListTest, AListReadsAddressesAndNetworksAndRefusesWhatIsNeither) {
    std::string error;
    const auto list = SenderList::parse("127.0.0.1, 192.168.1.7/24;  ::1 2001:db8::/32", &error);
    ASSERT_TRUE(list);
    // A network given by one of its hosts is that network.
    EXPECT_EQ(list->text(), "127.0.0.1, 192.168.1.0/24, ::1, 2001:db8::/32");
    EXPECT_TRUE(list->allows("192.168.1.200"));
    EXPECT_FALSE(list->allows("127.0.0.2"));
    EXPECT_TRUE(list->allows("2001:db8:ffff::1"));

    for (const char* bad :
         {"192.168.1.0/33", "::1/129", "host.example", "10.0.0.1/", "1.2.3.4/x"}) {
        EXPECT_FALSE(SenderList::parse(std::string("127.0.0.1, ") + bad, &error)) << bad;
        EXPECT_EQ(error, std::string("not an address or network: ") + bad);
    }

    const auto any = SenderList::parse("any");
    ASSERT_TRUE(any);
    EXPECT_TRUE(any->any());
    EXPECT_TRUE(any->allows("203.0.113.9"));
    // Any sender is still no broadcast.
    EXPECT_FALSE(any->allows("255.255.255.255"));
    EXPECT_EQ(any->text(), "any");
}

TEST(SenderListTest, DropsAreToldOnceAMinutePerSenderWithTheirCount) {
    DropTally tally;
    EXPECT_EQ(tally.drop("10.0.0.9", 0), 1u);
    EXPECT_EQ(tally.drop("10.0.0.9", 1000), std::nullopt);
    EXPECT_EQ(tally.drop("10.0.0.8", 1500), 1u);  // another sender is told at once
    EXPECT_EQ(tally.drop("10.0.0.9", 59'999), std::nullopt);
    EXPECT_EQ(tally.drop("10.0.0.9", 60'000), 3u);  // the three since it was told
    EXPECT_EQ(tally.drop("10.0.0.9", 61'000), std::nullopt);
    EXPECT_EQ(tally.total(), 6u);

    // A flood of addresses keeps only so many in mind.
    for (int i = 0; i < 5000; ++i)
        tally.drop("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), 70'000 + i);
    EXPECT_EQ(tally.senders(), DropTally::kMaxSenders);
}

}  // namespace
}  // namespace kolt
