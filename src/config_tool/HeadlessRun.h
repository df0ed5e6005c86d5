#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "config_tool/AdvancedWindow.h"
#include "config_tool/KoltUsbMemory.h"
#include "config_tool/ParameterNames.h"
#include "config_tool/ToolCommandLine.h"
#include "config_tool/UploadRecord.h"
#include "platform/EventLoop.h"

namespace kolt {

class ConfigTool;

// The tool without its window: one command through the same link and
// record, then the end. The result goes to `out`, what went wrong to `err`.
class HeadlessRun {
  public:
    HeadlessRun(ConfigTool& tool, EventLoop& loop, ToolCommandLine line, std::ostream& out,
                std::ostream& err);
    ~HeadlessRun();

    // Checks what can be checked without the unit, then opens the port.
    void start();
    // A termination signal: the port is closed as at the end; an upload under
    // way stops and says how far it got.
    void interrupt();
    // Called once with the exit status.
    std::function<void(int status)> onFinished;

  private:
    enum class Phase { Reading, Uploading, ReadingBack, Done };
    // What a set writes, in the order it goes out, each through the save path
    // of the window that writes it.
    struct SetWrites {
        std::vector<const ParameterChange*> axisSettings;  // the unit's own, kept by "FW"
        AdvancedParts advanced;
        MemoryWrites bytes;  // the advanced window's, straight into its memory
        bool offsets[2] = {false, false};
        int count() const;
    };

    void watchTheUpload();
    void imageRead();
    void act();
    void set();
    SetWrites planSet(bool options, bool password) const;
    MemoryBytes expectedBytes(const SetWrites& writes) const;
    bool sendSet(const SetWrites& writes);
    bool sendSetWrites(const SetWrites& writes);
    void unitSilent();
    void lineError(int code);
    void checkReadBack();
    void finish(int status, const std::string& problem = {});

    ConfigTool& tool_;
    EventLoop& loop_;
    ToolCommandLine line_;
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<Timer> deadline_;
    Phase phase_ = Phase::Reading;
    ParsedChanges changes_;
    std::string fileText_;
    EepromImage expected_{};
    UnitParameters expectedUnit_;
    // The first read found the memory short of what was last written to it.
    bool unfinished_ = false;
};

}  // namespace kolt
