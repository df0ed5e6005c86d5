#include "hub/network/NovaClient.h"

#include <cmath>
#include <cstdlib>

#include "common/NumericText.h"

namespace kolt {

namespace {

constexpr const char* kMenuCaption = "DDE Nova";
constexpr const char* kTuneOn = "TUNE ON";

double wholeValue(std::string_view text) {
    return roundHalfEven(readNumber(text));
}

}  // namespace

NovaText readNovaText(std::string_view text) {
    NovaText out;
    if (const auto p = text.find(" AZ:"); p != std::string_view::npos)
        out.satellite = std::string(text.substr(0, p));
    std::string_view azimuth;
    if (const auto q = text.find("AZ:"); q != std::string_view::npos) {
        if (const auto s = text.find(' ', q + 3); s != std::string_view::npos)
            azimuth = text.substr(q + 3, s - q - 3);
    }
    std::string_view elevation;
    if (const auto r = text.find("EL:+"); r != std::string_view::npos) {
        // Up to and with the blank, which the numeric reading skips.
        if (const auto s = text.find(' ', r + 3); s != std::string_view::npos)
            elevation = text.substr(r + 4, s - r - 3);
    }
    out.azimuth = wholeValue(azimuth);
    out.elevation = wholeValue(elevation);
    return out;
}

NovaClient::NovaClient(RotatorState& state, HubSettings& settings, SettingsFile& ini,
                       AntennaWindow& antennaWindow, HubTimers& timers, PointingPort& pointing,
                       TraceLog& trace, Dialogs& dialogs, EventLoop& loop, DdeLink& link)
    : state_(state), settings_(settings), ini_(ini), window_(antennaWindow), timers_(timers),
      pointing_(pointing), trace_(trace), dialogs_(dialogs), loop_(loop), link_(link) {
    timers_.TmrDDENova->setHandler([this] { tick(); });
}

NovaClient::~NovaClient() = default;

void NovaClient::load() {
    // The start has read the key, and written it back when it was missing.
    written_ = settings_.ddeNova;
    window_.mnuDebugDde.visible = settings_.ddeNova;
    if (!settings_.ddeNova) return;
    window_.mnuDdeNova.checked = true;
    timers_.TmrDDENova->start();
}

void NovaClient::switchLink() {
    if (settings_.ddeNova) {
        settings_.ddeNova = false;
        linked_ = false;
        window_.mnuDdeNova.checked = false;
        timers_.TmrDDENova->stop();
        deactivate();
        return;
    }
    settings_.ddeNova = true;
    window_.mnuDdeNova.checked = true;
    timers_.TmrDDENova->start();
    activate();
}

void NovaClient::writeSetting() {
    // The retry sets the link up every 2 s: a file rewritten (and synced to
    // the disk) each time would wear a station's memory card for nothing.
    if (written_ == settings_.ddeNova) return;
    if (ini_.writeString("DDE Client", "NOVA", settings_.ddeNova ? "1" : "0"))
        written_ = settings_.ddeNova;
}

void NovaClient::activate() {
    writeSetting();
    linked_ = false;
    conversation_.reset();
    DdeConversation::Events events;
    events.changed = [this](const std::string& text) { textChanged(text); };
    events.closed = [this] { linkClosed(); };
    std::string why;
    // Nova not running: the link fails silently, and the next tick tries again.
    auto conversation = link_.connect(kApplication, kTopic, kItem, std::move(events), why);
    if (!conversation) return;
    // The hub's own "TUNE ON" shows in the menu; it says nothing of where
    // the satellite is, so it points nowhere.
    showCaption(kTuneOn);
    if (conversation->poke(kTuneOn)) return;
    conversation_ = std::move(conversation);
    linked_ = true;
    // Linked, the retry has nothing to do: it would only wake the hub.
    timers_.TmrDDENova->stop();
}

void NovaClient::deactivate() {
    conversation_.reset();
    linked_ = false;
    endSatellite();
    writeSetting();
}

void NovaClient::tick() {
    if (!linked_) activate();
}

void NovaClient::linkClosed() {
    linked_ = false;
    if (settings_.ddeNova) timers_.TmrDDENova->start();
    window_.mnuDdeNova.caption = kMenuCaption;
    endSatellite();
}

void NovaClient::debugClicked() {
    if (!settings_.ddeNova) return;
    MenuItem& entry = window_.mnuDebugDde;
    entry.checked = !entry.checked;
    if (entry.checked) {
        dialogs_.showWindow(trace_.window().form);
    } else {
        dialogs_.hideWindow(trace_.window().form);
    }
}

void NovaClient::showCaption(const std::string& text) {
    window_.mnuDdeNova.caption = std::string(kMenuCaption) + " -> " + text;
}

void NovaClient::textChanged(const std::string& text) {
    showCaption(text);
    // The hub's own command, as the tracker echoes it: no position in it.
    if (text == kTuneOn) return;
    const NovaText nova = readNovaText(text);
    if (nova.satellite) showSatellite(*nova.satellite);
    const double a = nova.azimuth;
    if (a >= 0 && a <= 360 && std::abs(a - lastAz_) >= state_.deltaFilter[0]) {
        state_.autoParkingIdle = 0;
        pointing_.point(Axis::Azimuth, a);
        loop_.pause(100);
        const auto whole = static_cast<std::int16_t>(a);
        trace_.logToTraceWindow("TX: GA:" + std::to_string(whole));
        lastAz_ = whole;
    }
    const double e = nova.elevation;
    if (e >= 0 && e <= 180 && std::abs(e - lastEl_) >= state_.deltaFilter[1]) {
        state_.autoParkingIdle = 0;
        pointing_.point(Axis::Elevation, e);
        const auto whole = static_cast<std::int16_t>(e);
        trace_.logToTraceWindow("TX: GE:" + std::to_string(whole));
        lastEl_ = whole;
    }
}

void NovaClient::showSatellite(const std::string& name) {
    Dial& dial = window_.AG_EL;
    if (!dialCaption_) dialCaption_ = dial.caption();
    if (dial.appearance.captions.empty()) dial.appearance.captions.emplace_back();
    dial.appearance.captions.front().text = name;
}

void NovaClient::endSatellite() {
    if (!dialCaption_) return;
    Dial& dial = window_.AG_EL;
    if (!dial.appearance.captions.empty()) dial.appearance.captions.front().text = *dialCaption_;
    dialCaption_.reset();
}

}  // namespace kolt
