#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kolt {

// Other programs of the station: starting one, finding one, bringing its
// window to the front.
// A running program as the process list shows it: its id, the path it was
// started from (a Windows program under Wine shows its Windows path) and the
// last part of that path.
struct RunningProgram {
    int pid = 0;
    std::string path;
    std::string baseName;
};

// The running programs under a process folder such as /proc, in the order
// of their ids; a process that ends or hides its command line is left out.
std::vector<RunningProgram> readProcessList(const std::filesystem::path& procFolder);

// The running programs that have this device open, under a process folder
// such as /proc, in the order of their ids; only those this user may see.
std::vector<RunningProgram> deviceHolders(const std::filesystem::path& procFolder,
                                          const std::filesystem::path& device);

// The running programs holding a socket bound to the local UDP port, under
// a process folder such as /proc (its net/udp and net/udp6 tables); only
// those this user may see.
std::vector<RunningProgram> udpPortHolders(const std::filesystem::path& procFolder,
                                           std::uint16_t port);

class Processes {
  public:
    virtual ~Processes() = default;
    // Starts the program detached from this one; false when it cannot start.
    virtual bool startProgram(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments) = 0;
    virtual std::vector<RunningProgram> runningPrograms() const = 0;
    // Brings another program's window to the front: the top-level window
    // whose title begins with the title given, or without one a window of
    // the process. False when there is none, or no window system to ask.
    virtual bool activateWindow(const std::string& titleStart, int pid) = 0;
};

}  // namespace kolt
