#include "config_tool/HeadlessRun.h"

#include <array>
#include <sstream>

#include "config_tool/ConfigFiles.h"
#include "config_tool/ConfigTool.h"
#include "hub/core/NumericText.h"

namespace kolt {

namespace {

// The settable fields of an axis: the unit's own command and the range the
// unit's memory holds.
struct AxisField {
    const char* name;
    char command;
    std::int16_t AxisSetup::*field;
    std::array<int, 2> azimuthRange;
    std::array<int, 2> elevationRange;
    const char* help;
};

constexpr std::array<AxisField, 7> kAxisFields = {{
    {"ccw-limit",
     'S',
     &AxisSetup::ccwLimit,
     {0, 1023},
     {0, 1023},
     "ADC count at the left (azimuth) or low (elevation) end of travel"},
    {"cw-limit",
     'E',
     &AxisSetup::cwLimit,
     {0, 1023},
     {0, 1023},
     "ADC count at the right or upper end of travel"},
    {"total-rotation",
     'A',
     &AxisSetup::totalRotation,
     {1, 500},
     {1, 360},
     "degrees between the two ends"},
    {"left-angle",
     'O',
     &AxisSetup::leftAngle,
     {0, 359},
     {0, 180},
     "the angle at the left or low end"},
    {"resolution", 'R', &AxisSetup::resolution, {0, 30}, {0, 30}, "pointing tolerance, degrees"},
    {"watchdog",
     'W',
     &AxisSetup::watchdog,
     {0, 180},
     {0, 180},
     "seconds a turn may last, 0 or off for none"},
    {"attempts", 'T', &AxisSetup::attempts, {0, 10}, {0, 10}, "how often a pointing is tried"},
}};

const char* yesNo(bool b) {
    return b ? "yes" : "no";
}

}  // namespace

std::string parameterHelp() {
    std::string text;
    for (const AxisField& f : kAxisFields) {
        std::string name = std::string("  azimuth.") + f.name + " *";
        name.resize(32, ' ');
        text += name + f.help + " (" + std::to_string(f.azimuthRange[0]) + "-" +
                std::to_string(f.azimuthRange[1]) + ")\n";
    }
    text +=
        "  elevation.…                   the same for the elevation axis; total-rotation\n"
        "                                at most 360, left-angle at most 180\n"
        "  azimuth.jam-protection, elevation.jam-protection, brake, brake-delay,\n"
        "  reversed-feedback, speed-control, azimuth-model, short-path, t2x, pst,\n"
        "  pwm, password-required        the unit's options (yes or no; the delay in ms)\n";
    return text;
}

std::string parameterLines(const UnitParameters& u) {
    std::ostringstream out;
    out << "firmware: " << u.version << "\n";
    out << "elevation-axis: " << yesNo(u.hasElevation) << "\n";
    for (int axis = 0; axis < 2; ++axis) {
        const AxisSetup& a = u.axis(axis);
        const std::string prefix = axis == 0 ? "azimuth." : "elevation.";
        for (const AxisField& f : kAxisFields) {
            out << prefix << f.name << ": ";
            if (f.field == &AxisSetup::watchdog && a.watchdog == 0) {
                out << "off\n";
            } else {
                out << a.*f.field << "\n";
            }
        }
        out << prefix << "jam-protection: " << yesNo(a.jamProtection) << "\n";
    }
    out << "reversed-feedback: " << yesNo(u.reversedFeedback) << "\n";
    out << "brake: " << yesNo(u.brakeEnabled) << "\n";
    out << "brake-delay: " << u.brakeDelay << "\n";
    out << "speed-control: " << yesNo(u.speedControl) << "\n";
    out << "azimuth-model: " << yesNo(u.azimuthModel) << "\n";
    out << "short-path: " << yesNo(u.shortPath) << "\n";
    out << "t2x: " << yesNo(u.t2x) << "\n";
    out << "pst: " << yesNo(u.pstMode) << "\n";
    out << "pwm: " << yesNo(u.pwm) << "\n";
    out << "password-required: " << yesNo(u.passwordRequired) << "\n";
    return out.str();
}

ParsedChanges parseParameterChanges(const std::vector<std::string>& assignments) {
    ParsedChanges parsed;
    for (const std::string& a : assignments) {
        const std::size_t equals = a.find('=');
        if (equals == std::string::npos) {
            parsed.error = "not NAME=VALUE: " + a;
            return parsed;
        }
        const std::string name = a.substr(0, equals);
        std::string value = a.substr(equals + 1);
        const std::size_t dot = name.find('.');
        const std::string axisName = name.substr(0, dot);
        const int axis = axisName == "azimuth" ? 0 : axisName == "elevation" ? 1 : -1;
        const AxisField* field = nullptr;
        if (axis >= 0 && dot != std::string::npos) {
            for (const AxisField& f : kAxisFields) {
                if (name.substr(dot + 1) == f.name) field = &f;
            }
        }
        if (!field) {
            parsed.error = "no such parameter to set: " + name + " (see koltconf --help)";
            return parsed;
        }
        if (field->field == &AxisSetup::watchdog && (value == "off" || value == "OFF")) value = "0";
        const auto& range = axis == 0 ? field->azimuthRange : field->elevationRange;
        const bool digits = !value.empty() && value.size() <= 5 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        const int v = digits ? std::stoi(value) : -1;
        if (!digits || v < range[0] || v > range[1]) {
            parsed.error = name + " takes a whole number from " + std::to_string(range[0]) +
                           " to " + std::to_string(range[1]) + ", not '" + a.substr(equals + 1) +
                           "'";
            return parsed;
        }
        for (ParameterChange& earlier : parsed.changes) {
            if (earlier.name == name) earlier.name.clear();  // the last one given wins
        }
        parsed.changes.push_back(
            {axis, name, std::string(axis == 0 ? "FA" : "FE") + field->command, field->field, v});
    }
    std::erase_if(parsed.changes, [](const ParameterChange& c) { return c.name.empty(); });
    return parsed;
}

HeadlessRun::HeadlessRun(ConfigTool& tool, EventLoop& loop, ToolCommandLine line, std::ostream& out,
                         std::ostream& err)
    : tool_(tool),
      loop_(loop),
      line_(std::move(line)),
      out_(out),
      err_(err),
      deadline_(loop.createTimer()) {
    deadline_->setHandler([this] {
        deadline_->stop();
        finish(1, "KOLT-USB unit doesn't response (nothing usable on COM" +
                      std::to_string(tool_.port().portNumber()) + " within " +
                      plainNumberText(line_.timeoutSeconds) + " s)");
    });
}

HeadlessRun::~HeadlessRun() = default;

void HeadlessRun::start() {
    if (line_.verb == "set") {
        changes_ = parseParameterChanges(line_.operands);
        if (!changes_.error.empty()) return finish(2, changes_.error);
    }
    if (line_.verb == "load") {
        const FileText file = readConfigurationFile(line_.operands[0]);
        if (!file.error.empty()) return finish(2, file.error);
        EepromImage image{};
        const ImagePairs pairs = loadImagePairs(file.text, image);
        if (!pairs.complete)
            return finish(2,
                          line_.operands[0] + ": not a KOLT-USB configuration file (no 7F: entry)");
        if (!fileChecksumHolds(image))
            return finish(2, line_.operands[0] +
                                 ": The CheckSum of the EEPROM is invalid. It's possible some data "
                                 "could be corrupted");
        fileText_ = file.text;
    }
    ConfigurationLink& link = tool_.link();
    if (line_.verbose) {
        link.hooks.sent = [this](std::string_view text) {
            std::string shown(text);
            while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
                shown.pop_back();
            err_ << "> " << shown << std::endl;
        };
    }
    // After the window's own handling, once the link has moved on.
    const Handler shown = link.hooks.imageDecoded;
    link.hooks.imageDecoded = [this, shown] {
        fireEvent(shown);
        loop_.post([this] { imageRead(); });
    };
    // The stored line settings and password; the port is the command line's.
    tool_.readSettings();
    tool_.port().setPortNumber(line_.port);
    deadline_->setInterval(static_cast<int>(line_.timeoutSeconds * 1000));
    deadline_->start();
    tool_.window().togglePort();
    if (!tool_.port().isOpen()) finish(1, "cannot open COM" + std::to_string(line_.port));
}

void HeadlessRun::imageRead() {
    if (phase_ == Phase::Done) return;
    // Each answer of the unit gives it the whole time again.
    deadline_->start();
    switch (phase_) {
        case Phase::Reading:
            act();
            break;
        case Phase::Uploading:
            // The file is in the unit: read its memory back.
            phase_ = Phase::ReadingBack;
            tool_.link().readAgain();
            break;
        case Phase::ReadingBack:
            checkReadBack();
            break;
        case Phase::Done:
            break;
    }
}

void HeadlessRun::act() {
    ConfigurationLink& link = tool_.link();
    const UnitParameters& unit = tool_.unit();
    const bool checksum = link.lastChecksumHeld();
    if (line_.verb == "info") {
        out_ << parameterLines(unit) << "checksum: " << (checksum ? "valid" : "invalid") << "\n";
        return finish(checksum ? 0 : 1, checksum ? "" : "The CheckSum of the EEPROM is invalid");
    }
    if (line_.verb == "save") {
        if (!checksum) return finish(1, "The CheckSum of the EEPROM is invalid: nothing was saved");
        encodeParameters(tool_.unit(), tool_.image());
        if (const std::string error = writeConfigurationFile(line_.operands[0], tool_.image());
            !error.empty())
            return finish(2, error);
        out_ << "saved the unit's memory to " << line_.operands[0] << "\n";
        return finish(0);
    }
    if (line_.verb == "load") {
        // What the unit must hold afterwards: its memory with the file's bytes.
        expected_ = tool_.image();
        loadImagePairs(fileText_, expected_);
        phase_ = Phase::Uploading;
        link.progress.show();
        link.setUploadPending(true);
        link.loadImageText(fileText_, ImageSource::File);
        return;
    }
    // set: what the unit must take before anything is sent.
    AxisSetup after[2] = {unit.azimuth, unit.elevation};
    for (const ParameterChange& c : changes_.changes) {
        if (c.axis == 1 && !unit.hasElevation)
            return finish(2, c.name + ": the unit has no elevation axis");
        after[c.axis].*c.field = static_cast<std::int16_t>(c.value);
    }
    for (int axis = 0; axis < 2; ++axis) {
        if (after[axis].ccwLimit >= after[axis].cwLimit) {
            const std::string name = axis == 0 ? "azimuth" : "elevation";
            return finish(2, name + ".ccw-limit (" + std::to_string(after[axis].ccwLimit) +
                                 ") must be below " + name + ".cw-limit (" +
                                 std::to_string(after[axis].cwLimit) + ")");
        }
    }
    for (const ParameterChange& c : changes_.changes) {
        link.sendToUnit(c.command + std::to_string(c.value));
        loop_.pause(10);
    }
    link.sendToUnit("FW");
    link.waitWithProgress();
    phase_ = Phase::ReadingBack;
    link.readAgain();
}

void HeadlessRun::checkReadBack() {
    const UnitParameters& unit = tool_.unit();
    if (line_.verb == "set") {
        for (const ParameterChange& c : changes_.changes) {
            const int now = unit.axis(c.axis).*c.field;
            if (now != c.value)
                return finish(1, c.name + ": the unit holds " + std::to_string(now) + ", not " +
                                     std::to_string(c.value));
            out_ << c.name << ": " << now << "\n";
        }
        return finish(0);
    }
    const EepromImage& image = tool_.image();
    for (int address = 0; address <= eeprom::kFileSumEnd; ++address) {
        const auto i = static_cast<std::size_t>(address);
        if (image[i] != expected_[i])
            return finish(1, "the unit did not keep the file: address " + hexPair(address) +
                                 " holds " + hexPair(image[i]) + ", the file " +
                                 hexPair(expected_[i]));
    }
    out_ << "loaded " << line_.operands[0] << " into the unit and read it back\n";
    finish(0);
}

void HeadlessRun::finish(int status, const std::string& problem) {
    if (phase_ == Phase::Done) return;
    phase_ = Phase::Done;
    deadline_->stop();
    if (!problem.empty()) err_ << "koltconf: " << problem << std::endl;
    out_.flush();
    // As the window closes: the unit leaves its terminal mode, the port closes.
    if (tool_.port().isOpen()) {
        tool_.link().sayGoodbye();
        tool_.port().close();
    }
    tool_.link().portClosed();
    if (onFinished) onFinished(status);
}

}  // namespace kolt
