/*
 * Stands in for process control in tests. Starting a program only records its path and arguments
 * in started and answers startSucceeds. The running programs are whatever a test put in programs.
 * Each window activation is recorded with its title start and pid, and it always succeeds.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Processes.h"

namespace kolt {

// Records the programs a test's code starts; starting succeeds unless told not to.
class FakeProcesses : public Processes {
  public:
    struct Started {
        std::filesystem::path program;
        std::vector<std::string> arguments;
    };

    bool startProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments) override {
        started.push_back({program, arguments});
        // The program is recorded even when the start is reported as failed.
        return startSucceeds;
    }

    std::vector<RunningProgram> runningPrograms() const override { return programs; }
    bool activateWindow(const std::string& titleStart, int pid) override {
        activations.push_back({titleStart, pid});
        return true;
    }

    bool startSucceeds = true;
    std::vector<Started> started;
    std::vector<RunningProgram> programs;
    struct Activation {
        std::string titleStart;
        int pid;
        friend bool operator==(const Activation&, const Activation&) = default;
    };
    std::vector<Activation> activations;
};

}  // namespace kolt
