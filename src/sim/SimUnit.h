#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kolt::sim {

// Gs232: a Yaesu GS-232A computer interface, as other stations' programs
// and libraries drive one.
enum class UnitKind { Azimuth, Elevation, Combo, KoltUsb, Gs232 };

// The KOLT-USB unit's parameter memory: 128 bytes, a 16-bit sum of bytes
// 0x00..0x7C kept at 0x7E (low byte first).
using ParameterMemory = std::array<std::uint8_t, 128>;
bool checksumHolds(const ParameterMemory& memory);

struct UnitOptions {
    UnitKind kind = UnitKind::KoltUsb;
    double speed = 6.0;        // degrees a second
    bool hasElevation = true;  // the KOLT-USB unit's elevation axis
    std::string firmware = "2.3H";
    double startAzimuth = 0;
    double startElevation = 0;
    bool silent = false;   // takes commands, never answers
    int garbageEvery = 0;  // every Nth answer is preceded by stray bytes; 0: never
    // The KOLT-USB unit's parameter memory as it was kept; none: the defaults.
    std::optional<ParameterMemory> memory;
    std::string password;      // upper case, 1 to 8 characters; empty: keep the memory's
    bool badChecksum = false;  // every image the unit reports fails its checksum
};

// One axis of the simulated rotator: where it is and where it goes.
struct Axis {
    double position = 0;
    double minimum = 0;
    double maximum = 359;
    std::optional<double> target;
    bool moving() const { return target.has_value(); }
};

// A controller unit as the hub and the configuration tool see it: bytes in,
// bytes out, and an antenna that moves with time. No I/O; the caller feeds the
// bytes and the clock.
class SimUnit {
  public:
    explicit SimUnit(UnitOptions options);

    // Bytes from the line; returns the unit's answer (possibly empty).
    std::string receive(std::string_view bytes);
    // Moves the antenna to the given time (milliseconds, never going back).
    void advanceTo(std::int64_t ms);

    const Axis& azimuth() const { return axes_[0]; }
    const Axis& elevation() const { return axes_[1]; }
    const ParameterMemory& eeprom() const { return eeprom_; }
    const ParameterMemory& stored() const { return stored_; }
    // True once after each command that changed the stored image.
    bool takeStoredChange() { return std::exchange(storedChanged_, false); }
    // A KOLT-USB unit whose memory asks for a password answers nothing else
    // until the password arrives on a line of its own.
    bool locked() const { return locked_; }
    const std::string& password() const { return password_; }

    // The commands of each unit, one at a time (without framing).
    std::string command(char address, std::string_view text);

  private:
    std::string singleCommand(int axis, char address, std::string_view text);
    std::string koltUsbCommand(std::string_view text);
    std::string gs232Command(std::string_view text);
    std::string configurationCommand(std::string_view text);
    std::string answer(std::string text);
    std::string positionFrame(int axis, char address) const;
    void goTo(int axis, double angle);
    void stop(int axis);
    int adcOf(int axis) const;
    void setWord(std::size_t address, int value);
    int word(std::size_t address) const;
    std::string unlockWith(std::string_view line);
    void sealEeprom();
    void defaultEeprom();

    UnitOptions options_;
    std::array<Axis, 2> axes_;
    std::int64_t now_ = 0;
    bool clockStarted_ = false;
    std::string pending_;
    int answers_ = 0;
    ParameterMemory eeprom_{};  // the working copy
    ParameterMemory stored_{};  // the unit's EEPROM
    bool storedChanged_ = false;
    bool locked_ = false;
    std::string password_;
};

}  // namespace kolt::sim
