#pragma once

#include <cstdint>
#include <string>

namespace kolt {

// The rotor update filter: while the limit is on, a tracking program's
// pointing command is obeyed at most once in the chosen number of seconds;
// the ones in between are dropped.
class UpdateFilter {
  public:
    // A command asks to pass; true when it may.
    bool pass(bool limitOn);
    // Once a second, whether or not a virtual port exists.
    void tick(bool limitOn, int limitSeconds);
    // The frame's caption: the seconds left of the present block.
    static std::string caption(int limitSeconds, int ticks);

    bool blocked() const { return blocked_; }
    std::int16_t ticks() const { return ticks_; }

  private:
    bool blocked_ = false;
    std::int16_t ticks_ = 0;
};

}  // namespace kolt
