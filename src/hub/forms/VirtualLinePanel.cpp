/*
 * Labels each line signal in Signal enum order, shows every lamp off (red), the port "Closed" and
 * its settings as "-".
 */
#include "hub/forms/VirtualLinePanel.h"

namespace kolt {

VirtualLinePanel::VirtualLinePanel() {
    constexpr std::array<const char*, kSignalCount> names = {"RTS", "CTS", "DTR", "DSR", "CD"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        lblSignals[i].caption = names[i];
        Shape1[i].colour = kLampOff;
    }
    lblStatus.caption = "Closed";
    for (Label* l : {&lblBaud, &lblData, &lblParity, &lblStop})
        l->caption = "-";
}

}  // namespace kolt
