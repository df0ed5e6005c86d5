#pragma once

#include <cstdint>
#include <string>

namespace kolt {

// The registers of a PC parallel port: data at the base address, status at
// base + 1, control at base + 2, one byte each.
class ParallelPort {
  public:
    virtual ~ParallelPort() = default;

    // Makes the three registers at this base address reachable. False, with
    // the reason in error(), when the machine will not give them.
    virtual bool open(unsigned base) = 0;
    virtual bool isOpen() const = 0;
    virtual const std::string& error() const = 0;

    // A register of the open port; an address outside it reads 0xFF (a bus
    // nobody drives) and takes no write.
    virtual std::uint8_t read(unsigned address) = 0;
    virtual void write(unsigned address, std::uint8_t value) = 0;
};

// Where the machine gives the hub no parallel port at all.
class AbsentParallelPort : public ParallelPort {
  public:
    bool open(unsigned) override { return false; }
    bool isOpen() const override { return false; }
    const std::string& error() const override { return error_; }
    std::uint8_t read(unsigned) override { return 0xFF; }
    void write(unsigned, std::uint8_t) override {}

  private:
    std::string error_ = "this hub has no parallel port to use";
};

}  // namespace kolt
