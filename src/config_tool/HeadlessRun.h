#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "config_tool/ToolCommandLine.h"
#include "hub/controller/units/KoltUsbMemory.h"
#include "platform/EventLoop.h"

namespace kolt {

class ConfigTool;

// The names of the parameters on the command line, with what they mean.
std::string parameterHelp();

// Every decoded parameter as "name: value" lines.
std::string parameterLines(const UnitParameters& unit);

// One change asked for on the command line, checked against its range.
struct ParameterChange {
    int axis = 0;         // 0 azimuth, 1 elevation
    std::string name;     // "azimuth.total-rotation"
    std::string command;  // "FAA"
    std::int16_t AxisSetup::*field = nullptr;
    int value = 0;
};
// The changes, or the reason they cannot be made.
struct ParsedChanges {
    std::vector<ParameterChange> changes;
    std::string error;
};
ParsedChanges parseParameterChanges(const std::vector<std::string>& assignments);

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
};

}  // namespace kolt
