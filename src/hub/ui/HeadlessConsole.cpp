#include "hub/ui/HeadlessConsole.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "hub/core/NumericText.h"

namespace kolt {

namespace {

std::vector<std::string> lowerCaseWords(std::string_view line) {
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
std::string degreesOf(const TextBox& box) {
    return plainNumberText(readNumber(box.text));
}

}  // namespace

const char* HeadlessConsole::help() {
    return "Commands: <deg> or az <deg> (point the azimuth), el <deg> (point the elevation),\n"
           "stop, stop el, -15, -5, +5, +15 (steps), mem <1-8> (recall a memory),\n"
           "park (both parking positions), emulation <0-5> (the virtual port's protocol:\n"
           "0 GS-232, 1 ORION M2, 2 EasyComm, 3 TrackBox, 4 ProSisTel D, 5 DCU-1),\n"
           "open, close, open el, close el (the rotator's ports), exit, help.\n";
}

// Why a command would reach no rotator, as a tail for its answer; empty when
// the link is there (or, for a remote site, when this console cannot tell).
std::string HeadlessConsole::linkWarning(Axis axis) const {
    if (state_.model == RotatorModel::ZebSe)
        return state_.boardRunning ? "" : ", but the board is not running: nothing was sent";
    const char* port = closedPortOf(state_, axis);
    return port ? std::string(", but the ") + port + " is closed: nothing was sent" : "";
}

std::string HeadlessConsole::pointed(Axis axis) {
    if (axis == Axis::Elevation)
        return "elevation → " + degreesOf(main_.txtPreEl) + linkWarning(axis) + "\n";
    return "azimuth → " + degreesOf(main_.txtPreAz) + linkWarning(axis) + "\n";
}

std::string HeadlessConsole::preset(Axis axis, const std::string& value) {
    if (!isNumericText(value)) return "not a number: " + value + "\n";
    const bool azimuth = axis == Axis::Azimuth;
    TextBox& box = azimuth ? main_.txtPreAz : main_.txtPreEl;
    if (!box.reachable()) return "that axis is not in use with this rotator\n";
    const double v = readNumber(value);
    if (v < 0 || v > (azimuth ? 360 : 180))
        return azimuth ? "out of range: the azimuth is 0 to 360\n"
                       : "out of range: the elevation is 0 to 180\n";
    box.text = value;
    box.pressEnter();
    return pointed(axis);
}

// The port buttons of the settings window: "open" and "close" for the
// azimuth (or the only) port, with "el" for the elevation port.
std::string HeadlessConsole::openOrClose(bool open, bool elevation) {
    Button& button = elevation ? main_.cmdElOpen : main_.cmdAzOpen;
    const std::int16_t& flag = elevation ? state_.elPortOpen : state_.azPortOpen;
    const std::string& name = elevation ? main_.cmbElPort.text : main_.cmbAzPort.text;
    if (!button.reachable()) return "this rotator has no such port\n";
    const std::string port = std::string(elevation ? "elevation" : "azimuth") + " port " + name;
    if ((flag == 1) == open) return port + (open ? " is open already\n" : " is closed already\n");
    button.click();
    if ((flag == 1) == open) return port + (open ? " open\n" : " closed\n");
    return port + " did not open\n";
}

std::string HeadlessConsole::emulation(const std::string& value) {
    if (value.size() != 1 || value[0] < '0' || value[0] > '5') return "emulations are 0 to 5\n";
    const int index = value[0] - '0';
    selectEmulation_(index);
    return "emulation: " + main_.chkEmul[static_cast<std::size_t>(index)].caption + "\n";
}

// A command whose change could not be stored says so, rather than seeming
// to have been kept.
std::string HeadlessConsole::handleLine(std::string_view line) {
    const std::uint64_t failedBefore = settings_.failedWrites();
    std::string answer = run(line);
    if (settings_.failedWrites() != failedBefore)
        answer += "not saved: " + settings_.lastProblem() + "\n";
    return answer;
}

std::string HeadlessConsole::run(std::string_view line) {
    const std::vector<std::string> words = lowerCaseWords(line);
    if (words.empty()) return {};
    const std::string& first = words[0];
    const std::string second = words.size() > 1 ? words[1] : "";
    if (first == "help" || first == "?") return help();
    if (first == "exit" || first == "quit") {
        antenna_.mnuExit.click();
        return {};
    }
    if (first == "stop") {
        if (second == "el") {
            main_.cmdStopPreEl.click();
            return "elevation stopped" + linkWarning(Axis::Elevation) + "\n";
        }
        main_.cmdStopPreAz.click();
        return "azimuth stopped" + linkWarning(Axis::Azimuth) + "\n";
    }
    const struct {
        const char* word;
        MenuItem& item;
    } steps[] = {{"-15", antenna_.mnuStepLeft15},
                 {"-5", antenna_.mnuStepLeft5},
                 {"+5", antenna_.mnuStepRight5},
                 {"+15", antenna_.mnuStepRight15}};
    for (const auto& step : steps) {
        if (first != step.word) continue;
        step.item.click();
        return pointed(Axis::Azimuth);
    }
    if (first == "mem" && words.size() == 2) {
        if (second.size() != 1 || second[0] < '1' || second[0] > '8')
            return "memories are 1 to 8\n";
        antenna_.mnuMemo[static_cast<std::size_t>(second[0] - '1')].click();
        return "memory " + second + ": " + pointed(Axis::Azimuth);
    }
    if (first == "emulation" && words.size() == 2) return emulation(second);
    if (first == "open" || first == "close") return openOrClose(first == "open", second == "el");
    if (first == "park") {
        antenna_.mnuParkAz.click();
        antenna_.mnuParkEl.click();
        std::string answer = "parking: " + pointed(Axis::Azimuth);
        if (main_.txtPreEl.reachable()) answer += "parking: " + pointed(Axis::Elevation);
        return answer;
    }
    if ((first == "az" || first == "el") && words.size() == 2)
        return preset(first == "az" ? Axis::Azimuth : Axis::Elevation, second);
    if (words.size() == 1 && isNumericText(first)) return preset(Axis::Azimuth, first);
    return std::string("unknown command: ") + std::string(line) + "\n" + help();
}

}  // namespace kolt
