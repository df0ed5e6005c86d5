// The WinTest network's packets: checksum, quoting and fields, and the
// hub's socket on the network.

#include "platform/WtCom.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeNetwork.h"
#include "platform/fake/VirtualEventLoop.h"

namespace kolt {
namespace {

// As WinTest stations see a rotator's announcement.
const std::string kReadAzimuth = R"(READAZIMUTH: "ROTATOR" "" "" "t7ui" "fsdfds" 4 280 280)";

TEST(WtComTest, PacketsCarryTheirChecksum) {
    EXPECT_EQ(wtcom::checksum(kReadAzimuth), 0xE2);
    const std::string packet = wtcom::frame(kReadAzimuth);
    EXPECT_EQ(packet, kReadAzimuth + "\xE2" + std::string(1, '\0'));
    EXPECT_EQ(wtcom::lineOf(packet), kReadAzimuth);
    // Without the closing NUL too.
    EXPECT_EQ(wtcom::lineOf(kReadAzimuth + "\xE2"), kReadAzimuth);
    // A wrong checksum, a changed byte, nothing: refused.
    EXPECT_EQ(wtcom::lineOf(kReadAzimuth + "\xE3"), std::nullopt);
    std::string changed = packet;
    changed[5] = 'X';
    EXPECT_EQ(wtcom::lineOf(changed), std::nullopt);
    EXPECT_EQ(wtcom::lineOf(""), std::nullopt);
    EXPECT_EQ(wtcom::lineOf(std::string(1, '\0')), std::nullopt);
}

TEST(WtComTest, FieldsAreSplitAndUnquoted) {
    EXPECT_EQ(wtcom::fields(kReadAzimuth),
              (std::vector<std::string>{"READAZIMUTH:", "ROTATOR", "", "", "t7ui", "fsdfds", "4",
                                        "280", "280"}));
    EXPECT_EQ(wtcom::fields(R"(SETAZIMUTH: "STN2" "" "AUTO" 5 100)"),
              (std::vector<std::string>{"SETAZIMUTH:", "STN2", "", "AUTO", "5", "100"}));
    // Quotes, backslashes and bytes above 127 survive a round trip.
    const std::string name = "Yagi \"20\" \\ \xE9t\xE9";
    EXPECT_EQ(wtcom::quoted(name), R"("Yagi \"20\" \\ \351t\351")");
    EXPECT_EQ(wtcom::fields("X: " + wtcom::quoted(name)), (std::vector<std::string>{"X:", name}));
    // At most 33 fields.
    std::string many = "STATUS:";
    for (int i = 0; i < 40; ++i)
        many += " " + std::to_string(i);
    const auto split = wtcom::fields(many);
    ASSERT_EQ(split.size(), wtcom::kMaxFields);
    EXPECT_EQ(split.back(), "31");
    EXPECT_TRUE(wtcom::fields("").empty());
    EXPECT_EQ(wtcom::fields(R"(A: "open)"), (std::vector<std::string>{"A:", "open"}));
}

TEST(WtComTest, TheHubsSocketSendsAndReceivesLines) {
    VirtualEventLoop loop;
    FakeNetwork net(loop);
    WtCom wt(net);
    std::vector<std::string> lines;
    wt.onLine = [&](const std::string& line, const std::string&) { lines.push_back(line); };
    ASSERT_EQ(wt.open("192.168.255.255", 9871), std::nullopt);
    EXPECT_TRUE(wt.isOpen());
    wt.send(kReadAzimuth);
    ASSERT_EQ(net.sentDatagrams.size(), 1u);
    EXPECT_EQ(net.sentDatagrams[0].host, "192.168.255.255");
    EXPECT_EQ(net.sentDatagrams[0].port, 9871);
    EXPECT_EQ(net.sentDatagrams[0].data, wtcom::frame(kReadAzimuth));
    net.deliverDatagram(9871, wtcom::frame(R"(STATUS: "STN1" "" 0 5)"));
    net.deliverDatagram(9871, R"(STATUS: "STN1" "" 0 5)"
                              "\x01");  // bad checksum
    // Its own broadcast, back from the network: not a message.
    net.deliverDatagram(9871, wtcom::frame(kReadAzimuth));
    loop.processEvents();
    EXPECT_EQ(lines, (std::vector<std::string>{R"(STATUS: "STN1" "" 0 5)"}));
    wt.close();
    EXPECT_FALSE(wt.isOpen());
    wt.send(kReadAzimuth);
    EXPECT_EQ(net.sentDatagrams.size(), 1u);
}

}  // namespace
}  // namespace kolt
