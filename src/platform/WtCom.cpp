/*
 * Builds and reads WinTest broadcast packets, and runs one UDP link that carries them. The free
 * functions compute the checksum byte, wrap a line into a packet, check and strip a received
 * packet, quote text and split a line into fields. WtCom binds its socket in open(), which also
 * resolves the broadcast address once, and sends framed lines with send(). Each received packet
 * goes through lineOf() and, unless it repeats one of the last 32 distinct lines sent, reaches
 * onLine. Sending before a successful open does nothing.
 */
#include "platform/WtCom.h"

#include <algorithm>

namespace kolt {

namespace wtcom {

std::uint8_t checksum(std::string_view line) {
    // The sum may exceed 255; only its low byte is kept. For example, "AB" gives 65 + 66 = 131 =
    // 0x83, which already has bit 7 set, and "a" gives 0x61 | 0x80 = 0xE1.
    unsigned sum = 0;
    for (const char c : line)
        sum += static_cast<unsigned char>(c);
    return static_cast<std::uint8_t>((sum & 0xFF) | 0x80);
}

std::string frame(std::string_view line) {
    std::string packet(line);
    packet += static_cast<char>(checksum(line));
    packet += '\0';
    return packet;
}

std::optional<std::string> lineOf(std::string_view packet) {
    // Most stations end a packet with a NUL, some do not.
    if (!packet.empty() && packet.back() == '\0') packet.remove_suffix(1);
    // At least one line byte and the checksum byte must remain, so a packet with an empty line is
    // never accepted.
    if (packet.size() < 2) return std::nullopt;
    const std::string_view line = packet.substr(0, packet.size() - 1);
    if (static_cast<std::uint8_t>(packet.back()) != checksum(line)) return std::nullopt;
    return std::string(line);
}

std::string quoted(std::string_view text) {
    static constexpr char kOctal[] = "01234567";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte > 127) {
            out += '\\';
            out += kOctal[(byte >> 6) & 7];
            out += kOctal[(byte >> 3) & 7];
            out += kOctal[byte & 7];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::vector<std::string> fields(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    // Any text after the kMaxFields-th field is ignored.
    while (i < line.size() && out.size() < kMaxFields) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i >= line.size()) break;
        std::string field;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                // An octal escape needs all three digits to be present before the end of the line.
                // A backslash before any other character keeps that character literally.
                if (line[i] == '\\' && i + 3 < line.size() && isOctal(line[i + 1]) &&
                    isOctal(line[i + 2]) && isOctal(line[i + 3])) {
                    field += static_cast<char>(((line[i + 1] - '0') << 6) |
                                               ((line[i + 2] - '0') << 3) | (line[i + 3] - '0'));
                    i += 4;
                } else if (line[i] == '\\' && i + 1 < line.size()) {
                    field += line[i + 1];
                    i += 2;
                } else {
                    field += line[i++];
                }
            }
            // If the closing quote is missing, this steps past the end and the outer loop stops.
            ++i;  // the closing quote
        } else {
            // A bare word runs to the next blank, so quotes inside it are kept as they are.
            while (i < line.size() && line[i] != ' ')
                field += line[i++];
        }
        out.push_back(std::move(field));
    }
    return out;
}

}  // namespace wtcom

WtCom::WtCom(Network& network) : network_(network), socket_(network.createUdpSocket()) {
    UdpSocket::Events e;
    e.datagram = [this](const UdpSocket::Datagram& d) {
        if (!open_) return;
        const auto line = wtcom::lineOf(d.data);
        if (!line || !onLine) return;
        // This also drops a line from another station when it is identical to a recently sent one.
        if (std::find(sent_.begin(), sent_.end(), *line) != sent_.end()) return;
        onLine(*line, d.host);
    };
    socket_->setEvents(std::move(e));
}

WtCom::~WtCom() {
    // The events are cleared first so the handler, which captures this, cannot run during or after
    // teardown.
    socket_->setEvents({});
    socket_->close();
}

std::optional<SocketError> WtCom::open(const std::string& broadcastAddress, std::uint16_t port,
                                       const std::string& listenAddress) {
    // Closing first lets a second open rebind the socket on the new port.
    close();
    if (auto error = socket_->bind(port, listenAddress)) return error;
    // Every announcement would otherwise ask the resolver, and wait on it.
    address_ = network_.resolveHost(broadcastAddress).value_or("");
    port_ = port;
    open_ = true;
    return std::nullopt;
}

void WtCom::send(std::string_view line) {
    if (!open_ || address_.empty()) return;
    // A lost packet is sent again with the next announcement.
    (void)socket_->sendTo(address_, port_, wtcom::frame(line));
    static constexpr std::size_t kRemembered = 32;
    // A line that repeats is not stored twice, and the deque keeps at most the 32 newest distinct
    // lines.
    if (std::find(sent_.begin(), sent_.end(), line) == sent_.end()) {
        sent_.emplace_back(line);
        if (sent_.size() > kRemembered) sent_.pop_front();
    }
}

void WtCom::close() {
    socket_->close();
    // sent_ and address_ survive a close, so canSend() still reports on the last open.
    open_ = false;
}

}  // namespace kolt
