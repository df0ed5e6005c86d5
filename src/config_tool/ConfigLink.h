#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/FormControls.h"
#include "config_tool/KoltUsbMemory.h"
#include "config_tool/UploadRecord.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/SerialPort.h"

namespace kolt {

enum class LinkState { Closed = 0, Identify = 1, ReadImage = 2, LiveAdc = 3 };

// "Loading Data ...": the bar spans the image's addresses.
struct ProgressWindow {
    static constexpr int kMaximum = 127;
    FormState form;
    Label label;
    int value = 0;
    ProgressWindow();
    void show();
    void close() { form.visible = false; }
};

// What the link asks of the windows around it.
struct LinkHooks {
    Handler tickShown;        // the connect time panel
    Handler showLiveAdc;      // a new reading of the sensor
    Handler versionHandled;   // the unit said who it is
    Handler imageDecoded;     // the record holds a new image: show it
    Handler stateChanged;     // the parameter controls follow the state
    Handler askPassword;      // the password dialog, modal
    Handler hidePassword;     // the first image line came
    Handler firmwareRefused;  // the tool must end at once
    Handler progressMoved;    // within a long upload or wait: show the bar now
    // A memory or file failed its checksum; without it, the window's box.
    Handler checksumFailed;
    // The firmware is too old for the tool; without it, the window's box.
    Handler firmwareTooOld;
    std::function<void(std::string_view)> sent;  // every command, as written
    // An upload stopped before its last write: how many of its writes went out.
    std::function<void(int sent, int planned)> uploadStopped;
    // Every write of an upload went out: the bytes it wrote.
    std::function<void(const MemoryBytes&)> uploadSent;
    // A read found the unit's memory short of what was last written to it;
    // once a connection.
    Handler unfinishedUpload;
    // What an upload writes could not be noted in the home folder: why.
    std::function<void(const std::string&)> uploadNotKept;
};

// What the tool says of an upload cut short, and of a memory a later read
// finds short of what was last written to it.
std::string uploadStoppedText(int sent, int planned);
inline constexpr const char* kUnfinishedUploadText =
    "the unit's memory does not match what was last written to it: an upload did not finish; "
    "load the file again";
std::string uploadNotKeptText(const std::string& why);

// How far a series of memory writes got: its first `written` bytes are in
// the unit, the others are not.
struct WriteReport {
    int planned = 0;
    int written = 0;
    bool done() const { return written == planned; }
};

// Where an image text comes from: the unit's own is checked by its rule, a
// configuration file by the rule its checksum was written with too.
enum class ImageSource { Unit, File };

// The exchange with the unit: identify it, read its memory, then poll its
// sensor; and the commands that write the memory. One tick timer drives it;
// the serial control's events feed it.
class ConfigurationLink {
  public:
    static constexpr int kSlowTickMs = 1000;
    static constexpr int kFastTickMs = 500;
    static constexpr int kWaitingTicks = 10;
    static constexpr int kSilentAttempt = 5;

    ConfigurationLink(EventLoop& loop, SerialPort& port, Dialogs& dialogs, UnitParameters& unit,
                      EepromImage& image);
    ~ConfigurationLink();
    ConfigurationLink(const ConfigurationLink&) = delete;
    ConfigurationLink& operator=(const ConfigurationLink&) = delete;

    LinkHooks hooks;
    ProgressWindow progress;
    // The password the tool gives the unit when it asks.
    std::string storedPassword;

    // The port has just opened: identify the unit.
    void portOpened();
    // Before the port closes or the tool ends: the unit leaves its terminal mode.
    void sayGoodbye();
    void portClosed();

    // Writes the text and its line end, when the port is open and sending is
    // allowed; otherwise the command is dropped.
    void sendToUnit(std::string_view text);
    void setSendingAllowed(bool allowed) { sendingAllowed_ = allowed; }
    bool sendingAllowed() const { return sendingAllowed_; }

    // The serial control's event.
    void serialEvent(int code);
    // The tick timer's handler.
    void tick();

    // "Read": the unit reads its memory again, the link reads the image.
    void readAgain();
    // Reads the image again without asking the unit first.
    void readImage();

    void loadImageText(std::string_view text, ImageSource source = ImageSource::Unit);
    // True when the checksum holds; otherwise says so in a box.
    bool verifyImageChecksum(ImageSource source);
    // The one writer of the unit's memory: each byte with "FO", in order, at
    // its pace, `between` after each (the progress, the window's events),
    // then "FR". It runs as an upload, or within the one under way: a write
    // that fails stops it, and the report says how many bytes went out.
    WriteReport writeMemory(const MemoryWrites& writes,
                            const std::function<void(int address)>& between = {});
    WriteReport uploadImage();
    WriteReport uploadAzimuthOffsets();
    WriteReport uploadElevationOffsets();

    // Where an upload's bytes are noted until a read finds them in the unit.
    void setUploadRecord(UploadRecord* record) { record_ = record; }
    // An upload of `planned` writes that leave `bytes` in the memory; one
    // already under way takes them in as its own.
    void beginUpload(int planned, const MemoryBytes& bytes);
    // One framed write of the upload: false once the upload has stopped.
    bool sendWrite(const std::string& framed);
    void endUpload();
    // The tool ends or the device went: the upload stops where it is, once a
    // write under way has returned.
    void abandonUpload();
    bool uploadRunning() const { return upload_.depth > 0 && !upload_.stopped; }
    void waitWithProgress();
    // False, after the box, when the firmware is too old for the tool.
    bool checkFirmware(int number);

    LinkState state() const { return state_; }
    bool ready() const { return ready_; }
    int identifyAttempts() const { return identifyAttempts_; }
    int automaticAnswers() const { return automaticAnswers_; }
    bool uploadPending() const { return uploadPending_; }
    void setUploadPending(bool pending) { uploadPending_ = pending; }
    // The unit's firmware wants "T1" before its readings and "T0" at the end.
    bool terminalMode() const { return unit_.firmwareNumber > firmware::kTerminalMode; }
    Timer& timer() { return *timer_; }
    // Milliseconds since the port opened.
    std::int64_t connectedMs() const;
    // Received text not yet taken as a line.
    std::size_t waitingText() const { return received_.size(); }
    // The checksum of the last image held.
    bool lastChecksumHeld() const { return lastChecksumHeld_; }

  private:
    // An upload under way: nested ones count as the outer one.
    struct Upload {
        int depth = 0;
        int planned = 0;
        int sent = 0;
        bool writing = false;
        bool cut = false;
        bool stopped = false;
        MemoryBytes bytes;
    };

    // True when the command went out.
    bool sendFrame(const std::string& framed);
    void stopUpload();
    void checkLastUpload();
    void setState(LinkState state);
    void receive();
    void parseReplyLines();
    void handleVersion(std::string_view line);
    void passwordAsked();

    EventLoop& loop_;
    SerialPort& port_;
    Dialogs& dialogs_;
    UnitParameters& unit_;
    EepromImage& image_;
    std::unique_ptr<Timer> timer_;

    LinkState state_ = LinkState::Closed;
    bool ready_ = true;
    int waitCount_ = 0;
    int identifyAttempts_ = 0;
    int automaticAnswers_ = 0;
    bool t1Pending_ = false;
    bool sendingAllowed_ = true;
    bool uploadPending_ = false;
    bool lastEventWasReceive_ = false;
    bool lastChecksumHeld_ = false;
    std::int64_t connectedAt_ = 0;
    std::string received_;
    UploadRecord* record_ = nullptr;
    Upload upload_;
    bool toldUnfinished_ = false;
};

}  // namespace kolt
