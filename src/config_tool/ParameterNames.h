#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config_tool/KoltUsbMemory.h"

namespace kolt {

// The unit's parameters by the names the command line uses.

// One change asked for, checked against its range.
struct ParameterChange {
    enum class Kind { Axis, Offset, Option, AxisOption, BrakeDelay, Password };
    Kind kind = Kind::Axis;
    std::string name;  // "azimuth.total-rotation"
    int axis = 0;      // 0 azimuth, 1 elevation
    std::int16_t AxisSetup::*field = nullptr;
    char command = 0;  // the unit's letter after "FA"/"FE"
    int index = 0;     // of an offset
    bool UnitParameters::*flag = nullptr;
    bool AxisSetup::*axisFlag = nullptr;
    int value = 0;
    std::string text;       // the password
    int firmwareAbove = 0;  // the unit's firmware must be above this
};

struct ParsedChanges {
    std::vector<ParameterChange> changes;
    std::string error;
};
ParsedChanges parseParameterChanges(const std::vector<std::string>& assignments);

// What the unit holds after the changes, from what it held.
void applyChanges(const std::vector<ParameterChange>& changes, UnitParameters& unit);
// A parameter's value as info prints it.
std::string parameterValue(const UnitParameters& unit, const ParameterChange& which);
// Every decoded parameter as "name: value" lines.
std::string parameterLines(const UnitParameters& unit);
// The names, with what they mean, for the help.
std::string parameterHelp();

}  // namespace kolt
