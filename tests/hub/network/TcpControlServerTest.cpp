// The control server in the hub, on the in-memory network and the virtual
// clock: a client connects, logs in, points the unit and is reported to.

#include "hub/network/TcpControlServer.h"

#include <gtest/gtest.h>

#include "Version.h"
#include "support/HubOnFakes.h"

namespace kolt {
namespace {

class TcpControlServerTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // A hub on a KOLT-USB unit at port 5, serving on port 6000.
    void startServing(bool password) {
        // All settings are written before reset(), which builds the hub that start() then runs
        // with them.
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "6");
        setting("IP Server", "TCP", "1");
        // Only this flag decides between a login and an open session. The stored password is the
        // same in both cases.
        setting("IP Server", "Password_required", password ? "1" : "0");
        setting("IP Server", "Password", "secret");
        reset();
        hub->start();
        // Opening the azimuth port and one answer of 0 make the unit live, so the first report
        // each client gets is +0000+0000.
        openAzimuth(5);
        unitAnswers(5, 0, false);
        // Polling stops here, so the unit is never found silent unless a test starts this timer
        // again.
        timers().TmrAz->stop();
    }
    TcpControlServer& server() { return hub->controlServer(); }
    IpSetupDialog& dialog() { return hub->ipSetupDialog(); }

    using Client = test::NetClient;
    // Each client is a NetClient on the fake network aimed at port 6000. The two loop passes let
    // the connection and the greeting complete, so take() right after connect() sees the server's
    // first lines.
    std::unique_ptr<Client> connect() {
        auto c = std::make_unique<Client>(net);
        c->socket->connectToHost("127.0.0.1", 6000);
        loop.processEvents();
        loop.processEvents();
        return c;
    }
    // Sends the chunk as it is, with no line ending added. It then runs the loop twice, so the
    // server's reply and any command it passes to the unit are there to read.
    void say(Client& c, const std::string& text) {
        (void)c.socket->send(text);
        loop.processEvents();
        loop.processEvents();
    }
};

// The main window's IP tab and the IP setup dialog drive one server. A change in either starts,
// stops or renumbers it, and the change shows in the other.
TEST_F(TcpControlServerTest, TheSettingsWindowsIpTabDrivesTheSameServer) {
    setting("IP Server", "TCP", "0");
    reset();
    hub->start();
    EXPECT_FALSE(server().listening());
    // Ticking the tab's box starts the listener at once, with no save.
    main().chkTCPServer.click();
    EXPECT_TRUE(server().listening());
    EXPECT_TRUE(dialog().chkTCPServer.value);
    auto client = connect();
    EXPECT_NE(client->take().find("KOLTVCOM Version"), std::string::npos);
    // Saved from the tab, as its Save button and the leaving of the tab do.
    main().txtTCP.text = "6010";
    // Save writes the box and the port to the settings and copies the port into the dialog's box.
    main().cmdSave.click();
    EXPECT_EQ(setting("IP Server", "TCP"), "1");
    EXPECT_EQ(setting("IP Server", "TCP Port"), "6010");
    EXPECT_EQ(dialog().txtTCP.text, "6010");
    // The dialog's box is the tab's box, and what the dialog stores the tab shows.
    dialog().chkTCPServer.click();
    // Clearing the dialog's box clears the tab's box too and closes the listener.
    EXPECT_FALSE(main().chkTCPServer.value);
    EXPECT_FALSE(server().listening());
    dialog().txtTCP.text = "6020";
    dialog().cmdSave.click();
    EXPECT_EQ(main().txtTCP.text, "6020");
    // Selecting another tab leaves this one, and leaving stores its boxes, as the two checks below
    // show.
    main().tabIndex = 3;
    main().selectTab(0);
    EXPECT_EQ(setting("IP Server", "TCP"), "0");
    EXPECT_EQ(setting("IP Server", "TCP Port"), "6020");
    // Ticked again, the server listens on the port stored last, 6020.
    main().chkTCPServer.click();
    EXPECT_TRUE(server().listening());
    EXPECT_EQ(server().localPort(), 6020);
}

// Max Clients 2 caps the served connections. The third is sent one line and closed by the server.
TEST_F(TcpControlServerTest, ClientsBeyondTheLimitAreTurnedAwayWithALine) {
    setting("IP Server", "Max Clients", "2");
    startServing(false);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(connect());
    EXPECT_EQ(server().connectionCount(), 2u);
    EXPECT_EQ(clients[2]->take(), "Too many clients: try again later\r\n");
    EXPECT_TRUE(clients[2]->closedByServer);
    // One leaves: the next is served.
    say(*clients[0], "BYE\r");
    auto next = connect();
    EXPECT_NE(next->take().find("KOLTVCOM Version"), std::string::npos);
    // Never more than the program's descriptors leave room for.
    net.descriptors = TcpControlServer::kReservedDescriptors + 2;
    auto beyond = connect();
    EXPECT_EQ(beyond->take(), "Too many clients: try again later\r\n");
}

// Fifty clients share one report timer. After the last one leaves, one more tick stops it.
TEST_F(TcpControlServerTest, OneTickReportsToEveryClientAndNoneRunsWithoutThem) {
    startServing(false);
    const std::size_t idle = loop.activeTimers();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 50; ++i)
        clients.push_back(connect());
    // Fifty connections add a single timer to the loop, not one per client.
    EXPECT_EQ(loop.activeTimers(), idle + 1);
    for (auto& c : clients)
        c->take();
    // One 1000 ms tick writes the same 12-byte report to all fifty clients.
    loop.advance(1000);
    for (auto& c : clients)
        EXPECT_EQ(c->take(), "+0000+0000\r\n");
    for (auto& c : clients)
        say(*c, "QUIT\r");
    // QUIT closes each connection, leaving the server with none.
    EXPECT_EQ(server().connectionCount(), 0u);
    loop.advance(1000);  // one tick more gives the memory back and rests
    EXPECT_EQ(loop.activeTimers(), idle);
}

TEST_F(TcpControlServerTest, TheServerListensOnTheAddressItIsGiven) {
    setting("IP Server", "Listen Address", "127.0.0.1");
    startServing(false);
    EXPECT_TRUE(server().listening());
    EXPECT_EQ(dialog().txtListen.text, "127.0.0.1");
    auto client = connect();
    EXPECT_NE(client->take().find("KOLTVCOM Version"), std::string::npos);
    // An address this machine does not have is told as a failed listen.
    dialog().txtListen.text = "192.0.2.7";
    // Save only stores the address. The listener moves only when it is restarted.
    dialog().cmdSave.click();
    EXPECT_EQ(setting("IP Server", "Listen Address"), "192.0.2.7");
    // Clearing and ticking the box closes and reopens the server. It then tries the saved address,
    // which fails with one message.
    dialog().chkTCPServer.click();
    dialog().chkTCPServer.click();
    EXPECT_FALSE(server().listening());
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, "TCP Error: The address is not available");
}

// With a password required and the dialog saved with its password box empty, the login is accepted
// with QUILTEX.
TEST_F(TcpControlServerTest, AnEmptyPasswordIsTheBuiltInOne) {
    startServing(true);
    dialog().txtPswd.text = "";
    dialog().cmdSave.click();
    auto client = connect();
    say(*client, "\r\n");
    say(*client, "QUILTEX\r\n");
    EXPECT_NE(client->take().find("Login successful"), std::string::npos);
}

TEST_F(TcpControlServerTest, WhileTheUnitsPortIsClosedTheClientsAreToldSo) {
    startServing(false);
    auto client = connect();
    client->take();
    // A held azimuth of 120 is set before the port goes, to show that the closed port is reported
    // in place of that value.
    activeAntennaRecord(state()).rotorAzimuth = 120;
    serial.unplug(5);
    loop.advance(1000);
    EXPECT_EQ(client->take(), "Rotor status: the KOLT-USB port is closed\r\n");
    serial.addDevice(5);  // back: opened again by itself, and reported again
    loop.advance(1000);
    // One tick is enough for the port to be found and opened again.
    EXPECT_TRUE(state().azPortOpen);
    client->take();
    // What the hub held from before is no report until the unit answers.
    loop.advance(1000);
    EXPECT_EQ(client->take(), "Rotor status: no position from the unit yet\r\n");
    unitAnswers(5, 120, false);
    loop.advance(1000);
    // Only after the unit answers 120 is the position reported again.
    EXPECT_EQ(client->take(), "+0120+0000\r\n");
}

TEST_F(TcpControlServerTest, WhileTheUnitIsSilentTheClientsAreToldSo) {
    startServing(false);
    auto client = connect();
    client->take();
    // Polling restarts while the unit gives no answers.
    timers().TmrAz->start();
    // Four poll intervals pass with no answer. What is sent in this stretch is drained, and the
    // next tick states that the unit is silent.
    loop.advance(4 * timers().TmrAz->interval());
    client->take();
    loop.advance(1000);
    EXPECT_EQ(client->take(), "Rotor status: the unit on the KOLT-USB port does not answer\r\n");
    // One answer brings the position report back at the next tick.
    unitAnswers(5, 33, false);
    loop.advance(1000);
    EXPECT_EQ(client->take(), "+0033+0000\r\n");
}

TEST_F(TcpControlServerTest, AUnitThatIdentifiesLaterIsAnnouncedAgain) {
    startServing(false);
    auto client = connect();
    // The greeting first names an azimuth-only unit.
    EXPECT_NE(client->take().find("Rotor model: KOLT-USB interface Model: Az.\r\n"),
              std::string::npos);
    loop.advance(1000);
    EXPECT_EQ(client->take(), "+0000+0000\r\n");
    // The unit's banner arrives: it has an elevation axis.
    state().firmwareFlags[1] = 1;
    loop.advance(1000);
    // On the tick after the flag changes, the new model line comes before that tick's report.
    // Later ticks carry the report alone.
    EXPECT_EQ(client->take(), "Rotor model: KOLT-USB interface Model: AzEl.\r\n+0000+0000\r\n");
    loop.advance(1000);
    EXPECT_EQ(client->take(), "+0000+0000\r\n");  // once
}

TEST_F(TcpControlServerTest, TheServerListensAtStartAndGreetsAClient) {
    startServing(false);
    EXPECT_TRUE(server().listening());
    EXPECT_TRUE(dialog().chkTCPServer.value);
    auto client = connect();
    // The greeting is exactly two lines: the version from kVersionText, then the model.
    EXPECT_EQ(client->take(), "KOLTVCOM Version " + std::string(kVersionText) +
                                  "\r\nRotor model: KOLT-USB interface Model: Az.\r\n");
    EXPECT_EQ(server().connectionCount(), 1u);
    // The report gives azimuth and elevation as a sign and four digits, so 123 and 45 become
    // +0123+0045.
    activeAntennaRecord(state()).rotorAzimuth = 123;
    state().elevation = 45;
    loop.advance(1000);
    EXPECT_EQ(client->take(), "+0123+0045\r\n");
    // M090 reaches the unit as it came, ended by CR LF.
    say(*client, "M090\r");
    EXPECT_EQ(taken(5), "M090\r\n");
    // A unit without an elevation axis gets no elevation command.
    say(*client, "W123 045\r");
    // Only the azimuth part of the W command reaches the unit.
    EXPECT_EQ(taken(5), "M123\r\n");
    // Azimuth 400 is refused in both the W and the M form, so neither line of this chunk sends
    // anything.
    say(*client, "W400 045\rM400\r");
    EXPECT_EQ(taken(5), "");
    say(*client, "HELLO\r");  // has an E: the elevation stops
    EXPECT_EQ(taken(5), "S\r\n");
    // A lower-case m is not read as the move command.
    say(*client, "m100\r");
    EXPECT_EQ(taken(5), "");
}

// Until the password is given, each line is read as a password attempt and nothing reaches the
// unit.
TEST_F(TcpControlServerTest, LoginWithAWrongThenTheRightPassword) {
    startServing(true);
    auto client = connect();
    EXPECT_NE(client->take().find("Enter password:"), std::string::npos);
    // M100 counts as a wrong password: nothing moves and the prompt comes again.
    say(*client, "M100\r");
    EXPECT_EQ(taken(5), "");  // a wrong password moves nothing
    EXPECT_EQ(client->take(), "\r\nEnter password:");
    // The buffer still holds the wrong line: each chunk is a further attempt.
    say(*client, "secret\r");
    // After login the server confirms and asks for commands. Reports start with the next tick.
    EXPECT_EQ(client->take(), "\r\nLogin successful\r\nEnter your command: ");
    loop.advance(1000);
    EXPECT_EQ(client->take(), "+0000+0000\r\n");
    say(*client, "M010\r");
    EXPECT_EQ(taken(5), "M010\r\n");
}

// Each way a session ends frees its slot: BYE, repeated wrong passwords, the login timeout, and
// the client closing.
TEST_F(TcpControlServerTest, EndedConnectionsAreReleased) {
    startServing(true);
    auto quiet = connect();
    auto leaving = connect();
    auto failing = connect();
    EXPECT_EQ(server().connectionCount(), 3u);
    // BYE with no carriage return still ends the session.
    say(*leaving, "BYE");
    EXPECT_TRUE(leaving->take().find("\r\nBye\r\n") != std::string::npos);
    EXPECT_TRUE(leaving->closedByServer);
    // Four wrong attempts, each in its own chunk, end the session with a message.
    for (const char* chunk : {"a\r", "b\r", "c\r", "d\r"})
        say(*failing, chunk);
    EXPECT_NE(failing->take().find("Password invalid! bye..."), std::string::npos);
    // Only the quiet connection is left.
    EXPECT_EQ(server().connectionCount(), 1u);
    loop.advance(11000);  // the quiet one never logs in
    EXPECT_NE(quiet->take().find("Logon Timeout"), std::string::npos);
    EXPECT_EQ(server().connectionCount(), 0u);
    // A client that goes away is released too.
    auto gone = connect();
    // A close on the client side and one loop pass are enough for the server to drop the
    // connection.
    gone->socket->close();
    loop.processEvents();
    EXPECT_EQ(server().connectionCount(), 0u);
}

TEST_F(TcpControlServerTest, AClientThatTakesNothingIsDropped) {
    startServing(false);
    auto reader = connect();
    auto stalled = connect();
    // This socket stops reading, so everything the server writes to it stays waiting.
    static_cast<FakeTcpSocket&>(*stalled->socket).setReading(false);
    // A report of 12 bytes a second fills what may wait in a little over 90 minutes.
    loop.advance(5000 * 1000);
    // After 5000 s, about 5000 × 12 = 60000 bytes of reports wait, so both connections remain.
    EXPECT_EQ(server().connectionCount(), 2u);
    loop.advance(600 * 1000);
    // During these 600 s more, about 67200 bytes in all, the stalled connection is dropped and the
    // reader stays.
    EXPECT_EQ(server().connectionCount(), 1u);
    reader->take();
    loop.advance(1000);
    // The reader's reports go on as before.
    EXPECT_EQ(reader->take(), "+0000+0000\r\n");
}

// Another listener takes port 6000 first, so the start fails, with exactly one message.
TEST_F(TcpControlServerTest, APortTakenGivesOneMessageAndNoMoreTries) {
    auto other = net.createTcpServer();
    ASSERT_FALSE(other->listen(6000).has_value());
    startServing(false);
    EXPECT_FALSE(server().listening());
    EXPECT_TRUE(server().failed());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.rfind("TCP Error: ", 0), 0u);
    loop.advance(5000);  // the upkeep ticks on, silently
    EXPECT_EQ(dialogs.messages.size(), 1u);
    // Free again, the operator ticks the box once more.
    other.reset();
    // Clearing and ticking the box is what tries again. The upkeep ticks did not.
    dialog().chkTCPServer.click();
    dialog().chkTCPServer.click();
    EXPECT_TRUE(server().listening());
}

// Each upkeep tick reads tcpServerEnabled and closes or opens the listener to match, within one
// tick.
TEST_F(TcpControlServerTest, TheUpkeepFollowsTheSwitch) {
    startServing(false);
    hub->settings().tcpServerEnabled = false;
    loop.advance(1000);
    EXPECT_FALSE(server().listening());
    EXPECT_EQ(server().state(), SocketState::Closed);
    hub->settings().tcpServerEnabled = true;
    loop.advance(1000);
    EXPECT_TRUE(server().listening());
}

TEST_F(TcpControlServerTest, TheDialogsBoxesAndItsSave) {
    startServing(false);
    // The antenna window's menu item opens the IP dialog.
    antenna().mnuTcpIp.click();
    EXPECT_TRUE(dialog().form.visible);
    EXPECT_EQ(dialog().helpTopic, 1400);
    EXPECT_TRUE(dialog().chkPassword.enabled);
    // The password box stays greyed until the password check is ticked.
    EXPECT_FALSE(dialog().txtPswd.enabled);
    dialog().chkPassword.click();
    EXPECT_TRUE(dialog().txtPswd.enabled);
    dialog().txtPswd.text = "newpass";
    dialog().cmdSave.click();
    // Save stores the boxes and closes the form.
    EXPECT_FALSE(dialog().form.visible);
    EXPECT_EQ(setting("IP Server", "Password_required"), "1");
    EXPECT_EQ(setting("IP Server", "Password"), "newpass");
    EXPECT_EQ(setting("IP Server", "TCP"), "1");
    EXPECT_EQ(setting("IP Server", "TCP Port"), "6000");
    // New connections log in by the new rule.
    auto client = connect();
    EXPECT_NE(client->take().find("Enter password:"), std::string::npos);
    // Clearing the server's box closes it and greys what depends on it.
    dialog().chkTCPServer.click();
    EXPECT_FALSE(server().listening());
    EXPECT_FALSE(dialog().txtTCP.enabled);
    EXPECT_FALSE(dialog().chkPassword.enabled);
    EXPECT_FALSE(dialog().txtPswd.enabled);
}

// Each logger check enables its setup button, and clearing the check greys the button again.
TEST_F(TcpControlServerTest, TheLoggerBoxesEnableTheirSetupButtons) {
    startServing(false);
    server().openDialog();
    for (auto [box, setup] : {std::pair{&dialog().chkN1MM, &dialog().cmdN1MMConfig},
                              std::pair{&dialog().chkDXLog, &dialog().cmdDXLogConfig}}) {
        EXPECT_FALSE(setup->enabled);
        box->click();
        EXPECT_TRUE(setup->enabled);
        box->click();
        EXPECT_FALSE(setup->enabled);
    }
}

}  // namespace
}  // namespace kolt

namespace kolt {
namespace {

class ControlServerDoorTest : public TcpControlServerTest {
  protected:
    // A client from another address of the station's network.
    std::unique_ptr<Client> connectFrom(const std::string& host) {
        // The peer address is set for this one connection and then put back, so later connect()
        // calls come from 127.0.0.1.
        net.clientHost = host;
        auto c = connect();
        net.clientHost = "127.0.0.1";
        return c;
    }
    // The main window's receive box, where the server's notices appear. told() is a plain
    // substring search in it.
    std::string monitor() const { return hub->mainWindow().txtRX.text(); }
    bool told(const std::string& text) const { return monitor().find(text) != std::string::npos; }
};

TEST_F(ControlServerDoorTest, FailedLoginsAreToldAndMakeTheAddressWaitLongerEachTime) {
    startServing(true);
    EXPECT_EQ(server().effectiveAddress(), "");  // a password guards every address
    auto guesser = connectFrom("192.168.1.33");
    EXPECT_NE(guesser->take().find("Enter password:"), std::string::npos);
    // Three wrong lines in one chunk count as three failures and end the session at once.
    say(*guesser, "aaaa\rbbbb\rcccc\r");
    EXPECT_TRUE(guesser->take().ends_with("Password invalid! bye..."));
    EXPECT_TRUE(told("Control server: failed login from 192.168.1.33"));
    // After these failures the monitor names a 1 s wait for this address.
    EXPECT_TRUE(told("Control server: failed login; its next input waits 1 s from 192.168.1.33"));
    EXPECT_EQ(server().backoff().failures("192.168.1.33"), 3);

    // Its next connection is greeted, but what it sends waits its second.
    auto second = connectFrom("192.168.1.33");
    second->take();
    // dddd waits out its second, so nothing has come back yet.
    say(*second, "dddd\r");
    EXPECT_EQ(second->take(), "");
    // Meanwhile another address is read at once.
    auto other = connect();
    other->take();
    // Loopback has no failures, so its login is read at once.
    say(*other, "secret\r");
    EXPECT_EQ(other->take(), "\r\nLogin successful\r\nEnter your command: ");
    loop.advance(1000);
    // Once the second has passed, dddd is read as a fourth wrong password, the prompt returns, and
    // the wait now named is 2 s.
    EXPECT_TRUE(second->take().starts_with("\r\nEnter password:"));
    EXPECT_TRUE(told("its next input waits 2 s from 192.168.1.33"));

    // The wait doubles: the right password too waits its two seconds.
    auto third = connectFrom("192.168.1.33");
    third->take();
    // The right password from the held address is answered only after the full 2 s: not at 1 s,
    // but at 2 s.
    say(*third, "secret\r");
    loop.advance(1000);
    EXPECT_EQ(third->take().find("Login successful"), std::string::npos);
    loop.advance(1000);
    EXPECT_NE(third->take().find("Login successful"), std::string::npos);
    // A correct login forgets the failures.
    EXPECT_EQ(server().backoff().failures("192.168.1.33"), 0);
    say(*third, "M010\r");
    EXPECT_EQ(taken(5), "M010\r\n");
    // Commands are written to the monitor with the address that sent them.
    EXPECT_TRUE(told("Control server: azimuth to 10 from 192.168.1.33"));
}

TEST_F(ControlServerDoorTest, OnlyTheAllowedSendersAreServed) {
    setting("IP Server", "Allowed Senders", "192.168.1.0/24, ::1");
    startServing(false);
    // No password: this machine only, whatever the list says.
    EXPECT_EQ(server().effectiveAddress(), "127.0.0.1");
    auto lan = connectFrom("192.168.1.33");
    // The LAN client ends in an error state because the server is bound to loopback alone.
    EXPECT_EQ(lan->socket->state(), SocketState::Error);  // nothing listens there

    // With a password every address is heard, and the list decides.
    dialog().chkPassword.value = true;
    dialog().cmdSave.click();
    dialog().chkTCPServer.click();
    dialog().chkTCPServer.click();
    ASSERT_TRUE(server().listening());
    struct Case {
        const char* host;
        bool served;
    };
    for (const Case c : {Case{"192.168.1.33", true}, Case{"10.0.0.9", false},
                         Case{"127.0.0.1", false}, Case{"::1", true}}) {
        auto client = connectFrom(c.host);
        const std::string greeting = client->take();
        EXPECT_EQ(greeting.find("KOLTVCOM Version") != std::string::npos, c.served) << c.host;
        EXPECT_EQ(client->closedByServer, !c.served) << c.host;
        EXPECT_EQ(told(std::string("Control server: refused 1 connection from ") + c.host),
                  !c.served)
            << c.host;
    }
    EXPECT_EQ(server().guard().dropped(), 2u);
    // Changed in the dialog, it holds for the next connection.
    dialog().txtAllowed.text = "10.0.0.0/8";
    dialog().cmdSave.click();
    EXPECT_EQ(setting("IP Server", "Allowed Senders"), "10.0.0.0/8");
    EXPECT_NE(connectFrom("10.0.0.9")->take().find("KOLTVCOM Version"), std::string::npos);
}

TEST_F(ControlServerDoorTest, AServerOpenBeyondLoopbackWithoutARealPasswordSaysSoAtEveryStart) {
    struct Case {
        const char* listen;
        const char* required;
        const char* password;
        const char* warning;  // null: none
    };
    const Case cases[] = {
        {"", "0", "secret", nullptr},  // loopback only
        {"0.0.0.0", "0", "secret",
         "Control server: listening on 0.0.0.0 with no password: whoever reaches it can turn "
         "the antenna"},
        {"", "1", "QUILTEX",
         "Control server: listening on every address with the built-in password"},
        {"", "1", "secret", nullptr},
        {"127.0.0.1", "1", "QUILTEX", nullptr},
    };
    for (const Case& c : cases) {
        // Each case writes all five settings and resets, so no case inherits the previous one's
        // hub.
        setting("Graphic", "Active", "0");
        setting("IP Server", "TCP", "1");
        setting("IP Server", "Listen Address", c.listen);
        setting("IP Server", "Password_required", c.required);
        setting("IP Server", "Password", c.password);
        reset();
        std::string console;
        // The hook is set between reset() and start(), so it catches whatever start() writes.
        hub->trace().operatorConsole = [&console](std::string_view text) {
            console += std::string(text) + "\n";
        };
        hub->start();
        ASSERT_TRUE(server().listening()) << c.listen;
        if (c.warning) {
            // A warning goes both to the console and to the monitor.
            EXPECT_NE(console.find(c.warning), std::string::npos) << console;
            EXPECT_TRUE(told(c.warning));
        } else {
            // Without a warning, the console holds no control-server line at all.
            EXPECT_EQ(console.find("Control server"), std::string::npos) << console;
        }
        // The hook captures console, a local of this pass, by reference. Clearing it stops the hub
        // from writing there after the pass ends.
        hub->trace().operatorConsole = nullptr;
    }
}

}  // namespace
}  // namespace kolt
