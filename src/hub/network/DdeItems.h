#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hub/controller/ControllerLink.h"
#include "hub/controller/PointingPort.h"
#include "hub/core/DoorGuard.h"
#include "hub/core/RotatorState.h"
#include "hub/core/TraceLog.h"
#include "hub/forms/MainWindow.h"
#include "platform/DdeLink.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"

namespace kolt {

// What a text written into one of the hub's items asks for.
struct DdeCommand {
    enum class Kind {
        None,
        Quit,
        PointAzimuth,  // value: the number, NaN when there is none
        PointElevation,
        AnswerAzimuth,  // the item answers with the position
        AnswerElevation,
    };
    Kind kind = Kind::None;
    double value = 0;
};

// The item "AZIMUTH": the first characters decide ("GA:200", "RA:", "Quit:").
DdeCommand readAzimuthItem(std::string_view text);
// The item "PST": "GA:" or "GE:" anywhere, in any case; the hub's own "RA:"
// and "RE:" texts ask for nothing.
DdeCommand readPositionItem(std::string_view text);
// "PRESETAZ1" and "PRESETELEVATION": the text is the target.
DdeCommand readPresetItem(std::string_view item, std::string_view text);

// The hub's items on the bus, under its name and the topic "ZEB": other
// programs point the antenna by poking commands into them and read (or link
// to) the position texts.
class DdeItems {
  public:
    static constexpr const char* kApplication = "KOLTVCOM";
    static constexpr const char* kTopic = "ZEB";

    DdeItems(RotatorState& state, MainWindow& mainWindow, PointingPort& pointing,
             const ControllerLink& link, Dialogs& dialogs, TraceLog& trace, EventLoop& loop);
    ~DdeItems();
    DdeItems(const DdeItems&) = delete;
    DdeItems& operator=(const DdeItems&) = delete;

    // Serves the items; when the bus cannot be had the operator hears it once
    // and the hub goes on without them.
    void start(DdeLink& link);
    bool serving() const { return service_ != nullptr; }
    // Why the items are not served, once tried.
    const std::string& unavailable() const { return unavailable_; }

    // A client's text in an item, and its execute request (the refusal's
    // reason, or empty when accepted).
    void itemChanged(const std::string& item, const std::string& text, const std::string& sender);
    std::string execute(const std::string& command, const std::string& sender);

    // Brings the position texts in line with what the display shows.
    void publishPositions();

  private:
    void carryOut(const DdeCommand& command, const std::string& item);
    std::string refusal(const std::string& item);

    RotatorState& state_;
    MainWindow& main_;
    PointingPort& pointing_;
    const ControllerLink& link_;
    Dialogs& dialogs_;
    TraceLog& trace_;
    EventLoop& loop_;
    // Who did what: every poke and request, with its caller.
    DoorGuard guard_;
    std::unique_ptr<DdeService> service_;
    std::unique_ptr<WaitHook> publisher_;
    std::string unavailable_;
    std::string publishedAzimuthText_;
    std::optional<std::int16_t> publishedAzimuth_;
    std::optional<std::int16_t> publishedElevation_;
    bool boxUp_ = false;
    // The operator hears once that a position was not served, until it is live.
    bool toldNotLive_ = false;
};

}  // namespace kolt
