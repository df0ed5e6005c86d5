#pragma once

#include <functional>
#include <string_view>

namespace kolt {

// A stream of bytes that another party writes when it likes, such as the
// standard input: its bytes come as they arrive, in chunks of any size, and
// its end comes once. It is read only when the system says there is
// something to read, so a quiet input costs nothing.
class InputReader {
  public:
    struct Events {
        std::function<void(std::string_view bytes)> data;
        // The end of the input, or an error reading it: nothing more comes.
        std::function<void()> ended;
    };

    virtual ~InputReader() = default;
    // Reading starts here, so nothing arrives before there is a handler.
    virtual void setEvents(Events events) = 0;
};

}  // namespace kolt
