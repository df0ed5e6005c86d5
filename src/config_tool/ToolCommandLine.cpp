#include "config_tool/ToolCommandLine.h"

#include "config_tool/HeadlessRun.h"
#include "hub/core/NumericText.h"

namespace kolt {

ToolCommandLine parseToolCommandLine(const std::vector<std::string>& arguments) {
    ToolCommandLine out;
    out.arguments = arguments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                out.error = a + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (!out.verb.empty()) {
            out.operands.push_back(a);
        } else if (a.find("/C=") != std::string::npos) {
            const std::string_view rest = std::string_view(a).substr(a.find("/C=") + 3);
            const auto n = isNumericText(rest) ? toWholeInt16(readNumber(rest)) : std::nullopt;
            if (!n || *n < 1) {
                out.error = "not a port number: " + a;
            } else {
                out.port = *n;
            }
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--verbose" || a == "-v") {
            out.verbose = true;
        } else if (a == "--home") {
            if (const auto v = value()) out.home = *v;
        } else if (a == "--port-dir") {
            if (const auto v = value()) out.portDir = *v;
        } else if (a == "--password") {
            if (i + 1 >= arguments.size()) {
                out.error = a + " needs a value";
            } else {
                out.password = arguments[++i];
            }
        } else if (a == "--timeout") {
            if (const auto v = value()) {
                if (!isNumericText(*v) || readNumber(*v) <= 0 || readNumber(*v) > 3600) {
                    out.error = "--timeout takes seconds, more than 0 and at most 3600";
                } else {
                    out.timeoutSeconds = readNumber(*v);
                }
            }
        } else if (a == "info" || a == "save" || a == "load" || a == "set") {
            out.verb = a;
        } else if (a.rfind("-", 0) == 0) {
            out.error = "unknown option: " + a;
        } else {
            out.error = "unexpected argument: " + a;
        }
        if (!out.error.empty()) return out;
    }
    if (out.help || out.version) return out;
    if (!out.verb.empty()) {
        out.headless = true;
        if ((out.verb == "save" || out.verb == "load") && out.operands.size() != 1) {
            out.error = out.verb + " takes one file name";
        } else if (out.verb == "info" && !out.operands.empty()) {
            out.error = "info takes nothing after it";
        } else if (out.verb == "set" && out.operands.empty()) {
            out.error = "set needs at least one NAME=VALUE";
        }
        if (out.error.empty() && out.port == 0) out.error = out.verb + " needs the port: /C=n";
    } else if (out.headless) {
        out.error =
            "--headless needs something to do: info, save FILE, load FILE or set NAME=VALUE";
    }
    return out;
}

std::string toolUsage() {
    return "Usage: koltconf [/C=n] [--home DIR] [--port-dir DIR]\n"
           "       koltconf --headless /C=n [--home DIR] [--port-dir DIR] [--timeout S]\n"
           "                [--password P] [--verbose]\n"
           "                info | save FILE | load FILE | set NAME=VALUE...\n"
           "\n"
           "The KOLT-USB unit's configuration tool.\n"
           "  /C=n            open serial port n at once (started so by the hub, the tool\n"
           "                  starts the hub again on the same port when it closes)\n"
           "  --home DIR      the folder of koltconf.ini (default ~/.config/koltvcom)\n"
           "  --port-dir DIR  where port n is the link comN (default DIR/ports of the home)\n"
           "  --headless      no window: one of the commands below, then the tool ends\n"
           "  --timeout S     how long to wait for the unit (default 30 seconds)\n"
           "  --password P    the password to give a unit that asks (default: the one\n"
           "                  kept in koltconf.ini)\n"
           "  --verbose       print every command sent to the unit\n"
           "  --help, --version\n"
           "\n"
           "Commands (with --headless, which they imply):\n"
           "  info            print the firmware, the elevation axis, every parameter as\n"
           "                  \"name: value\" and the state of the memory's checksum\n"
           "  save FILE       write the unit's memory to FILE as a configuration file\n"
           "  load FILE       write the configuration file FILE into the unit, read it back\n"
           "                  and check it\n"
           "  set NAME=VALUE...  change parameters, save them in the unit, read them back\n"
           "\n"
           "Parameters (info prints them all; set takes those marked *):\n" +
           parameterHelp() +
           "\n"
           "Exit status: 0 done; 1 the unit did not answer, its firmware is too old, its\n"
           "memory's checksum is wrong, or it did not take what was written; 2 a mistake\n"
           "on the command line, a bad file, name or value.\n";
}

}  // namespace kolt
