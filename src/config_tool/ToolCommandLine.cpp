/*
 * Turns the tool's arguments into a ToolCommandLine in one pass, then checks how the parts
 * combine; parsing stops at the first error, which is kept in the result's error text. Words are
 * matched in a fixed order: the "/C=" port, the options, then a verb and its operands.
 * commandLineMistake and toolUsage build the texts printed for a bad command line and for --help.
 */
#include "config_tool/ToolCommandLine.h"

#include <algorithm>

#include "common/NumericText.h"
#include "config_tool/HeadlessRun.h"

namespace kolt {

namespace {

// "/C=n", as typed or after the hub's two blanks.
std::optional<std::string_view> portArgument(std::string_view a) {
    // Leading blanks are skipped, so the hub's "  /C=3" matches like "/C=3"; an empty or all-blank
    // word does not match.
    const std::size_t start = a.find_first_not_of(' ');
    if (start == std::string_view::npos || a.substr(start, 3) != "/C=") return std::nullopt;
    return a.substr(start + 3);
}

bool isVerb(const std::string& a) {
    return a == "info" || a == "save" || a == "load" || a == "set";
}

}  // namespace

bool startedByTheHub(const std::vector<std::string>& arguments) {
    // rfind at position 0 is a prefix test: any argument beginning with kHubsOwnPortArgument
    // counts.
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& a) { return a.rfind(kHubsOwnPortArgument, 0) == 0; });
}

ToolCommandLine parseToolCommandLine(const std::vector<std::string>& arguments) {
    ToolCommandLine out;
    out.arguments = arguments;
    // After "--" every word is the command's: a file may be called "-x".
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Takes the next argument as this option's value, advancing i so the loop skips it; a
        // missing or empty next word sets the error instead.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                out.error = a + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        // After "--" no option is recognized: the first verb word becomes the verb, later words
        // its operands, and any word before a verb is an error.
        if (optionsEnded) {
            if (out.verb.empty() && isVerb(a)) {
                out.verb = a;
            } else if (out.verb.empty()) {
                out.error = "unexpected argument: " + a;
            } else {
                out.operands.push_back(a);
            }
        } else if (a == "--") {
            optionsEnded = true;
        } else if (const auto rest = portArgument(a)) {
            // Text that is not numeric, or that toWholeInt16 turns down, counts as no port; "/C=0"
            // is refused as well.
            const auto n = isNumericText(*rest) ? toWholeInt16(readNumber(*rest)) : std::nullopt;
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
        } else if (a == "--force") {
            out.force = true;
        } else if (a == "--home") {
            if (const auto v = value()) out.home = *v;
        } else if (a == "--port-dir") {
            if (const auto v = value()) out.portDir = *v;
        } else if (a == "--password") {
            // Unlike the other valued options, an empty next argument is accepted, so an empty
            // password can be given.
            if (i + 1 >= arguments.size()) {
                out.error = a + " needs a value";
            } else {
                out.password = arguments[++i];
            }
        } else if (a == "--timeout") {
            if (const auto v = value()) {
                // Seconds must lie above 0 and at most 3600: "0" is refused, "3600" taken.
                if (!isNumericText(*v) || readNumber(*v) <= 0 || readNumber(*v) > 3600) {
                    out.error = "--timeout takes seconds, more than 0 and at most 3600";
                } else {
                    out.timeoutSeconds = readNumber(*v);
                }
            }
        } else if (a.rfind("-", 0) == 0 && a.size() > 1) {
            out.error = "unknown option: " + a;
        } else if (out.verb.empty() && isVerb(a)) {
            out.verb = a;
        } else if (!out.verb.empty()) {
            out.operands.push_back(a);
        } else {
            out.error = "unexpected argument: " + a;
        }
        // The result returns at once, holding whatever had been parsed before the mistake.
        if (!out.error.empty()) return out;
    }
    // --help and --version skip the combination checks, so "--help save" is not an error.
    if (out.help || out.version) return out;
    if (!out.verb.empty()) {
        // A verb implies --headless, so "info /C=2" runs without a window.
        out.headless = true;
        if ((out.verb == "save" || out.verb == "load") && out.operands.size() != 1) {
            out.error = out.verb + " takes one file name";
        } else if (out.verb == "info" && !out.operands.empty()) {
            out.error = "info takes nothing after it";
        } else if (out.verb == "set" && out.operands.empty()) {
            out.error = "set needs at least one NAME=VALUE";
        }
        // A port of 0 means none was given; this check runs only when the operand count was right.
        if (out.error.empty() && out.port == 0) out.error = out.verb + " needs the port: /C=n";
    } else if (out.headless) {
        out.error =
            "--headless needs something to do: info, save FILE, load FILE or set NAME=VALUE";
    }
    // --force is checked last, so "info /C=1 --force" fails with "--force is for set".
    if (out.error.empty() && out.force && out.verb != "set") out.error = "--force is for set";
    return out;
}

// Reason "unknown option: -x" gives "koltconf: unknown option: -x" and the hint line, each ending
// in a newline.
std::string commandLineMistake(const std::string& reason) {
    return "koltconf: " + reason + "\nTry 'koltconf --help' for the commands and options.\n";
}

// The parameter list from parameterHelp sits between the files paragraph and the exit statuses.
std::string toolUsage() {
    return "Usage: koltconf [/C=n] [--home DIR] [--port-dir DIR]\n"
           "       koltconf --headless /C=n [--home DIR] [--port-dir DIR] [--timeout S]\n"
           "                [--password P] [--verbose] [--force]\n"
           "                info | save FILE | load FILE | set NAME=VALUE...\n"
           "The options may come before or after the command; after -- every word is\n"
           "the command's.\n"
           "\n"
           "The KOLT-USB unit's configuration tool.\n"
           "  /C=n            open serial port n at once. The hub starts the tool so (as\n"
           "                  \"  /C=n\", two blanks first): such a tool starts the hub again\n"
           "                  on the same port when its window closes, never when a signal\n"
           "                  ends it\n"
           "  --home DIR      the folder of koltconf.ini (default ~/.config/koltvcom)\n"
           "  --port-dir DIR  where port n is the link comN (default DIR/ports of the home)\n"
           "  --headless      no window: one of the commands below, then the tool ends\n"
           "  --timeout S     how long to wait for the unit (default 30 seconds)\n"
           "  --password P    the password to give a unit that asks (default: the one\n"
           "                  kept in koltconf.ini)\n"
           "  --verbose       print every command sent to the unit\n"
           "  --force         let set write to a unit whose memory fails its checksum. The\n"
           "                  unit then seals all it holds with a new checksum, so any other\n"
           "                  damaged byte no longer shows: load a file saved earlier\n"
           "                  instead when you have one\n"
           "  --help, --version\n"
           "\n"
           "Commands (with --headless, which they imply):\n"
           "  info            print the firmware, the elevation axis, every parameter as\n"
           "                  \"name: value\" and the state of the memory's checksum\n"
           "  save FILE       write the unit's memory to FILE as a configuration file\n"
           "  load FILE       write the configuration file FILE into the unit, read it back\n"
           "                  and check it; a file without every address 00 to 7F is\n"
           "                  refused before anything is sent\n"
           "  set NAME=VALUE...  change parameters, save them in the unit, read them back;\n"
           "                  refused while the unit's memory fails its checksum (--force)\n"
           "\n"
           "Files: save writes the whole file or nothing, through a link to the file it\n"
           "names; a new file is readable by you alone (it holds the unit's password), a\n"
           "file replaced keeps its mode. A device, a folder or a read-only file is\n"
           "refused.\n"
           "\n"
           "Parameters (info prints them all; set changes any of them):\n" +
           parameterHelp() +
           "\n"
           "Exit status: 0 done; 1 the unit did not answer, its firmware is too old, its\n"
           "memory's checksum is wrong, or it did not take what was written; 2 a mistake\n"
           "on the command line, a bad file, name or value.\n";
}

}  // namespace kolt
