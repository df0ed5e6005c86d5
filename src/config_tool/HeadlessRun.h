#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "config_tool/ParameterNames.h"
#include "config_tool/ToolCommandLine.h"
#include "hub/controller/units/KoltUsbMemory.h"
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
    // A termination signal: the port is closed as at the end.
    void interrupt() { finish(130, "interrupted"); }
    // Called once with the exit status.
    std::function<void(int status)> onFinished;

  private:
    enum class Phase { Reading, Uploading, ReadingBack, Done };
    void imageRead();
    void act();
    void set();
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
};

}  // namespace kolt
