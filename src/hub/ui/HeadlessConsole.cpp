/*
 * Reads typed console lines and answers each with text, driven by one static table of commands.
 * run lowercases the words, finds the first entry whose word or alias matches and hands its
 * handler a value shaped by how the command takes arguments. A lone number goes to the entry
 * marked numberAlone. Handlers act through the pointing port, by clicking the same window controls
 * an operator would, or through hooks that may be empty and then answer that the part is absent.
 * handleLine wraps run and adds a note when a settings write failed meanwhile.
 */
#include "hub/ui/HeadlessConsole.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/controller/units/UnitModels.h"

namespace kolt {

namespace {

std::vector<std::string> lowerCaseWords(std::string_view line) {
    // Splits on whitespace and lowers each byte; the cast keeps tolower away from negative char
    // values, which it does not accept.
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        for (char& c : w)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        words.push_back(w);
    }
    return words;
}

// A preset box's text as the operator would say it: "045" is 45.

bool calls(const HeadlessConsole::Command& command, std::string_view word) {
    // Matching is exact on lowered words, so "AZ" calls az and "?" calls help.
    const auto named = [word](std::string_view w) { return w == word; };
    return std::any_of(command.words.begin(), command.words.end(), named) ||
           std::any_of(command.aliases.begin(), command.aliases.end(), named);
}

// "az <deg>", or "open, close, open el, close el" for a pair taking "el".
std::string helpOf(const HeadlessConsole::Command& command) {
    using Takes = HeadlessConsole::Takes;
    // The az entry gives "<deg> or az <deg> (point the azimuth)". stop gives "stop, stop el", and
    // open/close gives "open, close, open el, close el (the rotator's ports)".
    std::vector<std::string> forms;
    for (std::string_view w : command.words) {
        forms.push_back(std::string(w));
        if (command.takes == Takes::OneValue || command.takes == Takes::Rest)
            forms.back() += " " + std::string(command.value);
    }
    if (command.takes == Takes::ElOrNothing) {
        for (std::string_view w : command.words)
            forms.push_back(std::string(w) + " el");
    }
    std::string text = command.numberAlone ? std::string(command.value) + " or " : "";
    for (std::size_t i = 0; i < forms.size(); ++i)
        text += (i ? ", " : "") + forms[i];
    if (!command.about.empty()) text += " (" + std::string(command.about) + ")";
    return text;
}

}  // namespace

std::span<const HeadlessConsole::Command> HeadlessConsole::commands() {
    using C = HeadlessConsole;
    // Order matters: run takes the first entry naming a word, and the first numberAlone entry, az,
    // takes bare numbers.
    static const Command table[] = {
        {.words = {"az"},
         .takes = Takes::OneValue,
         .value = "<deg>",
         .numberAlone = true,
         .run = &C::pointAxis,
         .about = "point the azimuth"},
        {.words = {"el"},
         .takes = Takes::OneValue,
         .value = "<deg>",
         .run = &C::pointAxis,
         .about = "point the elevation",
         .endsHelpLine = true},
        {.words = {"stop"}, .takes = Takes::ElOrNothing, .run = &C::stop},
        {.words = {"-15", "-5", "+5", "+15"}, .run = &C::step, .about = "steps"},
        {.words = {"mem"},
         .takes = Takes::OneValue,
         .value = "<1-8>",
         .run = &C::recallMemory,
         .about = "recall a memory",
         .endsHelpLine = true},
        {.words = {"park"}, .run = &C::park, .about = "both parking positions"},
        {.words = {"emulation"},
         .takes = Takes::OneValue,
         .value = "<0-5>",
         .run = &C::emulation,
         .about = "the virtual port's protocol:\n"
                  "0 GS-232, 1 ORION M2, 2 EasyComm, 3 TrackBox, 4 ProSisTel D, 5 DCU-1",
         .endsHelpLine = true},
        {.words = {"open", "close"},
         .takes = Takes::ElOrNothing,
         .run = &C::openOrClose,
         .about = "the rotator's ports",
         .endsHelpLine = true},
        {.words = {"rotctld"},
         .takes = Takes::OneValue,
         .value = "<on|off>",
         .run = &C::rotctld,
         .about = "the Hamlib rotctl server",
         .endsHelpLine = true},
        {.words = {"web"},
         .takes = Takes::OneValue,
         .value = "<on|off>",
         .run = &C::web,
         .about = "the web page and its JSON API",
         .endsHelpLine = true},
        {.words = {"doors"},
         .run = &C::doors,
         .about = "the network doors: where they listen, who may use them",
         .endsHelpLine = true},
        {.words = {"allow"},
         .takes = Takes::Rest,
         .value = "<door> <senders|default>",
         .run = &C::allow,
         .about = "who may use a door: n1mm, dxlog, wintest, server, rotctl or web;\n"
                  "senders as 127.0.0.1, 192.168.1.0/24, ::1 or any",
         .endsHelpLine = true},
        {.words = {"n1mm", "dxlog", "wintest"},
         .takes = Takes::OneValue,
         .value = "<on|off>",
         .run = &C::switchLogger,
         .about = "the contest-logger links",
         .endsHelpLine = true},
        {.words = {"loggers"},
         .takes = Takes::OneValue,
         .value = "<on|off>",
         .run = &C::showLoggers,
         .about = "show what the loggers send",
         .endsHelpLine = true},
        {.words = {"hamlib"},
         .takes = Takes::Rest,
         .value = "[<model> [<device> [<speed> [<settings>]]]]",
         .run = &C::hamlib,
         .about = "any rotator Hamlib knows:\n"
                  "hamlib 601 COM4 9600; hamlib 2 towerpc:4533 for a remote rotctld;\n"
                  "hamlib list yaesu; hamlib alone says what it drives",
         .endsHelpLine = true,
         .keepsCase = true},
        {.words = {"exit"}, .aliases = {"quit"}, .run = &C::exitHub},
        {.words = {"help"}, .aliases = {"?"}, .run = &C::showHelp},
    };
    return table;
}

const std::string& HeadlessConsole::help() {
    // Built once from the table. An entry marked endsHelpLine ends its line after the comma, and
    // the text closes with ".\n".
    static const std::string text = [] {
        std::string out = "Commands: ";
        const std::span<const Command> all = commands();
        for (std::size_t i = 0; i < all.size(); ++i) {
            out += helpOf(all[i]);
            if (i + 1 < all.size()) out += all[i].endsHelpLine ? ",\n" : ", ";
        }
        return out + ".\n";
    }();
    return text;
}

// Why a command would reach no rotator, as a tail for its answer; empty when
// the link is there (or, for a remote site, when this console cannot tell).
std::string HeadlessConsole::linkWarning(Axis axis) const {
    // Board-driven models depend only on the board running; the others depend on the axis's port,
    // which closedPortOf names when it is closed.
    if (modelRow(state_.model).boardControls)
        return state_.boardRunning ? "" : ", but the board is not running: nothing was sent";
    const char* port = closedPortOf(state_, axis);
    return port ? std::string(", but the ") + port + " is closed: nothing was sent" : "";
}

std::string HeadlessConsole::pointed(Axis axis) {
    // An axis never pointed reports 0.
    const std::string degrees = plainNumberText(pointing_.lastTarget(axis).value_or(0));
    if (axis == Axis::Elevation) return "elevation → " + degrees + linkWarning(axis) + "\n";
    return "azimuth → " + degrees + linkWarning(axis) + "\n";
}

bool HeadlessConsole::hasAxis(Axis axis) const {
    // Elevation counts when the pointing limits allow it; azimuth counts only when the model's
    // main axis is azimuth.
    return axis == Axis::Elevation ? pointing_.limits().elevation
                                   : mainAxisOf(state_.model) == Axis::Azimuth;
}

std::string HeadlessConsole::preset(Axis axis, const std::string& value) {
    // Checks run in order: number, axis, range. "el 200" is refused as out of range, while "az
    // 360" is pointed.
    if (!isNumericText(value)) return "not a number: " + value + "\n";
    const bool azimuth = axis == Axis::Azimuth;
    if (!hasAxis(axis)) return "that axis is not in use with this rotator\n";
    const double v = readNumber(value);
    if (v < 0 || v > (azimuth ? 360 : 180))
        return azimuth ? "out of range: the azimuth is 0 to 360\n"
                       : "out of range: the elevation is 0 to 180\n";
    pointing_.point(axis, v);
    return pointed(axis);
}

std::string HeadlessConsole::pointAxis(std::string_view word, const std::string& value) {
    // "el" picks elevation; any other word, including the "az" passed with a bare number, picks
    // the azimuth.
    return preset(word == "el" ? Axis::Elevation : Axis::Azimuth, value);
}

std::string HeadlessConsole::stop(std::string_view, const std::string& value) {
    // Only "el" stops the elevation; "stop" alone, or with any other word, stops the azimuth.
    if (value == "el") {
        pointing_.stop(Axis::Elevation);
        return "elevation stopped" + linkWarning(Axis::Elevation) + "\n";
    }
    pointing_.stop(Axis::Azimuth);
    return "azimuth stopped" + linkWarning(Axis::Azimuth) + "\n";
}

std::string HeadlessConsole::step(std::string_view word, const std::string&) {
    for (const int degrees : {-15, -5, 5, 15}) {
        // Positive steps need the "+" because to_string(5) gives "5"; the word matches at most one
        // step, and the answer reports the azimuth target.
        if (word == (degrees > 0 ? "+" : "") + std::to_string(degrees)) pointing_.step(degrees);
    }
    return pointed(Axis::Azimuth);
}

std::string HeadlessConsole::recallMemory(std::string_view, const std::string& value) {
    // Exactly one digit from 1 to 8: "mem 3" clicks the third memory item, index 2, just as the
    // menu would.
    if (value.size() != 1 || value[0] < '1' || value[0] > '8') return "memories are 1 to 8\n";
    antenna_.mnuMemo[static_cast<std::size_t>(value[0] - '1')].click();
    return "memory " + value + ": " + pointed(Axis::Azimuth);
}

std::string HeadlessConsole::park(std::string_view, const std::string&) {
    pointing_.park();
    std::string answer;
    for (const Axis axis : {Axis::Azimuth, Axis::Elevation}) {
        // Only the axes this rotator uses are reported.
        if (hasAxis(axis)) answer += "parking: " + pointed(axis);
    }
    return answer;
}

std::string HeadlessConsole::emulation(std::string_view, const std::string& value) {
    // Exactly one digit from 0 to 5; the answer takes the chosen check box's caption.
    if (value.size() != 1 || value[0] < '0' || value[0] > '5') return "emulations are 0 to 5\n";
    const int index = value[0] - '0';
    selectEmulation_(index);
    return "emulation: " + main_.chkEmul[static_cast<std::size_t>(index)].caption + "\n";
}

// The port buttons of the settings window: "open" and "close" for the
// azimuth (or the only) port, with "el" for the elevation port.
std::string HeadlessConsole::openOrClose(std::string_view word, const std::string& value) {
    const bool open = word == "open";
    const bool elevation = value == "el";
    Button& button = elevation ? main_.cmdElOpen : main_.cmdAzOpen;
    const bool& flag = elevation ? state_.elPortOpen : state_.azPortOpen;
    const std::string& name = elevation ? main_.cmbElPort.text : main_.cmbAzPort.text;
    // A button this rotator does not offer refuses before any state is read.
    if (!button.reachable()) return "this rotator has no such port\n";
    const std::string port = std::string(elevation ? "elevation" : "azimuth") + " port " + name;
    if (flag == open) return port + (open ? " is open already\n" : " is closed already\n");
    // The button is clicked as the operator would click it, and the flag read afterwards tells
    // whether the port changed.
    button.click();
    if (flag == open) return port + (open ? " open\n" : " closed\n");
    return port + " did not open\n";
}

std::string HeadlessConsole::exitHub(std::string_view, const std::string&) {
    // The exit item is clicked as in the window, and the answer stays empty.
    antenna_.mnuExit.click();
    return {};
}

std::string HeadlessConsole::showHelp(std::string_view, const std::string&) {
    return help();
}

// A command whose change could not be stored says so, rather than seeming
// to have been kept.
std::string HeadlessConsole::web(std::string_view, const std::string& value) {
    if (value != "on" && value != "off") return "web takes on or off\n";
    // An empty hook means this hub was built without the part, and the answer says so.
    if (!hooks.switchWeb) return "this hub has no web server\n";
    return hooks.switchWeb(value == "on") + "\n";
}

std::string HeadlessConsole::rotctld(std::string_view, const std::string& value) {
    if (value != "on" && value != "off") return "rotctld takes on or off\n";
    if (!hooks.switchRotctld) return "this hub has no rotctl server\n";
    return hooks.switchRotctld(value == "on") + "\n";
}

std::string HeadlessConsole::doors(std::string_view, const std::string&) {
    if (!hooks.listDoors) return "this hub has no network doors\n";
    return hooks.listDoors();
}

// "allow rotctl 192.168.1.0/24, ::1"; "allow rotctl default" empties the list.
std::string HeadlessConsole::allow(std::string_view, const std::string& value) {
    const std::size_t blank = value.find(' ');
    if (value.empty() || blank == std::string::npos)
        return "allow takes a door and its senders, as: allow rotctl 192.168.1.0/24, ::1\n";
    if (!hooks.allowSenders) return "this hub has no network doors\n";
    std::string senders = value.substr(blank + 1);
    if (senders == "default") senders.clear();
    return hooks.allowSenders(value.substr(0, blank), senders);
}

std::string HeadlessConsole::switchLogger(std::string_view word, const std::string& value) {
    if (value != "on" && value != "off") return std::string(word) + " takes on or off\n";
    if (!hooks.switchLogger) return "this hub has no logger links\n";
    return hooks.switchLogger(std::string(word), value == "on");
}

std::string HeadlessConsole::hamlib(std::string_view, const std::string& value) {
    if (!hooks.hamlib) return "this hub has no Hamlib link\n";
    return hooks.hamlib(value);
}

std::string HeadlessConsole::showLoggers(std::string_view, const std::string& value) {
    if (value != "on" && value != "off") return "loggers takes on or off\n";
    if (!hooks.showLoggers) return "this hub has no logger links\n";
    // The hook returns nothing, so the reply is composed here.
    hooks.showLoggers(value == "on");
    return value == "on" ? "the loggers' datagrams are shown here\n"
                         : "the loggers' datagrams are no longer shown here\n";
}

std::string HeadlessConsole::handleLine(std::string_view line) {
    // Comparing the counter catches any failed write during the command, however many there were,
    // and adds one note with the last problem.
    const std::uint64_t failedBefore = settings_.failedWrites();
    std::string answer = run(line);
    if (settings_.failedWrites() != failedBefore)
        answer += "not saved: " + settings_.lastProblem() + "\n";
    return answer;
}

// A command's own word comes first; a line that names none and holds a
// number alone goes to the command that takes one.
std::string HeadlessConsole::run(std::string_view line) {
    const std::vector<std::string> words = lowerCaseWords(line);
    // A blank line gets an empty answer.
    if (words.empty()) return {};
    const std::string& first = words[0];
    const std::string second = words.size() > 1 ? words[1] : "";
    const std::span<const Command> all = commands();
    const auto called = std::find_if(all.begin(), all.end(),
                                     [&first](const Command& c) { return calls(c, first); });
    if (called != all.end()) {
        // Commands that keep case take the rest of the original line after its first blank, so
        // "hamlib 601 COM4 9600" passes "601 COM4 9600" with its capitals. The command word itself
        // is passed lowered.
        if (called->takes == Takes::Rest && called->keepsCase) {
            const std::string_view typed = trimmedText(line);
            const std::size_t blank = typed.find_first_of(" \t");
            const std::string_view rest =
                blank == std::string_view::npos ? std::string_view{} : typed.substr(blank);
            return (this->*called->run)(first, std::string(trimmedText(rest)));
        }
        if (called->takes == Takes::Rest) {
            // Other rest-taking commands get the lowered words joined with single spaces, however
            // they were spaced.
            std::string rest;
            for (std::size_t i = 1; i < words.size(); ++i)
                rest += (i > 1 ? " " : "") + words[i];
            return (this->*called->run)(first, rest);
        }
        // A one-value command needs exactly one value, so "az" alone or "az 1 2" falls through to
        // unknown. Other commands get the second word or nothing, and extra words are ignored.
        if (called->takes != Takes::OneValue || words.size() == 2)
            return (this->*called->run)(first, second);
    } else if (words.size() == 1 && isNumericText(first)) {
        // Reached only by a single number that names no command: "-5" already names the step
        // command, while "30" runs as "az 30".
        const Command& taker =
            *std::find_if(all.begin(), all.end(), [](const Command& c) { return c.numberAlone; });
        return (this->*taker.run)(taker.words.front(), first);
    }
    // The unmatched line is echoed back, followed by the whole help.
    return std::string("unknown command: ") + std::string(line) + "\n" + help();
}

}  // namespace kolt
