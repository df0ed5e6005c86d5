#pragma once

#include <memory>
#include <string>

#include "common/Angles.h"
#include "hub/app/HubApplication.h"
#include "platform/fake/FakeDdeLink.h"
#include "platform/fake/FakeNetwork.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeRotatorLibrary.h"
#include "platform/fake/FakeSerialPort.h"
#include "platform/fake/FakeVirtualPort.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualEventLoop.h"
#include "support/TempDir.h"

namespace kolt::test {

inline std::string stx(const std::string& body) {
    return "\x02" + body + "\r";
}

// A client on the in-memory network: what it was sent, and whether the
// other end closed.
struct NetClient {
    explicit NetClient(FakeNetwork& net) : socket(net.createTcpSocket()) {
        TcpSocket::Events e;
        e.dataArrival = [this](std::size_t) { received += socket->receiveAll(); };
        e.closed = [this] { closedByServer = true; };
        socket->setEvents(std::move(e));
    }
    std::string take() {
        std::string out;
        out.swap(received);
        return out;
    }
    std::unique_ptr<TcpSocket> socket;
    std::string received;
    bool closedByServer = false;
};

// A hub on the test doubles, not started: its modules are wired and its
// ports are fake devices that a test adds, answers through and reads.
struct HubOnFakes {
    HubOnFakes() { reset(); }

    void reset() {
        // The old hub lets go of the shared doubles before the new one takes them.
        hub.reset();
        hub = std::make_unique<HubApplication>(
            HubPlatform{loop, serial, net, dialogs, processes, vport, dde, rotators},
            HubOptions{home.path(), std::nullopt, {}, home.path() / "bin"});
        state().traceAz = true;
        state().traceEl = true;
    }

    RotatorState& state() { return hub->state(); }
    MainWindow& main() { return hub->mainWindow(); }
    AntennaWindow& antenna() { return hub->antennaWindow(); }
    ControllerPorts& ports() { return hub->controllerPorts(); }
    ControllerLink& link() { return hub->controllerLink(); }
    PointingControl& pointing() { return hub->pointing(); }
    HubTimers& timers() { return hub->timers(); }

    void useModel(RotatorModel model) {
        state().model = model;
        ports().applyModel();
    }
    // Opens the azimuth (or combo) port on a fresh device n; the poll that
    // an opening sends is taken off the device.
    void openAzimuth(int n = 5) {
        serial.addDevice(n);
        main().cmbAzPort.text = std::to_string(n);
        ports().openAzimuthPort();
        taken(n);
    }
    void openElevation(int n = 6) {
        serial.addDevice(n);
        main().cmbElPort.text = std::to_string(n);
        ports().openElevationPort();
        taken(n);
    }
    // The unit on device n answers as a live one does once its port opens,
    // with where it stands: a KOLT-USB unit first says who it is (with an
    // elevation axis unless told otherwise). What the hub asked is taken off.
    void unitAnswers(int n = 5, int azimuth = 0, bool elevation = true) {
        if (state().model == RotatorModel::KoltUsb) {
            if (state().unitPhase == UnitPhase::Identify) {
                serial.deviceSends(
                    n, std::string("Ver2.3H Firm:1") + (elevation ? "1" : "0") + "\r\n");
            }
            serial.deviceSends(n, "+0" + threeDigits(azimuth) + "+0000\r\n");
        } else {
            serial.deviceSends(n, stx("A,?," + threeDigits(azimuth) + ",."));
        }
        taken(n);
    }
    // What the hub wrote to device n since the last call.
    std::string taken(int n) {
        FakeSerialDevice* d = serial.device(n);
        if (!d) return {};
        std::string out;
        out.swap(d->written);
        return out;
    }
    // A key of the hub's settings file, written or read as a test sees it.
    void setting(const char* section, const char* key, const char* value) {
        ProfileFile(home / "koltvcom.ini").writeString(section, key, value);
    }
    std::string setting(const char* section, const char* key) {
        return ProfileFile(home / "koltvcom.ini").readString(section, key);
    }
    std::string traceFile() { return readFile(hub->trace().dailyFile(loop.localNow())); }
    // A client of a door on loopback, connected; what it is answered to a line.
    std::unique_ptr<NetClient> connectClient(std::uint16_t port) {
        auto c = std::make_unique<NetClient>(net);
        c->socket->connectToHost("127.0.0.1", port);
        loop.processEvents();
        loop.processEvents();
        return c;
    }
    std::string askLine(NetClient& c, const std::string& line) {
        c.received.clear();
        (void)c.socket->send(line + "\n");
        loop.processEvents();
        loop.processEvents();
        return c.received;
    }

    TempDir home;
    VirtualEventLoop loop;
    FakeSerialBus serial;
    FakeNetwork net{loop};
    ScriptedDialogs dialogs;
    FakeProcesses processes;
    FakeVirtualPort vport;
    FakeDdeLink dde;
    FakeRotatorLibrary rotators{loop};
    std::unique_ptr<HubApplication> hub;
};

}  // namespace kolt::test
