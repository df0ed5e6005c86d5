// The remote client and its directory, on the in-memory network and the
// virtual clock, against a scripted remote station.

#include "hub/controller/units/RemoteUnitCodec.h"
#include "hub/network/RemoteClient.h"

#include <gtest/gtest.h>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

// Each case feeds one line through readRemoteLine with an offset that is added to the reported
// azimuth and wrapped into 0..359. For example, 350 + 20 = 370 gives 10, 10 - 20 = -10 gives 350,
// and 350 + 1090 = 1440 gives 0. An azimuth above 450 gives nothing, and an elevation above 180
// keeps only the azimuth. Text before the report is skipped, and bad elevation digits degrade the
// line to an azimuth-only report.
TEST(RemoteLineTest, ReportsPromptsAndFirmware) {
    using Kind = RemoteLine::Kind;
    const struct {
        const char* line;
        int offset;
        Kind kind;
        int azimuth;
        int elevation;
    } cases[] = {
        {"+0123+0045", 0, Kind::Position, 123, 45},
        {"+0350+0010", 20, Kind::Position, 10, 10},  // 370 - 360
        {"+0010+0000", -20, Kind::Position, 350, 0},
        {"+0350+0010", 1090, Kind::Position, 0, 10},  // wrapped however far
        {"+0450+0180", 0, Kind::Position, 90, 180},   // the most a rotor turns
        {"+0999+0010", 0, Kind::Nothing, 0, 0},       // no rotor turns so far
        {"+0100+0200", 0, Kind::Azimuth, 100, 0},     // nor lifts so high
        {"+-005+0010", 0, Kind::Nothing, 0, 0},
        {"\nEnter your command: +0123+0045", 0, Kind::Position, 123, 45},
        {"+0123+xx45", 0, Kind::Azimuth, 123, 0},
        {"+abcd+0045", 0, Kind::Nothing, 0, 0},
        {"+0123", 0, Kind::Nothing, 0, 0},  // too short
        {"Enter password:", 0, Kind::PasswordPrompt, 0, 0},
        {"FIRM: 1.7", 0, Kind::ElevationFirmware, 0, 0},
        {"FIRM: 0.7 xxxxxxxxx", 0, Kind::Nothing, 0, 0},
    };
    for (const auto& c : cases) {
        const RemoteLine r = readRemoteLine(c.line, c.offset);
        EXPECT_EQ(r.kind, c.kind) << c.line;
        // Azimuth and elevation are compared only for the kinds that carry them; for the other
        // kinds the test makes no claim about those fields.
        if (r.kind == Kind::Position || r.kind == Kind::Azimuth) {
            EXPECT_EQ(r.azimuth, c.azimuth) << c.line;
        }
        if (r.kind == Kind::Position) {
            EXPECT_EQ(r.elevation, c.elevation) << c.line;
        }
    }
}

// A model line naming AzEl means an elevation, a plain Az means none, and anything else leaves the
// question open as nullopt. A leading newline does not stop the line being read as a model line.
TEST(RemoteLineTest, ModelLinesSayWhetherTheStationHasAnElevation) {
    const struct {
        const char* line;
        std::optional<bool> hasElevation;
    } cases[] = {
        {"Rotor model: KOLT-USB interface Model: AzEl.", true},
        {"\nRotor model: KOLT-USB interface Model: Az.", false},
        {"Rotor model: ZEB Board interface-AzEl.", true},
        {"Rotor model: ZEB Board interface-Az.", false},
        {"Rotor model: Az Prosistel", false},
        {"Rotor model: Remote", std::nullopt},
        {"Rotor model: ", std::nullopt},
    };
    for (const auto& c : cases) {
        const RemoteLine r = readRemoteLine(c.line, 0);
        EXPECT_EQ(r.kind, RemoteLine::Kind::Model) << c.line;
        EXPECT_EQ(r.hasElevation, c.hasElevation) << c.line;
    }
}

// The net, loop, hub, setting, reset, dialogs and window accessors used below come from the
// inherited HubOnFakes helpers, so every test runs on the in-memory network and the virtual clock.
class RemoteClientTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // The remote station: accepts one client and records what it says.
    struct Station {
        // The lambdas capture this, so a Station must stay where it was built. Each accept
        // replaces client and counts one more connection, so a test can tell a reconnect by the
        // count.
        explicit Station(FakeNetwork& net, std::uint16_t port) : server(net.createTcpServer()) {
            TcpServer::Events e;
            e.connectionRequest = [this](int id) {
                client = server->accept(id);
                TcpSocket::Events ce;
                // Arriving data is appended rather than assigned, so several chunks between two
                // calls to take() all show up in the next one.
                ce.dataArrival = [this](std::size_t) { heard += client->receiveAll(); };
                client->setEvents(std::move(ce));
                ++connections;
            };
            server->setEvents(std::move(e));
            (void)server->listen(port);
        }
        // say() writes through client, so it may be called only after the hub has connected and
        // been accepted.
        void say(const std::string& text) { (void)client->send(text); }
        // The swap hands back everything heard so far and empties heard, so each take() returns
        // only what arrived since the previous one.
        std::string take() {
            std::string out;
            out.swap(heard);
            return out;
        }
        std::unique_ptr<TcpServer> server;
        std::unique_ptr<TcpSocket> client;
        std::string heard;
        int connections = 0;
    };

    // The directory entries live in Directory.ini under home. Sections are named "REMOTO n" with n
    // starting at 1, while directory().sites starts at index 0.
    void directory(const char* section, const char* key, const char* value) {
        ProfileFile(home / "Directory.ini").writeString(section, key, value);
    }
    std::string directory(const char* section, const char* key) {
        return ProfileFile(home / "Directory.ini").readString(section, key);
    }
    // With reconnect set, Auto Run is "1" and the hub connects on start and retries by itself.
    // Tests passing false call connectRemote() themselves. The settings are written before reset()
    // and start().
    void startRemote(bool reconnect = true) {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "4");
        setting("KOLTWIN", "Auto Run", reconnect ? "1" : "0");
        reset();
        hub->start();
    }
    RemoteClient& remote() { return hub->remoteClient(); }
    // Five rounds of processEvents let an accept, a send and the receiving callback all run. The
    // virtual clock does not move, so no timer fires here.
    void settle() {
        for (int i = 0; i < 5; ++i)
            loop.processEvents();
    }
};

// With no directory, a first entry is made and written back under "REMOTO 1". "Active" is stored
// 1-based, and only that one entry shows in the menu and the combo.
TEST_F(RemoteClientTest, AnEmptyDirectoryGetsItsFirstEntry) {
    startRemote(false);
    const RemoteSite& s = remote().directory().sites[0];
    EXPECT_EQ(s.name, "Remote-A");
    EXPECT_EQ(s.host, "192.168.0.1");
    EXPECT_EQ(s.port, 6000);
    EXPECT_EQ(s.model, 6);
    EXPECT_EQ(s.hasElevation, 0);
    EXPECT_EQ(s.offset, 0);
    EXPECT_TRUE(remote().directory().sites[1].name.empty());
    for (const auto& [key, value] :
         std::vector<std::pair<const char*, const char*>>{{"Nombre", "Remote-A"},
                                                          {"IP", "192.168.0.1"},
                                                          {"Port", "6000"},
                                                          {"Model", "6"},
                                                          {"Type", "0"},
                                                          {"Offset", "0"}}) {
        EXPECT_EQ(directory("REMOTO 1", key), value) << key;
    }
    EXPECT_EQ(directory("REMOTO 1", "Password"), "");
    EXPECT_EQ(directory("REMOTO 2", "Nombre"), "");
    EXPECT_EQ(directory("Remote", "Active"), "1");
    EXPECT_TRUE(antenna().mnuRemote.visible);
    EXPECT_TRUE(antenna().mnuRemotoIP[0].visible);
    EXPECT_EQ(antenna().mnuRemotoIP[0].caption, "Remote-A");
    EXPECT_FALSE(antenna().mnuRemotoIP[1].visible);
    EXPECT_EQ(main().cmbIP.items, std::vector<std::string>{"Remote-A"});
}

// The Station is built before startRemote(), so the automatic connect finds a listener. After
// connecting, the hub sends "\r\nO\r\n" and pauses 1 + 100 + 100 = 201 ms on the virtual clock.
TEST_F(RemoteClientTest, ConnectsGreetsAnswersThePasswordAndShowsTheReports) {
    directory("REMOTO 1", "Nombre", "Tower");
    directory("REMOTO 1", "IP", "localhost");
    directory("REMOTO 1", "Password", "pw");
    directory("REMOTO 1", "Offset", "20");
    Station station(net, 6000);
    startRemote();
    settle();
    ASSERT_EQ(station.connections, 1);
    EXPECT_EQ(antenna().form.caption, "TCP/IP: Tower");
    EXPECT_EQ(station.take(), "\r\nO\r\n");
    // The start's wait of 1 ms and the greeting's two of 100 ms.
    EXPECT_EQ(loop.pausedMs(), 201);

    station.say("KOLTVCOM Version 1.0.0\r\nRotor model: KOLT-USB interface Model: AzEl.\r\n");
    settle();
    // A model line saying AzEl turns the elevation display on even though the entry's Type is 0.
    EXPECT_TRUE(state().elevationShown);  // although the entry's Type is 0
    EXPECT_TRUE(antenna().AG_EL.visible);
    station.say("Enter password:\r\n");
    settle();
    EXPECT_EQ(station.take(), "pw\r\n");
    // With Offset 20, the report of 350 becomes 370 - 360 = 10, and both the state and the caption
    // show that value.
    station.say("+0350+0010\r\n");
    settle();
    EXPECT_EQ(state().azimuth, 10);
    EXPECT_EQ(state().elevation, 10);
    EXPECT_EQ(antenna().form.caption, "TCP/IP: Tower @ 10º | 10º");
    // After one second of virtual time the hub sends the station "C2".
    loop.advance(1000);
    EXPECT_EQ(station.take(), "C2\r\n");

    // Presets and stops go to the station with the offset taken off.
    main().txtPreAz.text = "100";
    // Presets have the offset taken off before they are sent: azimuth 100 - 20 = 80 goes out as
    // "M080". The elevation of 30 is not offset and goes out as "N030".
    main().txtPreAz.pressEnter();
    main().txtPreEl.text = "30";
    main().txtPreEl.pressEnter();
    main().cmdStopPreAz.click();
    main().cmdStopPreEl.click();
    settle();
    EXPECT_EQ(station.take(), "M080\r\nN030\r\nA\r\nE\r\n");
}

// Each session restarts the hub without auto-run and connects by hand. It then checks the
// elevation display after every line the station says.
TEST_F(RemoteClientTest, ALaterModelLineOrAReportWithAnElevationShowsTheElevation) {
    directory("REMOTO 1", "IP", "localhost");
    // Each row: what the station says, one line after the other, and whether
    // the hub shows an elevation after each.
    const std::vector<std::vector<std::pair<const char*, bool>>> sessions = {
        // The station had not heard from its unit yet when this hub came.
        {{"KOLTVCOM Version 1.0.0\r\nRotor model: KOLT-USB interface Model: Az.\r\n", false},
         {"Rotor model: KOLT-USB interface Model: AzEl.\r\n", true}},
        // A station whose model line says nothing of an elevation.
        {{"KOLTVCOM Version 1.0.0\r\nRotor model: \r\n", false},
         {"+0100+0000\r\n", false},
         {"+0100+0030\r\n", true}},
    };
    for (const auto& session : sessions) {
        Station station(net, 6000);
        startRemote(false);
        remote().connectRemote();
        settle();
        for (const auto& [line, elevation] : session) {
            station.say(line);
            settle();
            EXPECT_EQ(state().elevationShown, elevation) << line;
            EXPECT_EQ(antenna().AG_EL.visible, elevation) << line;
        }
    }
    // The last report of the last session, +0100+0030, leaves 30 as the shown elevation.
    EXPECT_EQ(state().shownElevation, 30);
}

// The hub is started with reconnect on and no listener. The first timed step closes the refused
// socket, and the next one shows the disconnected state: red ring, "Connect" caption, combo
// enabled.
TEST_F(RemoteClientTest, TheStateDisplayAndTheReconnect) {
    directory("REMOTO 1", "IP", "localhost");
    startRemote();
    settle();            // nobody listens: refused
    loop.advance(1000);  // the error closes the socket
    EXPECT_EQ(main().cmdConnect.caption, "Disconnect");
    loop.advance(1000);
    EXPECT_EQ(antenna().form.caption, "Disconnected");
    EXPECT_EQ(antenna().AG_Az.connectionColour, (Rgb{255, 0, 0}));
    EXPECT_EQ(main().cmdConnect.caption, "Connect");
    EXPECT_TRUE(main().cmbIP.enabled);
    EXPECT_FALSE(antenna().mnuDisconnect.enabled);
    // The station comes up; within the reconnect's 5 s the hub is back.
    Station station(net, 6000);
    // 6000 ms is more than the 5 s reconnect wait, so by then the hub has reached the new station.
    loop.advance(6000);
    settle();
    ASSERT_EQ(station.connections, 1);
    EXPECT_EQ(remote().connectionState(), SocketState::Connected);
    EXPECT_EQ(main().cmdConnect.caption, "Disconnect");
    EXPECT_FALSE(main().cmbIP.enabled);
    EXPECT_TRUE(antenna().mnuDisconnect.enabled);
    // Green once the station reports.
    station.say("+0100+0010\r\n");
    settle();
    // The ring turns green only at a one-second tick after a report has arrived.
    loop.advance(1000);
    EXPECT_EQ(antenna().AG_Az.connectionColour, (Rgb{0, 255, 0}));
    // The station goes away: "Disconnected" at the next tick, and back again.
    station.client->close();
    station.server->close();
    settle();
    loop.advance(2000);
    EXPECT_EQ(antenna().form.caption, "Disconnected");
    station.server->listen(6000);
    loop.advance(6000);
    settle();
    EXPECT_EQ(station.connections, 2);
}

// A far hub that is gone, whose unit's port is closed, or whose reports stop
// is no live position: the rotctl door says -6 or -5, the control server and
// the virtual port say nothing of a position, and the window says why.
TEST_F(RemoteClientTest, NothingServesTheFarHubsPositionUnlessItIsLive) {
    directory("REMOTO 1", "Nombre", "Far");
    directory("REMOTO 1", "IP", "localhost");
    setting("Rotctld", "Enabled", "1");
    startRemote(false);
    // reachIs compares the controller link's reach state. That state goes Closed before
    // connecting, Silent while connected without reports, Live after a report, Closed on the
    // station's port-closed line, Silent once reports go stale, and Closed again after the
    // disconnect.
    const auto reachIs = [this](RotatorReach::State s) {
        return hub->controllerLink().reach().state == s;
    };
    EXPECT_TRUE(reachIs(RotatorReach::State::Closed));
    Station station(net, 6000);
    remote().connectRemote();
    settle();
    ASSERT_EQ(remote().connectionState(), SocketState::Connected);
    EXPECT_TRUE(reachIs(RotatorReach::State::Silent));  // no report yet
    station.say("+0100+0010\r\n");
    settle();
    EXPECT_TRUE(reachIs(RotatorReach::State::Live));
    loop.advance(1000);
    EXPECT_EQ(antenna().form.caption, "TCP/IP: Far @ 100º | 10º");

    station.say("Rotor status: the KOLT-USB port is closed\r\n");
    settle();
    EXPECT_TRUE(reachIs(RotatorReach::State::Closed));
    loop.advance(1000);
    EXPECT_EQ(antenna().form.caption,
              "TCP/IP: Far: the remote site says: the KOLT-USB port is closed");
    EXPECT_EQ(antenna().AG_Az.connectionColour, (Rgb{255, 0, 0}));
    station.say("+0101+0010\r\n");
    settle();
    loop.advance(1000);
    EXPECT_EQ(antenna().form.caption, "TCP/IP: Far @ 101º | 10º");

    // Reports that stop are old news after a few seconds.
    loop.advance(RemoteClient::kReportsStaleMs + 1000);
    EXPECT_TRUE(reachIs(RotatorReach::State::Silent));
    EXPECT_NE(antenna().form.caption.find("no report from the remote site for"), std::string::npos)
        << antenna().form.caption;

    station.client->close();
    settle();
    EXPECT_TRUE(reachIs(RotatorReach::State::Closed));
}

// One report each second, with the ring checked half-way and at the end of each second, shows that
// the colour stays green while reports keep coming.
TEST_F(RemoteClientTest, TheRingKeepsItsColourWhileReportsFlow) {
    directory("REMOTO 1", "IP", "localhost");
    Station station(net, 6000);
    startRemote(false);
    remote().connectRemote();
    settle();
    ASSERT_EQ(remote().connectionState(), SocketState::Connected);
    const Rgb green{0, 255, 0};
    for (int report = 0; report < 6; ++report) {
        station.say("+0100+0010\r\n");
        settle();
        EXPECT_EQ(antenna().AG_Az.connectionColour, green) << report;
        loop.advance(500);
        EXPECT_EQ(antenna().AG_Az.connectionColour, green) << report;
        loop.advance(500);
    }
}

// The same unknown host is stored in entries 1 and 8. Only the first attempt raises the "
// Connecting Pb " message.
TEST_F(RemoteClientTest, AnUnknownHostSaysSoOnlyForTheFirstSixEntries) {
    for (const char* section : {"REMOTO 1", "REMOTO 8"}) {
        directory(section, "Nombre", "Far");
        directory(section, "IP", "no.such.host");
    }
    startRemote(false);
    ASSERT_EQ(dialogs.messages.size(), 0u);
    remote().connectRemote();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, " Connecting Pb ");
    EXPECT_EQ(dialogs.messages[0].text, "Far -> no.such.host");
    // active is 0-based, so 7 selects the "REMOTO 8" entry. Connecting to it adds no message, yet
    // the caption still shows "Disconnected" after 2000 ms.
    remote().directory().active = 7;
    remote().connectRemote();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    loop.advance(2000);
    EXPECT_EQ(antenna().form.caption, "Disconnected");
}

// With "extra" set to 1, the entry's second antenna gets its own name, address, port and offset,
// and the A/B button becomes visible. Each click connects to the other station, and the button's
// caption names the antenna it would switch to.
TEST_F(RemoteClientTest, TheSecondAntennaHasItsOwnAddressOffsetAndName) {
    directory("REMOTO 1", "Nombre", "Main");
    directory("REMOTO 1", "IP", "localhost");
    directory("REMOTO 1", "extra", "1");
    directory("REMOTO 1", "Nombre2", "Second");
    directory("REMOTO 1", "IP2", "localhost");
    directory("REMOTO 1", "Port2", "6001");
    directory("REMOTO 1", "Offset2", "90");
    Station first(net, 6000);
    Station second(net, 6001);
    startRemote(false);
    EXPECT_TRUE(antenna().cmdAntA_B.visible);
    remote().connectRemote();
    settle();
    EXPECT_EQ(first.connections, 1);
    antenna().cmdAntA_B.click();
    settle();
    EXPECT_EQ(second.connections, 1);
    EXPECT_EQ(antenna().cmdAntA_B.caption, "Ant-A");
    EXPECT_EQ(antenna().form.caption, "TCP/IP: Second");
    second.say("+0000+0000\r\n");
    settle();
    // The second antenna's Offset2 of 90 turns the report of 0 into 90.
    EXPECT_EQ(state().azimuth, 90);
    antenna().cmdAntA_B.click();
    settle();
    EXPECT_EQ(first.connections, 2);
    EXPECT_EQ(antenna().cmdAntA_B.caption, "Ant-B");
}

// A new connection draws the site's first report, north as well as any other.
TEST_F(RemoteClientTest, TheFirstReportOfAConnectionIsDrawnEvenAtNorth) {
    directory("REMOTO 1", "Nombre", "Tower");
    directory("REMOTO 1", "IP", "localhost");
    Station station(net, 6000);
    startRemote();
    settle();
    EXPECT_EQ(antenna().form.caption, "TCP/IP: Tower");
    // The elevation is not shown here, because there was no model line and the reported elevation
    // is 0. So the caption carries only the azimuth, even when that azimuth is 0.
    station.say("+0000+0000\r\n");
    settle();
    EXPECT_EQ(antenna().form.caption, "TCP/IP: Tower @ 0º");
}

// "REMOTO 2" is missing, so the combo lists only the two named entries. Choosing the second item
// selects sites[2] and stores "3" as Active.
TEST_F(RemoteClientTest, APickedNameSelectsItsOwnEntryDespiteGaps) {
    directory("REMOTO 1", "Nombre", "Alpha");
    directory("REMOTO 3", "Nombre", "Charlie");
    directory("REMOTO 3", "IP", "10.0.0.3");
    startRemote(false);
    EXPECT_EQ(main().cmbIP.items, (std::vector<std::string>{"Alpha", "Charlie"}));
    main().cmbIP.choose(1);
    EXPECT_EQ(remote().directory().active, 2);
    EXPECT_EQ(directory("Remote", "Active"), "3");
    EXPECT_EQ(hub->rotorSetup().lstRemoteSites.text, "Charlie");
}

TEST_F(RemoteClientTest, TheDialogEditsSavesAndCancels) {
    startRemote(false);
    antenna().mnuDirectory.click();
    RemoteSiteDialog& d = hub->remoteSiteDialog();
    EXPECT_TRUE(d.form.visible);
    EXPECT_EQ(d.helpTopic, 3300);
    EXPECT_EQ(d.fraSite.caption, "&Remote: 1");
    EXPECT_EQ(d.txtName.text, "Remote-A");
    d.cmdNext.click();
    EXPECT_EQ(d.fraSite.caption, "&Remote: 2");
    d.txtName.text = "Bravo";
    d.txtIP.text = "10.0.0.2";
    d.txtPort.text = "7000";
    d.txtOffset.text = "-15";
    d.txtPassword.text = "pw";
    // Cancel stores nothing: the file and the in-memory entry for "REMOTO 2" both stay empty.
    d.cmdCancel.click();
    EXPECT_EQ(directory("REMOTO 2", "Nombre"), "");
    EXPECT_TRUE(remote().directory().sites[1].name.empty());

    antenna().mnuDirectory.click();  // back at the entry it showed last
    EXPECT_EQ(d.fraSite.caption, "&Remote: 2");
    EXPECT_EQ(d.txtName.text, "");
    d.txtName.text = "Bravo";
    d.txtIP.text = "10.0.0.2";
    d.txtPort.text = "7000";
    d.txtOffset.text = "-15";
    // Save writes the edited entry to the file, hides the dialog, and shows the new name in the
    // second menu item.
    d.cmdSave.click();
    EXPECT_FALSE(d.form.visible);
    EXPECT_EQ(directory("REMOTO 2", "Nombre"), "Bravo");
    EXPECT_EQ(directory("REMOTO 2", "Port"), "7000");
    EXPECT_EQ(directory("REMOTO 2", "Offset"), "-15");
    EXPECT_EQ(antenna().mnuRemotoIP[1].caption, "Bravo");
    EXPECT_TRUE(antenna().mnuRemotoIP[1].visible);
}

}  // namespace
}  // namespace kolt
