#pragma once

#include <filesystem>
#include <string>

#include "platform/ParallelPort.h"

namespace kolt {

// A PC parallel port on Linux: through the kernel's ppdev (/dev/parportN,
// found by its base address under /proc/sys/dev/parport) where the port is
// the kernel's; otherwise straight on the I/O ports with ioperm, where the
// processor has them and the process may use them.
class LinuxParallelPort : public ParallelPort {
  public:
    struct Places {
        std::filesystem::path procParports = "/proc/sys/dev/parport";
        std::filesystem::path devices = "/dev";
        bool directIo = true;
    };

    LinuxParallelPort();
    explicit LinuxParallelPort(Places places);
    ~LinuxParallelPort() override;
    LinuxParallelPort(const LinuxParallelPort&) = delete;
    LinuxParallelPort& operator=(const LinuxParallelPort&) = delete;

    bool open(unsigned base) override;
    bool isOpen() const override { return fd_ >= 0 || direct_; }
    const std::string& error() const override { return error_; }
    std::uint8_t read(unsigned address) override;
    void write(unsigned address, std::uint8_t value) override;

  private:
    void close();
    std::string findPpdev(unsigned base) const;

    Places places_;
    unsigned base_ = 0;
    int fd_ = -1;
    bool direct_ = false;
    std::string error_;
};

}  // namespace kolt
