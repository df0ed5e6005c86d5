// Both roles of the links between programs on a session bus of the test's
// own: a server's items, a client's hot link, poke, request and execute, and
// what each side hears when the other is not there. The server answers from
// a thread of its own, as another program would: a client's calls block.

#include "platform/qt/QtDdeLink.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QThread>
#include <functional>
#include <atomic>
#include <mutex>

#include "support/QtWait.h"
#include "support/SessionBus.h"

namespace kolt {
namespace {

// A thread with its own event loop, where the server's objects live.
class ServerThread {
  public:
    // Starts the thread, then hands it the context object, so calls queued to the context run on
    // that thread's event loop.
    ServerThread() {
        thread_.start();
        context_.moveToThread(&thread_);
    }
    // Stops the thread's loop and joins it before the object goes away.
    ~ServerThread() {
        thread_.quit();
        thread_.wait();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;
    // Queues the task to the context's thread and blocks until it has run, so locals captured by
    // reference stay valid; as with any blocking queued connection, calling it from the server
    // thread itself would deadlock.
    void run(std::function<void()> task) {
        QMetaObject::invokeMethod(&context_, std::move(task), Qt::BlockingQueuedConnection);
    }

  private:
    QThread thread_;
    QObject context_;
};

// Keeps a server link and its service on the server thread and a client link on the test thread,
// all on a private session bus; the handlers run on the server thread, so what they note is
// guarded by the mutex or kept atomic.
class QtDdeLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skips rather than fails where no private bus can be started.
        if (!test::SessionBus::available()) GTEST_SKIP() << "dbus-run-session is not installed";
        bus = std::make_unique<test::SessionBus>();
        ASSERT_TRUE(bus->running()) << bus->output();
        // Built on the server thread so its bus traffic is handled there; the client link below
        // belongs to the test thread.
        thread.run([this] { server = std::make_unique<QtDdeLink>(bus->address()); });
        client = std::make_unique<QtDdeLink>(bus->address());
    }
    void TearDown() override {
        // The service goes before the link that made it, both on the thread they were made on; the
        // client link, the bus and the thread follow in reverse declaration order.
        thread.run([this] {
            hub.reset();
            server.reset();
        });
    }
    // Serves KOLTVCOM's topic ZEB with two items, noting what clients do.
    bool serveHub() {
        DdeService::Handlers h;
        // Records each poke as "item=text sender"; it runs on the server thread, hence the lock.
        h.poke = [this](const std::string& item, const std::string& text,
                        const std::string& sender) {
            const std::lock_guard<std::mutex> lock(mutex);
            pokes.push_back(item + "=" + text + " " + sender);
        };
        // An empty result lets the command succeed; any other text becomes the caller's error, as
        // "no" gives "not now".
        h.execute = [this](const std::string& command, const std::string&) {
            const std::lock_guard<std::mutex> lock(mutex);
            commands.push_back(command);
            return command == "no" ? std::string("not now") : std::string();
        };
        // Refuses PST only while positionLive is false; an empty text lets the item be read.
        h.refusal = [this](const std::string& item) {
            return item == "PST" && !positionLive ? std::string("no live position")
                                                  : std::string();
        };
        std::string why;
        // Serve runs on the server thread so the service lives there; on failure it writes its
        // reason into why.
        thread.run([&] {
            hub = server->serve("KOLTVCOM", "ZEB", {"AZIMUTH", "PST"}, std::move(h), why);
        });
        // Both checks and returns, so a test can ASSERT on the result and still see the reason.
        EXPECT_TRUE(hub) << why;
        return hub != nullptr;
    }
    // The service is touched only on its own thread, both to set an item and to read one back.
    void setItem(const char* item, const char* text) {
        thread.run([&] { hub->setItem(item, text); });
    }
    std::string item(const char* name) {
        std::string text;
        thread.run([&] { text = hub->item(name); });
        return text;
    }
    // Returns a copy under the lock, since the server thread may still be appending.
    std::vector<std::string> poked() {
        const std::lock_guard<std::mutex> lock(mutex);
        return pokes;
    }
    // A call as another program makes it, on a connection of its own.
    QDBusMessage call(const char* member, const QList<QVariant>& args) {
        // A separate connection, so the call comes from a bus name other than the client link's;
        // Qt hands back the same connection while one named "other" is open.
        QDBusConnection other = QDBusConnection::connectToBus(
            QString::fromStdString(bus->address()), QStringLiteral("other"));
        // The service name is net.koltvcom.dde. plus the program name, and the object path is the
        // topic.
        QDBusMessage m = QDBusMessage::createMethodCall(
            "net.koltvcom.dde.KOLTVCOM", "/ZEB", "net.koltvcom.Dde1", member);
        m.setArguments(args);
        // The 6000 ms wait outlasts the 5000 ms call timeout, so an unanswered call ends as an
        // error reply, not an unfinished one.
        QDBusPendingCall pending = other.asyncCall(m, 5000);
        test::waitFor([&] { return pending.isFinished(); }, 6000);
        return pending.reply();
    }

    // Declared first so it is destroyed last, after every member that runs on it.
    ServerThread thread;
    std::unique_ptr<test::SessionBus> bus;
    std::unique_ptr<QtDdeLink> server;
    // The served topic; made by server, so it must be dropped before server.
    std::unique_ptr<DdeService> hub;
    std::unique_ptr<QtDdeLink> client;
    std::mutex mutex;
    std::vector<std::string> pokes;
    std::vector<std::string> commands;
    // Read by the refusal handler on the server thread while the test writes it.
    std::atomic<bool> positionLive{true};
};

TEST_F(QtDdeLinkTest, AClientLinksPokesAndReadsAServersItem) {
    ASSERT_TRUE(serveHub());
    setItem("AZIMUTH", "RA:123");

    std::vector<std::string> heard;
    DdeConversation::Events events;
    events.changed = [&heard](const std::string& text) { heard.push_back(text); };
    std::string why;
    auto conversation = client->connect("KOLTVCOM", "ZEB", "AZIMUTH", std::move(events), why);
    ASSERT_TRUE(conversation) << why;
    // With nullptr, request returns the item's current text.
    EXPECT_EQ(conversation->request(nullptr), std::optional<std::string>("RA:123"));

    // An empty result means the poke went through.
    EXPECT_EQ(conversation->poke("GA:200"), std::nullopt);
    ASSERT_TRUE(test::waitFor([&] { return !poked().empty(); }));
    const std::vector<std::string> p = poked();
    // The server knows who poked: the bus's name and the process.
    EXPECT_EQ(p[0].rfind("AZIMUTH=GA:200 :", 0), 0u) << p[0];
    EXPECT_NE(p[0].find("pid " + std::to_string(::getpid())), std::string::npos) << p[0];
    // The poke changed the served item itself.
    EXPECT_EQ(item("AZIMUTH"), "GA:200");

    setItem("AZIMUTH", "RA:200");
    setItem("PST", "RE:10");  // not the linked item
    // The client's own poke comes back to it as a change ahead of RA:200, and PST's change is not
    // among what it hears.
    ASSERT_TRUE(test::waitFor([&] { return heard.size() >= 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"GA:200", "RA:200"}));
}

TEST_F(QtDdeLinkTest, RequestsAndExecutesAsAnotherProgramSeesThem) {
    ASSERT_TRUE(serveHub());
    setItem("PST", "RA:5");
    // Request takes an item name and answers with its text.
    QDBusMessage r = call("Request", {QStringLiteral("PST")});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    EXPECT_EQ(r.arguments().value(0).toString(), QStringLiteral("RA:5"));

    // From here the refusal handler turns PST down, and its text becomes the error message.
    positionLive = false;
    r = call("Request", {QStringLiteral("PST")});
    EXPECT_EQ(r.errorName(), QStringLiteral("net.koltvcom.Dde1.Error.Refused"));
    EXPECT_EQ(r.errorMessage(), QStringLiteral("no live position"));
    // An item outside the served list fails with an error name of its own.
    r = call("Request", {QStringLiteral("ELEVATION")});
    EXPECT_EQ(r.errorName(), QStringLiteral("net.koltvcom.Dde1.Error.UnknownItem"));
    // One character over kDdeMaxText is turned down before the poke handler is called, so nothing
    // is recorded.
    r = call("Poke", {QStringLiteral("AZIMUTH"), QString(int(kDdeMaxText) + 1, QLatin1Char('x'))});
    EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(poked().empty());
    r = call("Poke", {QStringLiteral("AZIMUTH")});  // a text missing
    EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage);

    // Execute succeeds when the handler gives back an empty text.
    r = call("Execute", {QStringLiteral("[Open]")});
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage);
    r = call("Execute", {QStringLiteral("no")});
    EXPECT_EQ(r.errorMessage(), QStringLiteral("not now"));
    // Both commands reached the handler in order; the lock is taken because the server thread
    // wrote them.
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(commands, (std::vector<std::string>{"[Open]", "no"}));
}

TEST_F(QtDdeLinkTest, ANameIsServedOnceAndAnAbsentOneIsNotReached) {
    ASSERT_TRUE(serveHub());
    std::string why;
    // The client link cannot take a program name that the server's link already holds, and the
    // reason names the bus name.
    EXPECT_FALSE(client->serve("KOLTVCOM", "ZEB", {"AZIMUTH"}, {}, why));
    EXPECT_NE(why.find("net.koltvcom.dde.KOLTVCOM is another program's"), std::string::npos) << why;
    why.clear();
    // Connecting to a program nobody serves fails at once, naming the bus name it looked for.
    EXPECT_FALSE(client->connect("NFW32", "NFW_DATA", "NFW_SERVER", {}, why));
    EXPECT_EQ(why, "nobody serves net.koltvcom.dde.NFW32");
    // why is not cleared here; only the failure is checked.
    EXPECT_FALSE(client->connect("NFW-32", "NFW_DATA", "NFW_SERVER", {}, why));
}

TEST_F(QtDdeLinkTest, TheClientHearsWhenTheServerGoes) {
    ASSERT_TRUE(serveHub());
    bool closed = false;
    DdeConversation::Events events;
    events.closed = [&closed] { closed = true; };
    std::string why;
    auto conversation = client->connect("KOLTVCOM", "ZEB", "AZIMUTH", std::move(events), why);
    ASSERT_TRUE(conversation) << why;
    // Dropping the service on its own thread is what the client's closed event reports.
    thread.run([this] { hub.reset(); });
    EXPECT_TRUE(test::waitFor([&] { return closed; }));
    // A poke after the close gives back an error.
    EXPECT_TRUE(conversation->poke("GA:1"));
    // The name is free again.
    EXPECT_TRUE(serveHub());
}

TEST(QtDdeLinkNoBusTest, WithoutABusNothingIsServedAndTheReasonSaysSo) {
    // An address where no bus can be, so serving and connecting both fail.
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
