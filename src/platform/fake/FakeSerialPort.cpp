/*
 * Simulates serial ports for tests. FakeSerialBus owns the devices by port number, and each
 * FakeSerialPort finds its device through the bus by number whenever it opens, writes or reports
 * its identity. A device points back to the one port that holds it open. That link lets the bus
 * push received bytes and line events into the port, and mark the port closed when the device is
 * removed or unplugged.
 */
#include "platform/fake/FakeSerialPort.h"

#include "common/Events.h"

namespace kolt {

FakeSerialDevice& FakeSerialBus::addDevice(int number) {
    return devices_[number];
}

void FakeSerialBus::removeDevice(int number) {
    // The holding port is marked closed, without an event, before the device goes.
    if (auto* d = device(number); d && d->openedBy) d->openedBy->open_ = false;
    devices_.erase(number);
}

FakeSerialDevice* FakeSerialBus::device(int number) {
    const auto it = devices_.find(number);
    return it == devices_.end() ? nullptr : &it->second;
}

void FakeSerialBus::deviceSends(int number, const std::string& bytes) {
    auto* d = device(number);
    // Empty sends are dropped without an event, and so are bytes for a device that no port holds
    // open.
    if (!d || !d->openedBy || bytes.empty()) return;
    d->openedBy->input_ += bytes;
    d->openedBy->raise(comm::kEvReceive);
}

void FakeSerialBus::deviceSignals(int number, int eventCode) {
    auto* d = device(number);
    if (d && d->openedBy) d->openedBy->raise(eventCode);
}

void FakeSerialBus::unplug(int number) {
    auto* d = device(number);
    if (!d) return;
    FakeSerialPort* port = d->openedBy;
    // The device is erased before the event is raised, so a handler that looks the number up finds
    // no device.
    devices_.erase(number);
    if (port) {
        port->open_ = false;
        port->raise(comm::kEventDeviceLost);
    }
}

std::unique_ptr<SerialPort> FakeSerialBus::createSerialPort() {
    return std::make_unique<FakeSerialPort>(*this);
}

FakeSerialPort::~FakeSerialPort() {
    close();
}

std::optional<SerialError> FakeSerialPort::setSettings(std::string_view settings) {
    if (!LineSettings::parse(settings))
        return SerialError{comm::kErrBadSettings, "Invalid property value"};
    settings_ = std::string(settings);
    return std::nullopt;
}

std::optional<SerialError> FakeSerialPort::open() {
    bus_.openAttempts.push_back(number_);
    if (open_) return SerialError{comm::kErrPortAlreadyOpen, "Port already open"};
    auto* d = bus_.device(number_);
    if (!d) return SerialError{comm::kErrInvalidPortNumber, "Invalid port number"};
    // A busy device stands for one that another program holds, and it gives the same error as a
    // second open.
    if (d->busy || d->openedBy) return SerialError{comm::kErrPortAlreadyOpen, "Port already open"};
    d->openedBy = this;
    open_ = true;
    input_.clear();
    return std::nullopt;
}

void FakeSerialPort::close() {
    if (!open_) return;
    open_ = false;
    // The device is released only if it still points at this port; it may have been removed, or
    // added again under the same number.
    if (auto* d = bus_.device(number_); d && d->openedBy == this) d->openedBy = nullptr;
}

std::optional<SerialError> FakeSerialPort::write(std::string_view bytes) {
    auto* d = open_ ? bus_.device(number_) : nullptr;
    if (!d) return SerialError{comm::kErrPortNotOpen, "Operation valid only when the port is open"};
    if (d->failWrites) return SerialError{comm::kErrWriteFailed, "Write timeout"};
    const std::string copy(bytes);
    d->written += copy;
    // A copy: the device may be unplugged, and so destroyed, by its own answer.
    const auto onWrite = d->onWrite;
    if (onWrite) onWrite(copy);
    return std::nullopt;
}

std::size_t FakeSerialPort::outputPending() const {
    const FakeSerialDevice* d = open_ ? bus_.device(number_) : nullptr;
    return d ? d->stuckOutput : 0;
}

std::string FakeSerialPort::readAll() {
    std::string out;
    // Swapping hands over all buffered input and leaves the buffer empty in one step.
    out.swap(input_);
    return out;
}

void FakeSerialPort::raise(int code) {
    fireEvent(handler_, code);
}

DeviceIdentity FakeSerialPort::deviceIdentity() const {
    DeviceIdentity id;
    id.entry = devicePath();
    const FakeSerialDevice* d = bus_.device(number_);
    if (!d) return id;
    // Without a set device number, the identity is 1000 plus the port number: port 3 gives 1003.
    // Adding a device again under a number therefore gives the same identity.
    id.device = d->deviceNumber ? d->deviceNumber : 1000 + static_cast<std::uint64_t>(number_);
    id.pseudoTerminal = d->pseudoTerminal;
    id.linkTarget = d->linkTarget;
    id.linkInode = d->linkInode;
    return id;
}

std::string FakeSerialPort::devicePath() const {
    const auto it = bus_.devicePaths.find(number_);
    return it != bus_.devicePaths.end() ? it->second : "fake device " + std::to_string(number_);
}

}  // namespace kolt
