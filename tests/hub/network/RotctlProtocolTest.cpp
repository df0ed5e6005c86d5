// Hamlib's NET rotctl protocol, line by line, against a rotator that
// records what it is asked: the forms rotctl and Gpredict send, the extended
// answers, and what a careless or hostile client may send.

#include "hub/network/RotctlProtocol.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolt {
namespace {

struct RecordingRotator : RotctlRotator {
    RotctlLimits limits() const override { return limits_; }
    RotctlStatus position(RotctlPosition& p) const override {
        p = position_;
        return status;
    }
    RotctlStatus point(double azimuth, double elevation) override {
        calls.push_back("point " + std::to_string(azimuth) + " " + std::to_string(elevation));
        return status;
    }
    RotctlStatus stop() override {
        calls.push_back("stop");
        return status;
    }
    RotctlStatus park() override {
        calls.push_back("park");
        return status;
    }
    RotctlStatus move(int direction, int speed) override {
        calls.push_back("move " + std::to_string(direction) + " " + std::to_string(speed));
        return status;
    }
    std::string info() const override { return "koltvcom 1.0.0, KOLT-USB"; }

    RotctlLimits limits_{0, 360, 0, 180, true};
    RotctlPosition position_{123, 45.5};
    RotctlStatus status = RotctlStatus::Ok;
    std::vector<std::string> calls;
};

std::string answer(RecordingRotator& rotator, std::string_view line) {
    bool quit = false;
    return rotctlAnswer(line, rotator, quit);
}

TEST(RotctlProtocolTest, CommandsInEveryForm) {
    const struct {
        const char* line;
        const char* answer;
        const char* call;  // what the rotator is asked, "" for nothing
    } cases[] = {
        // What rotctl -m 2 and Gpredict send.
        {"p", "123.00\n45.50\n", ""},
        {"P 100.000000 30.000000", "RPRT 0\n", "point 100.000000 30.000000"},
        {"S", "RPRT 0\n", "stop"},
        {"K", "RPRT 0\n", "park"},
        {"M 16 50", "RPRT 0\n", "move 16 50"},
        {"M 8 -1", "RPRT 0\n", "move 8 -1"},
        {"_", "koltvcom 1.0.0, KOLT-USB\n", ""},
        // The long names.
        {"\\get_pos", "123.00\n45.50\n", ""},
        {"\\set_pos 10 20", "RPRT 0\n", "point 10.000000 20.000000"},
        {"\\stop", "RPRT 0\n", "stop"},
        {"\\park", "RPRT 0\n", "park"},
        {"\\move 2 10", "RPRT 0\n", "move 2 10"},
        {"\\get_info", "koltvcom 1.0.0, KOLT-USB\n", ""},
        // The extended forms, with their separators.
        {"+p", "get_pos:\nAzimuth: 123.00\nElevation: 45.50\nRPRT 0\n", ""},
        {";p", "get_pos:;Azimuth: 123.00;Elevation: 45.50;RPRT 0\n", ""},
        {"|\\get_pos", "get_pos:|Azimuth: 123.00|Elevation: 45.50|RPRT 0\n", ""},
        {",p", "get_pos:,Azimuth: 123.00,Elevation: 45.50,RPRT 0\n", ""},
        {"+P 10 20", "set_pos: 10 20\nRPRT 0\n", "point 10.000000 20.000000"},
        {"|\\set_pos 1 2", "set_pos: 1 2|RPRT 0\n", "point 1.000000 2.000000"},
        {"+S", "stop:\nRPRT 0\n", "stop"},
        {"+K", "park:\nRPRT 0\n", "park"},
        {"+M 4 20", "move: 4 20\nRPRT 0\n", "move 4 20"},
        {"+_", "get_info:\nInfo: koltvcom 1.0.0, KOLT-USB\nRPRT 0\n", ""},
        // Blanks around, a decimal comma from a tracker's locale, a plus sign.
        {"  p  ", "123.00\n45.50\n", ""},
        {"P\t12,5  +7", "RPRT 0\n", "point 12.500000 7.000000"},
        {"", "", ""},
        {"   ", "", ""},
        // Refused: out of range, missing, extra or bad words.
        {"P 360.01 10", "RPRT -1\n", ""},
        {"P -0.5 10", "RPRT -1\n", ""},
        {"P 10 180.5", "RPRT -1\n", ""},
        {"P 10 -1", "RPRT -1\n", ""},
        {"+P 400 10", "set_pos: 400 10\nRPRT -1\n", ""},
        {"P 10", "RPRT -1\n", ""},
        {"P", "RPRT -1\n", ""},
        {"P 10 20 30", "RPRT -1\n", ""},
        {"P abc 10", "RPRT -1\n", ""},
        {"P nan 10", "RPRT -1\n", ""},
        {"P inf 10", "RPRT -1\n", ""},
        {"P 1e400 10", "RPRT -1\n", ""},
        {"P 10x 20", "RPRT -1\n", ""},
        {"p extra", "RPRT -1\n", ""},
        {"+p extra", "get_pos: extra\nRPRT -1\n", ""},
        {"M 3 50", "RPRT -1\n", ""},
        {"M 8 0", "RPRT -1\n", ""},
        {"M 8 101", "RPRT -1\n", ""},
        {"M 8.5 10", "RPRT -1\n", ""},
        {"M 8", "RPRT -1\n", ""},
        // Not this protocol's, or not served.
        {"x", "RPRT -4\n", ""},
        {"\\foo", "RPRT -4\n", ""},
        {"\\", "RPRT -4\n", ""},
        {"+", "RPRT -4\n", ""},
        {"R 1", "RPRT -4\n", ""},
        {"pp", "RPRT -1\n", ""},
        {"\\get_posx", "RPRT -4\n", ""},
    };
    for (const auto& c : cases) {
        RecordingRotator rotator;
        EXPECT_EQ(answer(rotator, c.line), c.answer) << c.line;
        const std::vector<std::string> calls =
            *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
        EXPECT_EQ(rotator.calls, calls) << c.line;
    }
}

// rotctl -m 2 reads the version, the model, then key=value lines up to
// "done", and refuses a "P" outside what is advertised there.
TEST(RotctlProtocolTest, TheStateAdvertisesTheRotatorsRange) {
    RecordingRotator rotator;
    EXPECT_EQ(answer(rotator, "\\dump_state"),
              "1\n2\nmin_az=0.000000\nmax_az=360.000000\nmin_el=0.000000\nmax_el=180.000000\n"
              "south_zero=0\nrot_type=AzEl\ndone\n");
    EXPECT_EQ(answer(rotator, "+\\dump_state"),
              "dump_state:\nrotctld Protocol Ver: 1\nRotor Model: 2\nmin_az=0.000000\n"
              "max_az=360.000000\nmin_el=0.000000\nmax_el=180.000000\nsouth_zero=0\n"
              "rot_type=AzEl\ndone\nRPRT 0\n");
    // An azimuth-only rotator: no elevation to advertise, and any the
    // tracker sends with its azimuth is let by.
    rotator.limits_.elevation = false;
    EXPECT_EQ(answer(rotator, "\\dump_state"),
              "1\n2\nmin_az=0.000000\nmax_az=360.000000\nmin_el=0.000000\nmax_el=0.000000\n"
              "south_zero=0\nrot_type=Az\ndone\n");
    EXPECT_EQ(answer(rotator, "P 90 35"), "RPRT 0\n");
    EXPECT_EQ(answer(rotator, "P 361 0"), "RPRT -1\n");
}

// What the rotator says goes back: a unit that cannot be heard gives no
// position at all, and a command it cannot carry out is no success.
TEST(RotctlProtocolTest, TheRotatorsFailuresAreReported) {
    RecordingRotator rotator;
    rotator.status = RotctlStatus::InputOutput;
    EXPECT_EQ(answer(rotator, "p"), "RPRT -6\n");
    EXPECT_EQ(answer(rotator, "+p"), "get_pos:\nRPRT -6\n");
    EXPECT_EQ(answer(rotator, "P 10 10"), "RPRT -6\n");
    EXPECT_EQ(answer(rotator, ";S"), "stop:;RPRT -6\n");
    rotator.status = RotctlStatus::Timeout;
    EXPECT_EQ(answer(rotator, "p"), "RPRT -5\n");
    rotator.status = RotctlStatus::NotImplemented;
    EXPECT_EQ(answer(rotator, "M 16 10"), "RPRT -4\n");
}

// The session: however the bytes are cut, each line gets its answer, all of
// one read in one piece; an endless line costs a bounded buffer and one
// refusal; "q" ends it.
TEST(RotctlProtocolTest, ASessionAnswersLinesHoweverTheyArrive) {
    RecordingRotator rotator;
    RotctlSession session;
    EXPECT_EQ(session.receive("p\nP 1", rotator), "123.00\n45.50\n");
    EXPECT_EQ(session.receive("0 20\r", rotator), "");
    EXPECT_EQ(session.receive("\n+S\n\n", rotator), "RPRT 0\nstop:\nRPRT 0\n");
    EXPECT_EQ(rotator.calls, (std::vector<std::string>{"point 10.000000 20.000000", "stop"}));

    const std::string endless(70000, 'P');
    std::string answers;
    for (std::size_t at = 0; at < endless.size(); at += 4096)
        answers += session.receive(std::string_view(endless).substr(at, 4096), rotator);
    EXPECT_EQ(answers, "");
    EXPECT_EQ(session.receive(" 10 20\np\n", rotator), "RPRT -1\n123.00\n45.50\n");
    EXPECT_EQ(rotator.calls.size(), 2u);

    EXPECT_EQ(session.receive(std::string(RotctlSession::kMaxLine, ' ') + "p\n", rotator),
              "RPRT -1\n");
    EXPECT_EQ(session.receive(std::string(RotctlSession::kMaxLine - 1, ' ') + "p\n", rotator),
              "123.00\n45.50\n");

    EXPECT_FALSE(session.ended());
    EXPECT_EQ(session.receive("S\nq\nS\n", rotator), "RPRT 0\n");
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.receive("S\n", rotator), "");
    EXPECT_EQ(rotator.calls.size(), 3u);
}

}  // namespace
}  // namespace kolt
