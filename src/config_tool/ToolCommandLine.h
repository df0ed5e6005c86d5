#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kolt {

// koltconf [/C=n] [--home DIR] [--port-dir DIR] [--headless] [--timeout S]
// [--verbose] [info | save FILE | load FILE | set NAME=VALUE...]
struct ToolCommandLine {
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> portDir;
    bool headless = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
    double timeoutSeconds = 30;
    // What to answer a unit that asks for its password, instead of koltconf.ini's.
    std::optional<std::string> password;
    int port = 0;  // from "/C=", 0 when not given
    // What the headless tool does; empty for the window.
    std::string verb;
    std::vector<std::string> operands;
    // Every argument as given: the window reads "/C=" from them.
    std::vector<std::string> arguments;
    std::string error;
};

ToolCommandLine parseToolCommandLine(const std::vector<std::string>& arguments);
std::string toolUsage();

}  // namespace kolt
