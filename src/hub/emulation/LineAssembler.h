#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kolt {

// Where the line assembly's results go.
class LineSink {
  public:
    virtual ~LineSink() = default;
    // The monitor and the trace file.
    virtual void monitor(std::string_view text) = 0;
    // The monitor alone: the file has had the text character by character.
    virtual void monitorOnly(std::string_view text) = 0;
    virtual void traceWindow(std::string_view text) = 0;
    virtual void traceFile(std::string_view text) = 0;
    virtual void line(const std::string& text) = 0;
    virtual void answer(const std::string& text) = 0;
};

// Assembles the bytes from the virtual port into command lines: CR or LF end
// a line (upper-cased), other control bytes are shown and dropped, and a line
// longer than 80 characters is answered "Error" and dropped, so a peer that
// never ends its lines cannot grow it. DCU-1 lines also end at ";", and those
// keep their letter case. The trace file has each received character on a
// line of its own; the monitor has a received command on one line.
class LineAssembler {
  public:
    static constexpr std::size_t kMaxLine = 80;

    void accept(std::uint8_t byte, bool dcu1, LineSink& sink);
    const std::string& pending() const { return line_; }

  private:
    void showReceived(LineSink& sink);

    std::string line_;
    // What the monitor is yet to show of the command coming in.
    std::string shown_;
};

}  // namespace kolt
