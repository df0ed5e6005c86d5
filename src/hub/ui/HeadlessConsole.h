#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hub/controller/PointingPort.h"
#include "hub/core/LinkStatus.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/forms/MainWindow.h"

namespace kolt {

// Headless, the operator types into the hub's standard input what the
// windows would take: a number is the azimuth preset box and Enter. Each line
// acts on the same controls the windows have, so it goes every way the
// windows' own input goes. Every line is answered: what it asked for, or
// why nothing came of it.
class HeadlessConsole {
  public:
    // What a command's word takes after it.
    enum class Takes {
        Nothing,      // the rest of the line is not read
        ElOrNothing,  // "el" for the elevation, anything else the azimuth
        OneValue,     // exactly one word; a line with more or fewer is unknown
        Rest,         // the words after it, joined by blanks (perhaps none)
    };
    using Handler = std::string (HeadlessConsole::*)(std::string_view word,
                                                     const std::string& value);
    // One command: the words that call it (aliases work but the help leaves
    // them out), what it takes, what it does, and what the help says of it.
    struct Command {
        std::vector<std::string_view> words{};
        std::vector<std::string_view> aliases{};
        Takes takes = Takes::Nothing;
        std::string_view value{};  // its name in the help, "<deg>"
        bool numberAlone = false;  // a number alone on a line calls it too
        Handler run = nullptr;
        std::string_view about{};  // in brackets after its forms
        bool endsHelpLine = false;
        // The rest of the line as typed: device names are not lower-cased.
        bool keepsCase = false;
    };

    HeadlessConsole(MainWindow& mainWindow, AntennaWindow& antennaWindow, PointingPort& pointing,
                    const RotatorState& state, const SettingsFile& settings,
                    std::function<void(int index)> selectEmulation)
        : main_(mainWindow),
          antenna_(antennaWindow),
          pointing_(pointing),
          state_(state),
          settings_(settings),
          selectEmulation_(std::move(selectEmulation)) {}

    // One line of input; returns what to print back (empty for nothing).
    std::string handleLine(std::string_view line);

    // Doors of modules beside this one, set by the program that makes it.
    struct Hooks {
        // Switches the Hamlib rotctl server on or off; says what it listens on.
        std::function<std::string(bool on)> switchRotctld;
        // Switches the web door on or off; says what it listens on, or why not.
        std::function<std::string(bool on)> switchWeb;
        // Each network door: where it listens, who may use it, what it refused.
        std::function<std::string()> listDoors;
        // Sets a door's allowed senders ("" for its default); says what it holds now.
        std::function<std::string(const std::string& door, const std::string& senders)>
            allowSenders;
        // Switches a contest-logger link on or off; says what it does now.
        std::function<std::string(const std::string& link, bool on)> switchLogger;
        // Shows the loggers' datagrams on the console, or stops.
        std::function<void(bool on)> showLoggers;
        // The Hamlib rotator: what it is, its models, or another to drive.
        std::function<std::string(const std::string& text)> hamlib;
    } hooks;

    static std::span<const Command> commands();
    // Printed from the commands, in their order.
    static const std::string& help();

  private:
    std::string run(std::string_view line);
    std::string preset(Axis axis, const std::string& value);
    std::string pointed(Axis axis);
    // Whether the rotator has that axis to point.
    bool hasAxis(Axis axis) const;
    std::string linkWarning(Axis axis) const;

    std::string pointAxis(std::string_view word, const std::string& value);
    std::string stop(std::string_view word, const std::string& value);
    std::string step(std::string_view word, const std::string& value);
    std::string recallMemory(std::string_view word, const std::string& value);
    std::string park(std::string_view word, const std::string& value);
    std::string emulation(std::string_view word, const std::string& value);
    std::string openOrClose(std::string_view word, const std::string& value);
    std::string rotctld(std::string_view word, const std::string& value);
    std::string web(std::string_view word, const std::string& value);
    std::string doors(std::string_view word, const std::string& value);
    std::string allow(std::string_view word, const std::string& value);
    std::string switchLogger(std::string_view word, const std::string& value);
    std::string showLoggers(std::string_view word, const std::string& value);
    std::string hamlib(std::string_view word, const std::string& value);
    std::string exitHub(std::string_view word, const std::string& value);
    std::string showHelp(std::string_view word, const std::string& value);

    MainWindow& main_;
    AntennaWindow& antenna_;
    PointingPort& pointing_;
    const RotatorState& state_;
    const SettingsFile& settings_;
    std::function<void(int)> selectEmulation_;
};

}  // namespace kolt
