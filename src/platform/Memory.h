#pragma once

namespace kolt {

// Gives the memory the program has freed back to the system, so that the
// resident size falls again after a burst (a wave of clients) has gone.
void returnFreedMemory();

}  // namespace kolt
