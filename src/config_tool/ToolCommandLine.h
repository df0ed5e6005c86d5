#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolt {

// How the hub starts the tool: the port after two blanks. Only a tool
// started so starts the hub again when it closes.
inline constexpr std::string_view kHubsOwnPortArgument = "  /C=";

// koltconf [/C=n] [--home DIR] [--port-dir DIR] [--headless] [--timeout S]
// [--verbose] [--force] [info | save FILE | load FILE | set NAME=VALUE...],
// the options before or after the command.
struct ToolCommandLine {
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> portDir;
    bool headless = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
    // set writes to a unit whose memory fails its checksum.
    bool force = false;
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
// A mistake on the command line: the reason, and where the usage is.
std::string commandLineMistake(const std::string& reason);
// Whether the hub started the tool, which then starts the hub again.
bool startedByTheHub(const std::vector<std::string>& arguments);

}  // namespace kolt
