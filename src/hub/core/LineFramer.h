#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolt {

// Cuts typed input into lines at LF, however it is chunked. A CR before the
// LF goes with it (a terminal or file from Windows sends both). A line longer
// than the limit is dropped whole, up to its end, and reported in its place,
// so input without line ends cannot grow the buffer and the tail of a
// dropped line is never taken for a command.
class LineFramer {
  public:
    struct Line {
        std::string text;
        bool tooLong = false;  // dropped: no text
    };

    explicit LineFramer(std::size_t maxLine) : maxLine_(maxLine) {}

    // The lines that these bytes end, in order.
    std::vector<Line> feed(std::string_view bytes);
    // At the end of the input: the last line, when it had no LF.
    std::optional<Line> finish();

  private:
    Line take();

    std::size_t maxLine_;
    std::string pending_;
    bool overflowed_ = false;
};

}  // namespace kolt
