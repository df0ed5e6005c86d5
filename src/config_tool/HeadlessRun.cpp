#include "config_tool/HeadlessRun.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "config_tool/ConfigFiles.h"
#include "config_tool/ConfigTool.h"
#include "config_tool/SharedByte.h"
#include "hub/core/NumericText.h"

namespace kolt {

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
    if (line_.password) link.storedPassword = *line_.password;
    // Nobody is there to type it.
    link.hooks.askPassword = [this] {
        loop_.post([this] {
            finish(1,
                   "the unit asks for its password: give it with --password, or keep it in "
                   "koltconf.ini (Password=)");
        });
    };
    tool_.port().setPortNumber(line_.port);
    // A timer of 0 ms would never fire.
    deadline_->setInterval(std::max(1, static_cast<int>(line_.timeoutSeconds * 1000)));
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
    set();
}

void HeadlessRun::set() {
    ConfigurationLink& link = tool_.link();
    const UnitParameters& unit = tool_.unit();
    // Everything is checked against the unit before anything is sent.
    UnitParameters after = unit;
    applyChanges(changes_.changes, after);
    bool offsets[2] = {false, false};
    bool options = false;
    bool delay = false;
    bool password = false;
    bool lastOffset = false;
    for (const ParameterChange& c : changes_.changes) {
        if (c.axis == 1 && !unit.hasElevation && c.name.rfind("elevation.", 0) == 0)
            return finish(2, c.name + ": the unit has no elevation axis");
        if (unit.firmwareNumber <= c.firmwareAbove)
            return finish(
                2, c.name + ": the unit's firmware " + unit.version + " does not have this option");
        offsets[c.axis] |= c.kind == ParameterChange::Kind::Offset;
        lastOffset |= c.kind == ParameterChange::Kind::Offset && c.axis == 0 &&
                      c.index == eeprom::kAzimuthOffsetCount - 1;
        options |=
            c.kind == ParameterChange::Kind::Option || c.kind == ParameterChange::Kind::AxisOption;
        delay |= c.kind == ParameterChange::Kind::BrakeDelay;
        password |= c.kind == ParameterChange::Kind::Password;
    }
    for (int axis = 0; axis < 2; ++axis) {
        const bool limitsChange = std::any_of(
            changes_.changes.begin(), changes_.changes.end(), [axis](const ParameterChange& c) {
                return c.axis == axis &&
                       (c.field == &AxisSetup::ccwLimit || c.field == &AxisSetup::cwLimit);
            });
        if (limitsChange && after.axis(axis).ccwLimit >= after.axis(axis).cwLimit) {
            const std::string name = axis == 0 ? "azimuth" : "elevation";
            return finish(2, name + ".ccw-limit (" + std::to_string(after.axis(axis).ccwLimit) +
                                 ") must be below " + name + ".cw-limit (" +
                                 std::to_string(after.axis(axis).cwLimit) + ")");
        }
    }
    // One byte is both azimuth offset 25 and the password's first letter.
    const auto shared = [](const UnitParameters& u, bool fromPassword) {
        return static_cast<std::uint8_t>(fromPassword ? u.password[0] : u.azimuthOffsets.back());
    };
    if (lastOffset && password && shared(after, false) != shared(after, true))
        return finish(2,
                      "azimuth.offset.25 and the password's first letter are one byte of the "
                      "unit's memory: they cannot differ");
    if (lastOffset && !password) {
        if (const auto loss = offsetChangesPassword(unit, shared(after, false)))
            return finish(2, *loss + " Set the password in the same command, or not at all.");
    }
    if (password && !lastOffset) {
        if (const auto loss = passwordChangesOffset(unit, shared(after, true)))
            return finish(2, *loss + " Set azimuth.offset.25 to 0 first.");
    }
    expectedUnit_ = after;
    if (lastOffset || password) settleSharedByte(expectedUnit_, shared(after, password));

    // The settings the unit's own commands change, kept by "FW"...
    for (const ParameterChange& c : changes_.changes) {
        if (c.kind != ParameterChange::Kind::Axis) continue;
        link.sendToUnit(std::string(c.axis == 0 ? "FA" : "FE") + c.command +
                        std::to_string(c.value));
        loop_.pause(10);
    }
    link.sendToUnit("FW");
    link.waitWithProgress();
    // ...then the bytes written straight into its memory, as the windows write them.
    bool written = false;
    auto writeByte = [&](int address, int value) {
        link.sendToUnit("FO" + hexPair(address) + ":" + hexPair(value));
        loop_.pause(10);
        written = true;
    };
    if (options) {
        // As the advanced window writes them: the bits the tool knows, the others 0.
        const std::uint8_t b1 = optionByte1Of(after);
        const std::uint8_t b2 = optionByte2Of(after);
        if (b1 != unit.optionByte1) writeByte(eeprom::kOptions1, b1);
        if (b2 != unit.optionByte2) writeByte(eeprom::kOptions2, b2);
    }
    if (delay) {
        const auto value = static_cast<std::uint16_t>(after.brakeDelay);
        writeByte(eeprom::kBrakeDelay, value % 256);
        writeByte(eeprom::kBrakeDelay + 1, value / 256);
    }
    if (password) {
        for (int i = 0; i < eeprom::kPasswordLength; ++i)
            writeByte(eeprom::kPassword + i,
                      static_cast<std::uint8_t>(after.password[static_cast<std::size_t>(i)]));
    }
    if (written) link.sendToUnit("FR");
    UnitParameters& record = tool_.unit();
    if (offsets[0]) {
        record.azimuthOffsets = expectedUnit_.azimuthOffsets;
        link.uploadAzimuthOffsets();
    }
    if (offsets[1]) {
        record.elevationOffsets = expectedUnit_.elevationOffsets;
        link.uploadElevationOffsets();
    }
    // The tool answers the unit with the password it was just given.
    if (password) tool_.settings().writePassword(after.passwordText());
    phase_ = Phase::ReadingBack;
    link.readAgain();
}

void HeadlessRun::checkReadBack() {
    const UnitParameters& unit = tool_.unit();
    if (line_.verb == "set") {
        for (const ParameterChange& c : changes_.changes) {
            const std::string now = parameterValue(unit, c);
            const std::string wanted = parameterValue(expectedUnit_, c);
            if (now != wanted)
                return finish(1, c.name + ": the unit holds " + now + ", not " + wanted);
            out_ << c.name << ": " << now << "\n";
        }
        return finish(0);
    }
    if (!tool_.link().lastChecksumHeld())
        return finish(1, "the unit's memory read back with a wrong checksum");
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
