// N1MM's and DXLog's rotor datagrams through the hub, on the in-memory
// network and the virtual clock: the switches, the settings, the dialogs and
// the turns and stops the unit gets.

#include <gtest/gtest.h>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

class LoggerLinksTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // A hub on a single azimuth unit at port 5.
    void start() {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "1");
        reset();
        hub->start();
        openAzimuth(5);
        timers().TmrAz->stop();
        taken(5);
    }
    // A datagram to the port, and what the unit got from it.
    std::string send(std::uint16_t port, const std::string& datagram) {
        net.deliverDatagram(port, datagram);
        loop.processEvents();
        return taken(5);
    }
    IpSetupDialog& ip() { return hub->ipSetupDialog(); }
    N1mmLink& n1mm() { return hub->n1mm(); }
    DxlogLink& dxlog() { return hub->dxlog(); }
};

std::string turn(int azimuth, const std::string& band) {
    return "<N1MMRotor><rotor>rotor name</rotor><goazi>" + std::to_string(azimuth) +
           ".0</goazi><offset>0.0</offset><bidirectional>0</bidirectional><freqband>" + band +
           "</freqband></N1MMRotor>";
}

TEST_F(LoggerLinksTest, N1mmTurnsOnTheTickedBandsAndAlwaysStops) {
    setting("N1MM", "Enabled N1MM feature", "1");
    setting("N1MM", "UDP Port", "12040");
    setting("N1MM", "Rotor Band 20m", "1");
    setting("N1MM", "Rotor Band 80m", "1");
    start();
    ASSERT_TRUE(n1mm().listening());
    EXPECT_EQ(n1mm().port(), 12040);
    EXPECT_TRUE(ip().chkN1MM.value);
    EXPECT_TRUE(main().chkN1MM.value);
    EXPECT_TRUE(ip().cmdN1MMConfig.enabled);

    // No band known yet: a frequency outside the bands turns nothing; nor
    // does 15 m, which is not ticked.
    EXPECT_EQ(send(12040, turn(55, "10")), "");
    EXPECT_EQ(n1mm().band(), std::nullopt);
    EXPECT_EQ(send(12040, turn(55, "21")), "");
    EXPECT_EQ(send(12040, turn(55, "14")), test::stx("AG55"));
    EXPECT_EQ(antenna().AG_Az.needle[1], 55);
    EXPECT_EQ(send(12040, turn(60, "21")), "");
    // 3.5 MHz is 80 m, not 4 MHz.
    EXPECT_EQ(send(12040, turn(70, "3.5")), test::stx("AG70"));
    EXPECT_EQ(n1mm().band(), std::optional<std::size_t>(4));
    // An unknown frequency keeps the last band; from 33 MHz on, no turn.
    EXPECT_EQ(send(12040, turn(80, "10.1")), test::stx("AG80"));
    EXPECT_EQ(send(12040, turn(90, "50")), "");
    EXPECT_NE(send(12040,
                   "<N1MMRotor><stop><rotor>YaesuCom9</rotor><freqband>21.0</freqband>"
                   "</stop></N1MMRotor>"),
              "");
    EXPECT_NE(main().txtRX.text().find("UDP RX: <N1MMRotor><stop>"), std::string::npos);
}

// The options dialog stands in for IP Setup: the antenna window that stays
// on top comes back only once both are gone, whatever box shows meanwhile.
TEST_F(LoggerLinksTest, TheOptionsDialogKeepsTheAntennaWindowDown) {
    setting("N1MM", "Enabled N1MM feature", "1");
    start();
    antenna().mnuAlwaysActive.click();
    ASSERT_TRUE(antenna().form.stayOnTop);
    antenna().mnuTcpIp.click();
    ip().cmdN1MMConfig.click();
    ASSERT_FALSE(ip().form.visible);
    EXPECT_FALSE(antenna().form.stayOnTop);
    hub->boxes().message({"A box over the options", ""});
    EXPECT_FALSE(antenna().form.stayOnTop);
    n1mm().dialog().cmdCancel.click();
    EXPECT_TRUE(ip().form.visible);
    EXPECT_FALSE(antenna().form.stayOnTop);
    ip().cmdCancel.click();
    EXPECT_TRUE(antenna().form.stayOnTop);
}

TEST_F(LoggerLinksTest, N1mmSettingsDialogAndTheStartUpPort) {
    // No port stored: the main settings start the listener on 12056; the
    // link's own settings then store 12040, taken at the next bind.
    setting("N1MM", "Enabled N1MM feature", "1");
    start();
    EXPECT_EQ(n1mm().port(), 12056);
    EXPECT_EQ(setting("N1MM", "UDP Port"), "12040");
    EXPECT_EQ(setting("N1MM", "Rotor Band 160m"), "0");

    ip().form.visible = true;
    ip().cmdN1MMConfig.click();
    N1mmDialog& d = n1mm().dialog();
    EXPECT_TRUE(d.form.visible);
    EXPECT_FALSE(ip().form.visible);
    EXPECT_EQ(d.txtN1MMPort.text, "12040");
    // Only bands: the socket stays as it is.
    d.ChkBand[5].value = true;
    d.cmdSave.click();
    EXPECT_EQ(setting("N1MM", "Rotor Band 160m"), "1");
    EXPECT_EQ(n1mm().port(), 12056);
    EXPECT_TRUE(ip().form.visible);
    EXPECT_EQ(send(12056, turn(30, "1.8")), test::stx("AG30"));
    // A new port binds again at once.
    ip().cmdN1MMConfig.click();
    d.txtN1MMPort.text = "12060";
    d.cmdSave.click();
    EXPECT_EQ(n1mm().port(), 12060);
    EXPECT_EQ(setting("N1MM", "UDP Port"), "12060");
    // Cancel forgets the edits.
    ip().cmdN1MMConfig.click();
    d.ChkBand[0].value = true;
    d.cmdCancel.click();
    EXPECT_FALSE(d.ChkBand[0].value);
    EXPECT_EQ(setting("N1MM", "Rotor Band 10m"), "0");

    // Unticked, the listener closes; the IP dialog's Save stores the switch.
    ip().chkN1MM.click();
    EXPECT_FALSE(n1mm().listening());
    EXPECT_FALSE(ip().cmdN1MMConfig.enabled);
    EXPECT_FALSE(main().chkN1MM.value);
    ip().cmdSave.click();
    EXPECT_EQ(setting("N1MM", "Enabled N1MM feature"), "0");
}

// A port another program holds: one message naming it, then nothing until
// the operator ticks the box again.
TEST_F(LoggerLinksTest, ABindThatFailsIsToldOnceWithItsPort) {
    setting("N1MM", "Enabled N1MM feature", "1");
    setting("N1MM", "UDP Port", "12040");
    setting("DXLog", "Enabled DXLog feature", "1");
    setting("DXLog", "UDP Port", "12050");
    net.udpPortsTaken = {12040, 12050};
    start();
    EXPECT_FALSE(n1mm().listening());
    EXPECT_FALSE(dxlog().listening());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, "UDP Error: Address in use, UDP port 12040");
    EXPECT_EQ(dialogs.messages[1].text, "UDP DXLog Error: Address in use, UDP port 12050");
    n1mm().listen();
    EXPECT_EQ(dialogs.messages.size(), 2u);  // latched
    net.udpPortsTaken.clear();
    ip().chkN1MM.click();
    ip().chkN1MM.click();
    EXPECT_TRUE(n1mm().listening());
    // DXLog's port must be a number: other text is a failure, not a silence.
    dxlog().dialog().txtDXLogPort.text = "12o40";
    dxlog().dialog().cmdSave.click();
    EXPECT_EQ(dialogs.messages.back().text, "UDP DXLog Error: \"12o40\" is not a port number");
}

// Both links on their common default port: one socket serves both, each
// datagram going to its own logger, and either may close without the other.
TEST_F(LoggerLinksTest, TheTwoLinksShareTheirCommonDefaultPort) {
    setting("N1MM", "Enabled N1MM feature", "1");
    setting("N1MM", "UDP Port", "12040");
    setting("N1MM", "Rotor Band 20m", "1");
    setting("DXLog", "Enabled DXLog feature", "1");
    start();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    ASSERT_TRUE(n1mm().listening());
    ASSERT_TRUE(dxlog().listening());
    EXPECT_EQ(dxlog().port(), 12040);
    EXPECT_EQ(send(12040, turn(55, "14")), test::stx("AG55"));
    EXPECT_EQ(send(12040, "<TOVRA><AZIMUTH>45</AZIMUTH></TOVRA>"), test::stx("AG45"));
    // Each datagram is traced once, by its own logger.
    const std::string& monitor = main().txtRX.text();
    EXPECT_NE(monitor.find("UDP RX: <N1MMRotor>"), std::string::npos);
    EXPECT_EQ(monitor.find("UDP DXlog RX: <N1MMRotor>"), std::string::npos);
    EXPECT_NE(monitor.find("UDP DXlog RX: <TOVRA>"), std::string::npos);
    EXPECT_EQ(monitor.find("UDP RX: <TOVRA>"), std::string::npos);

    // N1MM, whose socket it is, goes: DXLog keeps hearing on a socket of its own.
    ip().chkN1MM.click();
    EXPECT_FALSE(n1mm().listening());
    ASSERT_TRUE(dxlog().listening());
    EXPECT_EQ(send(12040, "<TOVRA><AZIMUTH>50</AZIMUTH></TOVRA>"), test::stx("AG50"));
    EXPECT_EQ(send(12040, turn(60, "14")), "");
    // N1MM comes back beside it.
    ip().chkN1MM.click();
    EXPECT_TRUE(n1mm().listening());
    EXPECT_EQ(send(12040, turn(65, "14")), test::stx("AG65"));
    EXPECT_TRUE(dialogs.messages.empty());

    // One socket has one address: two different ones are refused and said.
    ip().form.visible = true;
    ip().cmdDXLogConfig.click();
    dxlog().dialog().txtListen.text = "127.0.0.1";
    dxlog().dialog().cmdSave.click();
    EXPECT_FALSE(dxlog().listening());
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text,
              "UDP DXLog Error: the N1MM link listens on UDP port 12040 with another listen "
              "address or sharing; give both links the same, or another port");
    EXPECT_TRUE(n1mm().listening());
}

// On Linux a unicast to a shared port reaches one program only: by default
// the port is the hub's alone, and "Share Port" shares it for broadcasts.
TEST_F(LoggerLinksTest, TheLoggersPortIsTheHubsAloneUnlessShared) {
    setting("N1MM", "Enabled N1MM feature", "1");
    setting("N1MM", "UDP Port", "12040");
    setting("DXLog", "Enabled DXLog feature", "1");
    setting("DXLog", "UDP Port", "12050");
    setting("DXLog", "Share Port", "1");
    net.udpPortsShared = {12040, 12050};
    start();
    EXPECT_FALSE(n1mm().listening());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "UDP Error: Address in use, UDP port 12040");
    EXPECT_TRUE(dxlog().listening());
    EXPECT_EQ(setting("N1MM", "Share Port"), "0");

    // The dialog's box shares the port: the listener binds again at once.
    ip().form.visible = true;
    ip().cmdN1MMConfig.click();
    N1mmDialog& d = n1mm().dialog();
    EXPECT_FALSE(d.chkSharePort.value);
    d.chkSharePort.value = true;
    d.cmdSave.click();
    EXPECT_TRUE(n1mm().listening());
    EXPECT_EQ(setting("N1MM", "Share Port"), "1");
    // A hub sharing its port keeps others out of it no more.
    net.udpPortsShared.clear();
    auto other = net.createUdpSocket();
    EXPECT_FALSE(other->bind(12040, {}, PortSharing::Shared));
    EXPECT_TRUE(other->bind(12050, {}, PortSharing::Exclusive).has_value());
}

// Several rotors on one N1MM station: with a name set, only datagrams
// naming it (any case, blanks around) turn or stop this hub.
TEST_F(LoggerLinksTest, ANamedRotorObeysOnlyItsName) {
    setting("N1MM", "Enabled N1MM feature", "1");
    setting("N1MM", "UDP Port", "12040");
    setting("N1MM", "Rotor Band 20m", "1");
    setting("N1MM", "Rotor Name", "Yagi ");
    setting("DXLog", "Enabled DXLog feature", "1");
    setting("DXLog", "UDP Port", "12050");
    setting("DXLog", "Rotor Name", "Tribander");
    start();
    const auto n1mmTurn = [](const std::string& rotor, int azimuth) {
        return "<N1MMRotor><rotor>" + rotor + "</rotor><goazi>" + std::to_string(azimuth) +
               ".0</goazi><offset>0.0</offset><bidirectional>0</bidirectional>"
               "<freqband>14</freqband></N1MMRotor>";
    };
    const auto n1mmStop = [](const std::string& rotor) {
        return "<N1MMRotor><stop><rotor>" + rotor +
               "</rotor><freqband>14</freqband></stop>"
               "</N1MMRotor>";
    };
    EXPECT_EQ(send(12040, n1mmTurn("Yagi", 30)), test::stx("AG30"));
    EXPECT_EQ(send(12040, n1mmTurn(" yAGI ", 31)), test::stx("AG31"));
    EXPECT_EQ(send(12040, n1mmTurn("Yagi2", 32)), "");
    EXPECT_EQ(send(12040, n1mmTurn("", 33)), "");
    EXPECT_EQ(send(12040, "<N1MMRotor><goazi>34</goazi></N1MMRotor>"), "");
    EXPECT_EQ(send(12040, n1mmStop("Loop")), "");
    EXPECT_EQ(send(12040, n1mmStop("YAGI")), test::stx("AG977"));
    // Every datagram is traced, the other rotors' too.
    EXPECT_NE(main().txtRX.text().find("<rotor>Yagi2</rotor>"), std::string::npos);

    EXPECT_EQ(send(12050, "<TOVRA><ROTOR>tribander</ROTOR><AZIMUTH>45</AZIMUTH></TOVRA>"),
              test::stx("AG45"));
    EXPECT_EQ(send(12050, "<TOVRA><ROTOR>Vertical</ROTOR><AZIMUTH>46</AZIMUTH></TOVRA>"), "");
    EXPECT_EQ(send(12050, "<TOVRA><AZIMUTH>47</AZIMUTH></TOVRA>"), "");

    // The name is set in the options too; empty, every name is obeyed.
    ip().form.visible = true;
    ip().cmdN1MMConfig.click();
    EXPECT_EQ(n1mm().dialog().txtRotorName.text, "Yagi");
    n1mm().dialog().txtRotorName.text = "";
    n1mm().dialog().cmdSave.click();
    EXPECT_EQ(setting("N1MM", "Rotor Name"), "");
    EXPECT_EQ(send(12040, n1mmTurn("Yagi2", 32)), test::stx("AG32"));
}

// N1MM's bidirectional flag: of the bearing and its reverse, the one the
// antenna is nearer to.
TEST_F(LoggerLinksTest, ABidirectionalTurnTakesTheNearerEnd) {
    setting("N1MM", "Enabled N1MM feature", "1");
    setting("N1MM", "UDP Port", "12040");
    setting("N1MM", "Rotor Band 20m", "1");
    start();
    const auto both = [](int azimuth, int flag) {
        return "<N1MMRotor><rotor>r</rotor><goazi>" + std::to_string(azimuth) +
               "</goazi><offset>0</offset><bidirectional>" + std::to_string(flag) +
               "</bidirectional><freqband>14</freqband></N1MMRotor>";
    };
    activeAntennaRecord(state()).rotorAzimuth = 10;
    EXPECT_EQ(send(12040, both(200, 1)), test::stx("AG20"));
    EXPECT_EQ(send(12040, both(80, 1)), test::stx("AG80"));
    EXPECT_EQ(send(12040, both(200, 0)), test::stx("AG200"));
    activeAntennaRecord(state()).rotorAzimuth = 190;
    EXPECT_EQ(send(12040, both(20, 1)), test::stx("AG200"));
}

// A datagram is one trace line whatever it holds, and a long one is cut.
TEST_F(LoggerLinksTest, ADatagramIsTracedAsOneBoundedLine) {
    setting("N1MM", "Enabled N1MM feature", "1");
    setting("N1MM", "UDP Port", "12040");
    start();
    state().traceVcom = true;  // [KOLTWIN] TRACE=1: the day's file has them too
    send(12040, "<N1MMRotor>\r\n12:00:00 -> forged\x07</N1MMRotor>");
    EXPECT_NE(
        traceFile().find("VCOM > UDP RX: <N1MMRotor>\\r\\n12:00:00 -> forged\\x07</N1MMRotor>\r\n"),
        std::string::npos)
        << traceFile();
    const std::string& monitor = main().txtRX.text();
    EXPECT_NE(monitor.find("UDP RX: <N1MMRotor>\\r\\n12:00:00 -> forged\\x07</N1MMRotor>\r\n"),
              std::string::npos)
        << monitor;
    EXPECT_EQ(monitor.find("\n12:00:00 -> forged"), std::string::npos);
    const std::size_t before = monitor.size();
    send(12040, std::string(60000, 'x'));
    const std::string added = main().txtRX.text().substr(before);
    EXPECT_LT(added.size(), 700u);
    EXPECT_NE(added.find(" ... (60000 bytes in all)"), std::string::npos) << added;
}

TEST_F(LoggerLinksTest, DxlogTurnsOnEveryBandAndStops) {
    setting("DXLog", "Enabled DXLog feature", "1");
    start();
    ASSERT_TRUE(dxlog().listening());
    EXPECT_EQ(dxlog().port(), 12040);
    EXPECT_EQ(setting("DXLog", "Name"), "Tribander");
    EXPECT_EQ(setting("DXLog", "Broadcast Address"), "192.168.0.255");
    EXPECT_EQ(send(12040, "<TOVRA><AZIMUTH>45</AZIMUTH><BAND>20</BAND></TOVRA>"),
              test::stx("AG45"));
    EXPECT_EQ(send(12040, "<TOVRA><AZIMUTH> 120 </AZIMUTH></TOVRA>"), test::stx("AG120"));
    // The single unit's stop is its target 977.
    EXPECT_EQ(send(12040, "<TOVRA><AZIMUTH></AZIMUTH></TOVRA>"), test::stx("AG977"));
    EXPECT_EQ(send(12040, "<TOVRA><AZIMUTH>200</AZIMUTH><STOP></STOP></TOVRA>"),
              test::stx("AG200") + test::stx("AG977"));
    EXPECT_NE(main().txtRX.text().find("UDP DXlog RX: <TOVRA>"), std::string::npos);
}

TEST_F(LoggerLinksTest, DxlogOptionsAreKeptAndANewPortListensEvenWhenOff) {
    start();
    EXPECT_FALSE(dxlog().listening());
    DxlogDialog& d = dxlog().dialog();
    ip().cmdDXLogConfig.enabled = true;
    ip().cmdDXLogConfig.click();
    EXPECT_TRUE(d.form.visible);
    EXPECT_EQ(d.txtDXLogPort.text, "12040");
    EXPECT_EQ(d.CmbAnt.items.size(), 8u);
    EXPECT_EQ(d.CmbAnt.listIndex, 0);
    d.txtName.text = "Stack";
    d.CmbAnt.text = "3";
    d.txtDXLogPort.text = "12041";
    d.cmdSave.click();
    EXPECT_EQ(setting("DXLog", "Name"), "Stack");
    EXPECT_EQ(setting("DXLog", "Antenna"), "3");
    EXPECT_TRUE(dxlog().listening());
    EXPECT_EQ(dxlog().port(), 12041);
    EXPECT_FALSE(ip().chkDXLog.value);
}

}  // namespace
}  // namespace kolt

namespace kolt {
namespace {

// The senders a logger door meets. The machine (the fake network) is
// 192.168.1.20/24 with loopback; the door's default lets in loopback and
// that network.
struct SenderCase {
    const char* sender;
    bool served;
};
const SenderCase kStationSenders[] = {
    {"127.0.0.1", true},       // a logger on this machine
    {"192.168.1.33", true},    // the next PC of the station LAN
    {"::1", true},             // this machine over IPv6
    {"192.168.7.5", false},    // routed in from another network
    {"2001:db8::5", false},    // an IPv6 sender of no network of the machine
    {"192.168.1.255", false},  // the LAN's broadcast address is no sender
};

TEST_F(LoggerLinksTest, EachUdpDoorServesItsStationAndRefusesAndTellsTheRest) {
    setting("N1MM", "Enabled N1MM feature", "1");
    setting("N1MM", "UDP Port", "12040");
    setting("N1MM", "Rotor Band 20m", "1");
    setting("DXLog", "Enabled DXLog feature", "1");
    setting("DXLog", "UDP Port", "12041");
    start();
    struct Door {
        const char* name;
        std::uint16_t port;
        std::string datagram;
    };
    const Door doors[] = {
        {"N1MM", 12040, turn(55, "14")},
        {"DXLog", 12041, "<TOVRA><AZIMUTH>55</AZIMUTH></TOVRA>"},
    };
    for (const Door& door : doors) {
        for (const SenderCase& c : kStationSenders) {
            main().txtRX.clear();
            net.deliverDatagram(door.port, door.datagram, c.sender);
            loop.processEvents();
            const std::string monitor = main().txtRX.text();
            if (c.served) {
                EXPECT_EQ(taken(5), test::stx("AG55")) << door.name << " " << c.sender;
                EXPECT_NE(monitor.find(std::string(door.name) + ": turned to 55 from " + c.sender),
                          std::string::npos)
                    << monitor;
            } else {
                EXPECT_EQ(taken(5), "") << door.name << " " << c.sender;
                EXPECT_NE(monitor.find(std::string(door.name) + ": refused 1 datagram from " +
                                       c.sender + " (not in Allowed Senders)"),
                          std::string::npos)
                    << monitor;
            }
        }
    }

    // A sender that goes on is told once a minute, with its count.
    main().txtRX.clear();
    for (int i = 0; i < 5; ++i)
        net.deliverDatagram(12040, turn(55, "14"), "192.168.7.5");
    loop.processEvents();
    EXPECT_EQ(main().txtRX.text().find("refused"), std::string::npos);
    loop.advance(60'000);
    net.deliverDatagram(12040, turn(55, "14"), "192.168.7.5");
    loop.processEvents();
    EXPECT_NE(main().txtRX.text().find("N1MM: refused 6 datagrams from 192.168.7.5"),
              std::string::npos);
    EXPECT_EQ(n1mm().guard().dropped(), 3u + 6u);
    EXPECT_EQ(taken(5).find("AG"), std::string::npos);  // the polls of the minute only
}

// Forged sources are many: a minute names ten of them, and sums up the rest.
TEST_F(LoggerLinksTest, ManySendersAreNamedTenAMinuteAndTheRestSummedUp) {
    setting("N1MM", "Enabled N1MM feature", "1");
    setting("N1MM", "UDP Port", "12040");
    start();
    main().txtRX.clear();
    for (int i = 1; i <= 15; ++i)
        net.deliverDatagram(12040, turn(55, "14"), "203.0.113." + std::to_string(i));
    loop.processEvents();
    const std::string minute = main().txtRX.text();
    EXPECT_NE(minute.find("from 203.0.113.10 "), std::string::npos);
    EXPECT_EQ(minute.find("from 203.0.113.11 "), std::string::npos);
    loop.advance(60'000);
    net.deliverDatagram(12040, turn(55, "14"), "203.0.113.99");
    loop.processEvents();
    EXPECT_NE(main().txtRX.text().find("N1MM: refused 5 more from other senders"),
              std::string::npos);
    EXPECT_NE(main().txtRX.text().find("from 203.0.113.99 "), std::string::npos);
    EXPECT_EQ(n1mm().guard().dropped(), 16u);
}

TEST_F(LoggerLinksTest, TheStoredListAndAddressAreTheDoorsFromTheDialogToo) {
    setting("N1MM", "Enabled N1MM feature", "1");
    setting("N1MM", "UDP Port", "12040");
    setting("N1MM", "Rotor Band 20m", "1");
    setting("N1MM", "Allowed Senders", "10.0.0.0/8, 192.168.1.33");
    start();
    EXPECT_EQ(n1mm().guard().senders().text(), "10.0.0.0/8, 192.168.1.33");
    EXPECT_EQ(send(12040, turn(55, "14")), "");  // this machine is not listed
    net.deliverDatagram(12040, turn(56, "14"), "10.9.8.7");
    loop.processEvents();
    EXPECT_EQ(taken(5), test::stx("AG56"));

    // Bound to loopback from the options dialog: the LAN is not heard at all,
    // and the list goes back to the default.
    ip().cmdN1MMConfig.click();
    EXPECT_EQ(n1mm().dialog().txtAllowed.text, "10.0.0.0/8, 192.168.1.33");
    n1mm().dialog().txtListen.text = "127.0.0.1";
    n1mm().dialog().txtAllowed.text = "";
    n1mm().dialog().cmdSave.click();
    EXPECT_EQ(setting("N1MM", "Listen Address"), "127.0.0.1");
    EXPECT_EQ(setting("N1MM", "Allowed Senders"), "");
    ASSERT_TRUE(n1mm().listening());
    net.deliverDatagram(12040, turn(57, "14"), "192.168.1.33");
    loop.processEvents();
    EXPECT_EQ(taken(5), "");
    EXPECT_EQ(n1mm().guard().dropped(), 1u);  // not even received
    EXPECT_EQ(send(12040, turn(58, "14")), test::stx("AG58"));

    // A list that cannot be read lets in this machine only, and says so.
    n1mm().setDoor("", "192.168.1.0/24, lan-pc");
    EXPECT_NE(main().txtRX.text().find(
                  "N1MM: Allowed Senders: not an address or network: lan-pc; only this machine"),
              std::string::npos);
    EXPECT_EQ(n1mm().guard().senders().text(), "127.0.0.0/8, ::1");
}

}  // namespace
}  // namespace kolt
