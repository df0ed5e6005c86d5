#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "hub/core/LinkStatus.h"
#include "hub/core/MainWindow.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/ui/AntennaWindow.h"

namespace kolt {

// Headless, the operator types into the hub's standard input what the
// windows would take: a number is the azimuth preset box and Enter. Each line
// acts on the same controls the windows have, so it goes every way the
// windows' own input goes. Every line is answered: what it asked for, or
// why nothing came of it.
class HeadlessConsole {
  public:
    HeadlessConsole(MainWindow& mainWindow, AntennaWindow& antennaWindow, const RotatorState& state,
                    const SettingsFile& settings, std::function<void(int index)> selectEmulation)
        : main_(mainWindow),
          antenna_(antennaWindow),
          state_(state),
          settings_(settings),
          selectEmulation_(std::move(selectEmulation)) {}

    // One line of input; returns what to print back (empty for nothing).
    std::string handleLine(std::string_view line);

    static const char* help();

  private:
    std::string run(std::string_view line);
    std::string preset(Axis axis, const std::string& value);
    std::string pointed(Axis axis);
    std::string linkWarning(Axis axis) const;
    std::string emulation(const std::string& value);
    std::string openOrClose(bool open, bool elevation);

    MainWindow& main_;
    AntennaWindow& antenna_;
    const RotatorState& state_;
    const SettingsFile& settings_;
    std::function<void(int)> selectEmulation_;
};

}  // namespace kolt
