// The hub on the WinTest network, on the in-memory network and the virtual
// clock: its announcements, the SETAZIMUTH commands, the monitor's
// watchdog, the dialog's rules and the band/remote matrix.

#include "hub/loggers/WinTestLink.h"

#include <gtest/gtest.h>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

class WinTestLinkTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // A hub on a single azimuth unit at port 5, on the WinTest network with
    // the 10 m and 20 m antennas, the 20 m one turned 30 degrees.
    void start(const char* model = "1", const char* offset20 = "30") {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", model);
        setting("WT", "Enabled WT feature", "1");
        setting("WT", "Rotor Server Commands", "1");
        setting("WT", "Rotor Band 10m", "1");
        setting("WT", "Rotor Band 20m", "1");
        setting("WT", "Rotor 20m Offset", offset20);
        setting("WT", "Trace2", "1");
        reset();
        hub->start();
        openAzimuth(5);
        unitAnswers(5);
        timers().TmrAz->stop();
    }
    WinTestLink& wt() { return hub->winTest(); }
    // A packet from another WinTest station, and what the unit got from it.
    std::string hear(const std::string& line) {
        net.deliverDatagram(9871, wtcom::frame(line));
        loop.processEvents();
        return taken(5);
    }
    std::vector<std::string> announcements() {
        std::vector<std::string> lines;
        for (const auto& d : net.sentDatagrams) {
            if (const auto line = wtcom::lineOf(d.data)) lines.push_back(*line);
        }
        net.sentDatagrams.clear();
        return lines;
    }
};

TEST_F(WinTestLinkTest, TheEnabledAntennasAreAnnouncedEveryInterval) {
    start();
    ASSERT_TRUE(wt().networkOpen());
    EXPECT_EQ(setting("WT", "Timer interval"), "2");
    EXPECT_TRUE(antenna().mnuWinTestSetup.visible);
    activeAntennaRecord(state()).rotorAzimuth = 5;
    net.sentDatagrams.clear();
    loop.advance(2000);
    EXPECT_EQ(announcements(), (std::vector<std::string>{
                                   R"(READAZIMUTH: "ROTATOR" "" "" "KOLT-USB" "10m" 9 005 005)",
                                   R"(READAZIMUTH: "ROTATOR" "" "" "KOLT-USB" "20m" 5 035 005)"}));
    EXPECT_EQ(net.sentDatagrams.size(), 0u);
    loop.advance(2000);
    EXPECT_EQ(announcements().size(), 2u);
    // To the broadcast address and port of the settings.
    loop.advance(2000);
    ASSERT_FALSE(net.sentDatagrams.empty());
    EXPECT_EQ(net.sentDatagrams[0].host, "192.168.255.255");
    EXPECT_EQ(net.sentDatagrams[0].port, 9871);
}

// No stale or invented heading goes out while the hub cannot know one: not
// while the unit's port is closed (or never opened), nor while the unit is
// silent.
TEST_F(WinTestLinkTest, NothingIsAnnouncedWhileThePositionIsUnknown) {
    start();
    ports().closeAzimuthPort();
    net.sentDatagrams.clear();
    loop.advance(6000);
    EXPECT_EQ(announcements(), std::vector<std::string>{});
    openAzimuth(5);
    unitAnswers(5, 7);
    loop.advance(2000);
    EXPECT_EQ(announcements().size(), 2u);
    timers().TmrAz->start();
    loop.advance(6 * timers().TmrAz->interval());
    announcements();
    loop.advance(2000);
    EXPECT_EQ(announcements(), std::vector<std::string>{});
}

TEST_F(WinTestLinkTest, SetAzimuthCommands) {
    start();
    const struct {
        const char* line;
        std::string unit;
    } cases[] = {
        // AUTO for band 5 (20 m): the antenna's offset taken off.
        {R"(SETAZIMUTH: "STN2" "" "AUTO" 5 100)", test::stx("AG70")},
        {R"(SETAZIMUTH: "STN2" "" "AUTO" 9 200)", test::stx("AG200")},
        // 15 m is not enabled; band 4 is no band.
        {R"(SETAZIMUTH: "STN2" "" "AUTO" 7 100)", ""},
        {R"(SETAZIMUTH: "STN2" "" "AUTO" 4 100)", ""},
        // Out of range or no number: ignored; 360 is a bearing.
        {R"(SETAZIMUTH: "STN2" "" "AUTO" 9 361)", ""},
        {R"(SETAZIMUTH: "STN2" "" "AUTO" 9 -1)", ""},
        {R"(SETAZIMUTH: "STN2" "" "AUTO" 9 north)", ""},
        {R"(SETAZIMUTH: "STN2" "" "AUTO" 9 360)", test::stx("AG0")},
        // By name: an antenna (enabled or not), the rotator, the stack.
        {R"(SETAZIMUTH: "STN2" "" "ANTENNA" "15m" 120)", test::stx("AG120")},
        {R"(SETAZIMUTH: "STN2" "" "ROTATOR" "KOLT-USB" 130)", test::stx("AG130")},
        {R"(SETAZIMUTH: "STN2" "" "ROTATOR" "kolt-usb" 140)", ""},
        {R"(SETAZIMUTH: "STN2" "" "GROUP" "" 150)", test::stx("AG150")},
        {R"(STATUS: "STN2" "" 0 5)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hear(c.line), c.unit) << c.line;
    EXPECT_EQ(wt().received(), std::size(cases));
    EXPECT_EQ(wt().monitor().form.caption,
              "WtCommunicator Module. RX Msgs: " + std::to_string(std::size(cases)));
    // The monitor shows the rotor commands only, while its filter is on.
    EXPECT_NE(wt().monitor().txtData.text().find("SETAZIMUTH:"), std::string::npos);
    EXPECT_EQ(wt().monitor().txtData.text().find("STATUS:"), std::string::npos);
    EXPECT_NE(traceFile().find("WT > Command from STN2 - Band:5 Preset:100"), std::string::npos);
    EXPECT_NE(main().txtRX.text().find("UDP RX WT - Band:5 Preset:100, from Station: STN2"),
              std::string::npos);
    // A packet whose checksum is wrong is no message.
    net.deliverDatagram(9871, std::string(R"(SETAZIMUTH: "STN2" "" "AUTO" 9 10)") + "\x01");
    loop.processEvents();
    EXPECT_EQ(taken(5), "");
}

TEST_F(WinTestLinkTest, OffsetsWrapOnceAndTheRemoteModelTakesOnlyAuto) {
    start("4", "-300");
    // The remote model: 100 + 300 = 400 wraps to 40; names are not its.
    hear(R"(SETAZIMUTH: "STN2" "" "AUTO" 5 100)");
    EXPECT_EQ(hub->pointing().lastTarget(Axis::Azimuth), 40);
    hear(R"(SETAZIMUTH: "STN2" "" "ANTENNA" "10m" 222)");
    EXPECT_EQ(hub->pointing().lastTarget(Axis::Azimuth), 40);
    EXPECT_EQ(wrapAzimuth(720), 360);
    EXPECT_EQ(wrapAzimuth(-30), 330);
}

// Eleven minutes without a message: the network is closed and opened again.
TEST_F(WinTestLinkTest, TheWatchdogReopensASilentNetwork) {
    start();
    const auto count = [&](const std::string& what) {
        const std::string log = traceFile();
        std::size_t n = 0;
        for (auto at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
            ++n;
        return n;
    };
    // Its own announcements come back from the network: they are no traffic.
    for (int minute = 0; minute < 10; ++minute) {
        for (const auto& d : net.sentDatagrams)
            net.deliverDatagram(9871, d.data);
        net.sentDatagrams.clear();
        loop.advance(60000);
    }
    EXPECT_EQ(wt().received(), 0u);
    EXPECT_EQ(count("Forced to Open WT Network"), 0u);
    loop.advance(60000);
    EXPECT_EQ(count("WT > Close WT Network by inactivity event"), 1u);
    EXPECT_EQ(count("Forced to Open WT Network"), 1u);
    EXPECT_TRUE(wt().networkOpen());
    EXPECT_EQ(count("WT > Windows Hook messaging installed"), 1u);
    for (int minute = 0; minute < 11; ++minute) {
        hear(R"(STATUS: "STN2" "" 0 5)");
        loop.advance(60000);
    }
    EXPECT_EQ(count("Forced to Open WT Network"), 1u);
    // Without the check box, no watchdog.
    wt().monitor().ChkAutoOpen.click();
    EXPECT_EQ(setting("WT", "Traffic Monitor"), "0");
    loop.advance(30 * 60000);
    EXPECT_EQ(count("Forced to Open WT Network"), 1u);
    // The hub's end closes the network.
    antenna().mnuExit.click();
    EXPECT_EQ(count("WT > Windows Hook messaging uninstalled"), 1u);
    EXPECT_FALSE(wt().networkOpen());
}

TEST_F(WinTestLinkTest, TheDialogRefusesWhatTheNetworkCannotTake) {
    start();
    WinTestDialog& d = wt().dialog();
    antenna().mnuWinTestSetup.click();
    ASSERT_TRUE(d.form.visible);
    EXPECT_EQ(d.form.caption, "WinTest Options");
    EXPECT_EQ(d.txtStation.text, "STN1");
    EXPECT_EQ(d.txtAntennaName[2].text, "20m");
    // A name used twice, even by an unticked band, blocks Save.
    d.txtAntennaName[0].text = "Yagi";
    d.txtAntennaName[3].text = "Yagi";
    d.cmdSave.click();
    EXPECT_TRUE(d.form.visible);
    EXPECT_EQ(dialogs.messages.back().text, "The antenna name must be unique in a WT network!");
    d.txtAntennaName[3].text = "40m";
    d.txtRotorName.text = "";
    d.cmdSave.click();
    EXPECT_EQ(dialogs.messages.back().text, "The Rotator name can not be blank!");
    d.txtRotorName.text = "Tower";
    for (CheckBox& b : d.ChkBand)
        b.value = false;
    d.cmdSave.click();
    EXPECT_EQ(dialogs.messages.back().text,
              "You must have al least, one antenna enabled!\r\n10m Antenna has been enabled");
    EXPECT_TRUE(d.ChkBand[0].value);
    // Only the stack's name: the network stays as it is.
    const auto opens = [&] {
        const std::string log = traceFile();
        std::size_t n = 0;
        for (auto at = log.find("WT > Open WT Network"); at != std::string::npos;
             at = log.find("WT > Open WT Network", at + 1))
            ++n;
        return n;
    };
    const std::size_t before = opens();
    d.txtStackName.text = "Stack A";
    d.cmdSave.click();
    EXPECT_FALSE(d.form.visible);
    EXPECT_EQ(opens(), before);
    EXPECT_EQ(setting("WT", "Stack Name"), "Stack A");
    EXPECT_EQ(setting("Antenna Setup", "Rotor Name"), "Tower");
    EXPECT_EQ(setting("WT", "Rotor Name 10m"), "Yagi");
    // A new port opens it again.
    antenna().mnuWinTestSetup.click();
    d.txtWTPort.text = "9872";
    d.cmdSave.click();
    EXPECT_EQ(opens(), before + 1);
    EXPECT_EQ(setting("WT", "Broadcast Port"), "9872");
    // The antenna options reach the file with the dialog's Save.
    antenna().mnuWinTestSetup.click();
    d.Command1[1].click();
    WinTestAntennaDialog& a = wt().antennaDialog();
    ASSERT_TRUE(a.form.visible);
    EXPECT_EQ(a.form.caption, "Antenna Options");
    a.txtOffset.text = "1x";
    a.cmdOK.click();
    EXPECT_TRUE(a.form.visible);
    a.txtOffset.text = "-15";
    a.cmdOK.click();
    EXPECT_FALSE(a.form.visible);
    EXPECT_EQ(setting("WT", "Rotor 15m Offset"), "0");
    d.cmdSave.click();
    EXPECT_EQ(setting("WT", "Rotor 15m Offset"), "-15");
    // In Spanish when the language is the second one.
    setting("General", "language", "2");
    antenna().mnuWinTestSetup.click();
    EXPECT_EQ(d.form.caption, "Opciones WinTest");
    EXPECT_EQ(d.Label9.caption, "Nombre Rotor:");
    d.cmdCancel.click();
}

TEST_F(WinTestLinkTest, SwitchedByEitherBoxAndAFailedOpenSwitchesItOff) {
    net.udpPortsTaken = {9871};
    start();
    EXPECT_FALSE(wt().networkOpen());
    EXPECT_FALSE(wt().enabled());
    // Still on in the settings: the next start tries again.
    EXPECT_EQ(setting("WT", "Enabled WT feature"), "1");
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text,
              "Error on Open WT Network\r\n\r\nError Description: Address in use, UDP port 9871");
    net.udpPortsTaken.clear();
    hub->ipSetupDialog().chkWT.click();  // off
    main().chkWT.click();                // and on from the settings window
    EXPECT_TRUE(wt().networkOpen());
    EXPECT_TRUE(hub->ipSetupDialog().chkWT.value);
    EXPECT_EQ(setting("WT", "Enabled WT feature"), "1");
    EXPECT_TRUE(antenna().mnuFocusWinTest.visible);
    main().chkWT.click();
    EXPECT_FALSE(wt().networkOpen());
    EXPECT_FALSE(antenna().mnuWinTestMessages.visible);
}

// The dialog's switches act at once, so Cancel undoes them: the link, its
// stored switch, the menus and the dial's caption are as before the dialog.
TEST_F(WinTestLinkTest, CancelInTheIpDialogUndoesItsSwitches) {
    start();
    hub->ipSetupDialog().chkWT.click();  // off, as a station without WinTest has it
    ASSERT_EQ(setting("WT", "Enabled WT feature"), "0");
    const std::string caption = antenna().AG_Az.caption();
    hub->antennaWindow().mnuTcpIp.click();
    ASSERT_TRUE(hub->ipSetupDialog().form.visible);
    hub->ipSetupDialog().chkWT.click();
    ASSERT_TRUE(wt().enabled());
    EXPECT_EQ(setting("WT", "Enabled WT feature"), "1");
    hub->ipSetupDialog().cmdCancel.click();
    EXPECT_FALSE(hub->ipSetupDialog().form.visible);
    EXPECT_FALSE(wt().enabled());
    EXPECT_FALSE(wt().networkOpen());
    EXPECT_FALSE(main().chkWT.value);
    EXPECT_EQ(setting("WT", "Enabled WT feature"), "0");
    EXPECT_FALSE(antenna().mnuWinTestMessages.visible);
    EXPECT_EQ(antenna().AG_Az.caption(), caption);
    // What Save keeps, a later Cancel leaves alone.
    hub->antennaWindow().mnuTcpIp.click();
    hub->ipSetupDialog().chkWT.click();
    hub->ipSetupDialog().cmdSave.click();
    hub->antennaWindow().mnuTcpIp.click();
    hub->ipSetupDialog().cmdCancel.click();
    EXPECT_TRUE(wt().enabled());
    EXPECT_EQ(setting("WT", "Enabled WT feature"), "1");
}

// The band/remote matrix, against remote sites that record their calls.
class BandMatrixTest : public WinTestLinkTest, public RemoteSites {
  protected:
    void SetUp() override {
        setting("WT", "Auto Band change", "1");
        setting("WT", "20m Antenna", " 1");
        setting("WT", "40m Antenna", " 3");
        start("4");
        wt().setRemoteSites(*this);
    }
    std::optional<int> lastRemoteIndex() const override { return last; }
    void forgetLastRemote() override { last.reset(); }
    SocketState connectionState() const override { return socket; }
    void selectSite(int i) override { calls.push_back("select " + std::to_string(i)); }
    void disconnect() override {
        calls.push_back("disconnect");
        socket = SocketState::Closed;
    }
    void connectRemote() override {
        calls.push_back("connect");
        socket = SocketState::Connected;
    }
    const std::string& siteName(int i) const override {
        return names.at(static_cast<std::size_t>(i));
    }
    std::vector<std::string> status(int band, const char* station = "STN1") {
        calls.clear();
        hear(std::string("STATUS: \"") + station + "\" \"\" 0 " + std::to_string(band));
        return calls;
    }
    std::optional<int> last;
    SocketState socket = SocketState::Closed;
    std::vector<std::string> calls;
    std::array<std::string, 5> names{"North", "South", "East", "West", "Hill"};
};

TEST_F(BandMatrixTest, TheStationsBandChoosesTheRemoteSite) {
    using V = std::vector<std::string>;
    // Connected to Remote-2 (index 1) for 20 m: a STATUS for 40 m goes to Remote-4.
    last = 1;
    socket = SocketState::Connected;
    EXPECT_EQ(status(3), (V{"select 3", "disconnect", "connect"}));
    EXPECT_NE(traceFile().find("WT > Command - Band change to remote 40m: 3"), std::string::npos);
    // The link is up for the band's site: nothing; once it drops, reconnected.
    last = 1;
    socket = SocketState::Connected;
    EXPECT_EQ(status(5), V{});
    socket = SocketState::Closed;
    EXPECT_EQ(status(5), (V{"select 1", "connect"}));
    // No site for 15 m: the link stays, but the next 20 m connects afresh.
    EXPECT_EQ(status(7), V{});
    EXPECT_FALSE(last);
    EXPECT_EQ(status(5), (V{"select 1", "disconnect", "connect"}));
    // A site the directory does not have (edited by hand) is no site.
    setting("WT", "20m Antenna", "-5");
    wt().loadSettings();
    EXPECT_EQ(wt().site(2), -1);
    // Another station's band is not ours; 160 m has no column.
    last.reset();
    EXPECT_EQ(status(3, "STN2"), V{});
    EXPECT_EQ(status(1), V{});
}

TEST_F(BandMatrixTest, TheMatrixInTheDialog) {
    antenna().mnuWinTestSetup.click();
    WinTestDialog& d = wt().dialog();
    EXPECT_TRUE(d.FrameBandas.visible);
    EXPECT_TRUE(d.CheckWT.value);
    EXPECT_TRUE(d.ChkB[2][1].value);
    EXPECT_EQ(d.lbR[1].caption, "South");  // the rows are the directory's sites
    EXPECT_TRUE(d.ChkB[3][3].value);
    EXPECT_TRUE(d.ChkB[0][0].enabled);
    // A column holds one tick.
    d.ChkB[0][0].click();
    d.ChkB[0][2].click();
    EXPECT_FALSE(d.ChkB[0][0].value);
    d.CheckWT.click();
    EXPECT_FALSE(d.ChkB[0][0].enabled);
    d.CheckWT.click();
    d.cmdSave.click();
    EXPECT_EQ(setting("WT", "10m Antenna"), "2");
    EXPECT_EQ(setting("WT", "15m Antenna"), "-1");
    EXPECT_EQ(wt().site(0), 2);
    // Another model while the dialog is open: the matrix goes, and with it
    // the automatic connection.
    antenna().mnuWinTestSetup.click();
    main().cmbModel.choose(1);
    EXPECT_FALSE(d.FrameBandas.visible);
    main().cmbModel.choose(4);
    EXPECT_TRUE(d.FrameBandas.visible);
    EXPECT_FALSE(d.CheckWT.value);
    d.cmdCancel.click();
    // Closing the N1MM listener makes the remote client connect afresh.
    hub->remoteClient().connectRemote();
    hub->n1mm().close();
    EXPECT_FALSE(hub->remoteClient().lastRemoteIndex());
}

}  // namespace
}  // namespace kolt

namespace kolt {
namespace {

TEST_F(WinTestLinkTest, TheStoredListenAddressIsWhereTheNetworkIsHeard) {
    // As every settings file holds it: this machine only, and the operator told.
    start();
    EXPECT_EQ(setting("WT", "Listen IP Address"), "127.0.0.1");
    EXPECT_NE(main().txtRX.text().find("WinTest: listening on 127.0.0.1: WinTest on other "
                                       "machines is not heard"),
              std::string::npos);
    const std::string command = wtcom::frame(R"(SETAZIMUTH: "STN2" "" "AUTO" 9 40)");
    net.deliverDatagram(9871, command, "192.168.1.33");
    loop.processEvents();
    EXPECT_EQ(taken(5), "");
    EXPECT_EQ(hear(R"(SETAZIMUTH: "STN2" "" "AUTO" 9 41)"), test::stx("AG41"));
    EXPECT_NE(main().txtRX.text().find("WinTest: turned to 41 from 127.0.0.1"), std::string::npos);
    // Told once, not at every reopening.
    main().txtRX.clear();
    wt().closeNetwork();
    wt().openNetwork();
    EXPECT_EQ(main().txtRX.text().find("not heard"), std::string::npos);
}

TEST_F(WinTestLinkTest, OnEveryAddressTheStationIsServedAndTheRestRefused) {
    setting("WT", "Listen IP Address", "0.0.0.0");
    start();
    struct Case {
        const char* sender;
        bool served;
    };
    const Case cases[] = {
        {"127.0.0.1", true},    {"192.168.1.33", true}, {"::1", true},
        {"192.168.7.5", false}, {"2001:db8::5", false}, {"192.168.1.255", false},
    };
    for (const Case& c : cases) {
        main().txtRX.clear();
        net.deliverDatagram(9871, wtcom::frame(R"(SETAZIMUTH: "STN2" "" "AUTO" 9 40)"), c.sender);
        loop.processEvents();
        if (c.served) {
            EXPECT_EQ(taken(5), test::stx("AG40")) << c.sender;
            EXPECT_NE(
                main().txtRX.text().find(std::string("WinTest: turned to 40 from ") + c.sender),
                std::string::npos);
        } else {
            EXPECT_EQ(taken(5), "") << c.sender;
            EXPECT_NE(main().txtRX.text().find(std::string("WinTest: refused 1 message from ") +
                                               c.sender),
                      std::string::npos);
        }
    }
    EXPECT_EQ(wt().received(), 3u);

    // From the dialog: the station LAN alone.
    wt().fillDialog();
    EXPECT_EQ(wt().dialog().txtListen.text, "0.0.0.0");
    wt().setDoor("0.0.0.0", "192.168.1.0/24");
    EXPECT_EQ(setting("WT", "Allowed Senders"), "192.168.1.0/24");
    ASSERT_TRUE(wt().networkOpen());
    net.deliverDatagram(9871, wtcom::frame(R"(SETAZIMUTH: "STN2" "" "AUTO" 9 42)"), "127.0.0.1");
    loop.processEvents();
    EXPECT_EQ(taken(5), "");
}

// WinTest writes names in the Windows code page, a byte each; the hub keeps
// them in UTF-8. Both ways they are the same letters.
TEST_F(WinTestLinkTest, NamesGoOutAndAreMatchedInWinTestsCodePage) {
    setting("WT", "Rotor Name 20m", "Antena Ñandú");
    setting("WT", "Stack Name", "Pila €");
    start();
    activeAntennaRecord(state()).rotorAzimuth = 5;
    net.sentDatagrams.clear();
    loop.advance(2000);
    const std::vector<std::string> lines = announcements();
    ASSERT_EQ(lines.size(), 2u);
    // Ñ is 0xD1, ú 0xFA and € 0x80 there, each written as three octal digits.
    EXPECT_EQ(lines[1],
              R"(READAZIMUTH: "ROTATOR" "" "Pila \200" "KOLT-USB" "Antena \321and\372" 5 035 005)");
    EXPECT_EQ(hear(R"(SETAZIMUTH: "STN2" "" "ANTENNA" "Antena \321and\372" 120)"),
              test::stx("AG120"));
    EXPECT_EQ(hear(R"(SETAZIMUTH: "STN2" "" "GROUP" "Pila \200" 130)"), test::stx("AG130"));
    // Its UTF-8 bytes are other letters in the code page: no match.
    EXPECT_EQ(hear(R"(SETAZIMUTH: "STN2" "" "GROUP" "Pila \342\202\254" 140)"), "");
    EXPECT_NE(main().txtRX.text().find("UDP RX WT - Ant:Antena Ñandú Preset:120"),
              std::string::npos);
}

// The broadcast address is asked of the resolver once, as the network
// opens, not at every announcement; one that does not resolve is said once.
TEST_F(WinTestLinkTest, TheBroadcastAddressIsResolvedOnceAtOpening) {
    net.hosts["wtnet.station"] = "192.168.1.255";
    setting("WT", "Broadcast Address", "wtnet.station");
    start();
    activeAntennaRecord(state()).rotorAzimuth = 5;
    const std::size_t asked = net.resolutions;
    net.sentDatagrams.clear();
    loop.advance(6000);
    ASSERT_FALSE(net.sentDatagrams.empty());
    EXPECT_EQ(net.sentDatagrams[0].host, "192.168.1.255");
    EXPECT_EQ(net.resolutions, asked);

    wt().fillDialog();
    wt().dialog().txtBroadcast.text = "nowhere.invalid";
    wt().dialog().cmdSave.click();
    ASSERT_TRUE(wt().networkOpen());
    const std::string told =
        "WinTest: the broadcast address \"nowhere.invalid\" does not resolve: the hub hears the "
        "WinTest network but announces nothing";
    EXPECT_NE(main().txtRX.text().find(told), std::string::npos);
    net.sentDatagrams.clear();
    loop.advance(4000);
    EXPECT_TRUE(net.sentDatagrams.empty());
    // Still heard, and said no more at the next openings.
    EXPECT_EQ(hear(R"(SETAZIMUTH: "STN2" "" "AUTO" 9 40)"), test::stx("AG40"));
    main().txtRX.clear();
    wt().closeNetwork();
    wt().openNetwork();
    EXPECT_EQ(main().txtRX.text().find("does not resolve"), std::string::npos);
}

}  // namespace
}  // namespace kolt
