#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hub/core/LineFramer.h"

namespace kolt {

// Hamlib's error numbers, which the NET rotctl protocol reports negated
// ("RPRT -1").
enum class RotctlStatus : int {
    Ok = 0,
    InvalidArgument = 1,
    NotImplemented = 4,
    Timeout = 5,
    InputOutput = 6,
};

// What a client may ask for: advertised by "\dump_state", and a "P" outside
// it is refused.
struct RotctlLimits {
    double minAzimuth = 0;
    double maxAzimuth = 360;
    double minElevation = 0;
    double maxElevation = 90;
    bool elevation = true;  // false: an azimuth-only rotator ("rot_type=Az")
};

struct RotctlPosition {
    double azimuth = 0;
    double elevation = 0;
};

// Hamlib's move directions ("M dir speed").
namespace rotctl_move {
inline constexpr int kUp = 2;
inline constexpr int kDown = 4;
inline constexpr int kLeft = 8;  // counter-clockwise
inline constexpr int kRight = 16;
inline constexpr int kUpLeft = 32;
inline constexpr int kUpRight = 64;
inline constexpr int kDownLeft = 128;
inline constexpr int kDownRight = 256;
inline constexpr int kSpeedUnchanged = -1;
}  // namespace rotctl_move

// The rotator the protocol's commands act on.
class RotctlRotator {
  public:
    virtual ~RotctlRotator() = default;
    virtual RotctlLimits limits() const = 0;
    // Fails while the unit cannot be heard: no client may take the last
    // position for a live one.
    virtual RotctlStatus position(RotctlPosition& position) const = 0;
    // Within the limits; the elevation is ignored by an azimuth-only rotator.
    virtual RotctlStatus point(double azimuth, double elevation) = 0;
    virtual RotctlStatus stop() = 0;
    virtual RotctlStatus park() = 0;
    // One of the rotctl_move directions; a speed of 1 to 100 or unchanged.
    virtual RotctlStatus move(int direction, int speed) = 0;
    // One line that says what answers.
    virtual std::string info() const = 0;
};

// One client's dialogue in Hamlib's NET rotctl protocol: a command a line,
// by its letter ("p") or its long name ("\get_pos"), and with a leading
// '+', ';', '|' or ',' in the extended form that names what it answers.
class RotctlSession {
  public:
    // A line longer than this is refused whole, so input without line ends
    // cannot grow the buffer.
    static constexpr std::size_t kMaxLine = 1024;

    // The answers to the lines these bytes end, in one piece: a client that
    // reads a two-line answer with one read gets both lines.
    std::string receive(std::string_view bytes, RotctlRotator& rotator);
    // The client said "q": nothing more is read.
    bool ended() const { return ended_; }

  private:
    LineFramer framer_{kMaxLine};
    bool ended_ = false;
};

// The answer to one line; quit is set by "q" and "Q".
std::string rotctlAnswer(std::string_view line, RotctlRotator& rotator, bool& quit);

}  // namespace kolt
