#pragma once

// The configuration tool on the test doubles: a virtual clock, fake serial
// ports, scripted boxes, recorded program starts, a home folder of its own.
// A simulated unit can stand at the far end of a port: what the tool writes
// reaches it, what it answers comes back a moment later.

#include <memory>
#include <string>
#include <vector>

#include "config_tool/ConfigTool.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeSerialPort.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualEventLoop.h"
#include "sim/SimUnit.h"
#include "support/TempDir.h"

namespace kolt::test {

struct ToolOnFakes {
    ToolOnFakes() { reset(); }

    void reset(std::vector<std::string> arguments = {}) {
        tool.reset();
        tool = std::make_unique<ConfigTool>(
            ToolPlatform{loop, serial, dialogs, processes},
            ToolOptions{home.path(), std::nullopt, home.path() / "bin", std::move(arguments)});
    }

    sim::SimUnit& attach(int port, sim::UnitOptions options = {}) {
        options.kind = sim::UnitKind::KoltUsb;
        unit = std::make_unique<sim::SimUnit>(options);
        unit->advanceTo(loop.elapsedMs());
        plugIn(port);
        return *unit;
    }

    // The unit that stood there, with the memory it kept, on the port again.
    FakeSerialDevice& plugIn(int port) {
        FakeSerialDevice& device = serial.addDevice(port);
        device.onWrite = [this, port](const std::string& bytes) {
            commands += bytes;
            unit->advanceTo(loop.elapsedMs());
            const std::string reply = unit->receive(bytes);
            if (!reply.empty()) loop.post([this, port, reply] { serial.deviceSends(port, reply); });
        };
        return device;
    }

    // Opens the port through the window, as the operator's "Open" does.
    void open(int port) {
        tool->port().setPortNumber(port);
        tool->window().togglePort();
    }

    // Runs the clock until the image has been read (or the time is up).
    bool runUntilLive(std::int64_t limitMs = 10000) {
        for (std::int64_t t = 0; t < limitMs; t += 100) {
            if (tool->link().state() == LinkState::LiveAdc) return true;
            loop.advance(100);
        }
        return tool->link().state() == LinkState::LiveAdc;
    }

    // A unit on port 5, opened, its memory read; what was sent so far forgotten.
    bool goLive(sim::UnitOptions options = {}) {
        attach(5, std::move(options));
        open(5);
        const bool live = runUntilLive();
        commands.clear();
        return live;
    }
    bool goLive(const char* firmware) {
        sim::UnitOptions options;
        options.firmware = firmware;
        return goLive(options);
    }

    // The commands written since the last call, one per line, without CR LF.
    std::vector<std::string> takeCommands() {
        std::vector<std::string> out;
        std::size_t at = 0;
        for (std::size_t end; (end = commands.find("\r\n", at)) != std::string::npos; at = end + 2)
            out.push_back(commands.substr(at, end - at));
        commands.clear();
        return out;
    }

    TempDir home;
    VirtualEventLoop loop;
    FakeSerialBus serial;
    ScriptedDialogs dialogs;
    FakeProcesses processes;
    std::unique_ptr<sim::SimUnit> unit;
    std::string commands;
    std::unique_ptr<ConfigTool> tool;
};

}  // namespace kolt::test
