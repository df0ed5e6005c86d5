/*
 * Serves the hub's web door. It switches a listener on and off from the [Web] settings, answers
 * HTTP calls that read the rotator's state or move it, and streams state changes to browsers over
 * WebSocket. Each request passes the sender guard, then a login: a session cookie from the /login
 * form, or HTTP Basic. Only then is it routed to /api/state, /api/point, /api/stop, /api/park or
 * /api/memory/N. Event sockets become viewers that get the state once. One wait hook then resends
 * it to all of them whenever its JSON text changes. attach() must give a listener before apply()
 * can listen. The shared alive_ flag lets tasks posted to the loop notice that the server has been
 * destroyed.
 */
#include "hub/network/WebServer.h"

#include <algorithm>
#include <charconv>
#include <random>

#include "common/NumericText.h"
#include "hub/controller/units/UnitModels.h"
#include "hub/network/ControlSession.h"

namespace kolt {

namespace {

// Takes only whole decimal text from 1 to 65535. "8044" gives 8044, while "80x", "0", "", "-1" and
// "70000" give nothing. from_chars accepts no sign or space for an unsigned number, and it reports
// overflow as an error.
std::optional<std::uint16_t> portNumber(const std::string& text) {
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port == 0 || port > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

// Only the status and body are set here. Any other field keeps whatever HttpResponse gives it, and
// login() sets its own content type when it sends HTML or plain text.
HttpResponse json(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Every refusal goes out as {"error": "..."}, with the reason escaped by jsonString. A reason
// carrying quotes, such as reach.why or an Origin, stays valid JSON.
HttpResponse error(int status, const std::string& why) {
    return json(status, "{\"error\": " + jsonString(why) + "}");
}

// Each byte goes through unsigned char, because tolower given a negative char is undefined
// behaviour. Bytes above 127 then reach it in range.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Strips only spaces and tabs, the whitespace that HTTP allows around header values and between
// cookies.
std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return std::string(text);
}

// Nothing when the text is not base64.
std::optional<std::string> fromBase64(std::string_view text) {
    // Feeds 6 bits per letter into bits and takes a byte out whenever 8 or more are pending. For
    // "TWE=": T=19, W=22 gives 1238 and count 12, and (1238>>4)&0xFF=77 is 'M'. E=4 then makes
    // 79236 and count 10, and (79236>>2)&0xFF=97 is 'a'. Two bits are left over and dropped.
    // Higher bits that shift out of the 32 are never read.
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    std::size_t padding = 0;
    for (const char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=') {
            // A '=' is only counted. A letter after any '=' is refused below, so padding can
            // appear only at the end.
            ++padding;
            continue;
        } else {
            return std::nullopt;
        }
        if (padding > 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    // At most two '=' are accepted.
    if (padding > 2) return std::nullopt;
    return out;
}

// The same time whatever the guess, so a guess's timing says nothing of
// how much of it was right.
bool samePassword(std::string_view a, std::string_view b) {
    // A length mismatch sets diff before the loop starts. The loop still runs over all of a,
    // reading 0 past the end of b, so a wrong guess of the right length costs as long as a right
    // one. In each call here a is the guess, so the guess's length sets how long the loop runs.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}

// One value of a form body ("password=..."), its %XX and + undone.
std::string formValue(std::string_view body, std::string_view key) {
    // Walks the &-separated pairs and decodes the first one whose undecoded name equals key
    // exactly. A missing key, or a bad %XX in its value, gives an empty string. login() refuses
    // before this when no password is set, so an empty result never matches.
    while (!body.empty()) {
        const std::size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos || pair.substr(0, eq) != key) continue;
        std::string out;
        const std::string_view raw = pair.substr(eq + 1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '+') {
                out.push_back(' ');
            } else if (raw[i] == '%' && i + 2 < raw.size()) {
                // For "%41", from_chars in base 16 reads the two characters as 0x41, which is 'A'.
                // i += 2 then skips them.
                unsigned v = 0;
                const auto [end, ec] = std::from_chars(raw.data() + i + 1, raw.data() + i + 3, v, 16);
                // For "%4g", parsing stops after one digit, so end falls short of i+3 and the
                // whole value is refused.
                if (ec != std::errc() || end != raw.data() + i + 3) return {};
                out.push_back(static_cast<char>(v));
                i += 2;
            } else if (raw[i] == '%') {
                // A '%' with fewer than two characters after it cannot be decoded.
                return {};
            } else {
                out.push_back(raw[i]);
            }
        }
        return out;
    }
    return {};
}

// Only the media type counts. "Application/JSON; charset=utf-8" is lowercased, cut at ';', trimmed
// and then matched. With no ';' the whole value is compared.
bool jsonContent(const HttpRequest& request) {
    const std::string type = lower(request.header("Content-Type"));
    return trimmed(std::string_view(type).substr(0, type.find(';'))) == "application/json";
}

// The form posts password=... to /login, where login() reads it with formValue.
constexpr const char* kLoginPage =
    "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    "<title>koltvcom: log in</title></head><body>"
    "<form method=\"post\" action=\"/login\"><label>Password "
    "<input type=\"password\" name=\"password\" autofocus></label> "
    "<button type=\"submit\">Log in</button></form></body></html>\n";

// WebSocket close codes.
constexpr int kGoingAway = 1001;
// 1008 answers a refused sender, path, Origin or login, and a page too slow to keep up. 1013
// answers when kMaxViewers sockets are already open. 1001 answers when the door is switched off.
constexpr int kPolicyViolation = 1008;
constexpr int kTryAgainLater = 1013;

// "http://shack.local:8044" against "shack.local:8044": a page's own site.
bool originMatchesHost(const std::string& origin, const std::string& host) {
    // Compares everything after "://" with Host, ignoring case; the scheme itself is not compared.
    // An empty Host refuses every Origin.
    const std::size_t scheme = origin.find("://");
    if (scheme == std::string::npos || host.empty()) return false;
    return lower(origin.substr(scheme + 3)) == lower(host);
}

}  // namespace

// Hooks the web checkbox so a click takes effect at once through apply(). Its status text is
// dropped here, and nothing is written to the ini file until saveDialog().
WebServer::WebServer(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                     IpSetupDialog& dialog, PointingPort& pointing, ControllerLink& link,
                     Network& network, EventLoop& loop, TraceLog& trace)
    : state_(state),
      settings_(settings),
      ini_(ini),
      dialog_(dialog),
      pointing_(pointing),
      link_(link),
      network_(network),
      loop_(loop),
      guard_("web", DoorGuard::Default::Station, trace) {
    dialog_.chkWeb.onClick = [this] {
        settings_.webEnabled = dialog_.chkWeb.value;
        (void)apply();
    };
}

void WebServer::showSettings() {
    // saveDialog() does the reverse, and it also writes [Web] Enabled to the ini file.
    dialog_.chkWeb.value = settings_.webEnabled;
}

void WebServer::saveDialog() {
    settings_.webEnabled = dialog_.chkWeb.value;
    ini_.writeString("Web", "Enabled", settings_.webEnabled ? "1" : "0");
}

// alive_ goes false first, so loop tasks already posted by closed events and dropClosedViewers do
// nothing. The listener and every peer then lose their events, because those callbacks capture
// this.
WebServer::~WebServer() {
    *alive_ = false;
    if (listener_) listener_->setEvents({});
    watch_.reset();
    for (Viewer& v : viewers_) v.peer->setEvents({});
}

void WebServer::attach(std::unique_ptr<HttpListener> listener) {
    // The old listener loses its events, since they call back into this server.
    if (listener_) listener_->setEvents({});
    listener_ = std::move(listener);
    // listening_ goes false so the next apply() listens on the new listener, even with the same
    // port and address. Nothing listens until apply() runs, and a null listener simply detaches.
    listening_ = false;
    if (!listener_) return;
    HttpListener::Events e;
    e.request = [this](const HttpRequest& request) { return handle(request); };
    e.webSocket = [this](const HttpRequest& request, std::unique_ptr<WebSocketPeer> peer) {
        openEvents(request, std::move(peer));
    };
    listener_->setEvents(std::move(e));
}

std::string WebServer::where() const {
    const std::string port = std::to_string(port_);
    if (address_.empty()) return "every address, port " + port;
    if (address_.find(':') != std::string::npos) return "[" + address_ + "]:" + port;
    return address_ + ":" + port;
}

void WebServer::stopListening() {
    if (listener_ && listener_->listening()) listener_->close();
    listening_ = false;
    // Each event socket is closed with 1001 and marked, then dropped at once by dropClosedViewers.
    for (Viewer& v : viewers_) {
        v.peer->close(kGoingAway, "the web door was switched off");
        v.closed = true;
    }
    dropClosedViewers();
}

// Checks run in this order: switched off, no listener, a bad port, then no password beyond
// loopback. Each refusal returns the text shown to the user, and the last two first stop
// listening. The sender guard is reconfigured on every pass. A listener already on the same port
// and address is left open, which keeps its viewers. Otherwise the door is closed and reopened.
std::string WebServer::apply() {
    if (!settings_.webEnabled) {
        stopListening();
        return "web server: off";
    }
    if (!listener_) return "web server: this hub has no web listener";
    const auto port = portNumber(settings_.webPort);
    if (!port) {
        stopListening();
        const std::string text =
            "web server: \"" + settings_.webPort + "\" is no port number (1 to 65535)";
        guard_.tell(text);
        return text;
    }
    const auto at = parseIpAddress(settings_.webListenAddress);
    // Only an address that parses and that isLoopback accepts may go without a password. An empty
    // or unreadable address counts as reaching beyond this machine.
    const bool loopback = at && isLoopback(*at);
    if (!loopback && settings_.webPassword.empty()) {
        stopListening();
        const std::string text =
            "web server: not listening on " +
            (settings_.webListenAddress.empty() ? std::string("every address")
                                                : settings_.webListenAddress) +
            ": beyond this machine the web door needs a password ([Web] Password), or anyone "
            "who reaches it could turn the antenna";
        guard_.tell(text);
        return text;
    }
    guard_.configure(settings_.webAllowedSenders, network_.interfaceAddresses());
    // port_ and address_ hold what the open listener uses. Matching values mean there is nothing
    // to reopen.
    if (listening_ && *port == port_ && settings_.webListenAddress == address_)
        return "web server: listening on " + where();
    stopListening();
    port_ = *port;
    address_ = settings_.webListenAddress;
    // A failure leaves listening_ false, because stopListening cleared it, so the next apply()
    // tries again. port_ and address_ keep the failed values, which where() reports.
    if (const auto failure = listener_->listen(port_, address_)) {
        const std::string text =
            "web server: cannot listen on " + where() + ": " + failure->description;
        guard_.tell(text);
        return text;
    }
    listening_ = true;
    // This warning is told each time a fresh listen succeeds while a certificate or key is set.
    if (!settings_.webCertificate.empty() || !settings_.webKey.empty()) {
        guard_.tell("web: HTTPS is not served yet: [Web] Certificate and Key are not used, and "
                    "the door speaks plain HTTP");
    }
    if (!loopback) {
        guard_.tell("web: listening on " + where() +
                    " with a password; without HTTPS the password crosses the network as "
                    "plain text");
    }
    return "web server: listening on " + where();
}

// Unlike the checkbox, this path saves the setting to the ini file and updates the dialog before
// applying it.
std::string WebServer::switchOn(bool on) {
    settings_.webEnabled = on;
    ini_.writeString("Web", "Enabled", on ? "1" : "0");
    dialog_.chkWeb.value = on;
    return apply();
}

// Saves the list and reconfigures the guard without touching the listener or its viewers.
// Interface addresses are read again on each call.
void WebServer::setAllowedSenders(const std::string& senders) {
    settings_.webAllowedSenders = senders;
    ini_.writeString("Web", "Allowed Senders", senders);
    guard_.configure(senders, network_.interfaceAddresses());
}

WebState WebServer::webState() const {
    // The same snapshot feeds /api/state and the events. sendChanges compares its JSON text, so
    // any field change here reaches the viewers.
    WebState s;
    const RotatorReach reach = link_.reach();
    switch (reach.state) {
        case RotatorReach::State::Live:
            s.link = "live";
            break;
        case RotatorReach::State::Silent:
            s.link = "silent";
            break;
        case RotatorReach::State::Closed:
            // When the link is closed, a RemoteTcp model reads "disconnected" and every other
            // model reads "closed".
            s.link = state_.model == RotatorModel::RemoteTcp ? "disconnected" : "closed";
            break;
    }
    const bool elevation = elevationShownFor(state_);
    // With no link the hub knows nothing of where the antenna is now; a
    // silent unit's last position goes out beside the word that says so.
    if (reach.state != RotatorReach::State::Closed) {
        s.azimuth = antennaBearing(state_);
        if (elevation) s.elevation = elevationAsShown(state_);
        // moving is true when either shown axis is busy. elBusy is ignored when elevation is not
        // shown.
        s.moving = state_.azBusy || (elevation && state_.elBusy);
    }
    // The targets go out even when the link is closed. The elevation target comes from pointing's
    // last target, not from the rotator state.
    if (state_.azimuthTarget) s.targetAzimuth = bearingAt(state_, *state_.azimuthTarget);
    if (elevation) s.targetElevation = pointing_.lastTarget(Axis::Elevation);
    // The rotor's own model text is used when there is one, else the caption of the configured
    // model.
    s.model = rotorModelText(state_);
    if (s.model.empty()) s.model = modelCaption(state_.model);
    s.antenna = activeAntennaRecord(state_).name;
    // Only named slots are listed, each under its own slot number. If slot 2 has no name, the list
    // runs 1, 3 and onward.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kMemoryCount); ++i) {
        if (settings_.memoryNames[i].empty()) continue;
        s.memories.push_back(
            {static_cast<int>(i) + 1, settings_.memoryNames[i], static_cast<double>(settings_.memoryAngles[i])});
    }
    return s;
}

// Reports each host once while it is remembered. Only kMaxKnownAddresses hosts are kept and the
// oldest is forgotten first, so a host can be reported again after enough others have connected.
void WebServer::tellConnected(const std::string& host) {
    if (std::find(knownAddresses_.begin(), knownAddresses_.end(), host) != knownAddresses_.end())
        return;
    if (knownAddresses_.size() >= kMaxKnownAddresses) knownAddresses_.pop_front();
    knownAddresses_.push_back(host);
    guard_.tellAction("connected", host);
}

bool WebServer::sessionCookie(const HttpRequest& request) const {
    // Looks for kolt_session=<token> among the ;-separated cookies. Any one matching a remembered
    // token logs the request in. The 13 is the length of "kolt_session=".
    const std::string cookies = request.header("Cookie");
    std::string_view rest = cookies;
    while (!rest.empty()) {
        const std::size_t semi = rest.find(';');
        const std::string item = trimmed(rest.substr(0, semi));
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        if (item.rfind("kolt_session=", 0) != 0) continue;
        const std::string token = item.substr(13);
        if (std::find(sessions_.begin(), sessions_.end(), token) != sessions_.end()) return true;
    }
    return false;
}

// Makes 8 draws of 32 bits, each written as 8 hex digits, giving 64 lowercase characters. Only
// kMaxSessions tokens are kept. When one more login comes, the oldest session is forgotten and
// must log in again.
std::string WebServer::newSessionToken() {
    std::random_device random;
    std::string token;
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t v = random();
        // Shifts run from 28 down to 0 in steps of 4, so v=0x1a2b3c4d writes "1a2b3c4d", high
        // nibble first.
        for (int shift = 28; shift >= 0; shift -= 4) token.push_back(kDigits[(v >> shift) & 0xF]);
    }
    if (sessions_.size() >= kMaxSessions) sessions_.pop_front();
    sessions_.push_back(token);
    return token;
}

std::optional<HttpResponse> WebServer::refusedLogin(const HttpRequest& request) {
    // Returns nothing when the request may go on: no password set, a known session cookie, or HTTP
    // Basic with the right password. Without an Authorization header, a GET of / is sent to the
    // form with 303. Anything else gets 401 with a Basic challenge.
    if (settings_.webPassword.empty()) return std::nullopt;
    if (sessionCookie(request)) return std::nullopt;
    const std::string authorization = request.header("Authorization");
    if (authorization.empty()) {
        if (request.method == "GET" && request.path == "/") {
            HttpResponse r;
            r.status = 303;
            r.contentType = "text/plain";
            r.headers.emplace_back("Location", "/login");
            return r;
        }
        HttpResponse r = error(401, "log in first: the form at /login, or HTTP Basic");
        r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"koltvcom\"");
        return r;
    }
    const std::int64_t now = loop_.elapsedMs();
    if (const std::int64_t wait = backoff_.waitLeft(request.remoteHost, now); wait > 0) {
        HttpResponse r = error(429, "too many failed logins: try again later");
        // Retry-After rounds the wait up to whole seconds: 1500 ms gives 2, and 1000 gives 1.
        r.headers.emplace_back("Retry-After", std::to_string((wait + 999) / 1000));
        return r;
    }
    std::optional<std::string> decoded;
    // Only the Basic scheme is accepted, in any case. The user name before the first ':' is
    // ignored, and the password may itself contain ':'. Bad base64 or a missing colon counts as a
    // failed login.
    if (lower(authorization.substr(0, 6)) == "basic ")
        decoded = fromBase64(trimmed(std::string_view(authorization).substr(6)));
    const std::size_t colon = decoded ? decoded->find(':') : std::string::npos;
    if (colon != std::string::npos &&
        samePassword(std::string_view(*decoded).substr(colon + 1), settings_.webPassword)) {
        // Basic creates no session, so every request carries the header and is checked again.
        backoff_.succeeded(request.remoteHost);
        return std::nullopt;
    }
    (void)backoff_.failed(request.remoteHost, now);
    guard_.tellAction("failed login", request.remoteHost);
    HttpResponse r = error(401, "wrong password");
    r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"koltvcom\"");
    return r;
}

HttpResponse WebServer::login(const HttpRequest& request) {
    // GET gives the form even when no password is set; a POST then gets 404. handle() routes
    // /login before refusedLogin, so the form is reachable while logged out.
    if (request.method == "GET") {
        HttpResponse r;
        r.contentType = "text/html; charset=utf-8";
        r.body = kLoginPage;
        return r;
    }
    if (request.method != "POST") return error(405, "the login form is GET or POST");
    if (settings_.webPassword.empty()) return error(404, "this door has no password");
    const std::int64_t now = loop_.elapsedMs();
    if (const std::int64_t wait = backoff_.waitLeft(request.remoteHost, now); wait > 0) {
        HttpResponse r = error(429, "too many failed logins: try again later");
        r.headers.emplace_back("Retry-After", std::to_string((wait + 999) / 1000));
        return r;
    }
    // The form value is compared with the same constant-time check as Basic. A failure counts
    // against this host's backoff.
    if (!samePassword(formValue(request.body, "password"), settings_.webPassword)) {
        (void)backoff_.failed(request.remoteHost, now);
        guard_.tellAction("failed login", request.remoteHost);
        return error(401, "wrong password");
    }
    backoff_.succeeded(request.remoteHost);
    guard_.tellAction("login", request.remoteHost);
    HttpResponse r;
    r.status = 303;
    r.contentType = "text/plain";
    r.headers.emplace_back("Location", "/");
    // Path=/ sends the cookie with /api/ calls and with the events socket. HttpOnly keeps it from
    // page scripts, and SameSite=Strict keeps it off requests started by other sites.
    r.headers.emplace_back("Set-Cookie", "kolt_session=" + newSessionToken() +
                                             "; Path=/; HttpOnly; SameSite=Strict");
    return r;
}

HttpResponse WebServer::carriedOut() const {
    // The command has already been handed to pointing here. A closed link still answers 503 with
    // reach's reason, or with a default when reach gives none.
    const RotatorReach reach = link_.reach();
    if (reach.state == RotatorReach::State::Closed)
        return error(503, reach.why.empty() ? std::string("the rotator is not linked") : reach.why);
    return json(200, "{\"ok\": true}");
}

// Checks everything before moving anything: the body, each axis against pointing's limits, and
// that elevation exists. Only then is the action logged and the axes pointed, azimuth first. A
// refused azimuth means elevation is never tried. A refused elevation does not undo an azimuth
// already sent.
HttpResponse WebServer::point(const HttpRequest& request) {
    std::string why;
    const auto asked = readPointRequest(request.body, why);
    if (!asked) return error(400, why);
    const PointingLimits limits = pointing_.limits();
    if (asked->azimuth &&
        (*asked->azimuth < limits.minAzimuth || *asked->azimuth > limits.maxAzimuth)) {
        return error(400, "azimuth " + plainNumberText(*asked->azimuth) + " is outside " +
                              plainNumberText(limits.minAzimuth) + " to " +
                              plainNumberText(limits.maxAzimuth));
    }
    if (asked->elevation && !limits.elevation)
        return error(400, "this rotator has no elevation to point");
    if (asked->elevation &&
        (*asked->elevation < limits.minElevation || *asked->elevation > limits.maxElevation)) {
        return error(400, "elevation " + plainNumberText(*asked->elevation) + " is outside " +
                              plainNumberText(limits.minElevation) + " to " +
                              plainNumberText(limits.maxElevation));
    }
    // With both axes asked, the log line names azimuth, then elevation, joined by ", ".
    std::string action;
    if (asked->azimuth) action = "azimuth to " + plainNumberText(*asked->azimuth);
    if (asked->elevation)
        action += (action.empty() ? "" : ", ") + std::string("elevation to ") +
                  plainNumberText(*asked->elevation);
    guard_.tellAction(action, request.remoteHost);
    if (asked->azimuth && !pointing_.point(Axis::Azimuth, *asked->azimuth))
        return error(400, "the azimuth was refused");
    if (asked->elevation && !pointing_.point(Axis::Elevation, *asked->elevation))
        return error(400, "the elevation was refused");
    return carriedOut();
}

HttpResponse WebServer::memory(const HttpRequest& request, std::string_view number) {
    unsigned n = 0;
    // The text is what follows /api/memory/, and leading zeros parse, so "03" is slot 3 at index
    // 2. "0", a number past kMemoryCount, "3a" and an empty text all give 404. A slot with no name
    // is still pointed to at its stored angle, though webState() does not list it.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (ec != std::errc() || end != number.data() + number.size() || n < 1 || n > static_cast<unsigned>(kMemoryCount))
        return error(404, "memories are numbered 1 to " + std::to_string(kMemoryCount));
    const std::size_t i = n - 1;
    const double angle = settings_.memoryAngles[i];
    guard_.tellAction("memory " + std::to_string(n) + " (" + settings_.memoryNames[i] + ", " +
                          plainNumberText(angle) + ")",
                      request.remoteHost);
    if (!pointing_.point(Axis::Azimuth, angle)) return error(400, "the memory's azimuth was refused");
    return carriedOut();
}

// Checks run in order: sender, path, Origin, login, then the viewer count. The connection is
// reported before the path check, so a wrong path still shows the host. refusedLogin can count a
// failed Basic attempt here just as for a request.
void WebServer::openEvents(const HttpRequest& request, std::unique_ptr<WebSocketPeer> peer) {
    if (!guard_.admit(request.remoteHost, "connection")) {
        peer->close(kPolicyViolation, "not an allowed sender");
        return;
    }
    tellConnected(request.remoteHost);
    if (request.path != "/api/events") {
        peer->close(kPolicyViolation, "the events are at /api/events");
        return;
    }
    // A browser says which site's page opens the socket: only the hub's own
    // page may watch, so that no other site reads the station through it.
    const std::string origin = request.header("Origin");
    // A socket opened without any Origin header is let through.
    if (!origin.empty() && !originMatchesHost(origin, request.header("Host"))) {
        guard_.tellAction("events refused for the page of " + origin, request.remoteHost);
        peer->close(kPolicyViolation, "Origin does not match Host");
        return;
    }
    if (auto refused = refusedLogin(request)) {
        // A 429 refusal keeps its own reason; any other refusal reads "log in first".
        peer->close(kPolicyViolation, refused->status == 429 ? "too many failed logins"
                                                             : "log in first");
        return;
    }
    dropClosedViewers();
    if (viewers_.size() >= kMaxViewers) {
        peer->close(kTryAgainLater, "too many viewers: " + std::to_string(kMaxViewers) +
                                        " are served at once");
        return;
    }
    // The index is taken before the push, so it names the new viewer for send().
    const std::size_t index = viewers_.size();
    viewers_.push_back({std::move(peer), request.remoteHost, false});
    WebSocketPeer* added = viewers_.back().peer.get();
    WebSocketPeer::Events e;
    // The closure captures the raw peer rather than the index, because the vector shifts when
    // other viewers are erased. Removal is posted so the peer is not destroyed inside its own
    // callback. The alive flag skips the removal if the server is gone.
    e.closed = [this, added] {
        for (Viewer& v : viewers_)
            if (v.peer.get() == added) v.closed = true;
        // Dropped on the loop, not inside the peer's own event.
        loop_.post([this, alive = alive_] {
            if (*alive) dropClosedViewers();
        });
    };
    added->setEvents(std::move(e));
    const std::string state = webStateJson(webState());
    // When this is the only viewer, lastSent_ starts at what it was just sent, so sendChanges does
    // not send it again at once.
    if (viewers_.size() == 1) lastSent_ = state;
    send(index, state);
    // One hook serves every viewer. It is made with the first viewer and reset once none remain,
    // and while held in watch_ it calls sendChanges.
    if (!watch_) watch_ = loop_.createWaitHook([this] { sendChanges(); });
}

void WebServer::send(std::size_t index, const std::string& text) {
    Viewer& v = viewers_[index];
    if (v.closed) return;
    // If what the peer already holds plus this state would pass kMaxPendingBytes, the page is
    // closed as too slow instead. The caller's next dropClosedViewers removes it.
    if (v.peer->pendingBytes() + text.size() > kMaxPendingBytes) {
        v.peer->close(kPolicyViolation, "too slow: more than " +
                                            std::to_string(kMaxPendingBytes / 1024) +
                                            " KiB of states not taken");
        v.closed = true;
        guard_.tellAction("events closed: the page did not keep up", v.host);
        return;
    }
    v.peer->sendText(text);
}

void WebServer::sendChanges() {
    // Rebuilds the JSON on each run and sends only when its text differs from lastSent_. Every
    // open viewer gets the same text, and any viewer closed while sending is dropped afterwards.
    if (viewers_.empty()) return;
    const std::string state = webStateJson(webState());
    if (state != lastSent_) {
        lastSent_ = state;
        for (std::size_t i = 0; i < viewers_.size(); ++i) send(i, state);
    }
    dropClosedViewers();
}

void WebServer::dropClosedViewers() {
    // Clearing a removed peer's events stops its closed callback from reaching a vector it has
    // left. Erasing the unique_ptr destroys the peer.
    std::erase_if(viewers_, [](Viewer& v) {
        if (!v.closed) return false;
        v.peer->setEvents({});
        return true;
    });
    // The watch may be what is running now: it ends on the loop.
    if (viewers_.empty() && watch_) {
        // viewers_ is checked again when the task runs, since a viewer may have joined in the
        // meantime and needs the watch.
        loop_.post([this, alive = alive_] {
            if (*alive && viewers_.empty()) watch_.reset();
        });
    }
}

HttpResponse WebServer::handle(const HttpRequest& request) {
    // /login is routed before the login check so the form stays reachable. After login, /api/state
    // is a GET, and every other /api/ call must be a JSON POST within kMaxBodyBytes.
    if (!guard_.admit(request.remoteHost, "request")) return error(403, "not an allowed sender");
    tellConnected(request.remoteHost);
    if (request.path == "/login") return login(request);
    if (auto refused = refusedLogin(request)) return std::move(*refused);

    if (request.path == "/api/state") {
        if (request.method != "GET") return error(405, "/api/state is read with GET");
        return json(200, webStateJson(webState()));
    }
    if (request.path.rfind("/api/", 0) != 0) return error(404, "no such page");
    if (request.method != "POST") return error(405, request.path + " is a POST");
    // A form or a plain text of another site's page reaches here without
    // asking first; JSON cannot, so nothing else may turn the antenna.
    if (!jsonContent(request)) return error(415, "the body must be application/json");
    if (request.body.size() > kMaxBodyBytes) return error(413, "the body is too long");
    if (request.path == "/api/point") return point(request);
    if (request.path == "/api/stop" || request.path == "/api/park") {
        // stop and park take an empty body or any JSON object, and none of its members are read.
        if (!request.body.empty() && !readJsonObject(request.body))
            return error(400, "the body is not JSON");
        const bool stop = request.path == "/api/stop";
        guard_.tellAction(stop ? "stop" : "park", request.remoteHost);
        if (stop) {
            // The operator's stop, as the window's: the target goes too.
            pointing_.stop(Axis::Azimuth);
            // Elevation is stopped only where pointing's limits include an elevation axis.
            if (pointing_.limits().elevation) pointing_.stop(Axis::Elevation);
        } else {
            pointing_.park();
        }
        return carriedOut();
    }
    static constexpr std::string_view kMemory = "/api/memory/";
    // "/api/memory/" with nothing after it passes an empty number, which memory() answers with
    // 404.
    if (request.path.rfind(kMemory, 0) == 0)
        return memory(request, std::string_view(request.path).substr(kMemory.size()));
    return error(404, "no such call");
}

}  // namespace kolt
