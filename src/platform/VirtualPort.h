#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PortDirectory.h"

namespace kolt {

// What the other program has set on the virtual port's line, in the codes
// the hub shows: stop bits 0 "1", 1 "1.5", 2 "2"; parity 0 none, 1 odd,
// 2 even, 3 mark, 4 space.
struct VirtualLineState {
    int baud = 0;
    int dataBits = 8;
    int parityCode = 0;
    int stopBitsCode = 0;
    // Flow control: hardware handshake, XON/XOFF out and in.
    std::array<bool, 3> flow{};
    // The special characters (XON, XOFF, EOF, interrupt, erase, kill).
    std::array<std::uint8_t, 6> specialChars{};
    // The read timeouts of the line, in tenths of a second and bytes.
    int readTimeTenths = 0;
    int readMinimum = 1;
    friend bool operator==(const VirtualLineState&, const VirtualLineState&) = default;
};

// The events of the virtual port, all delivered on the loop's thread.
struct VirtualPortEvents {
    // Raised for every arrival, so nothing needs to poll the port.
    std::function<void(int count)> dataArrived;
    std::function<void(bool on)> rtsChanged;
    std::function<void(bool on)> dtrChanged;
    std::function<void(bool open)> openChanged;
    // The five values of the Win32 COMMTIMEOUTS, in their order.
    std::function<void(const std::array<int, 5>& timeouts)> timeoutsChanged;
    std::function<void(int stopBitsCode, int parityCode, int dataBits)> lineControlChanged;
    std::function<void()> flowControlChanged;
    std::function<void()> specialCharsChanged;
    std::function<void(int baud)> baudRateChanged;
    // What became of the port's name while the port exists, in words for the
    // operator: its link removed and made again, or why it could not be.
    std::function<void(const std::string& text)> linkNotice;
};

// Raises the events that tell what changed between two line states, in the
// order a serial driver applies them: baud rate, line control, flow control,
// special characters, timeouts.
void reportLineChanges(const VirtualLineState& before, const VirtualLineState& after,
                       const VirtualPortEvents& events);

// A serial port that exists only in software, under a COM name, which other
// programs open as if it were a rotator controller's port.
class VirtualPort {
  public:
    virtual ~VirtualPort() = default;

    // Where the port's name is made visible to other programs.
    virtual void setPortDirectory(const PortDirectory& directory) = 0;
    // Makes the port under a name "COMn"; false when that cannot be done.
    virtual bool create(std::string_view name) = 0;
    // Why the last create failed, in words an operator can act on: what is
    // in the way and the way out. Empty after a create that succeeded, and
    // when there is nothing more to say.
    virtual std::string lastError() const = 0;
    // Removes the port; false when there is none to remove.
    virtual bool remove() = 0;
    // Drops what waits in both directions and forgets the line state.
    virtual void reset() = 0;

    // Bytes received and not yet read.
    virtual int waitingCount() const = 0;
    // Reads at most count bytes into buffer; the number read.
    virtual int read(char* buffer, int count) = 0;
    // Writes count bytes; the number written (never blocks: bytes that the
    // other program leaves unread are dropped).
    virtual int write(const char* buffer, int count) = 0;

    virtual void setEventHandlers(VirtualPortEvents events) = 0;
};

}  // namespace kolt
