#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kolt {

// Where the line assembly's results go.
class LineSink {
  public:
    virtual ~LineSink() = default;
    virtual void monitor(std::string_view text) = 0;
    virtual void traceWindow(std::string_view text) = 0;
    virtual void traceFile(std::string_view text) = 0;
    virtual void line(const std::string& text) = 0;
    virtual void answer(const std::string& text) = 0;
};

// Assembles the bytes from the virtual port into command lines: CR or LF end
// a line (upper-cased), other control bytes are shown and dropped, and a line
// longer than 80 characters is answered "Error" and dropped, so a peer that
// never ends its lines cannot grow it. DCU-1 lines also end at ";", and those
// keep their letter case.
class LineAssembler {
  public:
    static constexpr std::size_t kMaxLine = 80;

    void accept(std::uint8_t byte, bool dcu1, LineSink& sink);
    const std::string& pending() const { return line_; }

  private:
    std::string line_;
};

}  // namespace kolt
