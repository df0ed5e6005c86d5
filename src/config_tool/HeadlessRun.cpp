/*
 * Runs one command-line verb (info, save, load or set) against the unit with no window boxes, by
 * replacing the link's hooks with ones that write to the error stream and end the run. start()
 * checks the operands, opens the port and arms a deadline timer that ends the run when the unit
 * stays silent. Each decoded memory image posts imageRead(), which moves through the phases:
 * Reading leads to act(), Uploading switches to ReadingBack and reads again, and ReadingBack leads
 * to checkReadBack(). Every path ends in finish(), which works only once and reports the exit
 * status through onFinished.
 */
#include "config_tool/HeadlessRun.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <sstream>

#include "common/NumericText.h"
#include "config_tool/ConfigFiles.h"
#include "config_tool/ConfigTool.h"
#include "config_tool/OffsetsWindow.h"
#include "config_tool/SetupWindow.h"
#include "config_tool/SharedByte.h"

namespace kolt {

namespace {

// A line error in the command line's words.
std::string lineErrorText(int code) {
    // Turns a line event code into a phrase for an error line; an unknown code keeps its number in
    // the text.
    switch (code) {
        case comm::kEventBreak:
            return "a break";
        case comm::kEventCtsTimeout:
            return "a CTS timeout";
        case comm::kEventDsrTimeout:
            return "a DSR timeout";
        case comm::kEventFrame:
            return "a framing error";
        case comm::kEventOverrun:
            return "an overrun";
        case comm::kEventCdTimeout:
            return "a carrier detect timeout";
        case comm::kEventRxOver:
            return "a receive buffer overflow";
        case comm::kEventRxParity:
            return "a parity error";
        case comm::kEventTxFull:
            return "a full transmit buffer";
        case comm::kEventDCB:
            return "a line settings error";
        default:
            return "an unknown event " + std::to_string(code);
    }
}

// Added to any failure that can come after the upload's writes began.
constexpr const char* kMayBePartlyWritten = "may be partly written: load the file again";

}  // namespace

HeadlessRun::HeadlessRun(ConfigTool& tool, EventLoop& loop, ToolCommandLine line, std::ostream& out,
                         std::ostream& err)
    : tool_(tool),
      loop_(loop),
      line_(std::move(line)),
      out_(out),
      err_(err),
      deadline_(loop.createTimer()) {
    // The timer stops itself first, so a silent unit is reported only once.
    deadline_->setHandler([this] {
        deadline_->stop();
        unitSilent();
    });
}

HeadlessRun::~HeadlessRun() = default;

void HeadlessRun::interrupt() {
    // The upload is abandoned before finish closes the port; status 130 marks an interrupted run.
    tool_.link().abandonUpload();
    finish(130, "interrupted");
}

void HeadlessRun::unitSilent() {
    const std::string nothing = "on COM" + std::to_string(tool_.port().portNumber()) + " within " +
                                plainNumberText(line_.timeoutSeconds) + " s";
    tool_.link().abandonUpload();
    // "Nothing usable" is for a unit that never answered.
    if (phase_ == Phase::Uploading || phase_ == Phase::ReadingBack)
        return finish(1, "the unit stopped answering after the upload's writes (nothing " +
                             nothing + "): its memory " + kMayBePartlyWritten);
    finish(1, "KOLT-USB unit doesn't response (nothing usable " + nothing + ")");
}

void HeadlessRun::lineError(int code) {
    const std::string port = "COM" + std::to_string(tool_.port().portNumber());
    // Any event other than a lost device is only reported, and the run goes on.
    if (code != comm::kEventDeviceLost) {
        err_ << "koltconf: " << port << ": " << lineErrorText(code) << " on the line" << std::endl;
        return;
    }
    // Once the write under way has returned: an upload it stopped says so first.
    loop_.post([this, port] {
        if (phase_ == Phase::Uploading || phase_ == Phase::ReadingBack)
            return finish(1, port + " went away after the upload's writes: the unit's memory " +
                                 kMayBePartlyWritten);
        finish(1, port + " went away (the device was disconnected)");
    });
}

// The link's upload and memory reports, in the command line's words; the
// window's boxes for them are not shown.
void HeadlessRun::watchTheUpload() {
    ConfigurationLink& link = tool_.link();
    link.hooks.uploadStopped = [this](int sent, int planned) {
        finish(1, uploadStoppedText(sent, planned));
    };
    // The read-back decides whether the unit holds what went out.
    link.hooks.uploadSent = nullptr;
    link.hooks.unfinishedUpload = [this] {
        // Remembered so that info later ends with status 1 and save refuses.
        unfinished_ = true;
        // A save says it as its refusal.
        if (line_.verb != "save") err_ << "koltconf: " << kUnfinishedUploadText << std::endl;
    };
    link.hooks.uploadNotKept = [this](const std::string& why) {
        err_ << "koltconf: " << uploadNotKeptText(why) << std::endl;
    };
    // Line events reach lineError instead of the window's own handling.
    tool_.window().hooks.lineError = [this](int code) { lineError(code); };
}

void HeadlessRun::start() {
    // Operand errors end the run with status 2 before the port is touched.
    if (line_.verb == "set") {
        changes_ = parseParameterChanges(line_.operands);
        if (!changes_.error.empty()) return finish(2, changes_.error);
    }
    if (line_.verb == "load") {
        // Relies on the first operand holding the file name.
        const FileText file = readConfigurationFile(line_.operands[0]);
        if (!file.error.empty()) return finish(2, file.error);
        // This image only checks the file's own checksum; act later lays the file's bytes over the
        // unit's memory.
        EepromImage image{};
        if (const std::string missing = missingEntries(file.text); !missing.empty())
            return finish(2, line_.operands[0] + ": " + missing);
        loadImagePairs(file.text, image);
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
            // Trailing CR and LF are dropped, so each sent line prints as one "> " line.
            while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
                shown.pop_back();
            err_ << "> " << shown << std::endl;
        };
    }
    // After the window's own handling, once the link has moved on.
    const Handler shown = link.hooks.imageDecoded;
    // Posting imageRead lets the link finish its own handling of the image before the phase moves
    // on.
    link.hooks.imageDecoded = [this, shown] {
        fireEvent(shown);
        loop_.post([this] { imageRead(); });
    };
    watchTheUpload();
    // The stored line settings and password; the port is the command line's.
    tool_.readSettings();
    if (line_.password) link.storedPassword = *line_.password;
    // Nobody is there to type it.
    link.hooks.askPassword = [this] {
        // Names where the rejected password came from; an empty text means none was given, so the
        // unit is asking for one rather than refusing one.
        const std::string given = line_.password                        ? "given with --password"
                                  : tool_.link().storedPassword.empty() ? ""
                                                                        : "kept in koltconf.ini";
        loop_.post([this, given] {
            if (!given.empty())
                return finish(1, "the unit refused the password " + given +
                                     ": give the right one with --password");
            finish(1,
                   "the unit asks for its password: give it with --password, or keep it in "
                   "koltconf.ini (Password=)");
        });
    };
    // Said once, in the command's own words, where it matters.
    link.hooks.checksumFailed = [] {};
    link.hooks.firmwareTooOld = [] {};
    // A firmware the tool refuses ends the run with status 1.
    link.hooks.firmwareRefused = [this] {
        finish(1, "the unit's firmware " + tool_.unit().version +
                      " is too old for this tool (it needs 2.1 or newer): update the unit's "
                      "firmware");
    };
    // The command line's port number replaces whatever number the settings gave.
    tool_.port().setPortNumber(line_.port);
    // A timer of 0 ms would never fire.
    deadline_->setInterval(std::max(1, static_cast<int>(line_.timeoutSeconds * 1000)));
    // Started before the port opens, so a unit that never answers still ends the run.
    deadline_->start();
    // The port's own reason, which the window would show in a box.
    if (const auto error = tool_.port().open())
        return finish(1,
                      "cannot open COM" + std::to_string(line_.port) + ": " + error->description);
    tool_.window().portOpened();
}

void HeadlessRun::imageRead() {
    // Posted calls can still arrive after finish, so they are ignored once the run is done.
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

// Runs after the first read. info prints the parameters and the checksum state, and ends with 1
// when the checksum fails or an unfinished upload was found.
void HeadlessRun::act() {
    ConfigurationLink& link = tool_.link();
    const UnitParameters& unit = tool_.unit();
    const bool checksum = link.lastChecksumHeld();
    if (line_.verb == "info") {
        out_ << parameterLines(unit) << "checksum: " << (checksum ? "valid" : "invalid") << "\n";
        if (!checksum) return finish(1, "The CheckSum of the EEPROM is invalid");
        // An unfinished upload was said when the read found it.
        return finish(unfinished_ ? 1 : 0);
    }
    if (line_.verb == "save") {
        if (!checksum) return finish(1, "The CheckSum of the EEPROM is invalid: nothing was saved");
        if (unfinished_)
            return finish(1, std::string(kUnfinishedUploadText) + ": nothing was saved");
        // The record is encoded back into the image, so the saved file holds the values the tool
        // read.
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
        // The phase is set before sending, so the upload's next decoded image counts as its
        // completion and silence is reported as a partly written memory.
        phase_ = Phase::Uploading;
        link.progress.show();
        link.setUploadPending(true);
        link.loadImageText(fileText_, ImageSource::File);
        return;
    }
    // A file loaded is the cure for a damaged memory; a few bytes set are not.
    if (!checksum && !line_.force)
        return finish(1,
                      "the unit's memory fails its checksum (some of it may be damaged): nothing "
                      "was written. Load a configuration file saved earlier, or give --force to "
                      "set all the same");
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
    bool password = false;
    bool lastOffset = false;
    for (const ParameterChange& c : changes_.changes) {
        // A change refers to the elevation axis when its axis is 1 and its name starts with
        // "elevation.".
        if (c.axis == 1 && !unit.hasElevation && c.name.rfind("elevation.", 0) == 0)
            return finish(2, c.name + ": the unit has no elevation axis");
        // The unit's firmware number must be above the change's firmwareAbove, otherwise the
        // change is refused.
        if (unit.firmwareNumber <= c.firmwareAbove)
            return finish(
                2, c.name + ": the unit's firmware " + unit.version + " does not have this option");
        offsets[c.axis] |= c.kind == ParameterChange::Kind::Offset;
        // lastOffset is set only for the last azimuth offset, the one that shares its byte with
        // the password.
        lastOffset |= c.kind == ParameterChange::Kind::Offset && c.axis == 0 &&
                      c.index == eeprom::kAzimuthOffsetCount - 1;
        options |=
            c.kind == ParameterChange::Kind::Option || c.kind == ParameterChange::Kind::AxisOption;
        password |= c.kind == ParameterChange::Kind::Password;
    }
    for (int axis = 0; axis < 2; ++axis) {
        const bool limitsChange = std::any_of(
            changes_.changes.begin(), changes_.changes.end(), [axis](const ParameterChange& c) {
                return c.axis == axis &&
                       (c.field == &AxisSetup::ccwLimit || c.field == &AxisSetup::cwLimit);
            });
        // Checked only for an axis whose limits are named; ccw 350 with cw 10 is refused, and
        // equal limits are refused too.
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
    // Named together, they must agree; named alone, the other may not change
    // under the user's feet. Each refusal names a command that works.
    const auto oneLine = [](std::string text) {
        // Each CRLF in a message becomes a space, so it fits on one error line.
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
            text.replace(at, 2, " ");
        return text;
    };
    if (lastOffset && password && shared(after, false) != shared(after, true))
        return finish(2, std::string(kSharedByteRule) + " Named together they must agree: set " +
                             "azimuth.offset.25 to the code of the password's first letter (" +
                             std::to_string(shared(after, true)) + ").");
    if (lastOffset && !password) {
        // The password is in use when the unit will require it after the command.
        UnitParameters requiring = unit;
        requiring.passwordRequired = after.passwordRequired;
        if (const auto loss = offsetChangesPassword(requiring, shared(after, false)))
            return finish(2, oneLine(*loss) + " To change the offset, turn the password off in " +
                                 "the same command: koltconf set azimuth.offset.25=" +
                                 std::to_string(static_cast<int>(after.azimuthOffsets.back())) +
                                 " password-required=no");
    }
    if (password && !lastOffset) {
        // Checks whether writing the password's first letter would change the offset the unit
        // holds now.
        if (const auto loss = passwordChangesOffset(unit, shared(after, true)))
            return finish(2, oneLine(*loss) + " To save the password, set the offset to its " +
                                 "first letter's code in the same command: koltconf set " +
                                 "password=" + after.passwordText() +
                                 " azimuth.offset.25=" + std::to_string(shared(after, true)));
    }
    expectedUnit_ = after;
    // Makes both fields of the expected record hold one value: the password's letter when the
    // password is named, otherwise the offset.
    if (lastOffset || password) settleSharedByte(expectedUnit_, shared(after, password));

    SetWrites writes = planSet(options, password);
    writes.offsets[0] = offsets[0];
    writes.offsets[1] = offsets[1];
    // Set before sending, so silence or a lost device during the writes says the memory may be
    // partly written.
    phase_ = Phase::Uploading;
    // A false result means the run has already ended.
    if (!sendSet(writes)) return;
    // The tool answers the unit with the password it was just given.
    if (password) tool_.settings().writePassword(after.passwordText());
    phase_ = Phase::ReadingBack;
    // The next decoded image is checked by checkReadBack.
    link.readAgain();
}

// Counts one write per axis setting, one for the save, one per byte, and a whole table per offset
// axis; 2 settings, 3 bytes and the azimuth table give 2+1+3+kAzimuthOffsetCount.
int HeadlessRun::SetWrites::count() const {
    return static_cast<int>(axisSettings.size() + 1 + bytes.size()) +
           (offsets[0] ? eeprom::kAzimuthOffsetCount : 0) +
           (offsets[1] ? eeprom::kElevationOffsetCount : 0);
}

HeadlessRun::SetWrites HeadlessRun::planSet(bool options, bool password) const {
    SetWrites writes;
    for (const ParameterChange& c : changes_.changes)
        if (c.kind == ParameterChange::Kind::Axis) writes.axisSettings.push_back(&c);
    writes.advanced = {options, password};
    // Needs expectedUnit_, so set must fill it before planning.
    writes.bytes = tool_.advanced().writesFor(expectedUnit_, writes.advanced);
    return writes;
}

MemoryBytes HeadlessRun::expectedBytes(const SetWrites& writes) const {
    // The unit's own commands change the fields they name: the bytes that
    // differ once the record holds them.
    std::vector<ParameterChange> axisChanges;
    std::copy_if(changes_.changes.begin(), changes_.changes.end(), std::back_inserter(axisChanges),
                 [](const ParameterChange& c) { return c.kind == ParameterChange::Kind::Axis; });
    UnitParameters axes = tool_.unit();
    applyChanges(axisChanges, axes);
    const EepromImage& read = tool_.image();
    EepromImage encoded = read;
    encodeParameters(axes, encoded);
    MemoryBytes bytes;
    for (std::size_t a = 0; a < kImageSize; ++a)
        if (encoded[a] != read[a]) bytes[static_cast<int>(a)] = encoded[a];
    // Direct byte writes and whole offset tables then overwrite their addresses.
    for (const MemoryWrite& w : writes.bytes)
        bytes[w.address] = w.value;
    for (int i = 0; writes.offsets[0] && i < eeprom::kAzimuthOffsetCount; ++i)
        bytes[eeprom::kAzimuthOffsets + i] =
            static_cast<std::uint8_t>(expectedUnit_.azimuthOffsets[static_cast<std::size_t>(i)]);
    for (int i = 0; writes.offsets[1] && i < eeprom::kElevationOffsetCount; ++i)
        bytes[eeprom::kElevationOffsets + i] =
            static_cast<std::uint8_t>(expectedUnit_.elevationOffsets[static_cast<std::size_t>(i)]);
    return bytes;
}

// False when the upload stopped, which has said so and ended the run.
bool HeadlessRun::sendSet(const SetWrites& writes) {
    ConfigurationLink& link = tool_.link();
    // The link is told how many writes to expect and which bytes should change.
    link.beginUpload(writes.count(), expectedBytes(writes));
    const bool whole = sendSetWrites(writes);
    // endUpload runs even after a failed write.
    link.endUpload();
    // A run that ended during the writes, for example through the uploadStopped hook, also counts
    // as failed.
    return whole && phase_ != Phase::Done;
}

bool HeadlessRun::sendSetWrites(const SetWrites& writes) {
    SetupWindow& window = tool_.window();
    // The settings the unit's own commands change, kept by "Save"...
    for (const ParameterChange* c : writes.axisSettings) {
        const auto axis = c->axis == 0 ? SetupWindow::Axis::Azimuth : SetupWindow::Axis::Elevation;
        // Any refused write stops the rest; the axis commands go out first, then the save, then
        // the direct bytes.
        if (!window.sendAxisSetting(axis, c->command, c->value)) return false;
        loop_.pause(10);
    }
    if (!window.saveButton()) return false;
    // ...then the bytes written straight into its memory, as the windows save them.
    if (!tool_.advanced().write(expectedUnit_, writes.advanced)) return false;
    const auto table = [](const auto& offsets) {
        return std::vector<std::uint8_t>(offsets.begin(), offsets.end());
    };
    if (writes.offsets[0] && !tool_.offsets().writeTable(0, table(expectedUnit_.azimuthOffsets)))
        return false;
    if (writes.offsets[1] && !tool_.offsets().writeTable(1, table(expectedUnit_.elevationOffsets)))
        return false;
    // True only while the link still counts the upload as running.
    return tool_.link().uploadRunning();
}

void HeadlessRun::checkReadBack() {
    const UnitParameters& unit = tool_.unit();
    // For set, each named parameter's text in the unit must match the expected record; the first
    // mismatch ends with 1, and each match is printed.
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
    // For load, the checksum must hold, and then every address up to and including kFileSumEnd
    // must match expected_.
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
    // Done is set first, so calls made while the port closes, or ones posted earlier, do nothing.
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
    // Last, after all output and the port are settled.
    if (onFinished) onFinished(status);
}

}  // namespace kolt
