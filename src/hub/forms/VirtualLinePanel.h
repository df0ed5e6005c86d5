#pragma once

#include <array>

#include "common/FormControls.h"

namespace kolt {

// The colours of a signal lamp of the virtual port's line.
inline constexpr Rgb kLampOn{0x00, 0x40, 0x00};   // dark green
inline constexpr Rgb kLampOff{0xFF, 0x00, 0x00};  // red

// The line state that the other program sets on the virtual port, as both
// the main window's "Virtual COM" tab and the Virtual Port dialog show it.
struct VirtualLinePanel {
    enum Signal { Rts = 0, Cts = 1, Dtr = 2, Dsr = 3, Cd = 4 };
    static constexpr int kSignalCount = 5;

    VirtualLinePanel();

    std::array<Label, kSignalCount> lblSignals;  // "RTS", "CTS", "DTR", "DSR", "CD"
    std::array<Lamp, kSignalCount> Shape1;
    Label lblStatus;  // "Opened", "Closed"
    Label lblBaud;
    Label lblData;
    Label lblParity;
    Label lblStop;
};

}  // namespace kolt
