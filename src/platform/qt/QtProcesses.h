#pragma once

#include "platform/Processes.h"

namespace kolt {

class QtProcesses : public Processes {
  public:
    bool startProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments) override;
    std::vector<RunningProgram> runningPrograms() const override {
        return readProcessList("/proc");
    }
    // Through the X window system, as a pager asks (EWMH _NET_ACTIVE_WINDOW),
    // or by the input focus where no window manager takes that; nothing
    // without an X display.
    bool activateWindow(const std::string& titleStart, int pid) override;
};

}  // namespace kolt
