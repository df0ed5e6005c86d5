// Both roles of the links between programs on a session bus of the test's
// own: a server's items, a client's hot link, poke, request and execute, and
// what each side hears when the other is not there.

#include "platform/qt/QtDdeLink.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include "support/QtWait.h"
#include "support/SessionBus.h"

namespace kolt {
namespace {

class QtDdeLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::SessionBus::available()) GTEST_SKIP() << "dbus-run-session is not installed";
        bus = std::make_unique<test::SessionBus>();
        ASSERT_TRUE(bus->running()) << bus->output();
        server = std::make_unique<QtDdeLink>(bus->address());
        client = std::make_unique<QtDdeLink>(bus->address());
    }
    // Serves KOLTVCOM's topic ZEB with two items, noting what clients do.
    std::unique_ptr<DdeService> serveHub() {
        DdeService::Handlers h;
        h.poke = [this](const std::string& item, const std::string& text,
                        const std::string& sender) { pokes.push_back(item + "=" + text + " " + sender); };
        h.execute = [this](const std::string& command, const std::string&) {
            commands.push_back(command);
            return command == "no" ? std::string("not now") : std::string();
        };
        h.refusal = [this](const std::string& item) {
            return item == "PST" && !positionLive ? std::string("no live position") : std::string();
        };
        std::string why;
        auto service = server->serve("KOLTVCOM", "ZEB", {"AZIMUTH", "PST"}, std::move(h), why);
        EXPECT_TRUE(service) << why;
        return service;
    }
    // A call as another program makes it, on a connection of its own.
    QDBusMessage call(const char* member, const QList<QVariant>& args) {
        QDBusConnection other = QDBusConnection::connectToBus(QString::fromStdString(bus->address()),
                                                              QStringLiteral("other"));
        QDBusMessage m = QDBusMessage::createMethodCall(
            "net.koltvcom.dde.KOLTVCOM", "/ZEB", "net.koltvcom.Dde1", member);
        m.setArguments(args);
        const QDBusMessage reply = other.call(m, QDBus::Block, 5000);
        return reply;
    }

    std::unique_ptr<test::SessionBus> bus;
    std::unique_ptr<QtDdeLink> server;
    std::unique_ptr<QtDdeLink> client;
    std::vector<std::string> pokes;
    std::vector<std::string> commands;
    bool positionLive = true;
};

TEST_F(QtDdeLinkTest, AClientLinksPokesAndReadsAServersItem) {
    auto hub = serveHub();
    ASSERT_TRUE(hub);
    hub->setItem("AZIMUTH", "RA:123");

    std::vector<std::string> heard;
    DdeConversation::Events events;
    events.changed = [&heard](const std::string& text) { heard.push_back(text); };
    std::string why;
    auto conversation = client->connect("KOLTVCOM", "ZEB", "AZIMUTH", std::move(events), why);
    ASSERT_TRUE(conversation) << why;
    EXPECT_EQ(conversation->request(nullptr), std::optional<std::string>("RA:123"));

    EXPECT_EQ(conversation->poke("GA:200"), std::nullopt);
    ASSERT_TRUE(test::waitFor([&] { return !pokes.empty(); }));
    // The server knows who poked: the bus's name and the process.
    EXPECT_EQ(pokes[0].rfind("AZIMUTH=GA:200 :", 0), 0u) << pokes[0];
    EXPECT_NE(pokes[0].find("pid " + std::to_string(::getpid())), std::string::npos) << pokes[0];
    EXPECT_EQ(hub->item("AZIMUTH"), "GA:200");

    hub->setItem("AZIMUTH", "RA:200");
    hub->setItem("PST", "RE:10");  // not the linked item
    ASSERT_TRUE(test::waitFor([&] { return heard.size() >= 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"GA:200", "RA:200"}));
}

TEST_F(QtDdeLinkTest, RequestsAndExecutesAsAnotherProgramSeesThem) {
    auto hub = serveHub();
    hub->setItem("PST", "RA:5");
    QDBusMessage r = call("Request", {QStringLiteral("PST")});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    EXPECT_EQ(r.arguments().value(0).toString(), QStringLiteral("RA:5"));

    positionLive = false;
    r = call("Request", {QStringLiteral("PST")});
    EXPECT_EQ(r.errorName(), QStringLiteral("net.koltvcom.Dde1.Error.Refused"));
    EXPECT_EQ(r.errorMessage(), QStringLiteral("no live position"));
    r = call("Request", {QStringLiteral("ELEVATION")});
    EXPECT_EQ(r.errorName(), QStringLiteral("net.koltvcom.Dde1.Error.UnknownItem"));
    r = call("Poke", {QStringLiteral("AZIMUTH"), QString(int(kDdeMaxText) + 1, QLatin1Char('x'))});
    EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(pokes.empty());
    r = call("Poke", {QStringLiteral("AZIMUTH")});  // a text missing
    EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage);

    r = call("Execute", {QStringLiteral("[Open]")});
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage);
    r = call("Execute", {QStringLiteral("no")});
    EXPECT_EQ(r.errorMessage(), QStringLiteral("not now"));
    EXPECT_EQ(commands, (std::vector<std::string>{"[Open]", "no"}));
}

TEST_F(QtDdeLinkTest, ANameIsServedOnceAndAnAbsentOneIsNotReached) {
    auto hub = serveHub();
    std::string why;
    EXPECT_FALSE(client->serve("KOLTVCOM", "ZEB", {"AZIMUTH"}, {}, why));
    EXPECT_NE(why.find("net.koltvcom.dde.KOLTVCOM is another program's"), std::string::npos) << why;
    why.clear();
    EXPECT_FALSE(client->connect("NFW32", "NFW_DATA", "NFW_SERVER", {}, why));
    EXPECT_EQ(why, "nobody serves net.koltvcom.dde.NFW32");
    EXPECT_FALSE(client->connect("NFW-32", "NFW_DATA", "NFW_SERVER", {}, why));
}

TEST_F(QtDdeLinkTest, TheClientHearsWhenTheServerGoes) {
    auto hub = serveHub();
    bool closed = false;
    DdeConversation::Events events;
    events.closed = [&closed] { closed = true; };
    std::string why;
    auto conversation = client->connect("KOLTVCOM", "ZEB", "AZIMUTH", std::move(events), why);
    ASSERT_TRUE(conversation) << why;
    hub.reset();
    EXPECT_TRUE(test::waitFor([&] { return closed; }));
    EXPECT_TRUE(conversation->poke("GA:1"));
    // The name is free again.
    hub = serveHub();
    EXPECT_TRUE(hub);
}

TEST(QtDdeLinkNoBusTest, WithoutABusNothingIsServedAndTheReasonSaysSo) {
    QtDdeLink link("unix:path=/nonexistent/kolt-no-bus");
    std::string why;
    EXPECT_FALSE(link.serve("KOLTVCOM", "ZEB", {"AZIMUTH"}, {}, why));
    EXPECT_NE(why.find("unavailable"), std::string::npos) << why;
    why.clear();
    EXPECT_FALSE(link.connect("NFW32", "NFW_DATA", "NFW_SERVER", {}, why));
    EXPECT_NE(why.find("unavailable"), std::string::npos) << why;
}

}  // namespace
}  // namespace kolt
