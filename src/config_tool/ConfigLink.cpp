/*
 * Drives the serial exchange with the unit as a state machine that one timer ticks. In Identify it
 * sends identify frames until a line with a version arrives; in ReadImage it requests the memory
 * image and feeds each reply line into it; in LiveAdc it polls the sensor on every tick. Received
 * bytes gather in one buffer that parseReplyLines splits at carriage returns, and password
 * prompts, version lines, image lines and sensor readings each take their own path. Once the image
 * is complete its checksum is checked, a pending upload is sealed and written, and the image is
 * decoded into the record. Every memory write goes through writeMemory, which runs as an upload
 * whose depth, count and stop flags let a failed write or a lost device end it and report how far
 * it got.
 */
#include "config_tool/ConfigLink.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "common/CommandText.h"
#include "hub/controller/units/ControllerReplies.h"

namespace kolt {

namespace {

constexpr std::string_view kPasswordPrompt = "Password:";
constexpr std::string_view kBanner = "ZEB-USB by TOVRA";
constexpr std::string_view kVersion = "Ver";
constexpr std::string_view kFirm = "Firm:";
constexpr std::string_view kSensor = "ADC-B:";

bool contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

}  // namespace

std::string uploadStoppedText(int sent, int planned) {
    return "the upload stopped after " + std::to_string(sent) + " of " + std::to_string(planned) +
           " writes; the unit's memory is partly written: load the file again";
}

std::string uploadNotKeptText(const std::string& why) {
    return "no note of this upload could be kept (" + why +
           "): if it is cut short, the next read cannot tell";
}

ProgressWindow::ProgressWindow() {
    form.caption = "Loading Data ...";
    label.caption = "PSE Wait";
    form.centred = true;
}

void ProgressWindow::show() {
    value = 0;
    form.visible = true;
}

ConfigurationLink::ConfigurationLink(EventLoop& loop, SerialPort& port, Dialogs& dialogs,
                                     UnitParameters& unit, EepromImage& image)
    : loop_(loop),
      port_(port),
      dialogs_(dialogs),
      unit_(unit),
      image_(image),
      timer_(loop.createTimer()) {
    // Every tick of the timer goes to tick(); it starts at the slow interval that identification
    // uses.
    timer_->setHandler([this] { tick(); });
    timer_->setInterval(kSlowTickMs);
}

ConfigurationLink::~ConfigurationLink() = default;

std::int64_t ConfigurationLink::connectedMs() const {
    return loop_.elapsedMs() - connectedAt_;
}

void ConfigurationLink::setState(LinkState state) {
    state_ = state;
    fireEvent(hooks.stateChanged);
}

// Clears every per-connection counter and the unit's identity, so a reopened port identifies the
// unit afresh; with ready_ true the first tick can send an identify at once.
void ConfigurationLink::portOpened() {
    ready_ = true;
    waitCount_ = 0;
    identifyAttempts_ = 0;
    automaticAnswers_ = 0;
    t1Pending_ = false;
    unit_.hasElevation = false;
    unit_.version.clear();
    unit_.firmwareNumber = 0;
    received_.clear();
    lastEventWasReceive_ = false;
    toldUnfinished_ = false;
    connectedAt_ = loop_.elapsedMs();
    timer_->setInterval(kSlowTickMs);
    timer_->start();
    setState(LinkState::Identify);
}

void ConfigurationLink::sayGoodbye() {
    // Only terminal-mode firmware is sent T0; the 500 ms pause leaves time for it before the
    // caller closes the port.
    if (!terminalMode()) return;
    sendToUnit("T0");
    loop_.pause(500);
}

void ConfigurationLink::portClosed() {
    timer_->stop();
    setState(LinkState::Closed);
}

bool ConfigurationLink::sendFrame(const std::string& framed) {
    // A closed port, or sending not allowed, drops the frame and returns false.
    if (!port_.isOpen() || !sendingAllowed_) return false;
    // A true result from port_.write is taken as a failed write, and the sent hook is skipped.
    if (port_.write(framed)) return false;
    if (hooks.sent) hooks.sent(framed);
    return true;
}

void ConfigurationLink::sendToUnit(std::string_view text) {
    sendFrame(unit_commands::command(text));
}

void ConfigurationLink::serialEvent(int code) {
    // Only a receive event sets the flag; a lost device abandons any upload that is running.
    lastEventWasReceive_ = code == comm::kEvReceive;
    if (code == comm::kEvReceive) receive();
    if (code == comm::kEventDeviceLost) abandonUpload();
}

void ConfigurationLink::receive() {
    // A unit that babbles without line ends must not fill the memory.
    appendBounded(received_, port_.readAll());
    // Text is parsed only once a carriage return has arrived; until then a partial line waits in
    // received_.
    if (contains(received_, "\r")) parseReplyLines();
}

void ConfigurationLink::tick() {
    fireEvent(hooks.tickShown);
    // Data whose event was missed is still taken in.
    if (lastEventWasReceive_) receive();
    // ready_ is false while a request waits for its answer. The tick returns for up to
    // kWaitingTicks (10) ticks and acts on the 11th, so at the slow pace an unanswered identify is
    // sent again 11 seconds later.
    if (!ready_) {
        if (++waitCount_ <= kWaitingTicks) return;
        waitCount_ = 0;
        ready_ = true;
    }
    switch (state_) {
        case LinkState::Identify:
            // Only the fifth attempt (kSilentAttempt) shows the no-response box instead of
            // sending; later attempts no longer equal the count, so they send again.
            if (++identifyAttempts_ == kSilentAttempt) {
                dialogs_.beep();
                dialogs_.message({"KOLT-USB unit doesn't response", "", MessageButtons::Ok,
                                  MessageIcon::Critical});
            } else {
                sendFrame(unit_commands::identify());
            }
            ready_ = false;
            break;
        case LinkState::ReadImage:
            // Terminal-mode firmware needs T1 before its readings, so the image request arms it
            // for the first LiveAdc tick.
            if (terminalMode()) t1Pending_ = true;
            sendFrame(unit_commands::readImage());
            ready_ = false;
            break;
        case LinkState::LiveAdc:
            if (t1Pending_) {
                t1Pending_ = false;
                sendToUnit("T1");
                loop_.pause(500);
            }
            // Sent on every tick, whether or not the last reading came.
            sendFrame(unit_commands::readSensor());
            break;
        case LinkState::Closed:
            break;
    }
}

void ConfigurationLink::parseReplyLines() {
    for (;;) {
        const std::size_t cr = received_.find('\r');
        if (cr == std::string::npos) return;
        std::string line = received_.substr(0, cr);
        received_.erase(0, cr + 1);
        // Lines of zero or one character are skipped, and parsing stops when fewer than two
        // characters remain after them.
        if (line.size() <= 1) {
            if (received_.size() < 2) return;
            continue;
        }
        if (contains(line, kPasswordPrompt)) {
            passwordAsked();
        } else if (contains(line, kBanner) || contains(line, kVersion)) {
            if (!contains(line, kVersion)) {
                // The version follows the banner: wait for it in the buffer,
                // which keeps it.
                if (received_.empty()) return;
                const std::size_t ver = received_.find(kVersion);
                if (ver == std::string::npos) return;
                line = received_.substr(ver);
            }
            // Parsing stops after the version; any lines after it wait for the next receive.
            handleVersion(line);
            return;
        } else {
            // Lines count as image text only in ReadImage. Each one resets the automatic password
            // answers and hides the password dialog.
            if (state_ == LinkState::ReadImage) {
                automaticAnswers_ = 0;
                fireEvent(hooks.hidePassword);
                if (!progress.form.visible) progress.show();
                loadImageText(line);
            }
            // Every reading of one arrival is taken, in order, not the first only.
            if (contains(line, kSensor)) {
                if (const auto r = readSensorLine(line)) {
                    unit_.azimuth.liveAdc = r->first;
                    unit_.elevation.liveAdc = r->second;
                    // A sensor reading marks the link ready again, and the record's live values
                    // are updated before the hook fires.
                    ready_ = true;
                    fireEvent(hooks.showLiveAdc);
                }
            }
        }
        if (received_.find('\r') == std::string::npos) return;
    }
}

void ConfigurationLink::passwordAsked() {
    // The stored password is sent, uppercased and followed by an identify, at most twice
    // (automaticAnswers_ 0 and 1). A third prompt, or an empty stored password, opens the dialog
    // instead; image lines reset the count.
    if (!storedPassword.empty() && automaticAnswers_ < 2) {
        sendToUnit(upperCase(storedPassword));
        sendFrame(unit_commands::identify());
        ++automaticAnswers_;
        return;
    }
    fireEvent(hooks.askPassword);
}

void ConfigurationLink::handleVersion(std::string_view line) {
    const std::size_t ver = line.find(kVersion);
    // Takes the four characters after Ver and uppercases them: "Ver2.1cX" gives "2.1C". The caller
    // only passes lines that contain Ver.
    const std::string version = upperCase(line.substr(ver + kVersion.size(), 4));
    unit_.version = version;
    unit_.firmwareNumber = configurationFirmwareNumber(version);
    if (!checkFirmware(unit_.firmwareNumber)) return;
    const std::size_t firm = line.find(kFirm);
    if (firm != std::string_view::npos) {
        // The elevation flag is the second character after the colon of "Firm:": "Firm:01" sets
        // it, while a line too short for that index leaves it false.
        const std::size_t second = firm + kFirm.size() + 1;
        unit_.hasElevation = second < line.size() && line[second] == '1';
    }
    ready_ = true;
    identifyAttempts_ = 0;
    // Once the unit is identified, polling speeds up to 500 ms and the image read begins.
    timer_->setInterval(kFastTickMs);
    fireEvent(hooks.versionHandled);
    setState(LinkState::ReadImage);
}

// A number at or above firmware::kOldest passes. Otherwise the hook (or, without it, the box)
// reports it, the timer stops and firmwareRefused fires.
bool ConfigurationLink::checkFirmware(int number) {
    if (number >= firmware::kOldest) return true;
    if (hooks.firmwareTooOld) {
        fireEvent(hooks.firmwareTooOld);
    } else {
        dialogs_.message(
            {"You need a KOLT-USB Unit with a newer firmware release as V2.1c!\r\n"
             "Your firmware release is not supported by this tool, so you must update it!",
             "", MessageButtons::Ok, MessageIcon::None});
    }
    timer_->stop();
    fireEvent(hooks.firmwareRefused);
    return false;
}

// During a read this is called once per image line, and once with the whole text for a file. Only
// when the pairs complete the image does it verify the checksum, upload if pending, decode and
// switch to LiveAdc.
void ConfigurationLink::loadImageText(std::string_view text, ImageSource source) {
    const ImagePairs found = loadImagePairs(text, image_);
    if (found.lastAddress >= 0) progress.value = found.lastAddress;
    if (!found.complete) return;
    const bool checksumHeld = verifyImageChecksum(source);
    // Only an image read from the unit is compared with the noted last upload.
    if (source == ImageSource::Unit) checkLastUpload();
    // An image whose checksum fails is still decoded and shown, but it is not uploaded.
    if (checksumHeld && uploadPending_) {
        // A file's checksum may cover 0x7D; the unit must get one its own rule
        // holds, or its memory would read as corrupted afterwards.
        sealForUnit(image_);
        uploadImage();
    }
    progress.close();
    decodeImage(image_, unit_);
    dialogs_.beep();
    fireEvent(hooks.imageDecoded);
    ready_ = true;
    setState(LinkState::LiveAdc);
    sendToUnit("FR");
}

bool ConfigurationLink::verifyImageChecksum(ImageSource source) {
    lastChecksumHeld_ =
        source == ImageSource::File ? fileChecksumHolds(image_) : unitChecksumHolds(image_);
    if (!lastChecksumHeld_ && hooks.checksumFailed) {
        fireEvent(hooks.checksumFailed);
    } else if (!lastChecksumHeld_) {
        dialogs_.message(
            {"The CheckSum of the EEPROM is invalid\r\n"
             "It's possible some data could be corrupted",
             "", MessageButtons::Ok, MessageIcon::Critical});
    }
    return lastChecksumHeld_;
}

void ConfigurationLink::checkLastUpload() {
    // Only a record whose check for this port reports Differs leads to the warning.
    if (!record_ || record_->check(port_.portNumber(), image_) != UploadRecord::Verdict::Differs)
        return;
    // exchange sets the flag and returns its old value, so the hook fires at most once per
    // connection; portOpened clears the flag.
    if (std::exchange(toldUnfinished_, true)) return;
    fireEvent(hooks.unfinishedUpload);
}

void ConfigurationLink::beginUpload(int planned, const MemoryBytes& bytes) {
    // A nested begin only raises the depth; the outermost begin's planned count and bytes stand
    // for the whole upload.
    if (upload_.depth++ > 0) return;
    upload_.planned = planned;
    upload_.bytes = bytes;
    if (!record_) return;
    // The bytes are noted before any write goes out, so a read after a cut upload can tell the
    // memory is short of them.
    const std::string why = record_->keep(port_.portNumber(), bytes);
    if (!why.empty() && hooks.uploadNotKept) hooks.uploadNotKept(why);
}

bool ConfigurationLink::sendWrite(const std::string& framed) {
    if (upload_.depth == 0) return sendFrame(framed);
    if (upload_.stopped) return false;
    // writing marks a send under way: an abandon that arrives during it only sets cut, and the
    // stop happens here once the write has been counted.
    upload_.writing = true;
    const bool written = sendFrame(framed);
    upload_.writing = false;
    if (written) ++upload_.sent;
    if (!written || upload_.cut) stopUpload();
    return written && !upload_.stopped;
}

void ConfigurationLink::endUpload() {
    if (upload_.depth == 0 || --upload_.depth > 0) return;
    // Resets the upload for the next one; uploadSent fires only for an upload that never stopped.
    const Upload ended = std::exchange(upload_, Upload{});
    if (!ended.stopped && hooks.uploadSent) hooks.uploadSent(ended.bytes);
}

void ConfigurationLink::abandonUpload() {
    if (!uploadRunning()) return;
    // Within a write (its answer ended the tool), that write still counts.
    if (upload_.writing) {
        upload_.cut = true;
        return;
    }
    stopUpload();
}

void ConfigurationLink::stopUpload() {
    // Cut after its last write, an upload has nothing left unsent.
    if (upload_.sent >= upload_.planned) return;
    upload_.stopped = true;
    if (hooks.uploadStopped) hooks.uploadStopped(upload_.sent, upload_.planned);
}

WriteReport ConfigurationLink::writeMemory(const MemoryWrites& writes,
                                           const std::function<void(int address)>& between) {
    WriteReport report{static_cast<int>(writes.size()), 0};
    if (writes.empty()) return report;
    MemoryBytes kept;
    // The unit keeps its own checksum: the bytes it covers say it all.
    for (const MemoryWrite& w : writes)
        if (w.address <= eeprom::kFileSumEnd) kept[w.address] = w.value;
    beginUpload(report.planned, kept);
    for (const MemoryWrite& w : writes) {
        // A write cut while it went out still went out: the upload counts it.
        const int before = upload_.sent;
        const bool goOn = sendWrite(unit_commands::writeByte(w.address, w.value));
        // written grows by the upload's own count, so a write that was cut is still reported. With
        // 128 writes and a send that fails at the 41st, written is 40.
        report.written += upload_.sent - before;
        if (!goOn) break;
        loop_.pause(w.pauseMs);
        if (between) between(w.address);
    }
    endUpload();
    // FR follows every non-empty series, even one that was cut short.
    sendToUnit("FR");
    return report;
}

WriteReport ConfigurationLink::uploadImage() {
    MemoryWrites writes;
    for (int address = 0; address < static_cast<int>(kImageSize); ++address)
        writes.push_back({address, image_[static_cast<std::size_t>(address)]});
    const WriteReport report = writeMemory(writes, [this](int address) {
        progress.value = address;
        fireEvent(hooks.progressMoved);
        // Events handled here may abandon the upload; the next sendWrite then returns false and
        // the loop ends.
        loop_.processEvents();
    });
    // The pending flag is cleared whether or not every write went out.
    uploadPending_ = false;
    return report;
}

namespace {

// Writes one signed table to consecutive addresses from first, each value kept as its byte
// pattern: -1 goes out as 0xFF.
template <std::size_t N>
WriteReport uploadOffsets(ConfigurationLink& link, Dialogs& dialogs,
                          const std::array<std::int8_t, N>& offsets, int first) {
    MemoryWrites writes;
    for (std::size_t i = 0; i < N; ++i)
        writes.push_back({first + static_cast<int>(i), static_cast<std::uint8_t>(offsets[i])});
    link.progress.show();
    const WriteReport report = link.writeMemory(writes, [&link](int) {
        // The bar rises 4 per write and stops at 96, so a 30-entry table fills it to 96 after 24
        // writes.
        if (link.progress.value < 96) link.progress.value += 4;
        fireEvent(link.hooks.progressMoved);
    });
    link.progress.close();
    dialogs.beep();
    return report;
}

}  // namespace

WriteReport ConfigurationLink::uploadAzimuthOffsets() {
    return uploadOffsets(*this, dialogs_, unit_.azimuthOffsets, eeprom::kAzimuthOffsets);
}

WriteReport ConfigurationLink::uploadElevationOffsets() {
    return uploadOffsets(*this, dialogs_, unit_.elevationOffsets, eeprom::kElevationOffsets);
}

// A timed fill of the bar over its 128 steps (0 to 127), with a 1 ms pause and the window's events
// between steps; nothing is sent to the unit.
void ConfigurationLink::waitWithProgress() {
    progress.show();
    for (int v = 0; v <= ProgressWindow::kMaximum; ++v) {
        progress.value = v;
        loop_.pause(1);
        fireEvent(hooks.progressMoved);
        loop_.processEvents();
    }
    progress.close();
    dialogs_.beep();
}

void ConfigurationLink::readAgain() {
    sendToUnit("FR");
    loop_.pause(500);
    loop_.processEvents();
    loop_.processEvents();
    // Only "Read" slows the polling; other reads keep the pace they had.
    timer_->setInterval(kSlowTickMs);
    readImage();
}

// Only the state changes here; the next tick sends the read request.
void ConfigurationLink::readImage() {
    setState(LinkState::ReadImage);
}

}  // namespace kolt
