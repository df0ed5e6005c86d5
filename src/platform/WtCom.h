#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Network.h"

namespace kolt {

// The WinTest network's broadcast messages. A packet is a line of text, the
// message type and colon, the quoted source and destination stations and
// the data fields separated by blanks, then one checksum byte (the low byte
// of the sum of all bytes before it, with bit 7 set), usually followed by
// a NUL. In quoted fields a quote is written \" and a byte above 127 as a
// backslash and three octal digits.
namespace wtcom {

inline constexpr std::uint16_t kDefaultPort = 9871;
inline constexpr std::size_t kMaxFields = 33;

std::uint8_t checksum(std::string_view line);
// The packet of a line: the line, its checksum byte and a NUL.
std::string frame(std::string_view line);
// The line of a packet whose checksum holds; nothing otherwise.
std::optional<std::string> lineOf(std::string_view packet);
// A text in quotes, with the escapes of the format.
std::string quoted(std::string_view text);
// The fields of a line: the type with its colon first, then each quoted
// string (unescaped) or bare word; at most kMaxFields.
std::vector<std::string> fields(std::string_view line);

}  // namespace wtcom

// The hub's place on the WinTest network: open with the broadcast address
// and port, one line delivered for every packet received, send a line,
// close. It listens on the port on one address or every address, shared
// with WinTest itself on the same machine.
class WtCom {
  public:
    explicit WtCom(Network& network);
    ~WtCom();
    WtCom(const WtCom&) = delete;
    WtCom& operator=(const WtCom&) = delete;

    // Called with each received line, checksum checked and taken off, and
    // the address it came from.
    std::function<void(const std::string& line, const std::string& sender)> onLine;

    // Listens on the address (every address when it is empty). The
    // broadcast address is resolved here, once: a name that does not
    // resolve leaves the link listening but sending nothing.
    std::optional<SocketError> open(const std::string& broadcastAddress, std::uint16_t port,
                                    const std::string& listenAddress = {});
    // Whether the broadcast address of the last open resolved.
    bool canSend() const { return !address_.empty(); }
    void send(std::string_view line);
    void close();
    bool isOpen() const { return open_; }

  private:
    Network& network_;
    std::unique_ptr<UdpSocket> socket_;
    // What this end sent lately: its own broadcasts come back to it, and
    // are not news from the network.
    std::deque<std::string> sent_;
    std::string address_;
    std::uint16_t port_ = 0;
    bool open_ = false;
};

}  // namespace kolt
