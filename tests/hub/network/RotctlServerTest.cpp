// The Hamlib rotctl door in the hub, on the in-memory network and the
// virtual clock: a tracker points the unit through it and reads back what
// the dial shows.

#include "hub/network/RotctlServer.h"

#include <gtest/gtest.h>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

class RotctlServerTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // A hub on a KOLT-USB unit with an elevation axis at port 5, its door
    // open on port 4533.
    void startServing() {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "6");
        setting("Rotctld", "Enabled", "1");
        reset();
        hub->start();
        openAzimuth(5);
        unitAnswers(5);
        timers().TmrAz->stop();
    }
    RotctlServer& door() { return hub->rotctlServer(); }
    IpSetupDialog& dialog() { return hub->ipSetupDialog(); }

    using Client = test::NetClient;
    std::unique_ptr<Client> connect(std::uint16_t port = 4533) { return connectClient(port); }
    // What the door answers to a line.
    std::string ask(Client& c, const std::string& line) { return askLine(c, line); }
};

TEST_F(RotctlServerTest, ATrackerPointsTheUnitAndReadsTheBearingTheDialShows) {
    startServing();
    ASSERT_TRUE(door().listening());
    EXPECT_EQ(door().localPort(), 4533);
    auto tracker = connect();
    EXPECT_NE(
        ask(*tracker, "\\dump_state").find("max_el=180.000000\nsouth_zero=0\nrot_type=AzEl\n"),
        std::string::npos);

    // An antenna turned 30 degrees on the mast: the tracker speaks bearings.
    activeAntennaRecord(state()).offset = 30;
    state().autoParkingIdle = 7;
    EXPECT_EQ(ask(*tracker, "P 100.000000 30.000000"), "RPRT 0\n");
    EXPECT_EQ(taken(5), "M070\r\nN030\r\n");
    EXPECT_EQ(state().autoParkingIdle, 0);

    activeAntennaRecord(state()).rotorAzimuth = 70;
    state().elevation = 30;
    EXPECT_EQ(ask(*tracker, "p"), "100.00\n30.00\n");
    EXPECT_EQ(ask(*tracker, "+\\get_pos"), "get_pos:\nAzimuth: 100.00\nElevation: 30.00\nRPRT 0\n");

    EXPECT_EQ(ask(*tracker, "S"), "RPRT 0\n");
    EXPECT_FALSE(taken(5).empty());
    EXPECT_EQ(ask(*tracker, "P 400 10"), "RPRT -1\n");
    EXPECT_EQ(taken(5), "");
    // The KOLT-USB unit turns on its own until stopped.
    EXPECT_EQ(ask(*tracker, "M 16 50"), "RPRT 0\n");
    EXPECT_EQ(taken(5), "R\r\n");
    EXPECT_EQ(ask(*tracker, "_"), "koltvcom 1.0.0, KOLT-USB interface Model: AzEl.\n");
    // A plain controller, whose control-server line is empty, by its name.
    useModel(RotatorModel::Combo);
    EXPECT_EQ(ask(*tracker, "_"), "koltvcom 1.0.0, Combo (Az & El)\n");
}

TEST_F(RotctlServerTest, AnAzimuthRotatorIsAdvertisedAsOneAndGetsNoElevation) {
    startServing();
    state().firmwareFlags[1] = 0;
    auto tracker = connect();
    EXPECT_NE(ask(*tracker, "\\dump_state").find("max_el=0.000000\nsouth_zero=0\nrot_type=Az\n"),
              std::string::npos);
    EXPECT_EQ(ask(*tracker, "P 90 35"), "RPRT 0\n");
    EXPECT_EQ(taken(5), "M090\r\n");
    EXPECT_EQ(ask(*tracker, "M 2 50"), "RPRT -1\n");
    EXPECT_EQ(taken(5), "");
}

// No tracker may take the last position for a live one, nor a command that
// went nowhere for one carried out.
TEST_F(RotctlServerTest, WhileTheUnitsPortIsClosedTheTrackerIsToldSo) {
    startServing();
    auto tracker = connect();
    serial.unplug(5);
    loop.advance(1000);
    ASSERT_FALSE(state().azPortOpen);
    EXPECT_EQ(ask(*tracker, "p"), "RPRT -6\n");
    EXPECT_EQ(ask(*tracker, "P 10 10"), "RPRT -6\n");
    serial.addDevice(5);
    loop.advance(1000);
    ASSERT_TRUE(state().azPortOpen);
    // Open again, but what the hub holds is from before the unit answers.
    EXPECT_EQ(ask(*tracker, "p"), "RPRT -5\n");
    unitAnswers(5, 20);
    EXPECT_EQ(ask(*tracker, "p"), "20.00\n0.00\n");
}

TEST_F(RotctlServerTest, WhileTheUnitIsSilentTheTrackerIsToldSo) {
    setting("Graphic", "Active", "0");
    setting("Rotctld", "Enabled", "1");
    reset();
    hub->start();
    useModel(RotatorModel::Azimuth);
    openAzimuth(5);
    auto tracker = connect();
    loop.advance(10 * timers().TmrAz->interval());
    EXPECT_EQ(ask(*tracker, "p"), "RPRT -5\n");
    EXPECT_EQ(ask(*tracker, "P 10 0"), "RPRT -5\n");
    serial.deviceSends(5, test::stx("A,?,010,."));
    EXPECT_EQ(ask(*tracker, "p"), "10.00\n0.00\n");
}

TEST_F(RotctlServerTest, ManyTrackersAtOnceAndOneThatNeverReadsIsDropped) {
    startServing();
    std::vector<std::unique_ptr<Client>> trackers;
    for (int i = 0; i < 5; ++i)
        trackers.push_back(connect());
    EXPECT_EQ(door().connectionCount(), 5u);
    for (auto& t : trackers)
        EXPECT_EQ(ask(*t, "p"), "0.00\n0.00\n");
    ask(*trackers[0], "q");
    EXPECT_TRUE(trackers[0]->closedByServer);
    EXPECT_EQ(door().connectionCount(), 4u);

    static_cast<FakeTcpSocket&>(*trackers[1]->socket).setReading(false);
    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += "\\dump_state\n";
    (void)trackers[1]->socket->send(many);
    loop.processEvents();
    loop.processEvents();
    EXPECT_EQ(door().connectionCount(), 3u);
    EXPECT_EQ(ask(*trackers[2], "p"), "0.00\n0.00\n");
}

// Off by default; the dialog's frame, its Save and the console switch it.
TEST_F(RotctlServerTest, TheDoorIsSwitchedFromTheDialogAndTheConsole) {
    setting("Graphic", "Active", "0");
    reset();
    hub->start();
    EXPECT_FALSE(door().listening());
    EXPECT_EQ(setting("Rotctld", "Port"), "4533");
    EXPECT_EQ(setting("Rotctld", "Listen Address"), "127.0.0.1");
    EXPECT_FALSE(dialog().txtRotctldPort.enabled);

    EXPECT_EQ(door().switchOn(true), "rotctl server: listening on 127.0.0.1:4533");
    EXPECT_EQ(setting("Rotctld", "Enabled"), "1");
    EXPECT_TRUE(dialog().chkRotctld.value);
    EXPECT_TRUE(dialog().txtRotctldPort.enabled);

    // A port that is no port keeps what was stored, and the dialog open.
    antenna().mnuTcpIp.click();
    dialog().txtRotctldPort.text = "45a3";
    dialog().cmdSave.click();
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text,
              "Hamlib rotctl server: the port must be a number from 1 to 65535");
    EXPECT_TRUE(dialog().form.visible);
    EXPECT_EQ(setting("Rotctld", "Port"), "4533");

    dialog().txtRotctldPort.text = "4600";
    dialog().txtRotctldListen.text = "::";
    dialog().cmdSave.click();
    EXPECT_FALSE(dialog().form.visible);
    EXPECT_EQ(setting("Rotctld", "Port"), "4600");
    EXPECT_EQ(setting("Rotctld", "Listen Address"), "::");
    EXPECT_EQ(door().localPort(), 4600);
    auto tracker = connect(4600);
    EXPECT_EQ(ask(*tracker, "K"), "RPRT -6\n");  // parked, but no unit is there

    // An emptied address box is this machine only, now as after a restart.
    dialog().txtRotctldListen.text = "";
    dialog().cmdSave.click();
    EXPECT_EQ(setting("Rotctld", "Listen Address"), "127.0.0.1");
    EXPECT_EQ(dialog().txtRotctldListen.text, "127.0.0.1");
    EXPECT_EQ(door().switchOn(true), "rotctl server: listening on 127.0.0.1:4600");

    dialog().chkRotctld.click();
    EXPECT_FALSE(door().listening());
    EXPECT_EQ(door().switchOn(false), "rotctl server: off");
    EXPECT_EQ(setting("Rotctld", "Enabled"), "0");
}

}  // namespace
}  // namespace kolt

namespace kolt {
namespace {

class RotctlDoorTest : public RotctlServerTest {
  protected:
    std::unique_ptr<Client> connectFrom(const std::string& host) {
        net.clientHost = host;
        auto c = connect();
        net.clientHost = "127.0.0.1";
        return c;
    }
    bool told(const std::string& text) const {
        return hub->mainWindow().txtRX.text().find(text) != std::string::npos;
    }
};

TEST_F(RotctlDoorTest, AClientSilentForTheIdleTimeoutIsClosedAndOneThatPollsIsNot) {
    setting("Rotctld", "Idle Timeout", "30");
    startServing();
    auto idle = connect();
    loop.advance(5000);
    auto tracker = connect();
    // A tracker polls every few seconds; the other says nothing.
    for (int s = 0; s < 20; s += 5) {
        loop.advance(5000);
        EXPECT_EQ(ask(*tracker, "p"), "0.00\n0.00\n");
    }
    loop.advance(4999);
    EXPECT_FALSE(idle->closedByServer);  // a moment before its 30 s
    loop.advance(1);
    EXPECT_TRUE(idle->closedByServer);
    EXPECT_TRUE(told("rotctl: closed 1 client silent for 30 s"));
    EXPECT_EQ(door().connectionCount(), 1u);
    // Once it too falls silent.
    loop.advance(30'000);
    EXPECT_TRUE(tracker->closedByServer);
    EXPECT_EQ(door().connectionCount(), 0u);
    // And the door's timer rests with no client.
    const auto before = hub->mainWindow().txtRX.text();
    loop.advance(600'000);
    EXPECT_EQ(hub->mainWindow().txtRX.text(), before);
}

TEST_F(RotctlDoorTest, AFullDoorTellsTheClientAndTheMonitorOnce) {
    net.descriptors = 128 + 2;  // room for two clients
    startServing();
    auto first = connect();
    auto second = connect();
    for (int i = 0; i < 3; ++i) {
        auto over = connect();
        EXPECT_EQ(over->take(), "Too many clients: 2 are served at once; try again later\n");
        EXPECT_TRUE(over->closedByServer);
    }
    const std::string monitor = hub->mainWindow().txtRX.text();
    const std::string notice = "rotctl: the door is full (2 clients)";
    ASSERT_NE(monitor.find(notice), std::string::npos);
    EXPECT_EQ(monitor.find(notice, monitor.find(notice) + 1), std::string::npos);
    // With room again, and full again: told again.
    ask(*first, "q");
    auto third = connect();
    EXPECT_EQ(ask(*third, "p"), "0.00\n0.00\n");
    auto over = connect();
    EXPECT_TRUE(over->closedByServer);
    const std::string after = hub->mainWindow().txtRX.text();
    EXPECT_NE(after.find(notice, after.find(notice) + 1), std::string::npos);
}

TEST_F(RotctlDoorTest, TheAllowedSendersAreServedEachTurnNamedAndTheRestRefused) {
    setting("Rotctld", "Listen Address", "0.0.0.0");
    std::string console;
    startServing();
    // Beyond loopback, the operator hears that the protocol has no password.
    EXPECT_TRUE(told("rotctl: listening on 0.0.0.0:4533: Hamlib's protocol has no password"));
    struct Case {
        const char* host;
        bool served;
    };
    for (const Case c : {Case{"127.0.0.1", true}, Case{"192.168.1.33", true},
                         Case{"10.0.0.9", false}, Case{"::1", true}, Case{"2001:db8::5", false}}) {
        auto client = connectFrom(c.host);
        EXPECT_EQ(client->closedByServer, !c.served) << c.host;
        if (!c.served) {
            EXPECT_TRUE(told(std::string("rotctl: refused 1 connection from ") + c.host));
            continue;
        }
        EXPECT_EQ(ask(*client, "P 100 20"), "RPRT 0\n");
        EXPECT_TRUE(told(std::string("rotctl: azimuth to 100, elevation to 20 from ") + c.host))
            << c.host;
    }
    // The list from the dialog: the next connection is judged by it.
    antenna().mnuTcpIp.click();
    dialog().txtRotctldAllowed.text = "10.0.0.0/8";
    dialog().txtRotctldIdle.text = "120";
    dialog().cmdSave.click();
    EXPECT_EQ(setting("Rotctld", "Allowed Senders"), "10.0.0.0/8");
    EXPECT_EQ(setting("Rotctld", "Idle Timeout"), "120");
    EXPECT_FALSE(connectFrom("10.0.0.9")->closedByServer);
    EXPECT_TRUE(connectFrom("127.0.0.1")->closedByServer);
    // A list that is no list is refused, and nothing stored.
    antenna().mnuTcpIp.click();
    dialog().txtRotctldAllowed.text = "10.0.0.0/8, gpredict-pc";
    dialog().cmdSave.click();
    EXPECT_EQ(dialogs.messages.back().text,
              "Hamlib rotctl server: allowed senders: not an address or network: gpredict-pc");
    EXPECT_EQ(setting("Rotctld", "Allowed Senders"), "10.0.0.0/8");
}

TEST_F(RotctlDoorTest, OnLoopbackNothingWarns) {
    startServing();
    EXPECT_FALSE(told("no password"));
}

}  // namespace
}  // namespace kolt
