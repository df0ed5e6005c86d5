#pragma once

namespace kolt {

// The board's own pointing loop, as the pointing port reaches it: the board
// has no unit to send commands to; the hub turns it itself.
class BoardPointing {
  public:
    virtual ~BoardPointing() = default;
    // A rotor angle, after the antenna's offset.
    virtual void startAzimuthPointing(int angle) = 0;
    virtual void startElevationPointing(int angle) = 0;
    virtual void stopAzimuthPointing() = 0;
    virtual void stopElevationPointing() = 0;
};

}  // namespace kolt
