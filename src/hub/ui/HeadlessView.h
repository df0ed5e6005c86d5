#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "hub/core/RotatorState.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/core/LineFramer.h"
#include "platform/EventLoop.h"
#include "platform/InputReader.h"

namespace kolt {

// The hub's face with no windows. What the antenna window would show is
// printed when it changes: the position, and for a remote site the title,
// which is where its connection shows. The operator's lines on the input go
// to the console, and its answers are printed. The end of the input does not
// end the hub: a hub started without a terminal runs on.
class HeadlessView {
  public:
    // The longest line the operator may type; a longer one is refused whole.
    static constexpr std::size_t kMaxLine = 4096;

    using Console = std::function<std::string(std::string_view line)>;

    HeadlessView(EventLoop& loop, std::unique_ptr<InputReader> input, const RotatorState& state,
                 const AntennaWindow& antenna, Console console, std::ostream& out);

  private:
    // What the antenna line shows; elevation only where the window shows it.
    struct Shown {
        std::int16_t azimuth = 0;
        std::optional<std::int16_t> elevation;
        bool moving = false;
        bool operator==(const Shown&) const = default;
    };

    void showChanges();
    void answer(const LineFramer::Line& line);

    const RotatorState& state_;
    const AntennaWindow& antenna_;
    Console console_;
    std::ostream& out_;
    std::unique_ptr<InputReader> input_;
    LineFramer lines_{kMaxLine};
    std::optional<Shown> shown_;
    std::string caption_;
    // Looked at whenever the loop has run something and is about to wait:
    // a change is printed at once, and an idle hub is not woken for it.
    std::unique_ptr<WaitHook> waitHook_;
};

}  // namespace kolt
