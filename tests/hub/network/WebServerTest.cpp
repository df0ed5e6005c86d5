// The web door in the hub, on an in-memory HTTP listener and the virtual
// clock: a script reads the state and points the unit through the JSON API.

#include "hub/network/WebServer.h"

#include <gtest/gtest.h>

#include "hub/network/WebJson.h"
#include "platform/fake/FakeHttpListener.h"
#include "support/HubOnFakes.h"

namespace kolt {
namespace {

// The fixture builds a hub whose web door listens through a fake listener the test can call
// directly.
class WebServerTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // A hub with its web door (as the settings say) and a KOLT-USB unit
    // with an elevation axis at port 5 that has answered.
    void startHub(bool unit = true) {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "6");
        reset();
        // The fake is attached before start() so the hub listens through it. The web server takes
        // ownership, and the test keeps a raw pointer.
        auto owned = std::make_unique<FakeHttpListener>();
        listener = owned.get();
        web().attach(std::move(owned));
        hub->start();
        // With unit false, no serial port is opened.
        if (!unit) return;
        openAzimuth(5);
        // The unit answers once, making the link live. Polling then stops, so the link never turns
        // silent unless a test restarts it.
        unitAnswers(5);
        timers().TmrAz->stop();
    }
    void startServing(bool unit = true) {
        // The web door stays off unless this setting is 1 at start.
        setting("Web", "Enabled", "1");
        startHub(unit);
    }
    WebServer& web() { return hub->webServer(); }

    // Builds a request that appears to come from host. A JSON content type is the default, and
    // headers given here replace it, so callers that pass headers choose the content type too.
    HttpResponse send(const std::string& method, const std::string& path,
                      const std::string& body = {}, std::string host = "127.0.0.1",
                      std::vector<std::pair<std::string, std::string>> headers = {
                          {"Content-Type", "application/json"}}) {
        HttpRequest r{method, path, std::move(headers), body, std::move(host)};
        auto answer = listener->request(std::move(r));
        // A request the fake does not answer fails the test and returns status 0, which no later
        // check accepts.
        EXPECT_TRUE(answer.has_value()) << method << " " << path;
        return answer.value_or(HttpResponse{0, {}, {}, {}});
    }
    HttpResponse post(const std::string& path, const std::string& body = {}) {
        return send("POST", path, body);
    }

    // Owned by the web server, and set again by each startHub.
    FakeHttpListener* listener = nullptr;
};

// Fields never set come out as null, and quotes inside strings are escaped.
TEST(WebJson, StateCarriesNullForWhatIsNotKnown) {
    WebState s;
    s.link = "closed";
    s.model = "KOLT-USB";
    s.antenna = "Yagi \"40m\"";
    EXPECT_EQ(webStateJson(s),
              "{\"azimuth\": null, \"elevation\": null, \"link\": \"closed\", \"target\": null, "
              "\"moving\": null, \"model\": \"KOLT-USB\", \"antenna\": \"Yagi \\\"40m\\\"\", "
              "\"memories\": []}");
    // Whole numbers are written with one decimal, so 123 becomes 123.0. Each memory becomes an
    // object with its number, name and azimuth.
    s.azimuth = 123;
    s.elevation = 45;
    s.link = "live";
    s.targetAzimuth = 200;
    s.moving = true;
    s.memories = {{1, "EU", 45}};
    EXPECT_EQ(webStateJson(s),
              "{\"azimuth\": 123.0, \"elevation\": 45.0, \"link\": \"live\", \"target\": "
              "{\"azimuth\": 200.0, \"elevation\": null}, \"moving\": true, \"model\": "
              "\"KOLT-USB\", \"antenna\": \"Yagi \\\"40m\\\"\", \"memories\": [{\"number\": 1, "
              "\"name\": \"EU\", \"azimuth\": 45.0}]}");
}

// readPointRequest accepts a single JSON object with azimuth, elevation or both, each as a JSON
// number. Each case gives what is read or that the body is refused.
TEST(WebJson, PointBodiesAreReadStrictly) {
    struct Case {
        const char* body;
        std::optional<double> azimuth;
        std::optional<double> elevation;
        bool ok;
    };
    // Refused bodies include strings, NaN, Infinity, 1e999, null, arrays, an empty object, unknown
    // or repeated keys, a trailing comma or text, a leading zero, a bare number, form encoding, an
    // empty body and an unclosed object.
    const Case cases[] = {
        {R"({"azimuth": 200})", 200, std::nullopt, true},
        {R"( {"elevation":30.5} )", std::nullopt, 30.5, true},
        {R"({"azimuth": -5, "elevation": 1e1})", -5, 10, true},
        {R"({"azimuth": "abc"})", {}, {}, false},
        {R"({"azimuth": "200"})", {}, {}, false},
        {R"({"azimuth": NaN})", {}, {}, false},
        {R"({"azimuth": Infinity})", {}, {}, false},
        {R"({"azimuth": 1e999})", {}, {}, false},
        {R"({"azimuth": null})", {}, {}, false},
        {R"({"azimuth": [200]})", {}, {}, false},
        {R"({})", {}, {}, false},
        {R"({"azimut": 200})", {}, {}, false},
        {R"({"azimuth": 200, "azimuth": 10})", {}, {}, false},
        {R"({"azimuth": 200,})", {}, {}, false},
        {R"({"azimuth": 200} x)", {}, {}, false},
        {R"({"azimuth": 0200})", {}, {}, false},
        {R"(200)", {}, {}, false},
        {"azimuth=200", {}, {}, false},
        {"", {}, {}, false},
        {R"({"azimuth": 200)", {}, {}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        // Whenever a body is refused, a reason is written to error.
        const auto read = readPointRequest(c.body, error);
        EXPECT_EQ(read.has_value(), c.ok) << c.body;
        if (read) {
            EXPECT_EQ(read->azimuth, c.azimuth) << c.body;
            EXPECT_EQ(read->elevation, c.elevation) << c.body;
        } else {
            EXPECT_FALSE(error.empty()) << c.body;
        }
    }
}

TEST(WebJson, DeepNestingIsRefusedNotFollowed) {
    const std::string deep = "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(readJsonObject(deep));
    EXPECT_TRUE(readJsonObject(R"({"a": [1, {"b": [true, false, null, "x\"\u00e9"]}]})"));
}

TEST_F(WebServerTest, OffUnlessAskedAndSwitchedFromTheSettings) {
    startHub();
    EXPECT_FALSE(web().listening());
    EXPECT_EQ(web().switchOn(true), "web server: listening on 127.0.0.1:8044");
    EXPECT_TRUE(listener->listening());
    EXPECT_EQ(listener->address(), "127.0.0.1");
    EXPECT_EQ(setting("Web", "Enabled"), "1");
    EXPECT_EQ(web().switchOn(false), "web server: off");
    EXPECT_FALSE(listener->listening());
    EXPECT_EQ(setting("Web", "Enabled"), "0");
}

// The dialog's box opens or closes the door at once, but only Save writes the setting.
TEST_F(WebServerTest, TheIpSetupBoxSwitchesTheDoorAndSaveKeepsIt) {
    startHub();
    IpSetupDialog& dialog = hub->ipSetupDialog();
    hub->antennaWindow().mnuTcpIp.onClick();
    EXPECT_FALSE(dialog.chkWeb.value);
    dialog.chkWeb.setValue(true);
    EXPECT_TRUE(web().listening());
    EXPECT_EQ(setting("Web", "Enabled"), "0");
    dialog.cmdSave.onClick();
    EXPECT_EQ(setting("Web", "Enabled"), "1");
    // The console's switch shows in the box.
    web().switchOn(false);
    EXPECT_FALSE(dialog.chkWeb.value);
    EXPECT_FALSE(listener->listening());
}

// Bound beyond loopback with no password, the server never calls listen. apply() returns the
// reason, which also appears on the monitor.
TEST_F(WebServerTest, BeyondLoopbackWithoutAPasswordItRefusesToListenAndSaysWhy) {
    setting("Web", "Listen Address", "0.0.0.0");
    startServing();
    EXPECT_FALSE(web().listening());
    EXPECT_EQ(listener->listens, 0);
    const std::string why = web().apply();
    EXPECT_NE(why.find("not listening on 0.0.0.0"), std::string::npos) << why;
    EXPECT_NE(why.find("needs a password"), std::string::npos) << why;
    EXPECT_NE(hub->mainWindow().txtRX.text().find("needs a password"), std::string::npos);

    // Every IPv6 address is beyond loopback too.
    setting("Web", "Listen Address", "::");
    startServing();
    EXPECT_FALSE(web().listening());

    // With a password and a certificate it listens on 0.0.0.0. The monitor then states that HTTPS
    // is not yet served and that the password travels as plain text.
    setting("Web", "Listen Address", "0.0.0.0");
    setting("Web", "Password", "s3cret");
    setting("Web", "Certificate", "/etc/ssl/shack.pem");
    startServing();
    EXPECT_TRUE(web().listening());
    EXPECT_EQ(listener->address(), "0.0.0.0");
    // What it cannot do yet it says, rather than seem to guard the password.
    const std::string monitor = hub->mainWindow().txtRX.text();
    EXPECT_NE(monitor.find("HTTPS is not served yet"), std::string::npos) << monitor;
    EXPECT_NE(monitor.find("password crosses the network as plain text"), std::string::npos);
}

TEST_F(WebServerTest, APortThatCannotBeHadIsToldAndNotListening) {
    // 80x is not a number, so no listen is made and apply() names the bad value.
    setting("Web", "Port", "80x");
    startServing();
    EXPECT_FALSE(web().listening());
    EXPECT_NE(web().apply().find("\"80x\" is no port number"), std::string::npos);
    setting("Web", "Port", "8044");
    // A fresh hub whose listener refuses shows that the operating error comes back from apply().
    reset();
    auto owned = std::make_unique<FakeHttpListener>();
    owned->refuse = true;
    web().attach(std::move(owned));
    hub->start();
    EXPECT_FALSE(web().listening());
    EXPECT_EQ(web().apply(),
              "web server: cannot listen on 127.0.0.1:8044: Address already in use");
}

TEST_F(WebServerTest, StateTellsEveryLinkState) {
    startServing();
    // Each call fetches a fresh state, so every check below sees the state at that moment.
    auto state = [this] { return send("GET", "/api/state").body; };
    EXPECT_EQ(send("GET", "/api/state").status, 200);
    EXPECT_NE(state().find("\"azimuth\": 0.0, \"elevation\": 0.0, \"link\": \"live\""),
              std::string::npos)
        << state();
    EXPECT_NE(state().find("\"model\": \"KOLT-USB interface Model: AzEl.\""), std::string::npos)
        << state();

    // Silent: the unit stops answering; the last position goes with the word.
    timers().TmrAz->start();
    // Ten poll intervals pass with no answer, which marks the link silent.
    loop.advance(10 * timers().TmrAz->interval());
    EXPECT_NE(state().find("\"link\": \"silent\""), std::string::npos) << state();

    // Closed: the port is gone, and with it what the hub knows of the position.
    serial.unplug(5);
    // One tick after the unplug, azimuth, elevation and moving are all null.
    loop.advance(1000);
    EXPECT_NE(state().find("\"azimuth\": null, \"elevation\": null, \"link\": \"closed\""),
              std::string::npos)
        << state();
    EXPECT_NE(state().find("\"moving\": null"), std::string::npos);

    // Disconnected: the rotator is another hub's, and that hub is not there.
    useModel(RotatorModel::RemoteTcp);
    // With a remote-hub model and no hub present, the link reads disconnected.
    EXPECT_NE(state().find("\"link\": \"disconnected\""), std::string::npos) << state();
}

TEST_F(WebServerTest, PointStopParkAndMemoryReachTheUnitAndTheMonitorNamesTheSender) {
    // Memory 1 is read from the settings at start and listed in the state.
    setting("Memory", "Name-1", "EU");
    setting("Memory", "Angle-1", "45");
    startServing();
    EXPECT_NE(send("GET", "/api/state").body.find(
                  "{\"number\": 1, \"name\": \"EU\", \"azimuth\": 45.0}"),
              std::string::npos);

    // A point request from a LAN address answers 200 with {"ok": true}.
    HttpResponse r = send("POST", "/api/point", R"({"azimuth": 200})", "192.168.1.7");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{\"ok\": true}");
    // The azimuth goes out as M and three digits, so 200 becomes M200.
    EXPECT_EQ(taken(5), "M200\r\n");
    EXPECT_NE(send("GET", "/api/state").body.find("\"target\": {\"azimuth\": 200.0"),
              std::string::npos);
    EXPECT_EQ(post("/api/point", R"({"elevation": 30})").status, 200);
    // Elevation goes out as N and three digits, so 30 becomes N030.
    EXPECT_EQ(taken(5), "N030\r\n");
    EXPECT_EQ(post("/api/point", R"({"azimuth": 90, "elevation": 10})").status, 200);
    // With both values, azimuth is sent first and then elevation, each ended by CR LF.
    EXPECT_EQ(taken(5), "M090\r\nN010\r\n");

    // For stop and park, only the fact that something reaches the unit is checked.
    EXPECT_EQ(post("/api/stop").status, 200);
    EXPECT_FALSE(taken(5).empty());
    EXPECT_EQ(post("/api/park", "{}").status, 200);
    EXPECT_FALSE(taken(5).empty());
    EXPECT_EQ(post("/api/memory/1").status, 200);
    // Memory 1 points the unit at its stored 45.
    EXPECT_EQ(taken(5), "M045\r\n");
    // An unknown memory number or a non-number gives 404 and sends nothing.
    EXPECT_EQ(post("/api/memory/9").status, 404);
    EXPECT_EQ(post("/api/memory/x").status, 404);
    EXPECT_EQ(taken(5), "");

    // The monitor names the sender of each request.
    const std::string trace = hub->mainWindow().txtRX.text();
    EXPECT_NE(trace.find("web: connected from 192.168.1.7"), std::string::npos) << trace;
    EXPECT_NE(trace.find("web: azimuth to 200 from 192.168.1.7"), std::string::npos) << trace;
    EXPECT_NE(trace.find("web: stop from 127.0.0.1"), std::string::npos) << trace;
    EXPECT_NE(trace.find("web: memory 1 (EU, 45) from 127.0.0.1"), std::string::npos) << trace;
}

TEST_F(WebServerTest, RefusedRequestsTurnNothing) {
    startServing();
    // Clearing this flag takes away the elevation axis, so an elevation request is refused.
    state().firmwareFlags[1] = 0;  // no elevation axis
    struct Case {
        const char* body;
        const char* contentType;
        int status;
    };
    // JSON faults, azimuths of ±1e9 and elevation with no axis give 400. Any content type other
    // than JSON, or none, gives 415.
    const Case cases[] = {
        {R"({"azimuth": "abc"})", "application/json", 400},
        {R"({"azimuth": NaN})", "application/json", 400},
        {R"({"azimuth": 1e9})", "application/json", 400},
        {R"({"azimuth": -1e9})", "application/json", 400},
        {R"({"elevation": 30})", "application/json", 400},
        {R"({"speed": 3})", "application/json", 400},
        {R"({})", "application/json", 400},
        {"not json", "application/json", 400},
        {R"({"azimuth": 200})", "text/plain", 415},
        {R"({"azimuth": 200})", "application/x-www-form-urlencoded", 415},
        {R"({"azimuth": 200})", "", 415},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> headers;
        // An empty content type means no header is sent at all.
        if (*c.contentType) headers.emplace_back("content-type", c.contentType);
        const HttpResponse r = send("POST", "/api/point", c.body, "127.0.0.1", headers);
        EXPECT_EQ(r.status, c.status) << c.body << " " << c.contentType;
        // Every refusal carries a JSON error body, and nothing reaches the unit.
        EXPECT_NE(r.body.find("\"error\": \""), std::string::npos) << r.body;
        EXPECT_EQ(taken(5), "") << c.body;
    }
    // A charset beside the type is still JSON.
    EXPECT_EQ(send("POST", "/api/point", R"({"azimuth": 10})", "127.0.0.1",
                   {{"Content-Type", "application/json; charset=utf-8"}})
                  .status,
              200);
    EXPECT_EQ(taken(5), "M010\r\n");
    // A wrong method on a known path gives 405, and an unknown path gives 404.
    EXPECT_EQ(send("GET", "/api/point").status, 405);
    EXPECT_EQ(send("POST", "/api/state").status, 405);
    EXPECT_EQ(send("GET", "/nowhere").status, 404);
    // Spaces around JSON are accepted, so this body fails only on its size, with 413.
    EXPECT_EQ(post("/api/point", std::string(5000, ' ') + R"({"azimuth": 10})").status, 413);
    EXPECT_EQ(taken(5), "");
}

// With the port closed, a point request answers 503 with an error, not 200.
TEST_F(WebServerTest, ACommandWithNoLinkIsNotReportedAsCarriedOut) {
    startServing();
    serial.unplug(5);
    loop.advance(1000);
    const HttpResponse r = post("/api/point", R"({"azimuth": 100})");
    EXPECT_EQ(r.status, 503);
    EXPECT_NE(r.body.find("\"error\""), std::string::npos);
}

class WebEventsTest : public WebServerTest {
  protected:
    using Record = FakeWebSocketPeer::Record;
    // Opens an events socket with a Host and a matching Origin, as a page from the door would
    // send. The returned record gathers what the server sends and how it closes.
    std::shared_ptr<Record> watch(std::vector<std::pair<std::string, std::string>> headers =
                                      {{"Host", "127.0.0.1:8044"},
                                       {"Origin", "http://127.0.0.1:8044"}},
                                  std::string path = "/api/events",
                                  std::string host = "127.0.0.1") {
        auto record = std::make_shared<Record>();
        HttpRequest r{"GET", std::move(path), std::move(headers), {}, std::move(host)};
        EXPECT_TRUE(
            listener->openWebSocket(std::move(r), std::make_unique<FakeWebSocketPeer>(record)));
        return record;
    }
};

TEST_F(WebEventsTest, TheStateAtOnceAndOnEveryChangeToEveryViewerNeverOnATimer) {
    startServing();
    auto page = watch();
    // An empty header list means the socket has no Origin.
    auto script = watch({});  // no Origin: not a browser
    ASSERT_EQ(page->sent.size(), 1u);
    // The first message is the same JSON that GET /api/state returns.
    EXPECT_EQ(page->sent[0], send("GET", "/api/state").body);
    ASSERT_EQ(script->sent.size(), 1u);
    EXPECT_EQ(web().viewerCount(), 2u);

    // Nothing changes: however long the hub waits, nothing is sent.
    loop.advance(60'000);
    EXPECT_EQ(page->sent.size(), 1u);

    // A new position from the unit sends one message to each viewer.
    unitAnswers(5, 123);
    loop.processEvents();
    ASSERT_EQ(page->sent.size(), 2u);
    EXPECT_NE(page->sent[1].find("\"azimuth\": 123.0"), std::string::npos) << page->sent[1];
    // Both viewers receive the same messages in the same order.
    EXPECT_EQ(script->sent, page->sent);

    // A turn asked through the API shows as its target.
    EXPECT_EQ(post("/api/point", R"({"azimuth": 200})").status, 200);
    loop.processEvents();
    ASSERT_EQ(page->sent.size(), 3u);
    EXPECT_NE(page->sent[2].find("\"target\": {\"azimuth\": 200.0"), std::string::npos);

    // The port goes: the viewers hear the position is no longer known.
    serial.unplug(5);
    loop.advance(1000);
    EXPECT_NE(page->sent.back().find("\"azimuth\": null"), std::string::npos) << page->sent.back();

    // A viewer that leaves is forgotten; the others go on.
    script->events.closed();
    // After the peer's close event, the viewer is no longer counted.
    loop.processEvents();
    EXPECT_EQ(web().viewerCount(), 1u);
    EXPECT_FALSE(script->alive);
}

TEST_F(WebEventsTest, ASlowViewerIsClosedWithAReasonAndTheOthersGoOn) {
    startServing();
    auto slow = watch();
    auto fast = watch();
    // The slow viewer already has nearly kMaxPendingBytes waiting, so the next state message would
    // push it past the limit.
    slow->pending = WebServer::kMaxPendingBytes - 10;
    unitAnswers(5, 50);
    loop.processEvents();
    // The slow viewer is closed with 1008 and a reason, having received only the first message.
    // The fast one receives both.
    EXPECT_EQ(slow->closeCode, 1008);
    EXPECT_NE(slow->closeReason.find("too slow"), std::string::npos) << slow->closeReason;
    EXPECT_EQ(slow->sent.size(), 1u);
    EXPECT_EQ(fast->sent.size(), 2u);
    EXPECT_EQ(web().viewerCount(), 1u);
    EXPECT_NE(hub->mainWindow().txtRX.text().find("web: events closed: the page did not keep up"),
              std::string::npos);
}

TEST_F(WebEventsTest, AnotherSitesPageOrAWrongPathGetsNoEvents) {
    startServing();
    struct Case {
        const char* origin;
        const char* host;
        const char* path;
        bool served;
    };
    // Events are served only when Origin's host and port match Host, compared without regard to
    // case. Another site, another port, a null origin, a missing Host or another path is refused.
    const Case cases[] = {
        {"http://127.0.0.1:8044", "127.0.0.1:8044", "/api/events", true},
        {"http://SHACK.local:8044", "shack.local:8044", "/api/events", true},
        {"https://evil.example", "127.0.0.1:8044", "/api/events", false},
        {"http://127.0.0.1:8045", "127.0.0.1:8044", "/api/events", false},
        {"null", "127.0.0.1:8044", "/api/events", false},
        {"http://127.0.0.1:8044", "", "/api/events", false},
        {"http://127.0.0.1:8044", "127.0.0.1:8044", "/api/state", false},
    };
    for (const Case& c : cases) {
        auto peer = watch({{"Origin", c.origin}, {"Host", c.host}}, c.path);
        // A closeCode of 0 means the socket was never closed.
        EXPECT_EQ(peer->closeCode == 0, c.served) << c.origin << " " << c.host << " " << c.path;
        EXPECT_EQ(peer->sent.size(), c.served ? 1u : 0u) << c.origin;
    }
}

TEST_F(WebEventsTest, WithAPasswordTheEventsNeedALoginToo) {
    setting("Web", "Password", "s3cret");
    startServing();
    auto anonymous = watch();
    // Without credentials the socket is closed at once, and nothing is sent.
    EXPECT_EQ(anonymous->closeCode, 1008);
    EXPECT_EQ(anonymous->closeReason, "log in first");
    EXPECT_TRUE(anonymous->sent.empty());
    auto script = watch({{"Authorization", "Basic OnMzY3JldA=="}});  // ":s3cret"
    EXPECT_EQ(script->closeCode, 0);
    EXPECT_EQ(script->sent.size(), 1u);
}

TEST_F(WebEventsTest, SwitchingTheDoorOffClosesTheViewers) {
    startServing();
    auto page = watch();
    // Switching off closes the open viewers with 1001 and forgets them.
    web().switchOn(false);
    EXPECT_EQ(page->closeCode, 1001);
    EXPECT_EQ(web().viewerCount(), 0u);
}

TEST_F(WebServerTest, OnlyAllowedSendersAreServed) {
    setting("Web", "Allowed Senders", "127.0.0.1");
    startServing();
    // A sender outside the list gets 403 for reads and commands alike, and each refusal is counted
    // in dropped().
    EXPECT_EQ(send("GET", "/api/state", {}, "10.1.2.3").status, 403);
    EXPECT_EQ(send("POST", "/api/point", R"({"azimuth": 10})", "10.1.2.3").status, 403);
    EXPECT_EQ(taken(5), "");
    EXPECT_EQ(send("GET", "/api/state").status, 200);
    EXPECT_EQ(web().guard().dropped(), 2u);
}

class WebLoginTest : public WebServerTest {
  protected:
    // The password is set before startServing, so every test here starts with a login required.
    void SetUp() override {
        setting("Web", "Password", "s3cret");
        startServing();
    }
    // Builds a Basic header from user:password in base64, turning each 3 input bytes into 4 digits
    // of 6 bits. A 1-byte tail gives 2 digits and ==, and a 2-byte tail gives 3 digits and =. So
    // "any:s3cret", at 10 bytes, becomes 16 characters.
    static std::pair<std::string, std::string> basic(const std::string& userAndPassword) {
        static constexpr char kDigits[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i < userAndPassword.size(); i += 3) {
            const std::size_t left = userAndPassword.size() - i;
            // Each byte is cast to unsigned char first, so a byte above 127 is not sign-extended
            // into the high bits.
            std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(userAndPassword[i])) << 16;
            if (left > 1) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(userAndPassword[i + 1])) << 8;
            if (left > 2) v |= static_cast<unsigned char>(userAndPassword[i + 2]);
            out += kDigits[(v >> 18) & 63];
            out += kDigits[(v >> 12) & 63];
            // A missing second or third byte of the tail is written as = padding.
            out += left > 1 ? kDigits[(v >> 6) & 63] : '=';
            out += left > 2 ? kDigits[v & 63] : '=';
        }
        return {"Authorization", "Basic " + out};
    }
    // Returns the value of the first header whose name matches exactly, case included, or an empty
    // string if none does.
    static std::string header(const HttpResponse& r, const std::string& name) {
        for (const auto& [key, value] : r.headers)
            if (key == name) return value;
        return {};
    }
};

TEST_F(WebLoginTest, WithoutALoginEverythingButTheFormIsRefused) {
    EXPECT_EQ(send("GET", "/api/state").status, 401);
    // A refused API call carries a Basic challenge for the realm koltvcom.
    EXPECT_EQ(header(send("GET", "/api/state"), "WWW-Authenticate"), "Basic realm=\"koltvcom\"");
    EXPECT_EQ(post("/api/point", R"({"azimuth": 10})").status, 401);
    EXPECT_EQ(taken(5), "");
    // The page at / redirects to /login without credentials, and the form there is served without
    // a login.
    const HttpResponse page = send("GET", "/", {}, "127.0.0.1", {});
    EXPECT_EQ(page.status, 303);
    EXPECT_EQ(header(page, "Location"), "/login");
    const HttpResponse form = send("GET", "/login", {}, "127.0.0.1", {});
    EXPECT_EQ(form.status, 200);
    EXPECT_NE(form.body.find("type=\"password\""), std::string::npos);
}

TEST_F(WebLoginTest, ScriptsSendHttpBasic) {
    // Only the password part is checked: the user "any" and an empty user both pass.
    EXPECT_EQ(send("GET", "/api/state", {}, "127.0.0.1", {basic("any:s3cret")}).status, 200);
    EXPECT_EQ(send("POST", "/api/point", R"({"azimuth": 10})", "127.0.0.1",
                   {basic(":s3cret"), {"Content-Type", "application/json"}})
                  .status,
              200);
    EXPECT_EQ(taken(5), "M010\r\n");
    int n = 0;
    // A password one character short, one long, no colon, bad base64 and another scheme are all
    // refused.
    for (const auto& wrong : {basic("any:s3cre"), basic("any:s3cretx"), basic("s3cret"),
                              std::pair<std::string, std::string>{"Authorization", "Basic !!"},
                              std::pair<std::string, std::string>{"Authorization", "Bearer s3cret"}}) {
        const std::string host = "127.0.0." + std::to_string(++n + 1);
        EXPECT_EQ(send("GET", "/api/state", {}, host, {wrong}).status, 401) << wrong.second;
    }
}

TEST_F(WebLoginTest, TheFormSetsAStrictHttpOnlyCookieThatLetsThePageIn) {
    // A wrong form login sets no cookie.
    const HttpResponse wrong = send("POST", "/login", "password=nope", "127.0.0.1",
                                    {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(wrong.status, 401);
    EXPECT_TRUE(header(wrong, "Set-Cookie").empty());
    // The password carries one percent-encoded byte, so it matches only once the form body is
    // decoded.
    const HttpResponse right = send("POST", "/login", "password=s3cre%74", "127.0.0.1",
                                    {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(right.status, 303);
    const std::string cookie = header(right, "Set-Cookie");
    EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos) << cookie;
    // The part before the first attribute is name=value. Its value, the session token, is at least
    // 32 characters long.
    const std::string pair = cookie.substr(0, cookie.find(';'));
    ASSERT_EQ(pair.rfind("kolt_session=", 0), 0u) << cookie;
    EXPECT_GE(pair.size(), std::string("kolt_session=").size() + 32);

    // The session cookie is found among other cookies in the same header.
    EXPECT_EQ(send("GET", "/api/state", {}, "127.0.0.1", {{"Cookie", "a=b; " + pair}}).status,
              200);
    EXPECT_EQ(send("POST", "/api/point", R"({"azimuth": 20})", "127.0.0.1",
                   {{"Cookie", pair}, {"Content-Type", "application/json"}})
                  .status,
              200);
    EXPECT_EQ(taken(5), "M020\r\n");
    // A token with one extra character, or an empty one, is refused.
    EXPECT_EQ(send("GET", "/api/state", {}, "127.0.0.1", {{"Cookie", pair + "0"}}).status, 401);
    EXPECT_EQ(send("GET", "/api/state", {}, "127.0.0.1", {{"Cookie", "kolt_session="}}).status,
              401);
}

TEST_F(WebLoginTest, FailedLoginsMakeThatAddressWaitAsTheControlServersDo) {
    const std::string host = "192.168.1.9";
    // The first kFreeFailures wrong logins from one address are refused with 401 and cost no wait.
    for (int i = 0; i < LoginBackoff::kFreeFailures; ++i)
        EXPECT_EQ(send("GET", "/api/state", {}, host, {basic("x:guess")}).status, 401);
    // Now even the right password waits; another address does not.
    const HttpResponse held = send("GET", "/api/state", {}, host, {basic("x:s3cret")});
    // The address is now held: 429 with Retry-After 1, for the form login too.
    EXPECT_EQ(held.status, 429);
    EXPECT_EQ(header(held, "Retry-After"), "1");
    EXPECT_EQ(send("POST", "/login", "password=s3cret", host, {}).status, 429);
    // Another address is not held.
    EXPECT_EQ(send("GET", "/api/state", {}, "192.168.1.10", {basic("x:s3cret")}).status, 200);
    // After the first wait, the right password succeeds and the failure count goes back to zero.
    loop.advance(LoginBackoff::kFirstWaitMs);
    EXPECT_EQ(send("GET", "/api/state", {}, host, {basic("x:s3cret")}).status, 200);
    EXPECT_EQ(web().backoff().failures(host), 0);
    EXPECT_NE(hub->mainWindow().txtRX.text().find("web: failed login from 192.168.1.9"),
              std::string::npos);
}

}  // namespace
}  // namespace kolt
