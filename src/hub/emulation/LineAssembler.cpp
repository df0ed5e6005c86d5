/*
 * Turns each byte from the virtual port into monitor and trace output and, at a line end, a
 * command handed to the sink. Printable bytes build both the pending line and the monitor's echo.
 * The echo is flushed as one "RX:" line before anything else is logged. Control bytes are logged
 * as hex, and for DCU-1 a ";" cuts a command out of the pending text.
 */
#include "hub/emulation/LineAssembler.h"

#include "common/CommandText.h"

namespace kolt {

namespace {

// The monitor is UTF-8; the emulated protocols are ASCII, and other bytes
// are shown as the Latin-1 characters they would be.
std::string shown(std::uint8_t byte) {
    if (byte < 0x80) return std::string(1, static_cast<char>(byte));
    // A Latin-1 byte becomes two UTF-8 bytes, e.g. 0xE9 gives 0xC3 0xA9.
    return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

std::string hexOf(std::uint8_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // No leading zero: 0x07 gives "7", 0x1B gives "1B".
    if (byte >= 16) out += digits[byte >> 4];
    out += digits[byte & 0x0F];
    return out;
}

}  // namespace

void LineAssembler::showReceived(LineSink& sink) {
    if (shown_.empty()) return;
    sink.monitorOnly("RX: " + shown_);
    shown_.clear();
}

void LineAssembler::accept(std::uint8_t byte, bool dcu1, LineSink& sink) {
    if (byte == '\r' || byte == '\n') {
        showReceived(sink);
        sink.traceFile("RXD: " + line_);
        sink.traceWindow("RX: " + line_ + "<ENTER>");
        std::string done = upperCase(line_);
        line_.clear();
        sink.line(done);
        return;
    }
    if (byte >= 32) {
        sink.traceFile(shown(byte));
        shown_ += shown(byte);
        line_ += static_cast<char>(byte);
        // The 81st character drops the line, and the echo is flushed first so the monitor still
        // shows what came.
        if (line_.size() > kMaxLine) {
            showReceived(sink);
            line_.clear();
            sink.answer("Error\r");
        }
    } else {
        const std::string text = "<------ Hex:0x" + hexOf(byte) + " --->\r\n";
        showReceived(sink);
        sink.monitor(" RX: " + text);
        sink.traceWindow("RX: " + text);
    }
    if (!dcu1) return;
    const std::size_t end = line_.find(';');
    if (end == std::string::npos) return;
    std::string done = line_.substr(0, end + 1);
    line_.erase(0, end + 1);
    showReceived(sink);
    sink.line(done);
}

}  // namespace kolt
