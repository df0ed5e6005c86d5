// The control server's dialogue, a chunk in and the connection's actions out.

#include "hub/network/ControlSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace kolt {
namespace {

using Kind = ControlCommand::Kind;

// Records everything the session emits, in the order it is emitted: text is appended to `sent`,
// `close` only raises a flag, and each parsed command is kept whole. This lets a test compare
// exact output and command lists.
class RecordingOutput : public SessionOutput {
  public:
    void send(const std::string& text) override { sent += text; }
    void close() override { closed = true; }
    void command(const ControlCommand& c) override { commands.push_back(c); }
    // Swapping with an empty string hands back all text sent since the last call and empties
    // `sent` at the same time. Tests call it just to throw away a greeting or prompt, so the next
    // check sees only new output.
    std::string taken() {
        std::string out;
        out.swap(sent);
        return out;
    }
    std::string sent;
    bool closed = false;
    std::vector<ControlCommand> commands;
};

// The cases fix the parser's choices. A line starting with "AM" parses as an M command, so M is
// looked for ahead of A. "HELLO" yields StopElevation. A lowercase "m" is not a command. Azimuth
// 400 and elevation 200 are refused outright, yet "W123 190" still parses.
TEST(ControlCommandTest, TheFirstLetterFoundDecides) {
    const struct {
        const char* line;
        std::optional<ControlCommand> expected;
    } cases[] = {
        {"M090", ControlCommand{Kind::PointAzimuth, 90, 0, false}},
        {"M400", std::nullopt},
        {"M2.5", ControlCommand{Kind::PointAzimuth, 2, 0, false}},     // halves to even
        {"M1234", ControlCommand{Kind::PointAzimuth, 123, 0, false}},  // three characters
        {"N020", ControlCommand{Kind::PointElevation, 0, 20, true}},
        {"N200", std::nullopt},
        {"W123 045", ControlCommand{Kind::PointBoth, 123, 45, true}},
        {"W123 190", ControlCommand{Kind::PointBoth, 123, 190, false}},
        {"W400 045", std::nullopt},
        {"S", ControlCommand{Kind::StopBoth}},
        {"A", ControlCommand{Kind::StopAzimuth}},
        {"HELLO", ControlCommand{Kind::StopElevation}},
        {"AM100", ControlCommand{Kind::PointAzimuth, 100, 0, false}},  // M before A
        {"m100", std::nullopt},
        {"", std::nullopt},
    };
    // Streaming the line into the failure message names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(parseControlCommand(c.line), c.expected) << c.line;
}

// One session, one output and one settings value live for the whole test. `start` has to run
// before `receive` or `tick`, because `start` fills in the settings that every later call passes.
class ControlSessionTest : public ::testing::Test {
  protected:
    // The model text becomes the greeting's second line, as the first test shows. The password
    // "secret" is the one the login tests type.
    void start(bool password) {
        settings = {password, "secret"};
        session.start(settings, "1.0.0", "KOLT-USB interface Model: AzEl.", out);
    }
    // Every chunk goes in with the same settings, like a connection whose settings never change
    // mid-dialogue.
    void receive(const std::string& chunk) { session.receive(chunk, settings, out); }
    SessionSettings settings;
    ControlSession session;
    RecordingOutput out;
};

TEST_F(ControlSessionTest, WithoutAPasswordCommandsAndReportsStartAtOnce) {
    start(false);
    EXPECT_EQ(out.taken(),
              "KOLTVCOM Version 1.0.0\r\nRotor model: KOLT-USB interface Model: AzEl.\r\n");
    // A report of 123 and 45 comes out as signed, four-digit, zero-padded fields:
    // "+0123+0045\r\n".
    session.tick(settings, positionReport(123, 45), out);
    EXPECT_EQ(out.taken(), "+0123+0045\r\n");
    // Two lines in one chunk, in their order; a line split over two chunks.
    receive("N020\rM1");
    // "M1" is held from the previous chunk and joins "00" to make the line "M100", so the second
    // command's azimuth is 100.
    receive("00\r");
    ASSERT_EQ(out.commands.size(), 2u);
    EXPECT_EQ(out.commands[0].kind, Kind::PointElevation);
    EXPECT_EQ(out.commands[1].azimuth, 100);
    EXPECT_TRUE(out.sent.empty());  // commands are not answered
}

TEST_F(ControlSessionTest, LinesEndAtCrOrLf) {
    const struct {
        const char* chunk;
        std::vector<int> azimuths;
    } cases[] = {
        {"M100\n", {100}},                 // nc
        {"M100\r\nM110\r\n", {100, 110}},  // one line end, no empty command between
        {"M100\n\n\rM110\r", {100, 110}},
        {"\n\r\n", {}},
    };
    // Each case gets a fresh session with default settings. Under those defaults, commands arrive
    // with no login.
    for (const auto& c : cases) {
        ControlSession fresh;
        RecordingOutput output;
        fresh.start({}, "1.0.0", "", output);
        fresh.receive(c.chunk, {}, output);
        std::vector<int> got;
        for (const ControlCommand& command : output.commands)
            got.push_back(static_cast<int>(command.azimuth));
        EXPECT_EQ(got, c.azimuths) << c.chunk;
        // Every chunk ends on a line end, so nothing may be left buffered. Runs of CR and LF
        // between lines must give no empty commands.
        EXPECT_EQ(fresh.inputBuffer(), "") << c.chunk;
    }
}

// A password line may end with LF as well as CR.
TEST_F(ControlSessionTest, APasswordEndedByLfLogsIn) {
    start(true);
    receive("wrong\n");
    EXPECT_EQ(session.loginAttempts(), 1);
    receive("secret\n");
    EXPECT_TRUE(session.loggedIn());
    receive("M090\n");
    ASSERT_EQ(out.commands.size(), 1u);
    EXPECT_EQ(out.commands[0].azimuth, 90);
}

// A wrong line is answered with a fresh prompt. The right one is answered with the success text
// and the command prompt, and it leaves the buffer empty. Only after login does a tick report the
// position.
TEST_F(ControlSessionTest, AWrongThenTheRightPassword) {
    start(true);
    EXPECT_NE(out.taken().find("Enter password:"), std::string::npos);
    receive("wrong\r");
    EXPECT_EQ(session.loginAttempts(), 1);
    EXPECT_EQ(out.taken(), "\r\nEnter password:");
    receive("secret\r");
    EXPECT_TRUE(session.loggedIn());
    EXPECT_EQ(out.taken(), "\r\nLogin successful\r\nEnter your command: ");
    EXPECT_TRUE(session.inputBuffer().empty());
    session.tick(settings, positionReport(7, 8), out);
    EXPECT_EQ(out.taken(), "+0007+0008\r\n");
}

TEST_F(ControlSessionTest, EveryLineBeforeTheLoginIsOneAttempt) {
    start(true);
    out.taken();
    receive("M100\r");  // a wrong password, not a command
    EXPECT_TRUE(out.commands.empty());
    // Typed characters are the start of a line, not attempts of their own.
    receive("x");
    receive("y");
    // "x" and "y" are still buffered without a line end, so the count stays at the one wrong line
    // so far.
    EXPECT_EQ(session.loginAttempts(), 1);
    receive("z\r");
    EXPECT_EQ(session.loginAttempts(), 2);
    EXPECT_FALSE(out.closed);
    out.taken();
    // The third wrong line ends it, with no prompt for a fourth that could
    // no longer be taken.
    receive("W123 045\n");
    EXPECT_EQ(session.loginAttempts(), 3);
    EXPECT_TRUE(out.closed);
    EXPECT_TRUE(out.commands.empty());
    // No prompt follows the farewell.
    EXPECT_EQ(out.taken(), "Password invalid! bye...");
    // A closed session says nothing more.
    receive("secret\r");
    session.tick(settings, "+0000+0000\r\n", out);
    EXPECT_EQ(out.taken(), "");
}

// The password must equal the whole line: extra characters, a trailing blank, a short line or a
// different case all fail. An empty line ahead of it is skipped, not counted.
TEST_F(ControlSessionTest, ThePasswordIsTheWholeLine) {
    const struct {
        std::string chunk;
        bool loggedIn;
    } cases[] = {
        {"secret\r", true}, {"secret\r\n", true}, {"zzsecretzz\r", false}, {"secret \r", false},
        {"secre\r", false}, {"Secret\r", false},  {"\rsecret\n", true},  // an empty line first is
                                                                         // no attempt
    };
    for (const auto& c : cases) {
        ControlSession fresh;
        RecordingOutput output;
        fresh.start({true, "secret"}, "1.0.0", "", output);
        fresh.receive(c.chunk, {true, "secret"}, output);
        EXPECT_EQ(fresh.loggedIn(), c.loggedIn) << c.chunk;
    }
}

// All 10000 four-digit guesses arrive in one chunk, "4821" among them. The session closes at the
// third wrong line and reads none of the rest, so the right guess is never taken.
TEST_F(ControlSessionTest, AChunkOfEveryGuessGetsThreeOfThem) {
    std::string guesses;
    for (int n = 0; n < 10000; ++n) {
        char line[8];
        // "%04d\r\n" writes six characters plus the terminating NUL, which fits in `line[8]`.
        std::snprintf(line, sizeof line, "%04d\r\n", n);
        guesses += line;
    }
    ControlSession fresh;
    RecordingOutput output;
    fresh.start({true, "4821"}, "1.0.0", "", output);
    fresh.receive(guesses, {true, "4821"}, output);
    EXPECT_FALSE(fresh.loggedIn());
    EXPECT_TRUE(output.closed);
    EXPECT_EQ(fresh.loginAttempts(), 3);
}

// Of the four chunks, only "O\r\n" carries text, so it is the single attempt. Lone line ends count
// for nothing.
TEST_F(ControlSessionTest, LineEndsAloneAreNoAttempts) {
    start(true);
    out.taken();
    // What a remote hub sends on connecting, each a chunk of its own.
    for (const char* chunk : {"\r", "\n", "\r\n", "O\r\n"})
        receive(chunk);
    EXPECT_EQ(session.loginAttempts(), 1);
    EXPECT_FALSE(out.closed);
    receive("secret\r\n");
    EXPECT_TRUE(session.loggedIn());
}

// 21 characters with no line end overflow the login input. Each overflow counts as an attempt and
// empties the buffer, and the third one closes the connection.
TEST_F(ControlSessionTest, OverLongLoginInputCountsAndIsDropped) {
    start(true);
    out.taken();
    for (int i = 0; i < 2; ++i) {
        receive(std::string(21, 'k'));
        EXPECT_TRUE(session.inputBuffer().empty());
        EXPECT_EQ(out.taken(), "\r\nEnter password:");
    }
    receive(std::string(21, 'k'));
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(out.taken(), "Password invalid! bye...");
}

// Ten ticks before login pass in silence, and they send no position either. The eleventh closes
// with "Logon Timeout".
TEST_F(ControlSessionTest, TheLogonTimesOutAfterTenTicks) {
    start(true);
    out.taken();
    for (int i = 0; i < 10; ++i)
        session.tick(settings, "+0000+0000\r\n", out);
    EXPECT_FALSE(out.closed);
    EXPECT_EQ(out.taken(), "");
    session.tick(settings, "+0000+0000\r\n", out);
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(out.taken(), "Logon Timeout");
}

// "bye" is answered with "\r\nBye\r\n", and then the connection is closed.
TEST_F(ControlSessionTest, ByeInAnyCaseEndsTheConnection) {
    start(false);
    out.taken();
    receive("bye\r");
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(out.taken(), "\r\nBye\r\n");
}

// 97,000 characters arrive with no line end, and after every chunk the buffer stays within
// kMaxInput. The leading "\r" then ends the junk line, which yields no command, so "M010" parses
// as the only command.
TEST_F(ControlSessionTest, AFloodWithoutLineEndsStaysBounded) {
    start(false);
    for (int i = 0; i < 1000; ++i) {
        receive(std::string(97, 'x'));
        EXPECT_LE(session.inputBuffer().size(), ControlSession::kMaxInput);
    }
    receive("\rM010\r");
    ASSERT_EQ(out.commands.size(), 1u);
    EXPECT_EQ(out.commands[0].azimuth, 10);
}

// The text depends on the model, the unit flag and the board axes together. KoltUsb with flag 1
// reads "AzEl.", and with flag 0 and two axes reads "Az.". Combo and the out-of-range value 12
// both give an empty string.
TEST(RotorModelTextTest, PerModel) {
    const struct {
        RotatorModel model;
        std::int16_t unitFlag;
        std::uint8_t boardAxes;
        const char* text;
    } cases[] = {
        {RotatorModel::Azimuth, 0, 0, "Az Prosistel"},
        {RotatorModel::RemoteTcp, 0, 0, "Remote"},
        {RotatorModel::ZebSe, 1, 1, "ZEB Board interface-Az."},
        {RotatorModel::ZebSe, 0, 2, "ZEB Board interface-AzEl."},
        {RotatorModel::KoltUsb, 1, 1, "KOLT-USB interface Model: AzEl."},
        {RotatorModel::KoltUsb, 0, 2, "KOLT-USB interface Model: Az."},
        {RotatorModel::Combo, 1, 0, ""},
        {static_cast<RotatorModel>(12), 1, 2, ""},
    };
    for (const auto& c : cases) {
        RotatorState state;
        state.model = c.model;
        // The unit flag is read from index 1 of `firmwareFlags`.
        state.firmwareFlags[1] = c.unitFlag;
        state.boardAxes = c.boardAxes;
        EXPECT_EQ(rotorModelText(state), c.text) << static_cast<int>(c.model);
    }
}

}  // namespace
}  // namespace kolt
