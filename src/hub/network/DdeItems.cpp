/*
 * Serves four DDE items under KOLTVCOM and ZEB, turns text that clients poke into them into
 * pointing commands, and keeps the position items in step with the display. start registers the
 * poke, execute and refusal handlers with the DdeLink, then hangs publishPositions on the event
 * loop's wait hook. Each poke goes through itemChanged, which tells the door guard, picks a parser
 * by the item's name and hands the resulting DdeCommand to carryOut. Position texts are written
 * only while the controller's reach is live, and only when they differ from the text last written.
 */
#include "hub/network/DdeItems.h"

#include <cmath>

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "common/TextForms.h"

namespace kolt {

namespace {

constexpr const char* kAzimuthItem = "AZIMUTH";
constexpr const char* kPositionItem = "PST";
constexpr const char* kPresetAzimuthItem = "PRESETAZ1";
constexpr const char* kPresetElevationItem = "PRESETELEVATION";

// The number of a command, as a whole number; NaN when there is none, so the
// pointing port refuses it and tells the operator.
double wholeNumber(std::string_view text) {
    const double v = readNumberOrNaN(text);
    return std::isnan(v) ? v : roundHalfEven(v);
}

}  // namespace

DdeCommand readAzimuthItem(std::string_view text) {
    using Kind = DdeCommand::Kind;
    // The prefixes are case-sensitive and must open the text, so "ga:200" or " GA:200" asks for
    // nothing; substr(3) drops the prefix, so "GA:200" reads "200".
    if (text.starts_with("Quit:")) return {Kind::Quit, 0};
    if (text.starts_with("GA:")) return {Kind::PointAzimuth, wholeNumber(text.substr(3))};
    if (text.starts_with("GE:")) return {Kind::PointElevation, wholeNumber(text.substr(3))};
    if (text.starts_with("RA:")) return {Kind::AnswerAzimuth, 0};
    if (text.starts_with("RE:")) return {Kind::AnswerElevation, 0};
    return {};
}

DdeCommand readPositionItem(std::string_view text) {
    using Kind = DdeCommand::Kind;
    const std::string upper = upperCase(text);
    // The hub's own texts are checked first, so a text holding "RA:" and "GA:" together asks for
    // nothing; values here are not rounded, unlike those of AZIMUTH.
    if (upper.find("RA:") != std::string::npos || upper.find("RE:") != std::string::npos) return {};
    if (const auto p = upper.find("GA:"); p != std::string::npos)
        return {Kind::PointAzimuth, readNumberOrNaN(text.substr(p + 3))};
    if (const auto p = upper.find("GE:"); p != std::string::npos)
        return {Kind::PointElevation, readNumberOrNaN(text.substr(p + 3))};
    return {};
}

DdeCommand readPresetItem(std::string_view item, std::string_view text) {
    using Kind = DdeCommand::Kind;
    // Only these two exact names point; any other item name gives None.
    if (item == kPresetAzimuthItem) return {Kind::PointAzimuth, readNumberOrNaN(text)};
    if (item == kPresetElevationItem) return {Kind::PointElevation, readNumberOrNaN(text)};
    return {};
}

DdeItems::DdeItems(RotatorState& state, MainWindow& mainWindow, PointingPort& pointing,
                   const ControllerLink& link, Dialogs& dialogs, TraceLog& trace, EventLoop& loop)
    : state_(state),
      main_(mainWindow),
      pointing_(pointing),
      link_(link),
      dialogs_(dialogs),
      trace_(trace),
      loop_(loop),
      guard_("DDE", DoorGuard::Default::Anyone, trace) {}

DdeItems::~DdeItems() = default;

void DdeItems::start(DdeLink& link) {
    // A second start while serving does nothing; after a failed start service_ stays null, so
    // start may be tried again.
    if (service_) return;
    DdeService::Handlers handlers;
    handlers.poke = [this](const std::string& item, const std::string& text,
                           const std::string& sender) { itemChanged(item, text, sender); };
    handlers.execute = [this](const std::string& command, const std::string& sender) {
        return execute(command, sender);
    };
    handlers.refusal = [this](const std::string& item) { return refusal(item); };
    std::string why;
    service_ = link.serve(kApplication, kTopic,
                          {kAzimuthItem, kPositionItem, kPresetAzimuthItem, kPresetElevationItem},
                          std::move(handlers), why);
    if (!service_) {
        unavailable_ = why;
        trace_.tellOperator("DDE: the hub's items are not served (" + why + ")");
        return;
    }
    unavailable_.clear();
    // Published once at start, so clients see positions before the loop first waits.
    publishPositions();
    // The texts follow the display as the views do: when the loop is about
    // to wait, so nothing runs while nothing moves.
    publisher_ = loop_.createWaitHook([this] { publishPositions(); });
}

void DdeItems::publishPositions() {
    // While the reach is not live the published values stay as they were, so the first live call
    // writes every text that changed in between.
    if (!service_ || !link_.reach().live()) return;
    // At a change of the display only: a client's poke stays until then.
    if (publishedAzimuthText_ != main_.ddeAzimuth) {
        publishedAzimuthText_ = main_.ddeAzimuth;
        // An empty display text is recorded as published but not written, so the item keeps its
        // previous text.
        if (!main_.ddeAzimuth.empty()) service_->setItem(kAzimuthItem, main_.ddeAzimuth);
    }
    if (publishedAzimuth_ != state_.azimuth) {
        publishedAzimuth_ = state_.azimuth;
        // The optionals start empty, so the first live call writes both texts; both go into PST,
        // and when both changed the elevation text is the one left in the item.
        service_->setItem(kPositionItem, "RA:" + std::to_string(state_.azimuth));
    }
    if (publishedElevation_ != state_.elevation) {
        publishedElevation_ = state_.elevation;
        service_->setItem(kPositionItem, "RE:" + std::to_string(state_.elevation));
    }
}

std::string DdeItems::refusal(const std::string& item) {
    // Only the position items can be refused; an empty answer accepts the request.
    if (item != kAzimuthItem && item != kPositionItem) return {};
    const RotatorReach reach = link_.reach();
    if (reach.live()) return {};
    return "no live position: " + reach.why;
}

void DdeItems::itemChanged(const std::string& item, const std::string& text,
                           const std::string& sender) {
    // Every poke is told with its sender before parsing, including pokes that ask for nothing.
    guard_.tellAction(item + " " + tracedText(text), sender);
    if (item == kAzimuthItem) {
        carryOut(readAzimuthItem(text), item);
    } else if (item == kPositionItem) {
        carryOut(readPositionItem(text), item);
    } else {
        // Any other name goes to readPresetItem, which gives None for names it does not know.
        carryOut(readPresetItem(item, text), item);
    }
}

void DdeItems::carryOut(const DdeCommand& command, const std::string& item) {
    using Kind = DdeCommand::Kind;
    switch (command.kind) {
        case Kind::None:
            return;
        case Kind::Quit:
            // At once, without the usual shutdown steps.
            loop_.exitNow(0);
            return;
        case Kind::PointAzimuth:
            if (item == kAzimuthItem) {
                // Only AZIMUTH pokes record the request, and only when toWholeInt16 yields a
                // value; the pointing port still gets the raw value, NaN included.
                if (const auto whole = toWholeInt16(command.value)) state_.requestedAz = *whole;
            }
            state_.autoParkingIdle = 0;
            pointing_.point(Axis::Azimuth, command.value);
            return;
        case Kind::PointElevation:
            if (item == kAzimuthItem) {
                if (const auto whole = toWholeInt16(command.value)) state_.requestedEl = *whole;
            }
            state_.autoParkingIdle = 0;
            pointing_.point(Axis::Elevation, command.value);
            return;
        case Kind::AnswerAzimuth:
        case Kind::AnswerElevation: {
            const RotatorReach reach = link_.reach();
            if (!reach.live()) {
                // The item keeps the question: an old position is no answer.
                if (!toldNotLive_) trace_.tellOperator("DDE: position not served, " + reach.why);
                // Reset below once an answer is served, so a later loss of the position is told
                // again.
                toldNotLive_ = true;
                return;
            }
            toldNotLive_ = false;
            const bool azimuth = command.kind == Kind::AnswerAzimuth;
            if (service_) {
                // The answer goes back into the item that asked; azimuth answers use shownAzimuth,
                // while publishPositions writes state_.azimuth.
                service_->setItem(item, azimuth ? "RA:" + std::to_string(state_.shownAzimuth)
                                                : "RE:" + std::to_string(state_.elevation));
            }
            return;
        }
    }
}

std::string DdeItems::execute(const std::string& command, const std::string& sender) {
    guard_.tellAction("execute " + tracedText(command), sender);
    // One box at a time: a program that sends requests without end must not
    // pile up boxes before the operator.
    if (boxUp_) return "the hub's box for the last request is still open";
    // boxUp_ stays set for as long as dialogs_.message runs, so an execute that arrives during
    // that time is refused with the reason above.
    boxUp_ = true;
    MessageRequest box;
    box.text = "Rx Form: " + command;
    box.title = "koltvcom";
    dialogs_.message(box);
    boxUp_ = false;
    return {};
}

}  // namespace kolt
