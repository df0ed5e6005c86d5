// The six emulated grammars, a line in and the hub's actions out.

#include <gtest/gtest.h>

#include <functional>

#include "hub/emulation/Emulations.h"
#include "hub/emulation/RecordingHost.h"

namespace kolt {
namespace {

using test::RecordingHost;
using HostSetup = std::function<void(RecordingHost&)>;

// One line fed to a grammar and the actions it should produce. setup, when present, adjusts the
// host before the line is read.
struct Case {
    const char* name;
    std::string line;
    std::string expected;
    HostSetup setup = nullptr;
};

// Builds a fresh RecordingHost for each case, so no requested value or target carries from one
// case to the next. common runs first so that a case's own setup can override it.
void runCases(RotorEmulation emulation, const std::vector<Case>& cases, const HostSetup& common) {
    // The table is indexed by the enum's value, so the enum order and the kEmulations order must
    // match.
    const auto interpret = kEmulations[static_cast<std::size_t>(emulation)].interpret;
    for (const Case& c : cases) {
        RecordingHost host;
        if (common) common(host);
        if (c.setup) c.setup(host);
        interpret(c.line, host);
        // take returns the recorded actions in order, joined by "; ", the form every expected
        // string uses.
        EXPECT_EQ(host.take(), c.expected) << c.name << ": line \"" << c.line << "\"";
    }
}

TEST(Gs232GrammarTest, Lines) {
    // The antenna points to 120 (whatever its rotor angle), 40 up.
    const HostSetup at120and40 = [](RecordingHost& h) {
        // bearing and el are what position queries report, and the W thresholds are measured
        // against these values.
        h.bearing = 120;
        h.el = 40;
    };
    // With both thresholds at 2, W123 045 moves the azimuth by 3 and the elevation by 5, so both
    // pass. W122 040 passes only the azimuth because its test is "at least 2", while W120 043
    // shows the elevation needs more than 2. idle is recorded only with an azimuth pointing.
    runCases(RotorEmulation::Gs232,
             {
                 {"both axes move", "W123 045", "filter; idle; point az 123; point el 45"},
                 // 1 is under the threshold 2; 2 is not more than 2
                 {"neither moves", "W121 042", "filter"},
                 {"the azimuth threshold is at least", "W122 040", "filter; idle; point az 122"},
                 {"the elevation threshold is more than", "W120 043", "filter; point el 43"},
                 {"an azimuth out of range stays", "W400 045", "filter; point el 45"},
                 {"threshold 0 drops the range test", "W400 045",
                  "filter; idle; point az 400; point el 45",
                  [](RecordingHost& h) { h.azThreshold = 0; }},
                 {"an elevation out of range stays", "W200 190", "filter; idle; point az 200"},
                 {"no blank after W: nothing, filter untouched", "W123", ""},
                 {"dropped by the filter", "W123 045", "filter",
                  [](RecordingHost& h) { h.filterOpen = false; }},
                 {"decimals kept", "W123.5 045", "filter; idle; point az 123.5; point el 45"},
                 {"blanks inside a value are ignored", "W123 04 5",
                  "filter; idle; point az 123; point el 45"},
                 {"M points the azimuth without range or threshold", "M400",
                  "idle; filter; point az 400"},
                 {"M dropped by the filter still counts as activity", "M123", "idle; filter",
                  [](RecordingHost& h) { h.filterOpen = false; }},
                 {"C2", "C2", "answer +0120+0040"},
                 {"C", "C", "answer +0120"},
                 {"C2 with the azimuth simulated", "C2", "answer +0123+0040",
                  [](RecordingHost& h) {
                      // simAz makes the report's azimuth the port's last target, 123, in place of
                      // the bearing 120.
                      h.simAz = true;
                      h.port.targets[0] = 123;
                  }},
                 {"C2 with both simulated", "C2", "answer +0123+0007",
                  [](RecordingHost& h) {
                      // With both axes simulated, both fields come from the targets, here 123 and
                      // 7.
                      h.simAz = h.simEl = true;
                      h.port.targets[0] = 123;
                      h.port.targets[1] = 7;
                  }},
                 {"a negative position keeps its sign", "C2", "answer +0-005+0040",
                  [](RecordingHost& h) { h.bearing = -5; }},
                 {"C2 in the GS-232B form", "C2", "answer AZ=120  EL=040",
                  [](RecordingHost& h) { h.answerForm = Gs232Answer::B; }},
                 {"C in the GS-232B form", "C", "answer AZ=120",
                  [](RecordingHost& h) { h.answerForm = Gs232Answer::B; }},
                 {"S halts every axis", "S", "halt all"},
                 {"manual turns", "UD", "turn U; turn D"},
                 {"manual turns in their fixed order", "RL", "turn L; turn R"},
                 // What cannot be read goes to the pointing, which refuses it.
                 {"W decides before C2", "W C2", "filter; idle; point az nan; point el nan",
                  [](RecordingHost& h) { h.elThreshold = 50; }},
                 {"M with no number", "Mabc", "idle; filter; point az nan"},
                 {"M with a number too large for any rotator", "M1e9",
                  "idle; filter; point az 1000000000"},
                 {"a negative M is left to the pointing", "M-5", "idle; filter; point az -5"},
                 {"empty line", "", ""},
             },
             at120and40);
}

// An empty line answers with the last targets. A and E round halves to even, so 12.5 gives 12 and
// 45.5 gives 46, and an out-of-range value produces no action at all.
TEST(OrionM2GrammarTest, Lines) {
    runCases(RotorEmulation::OrionM2,
             {
                 {"empty line reports the last targets", "", "answer A123 E45 5 MV<CR>"},
                 {"A points", "A12", "idle; point az 12"},
                 {"A rounds halves to even", "A12.5", "idle; point az 12"},
                 {"A out of range does nothing", "A400", ""},
                 {"A alone only picks the axis", "A", ""},
                 {"E points", "E45.5", "idle; point el 46"},
                 {"E out of range does nothing", "E200", ""},
                 {"A with no number goes to the pointing", "Aabc", "point az nan"},
                 {"S alone stops", "S", "stop az"},
                 {"a longer S line does nothing", "SA", ""},
                 {"U and N do nothing", "U", ""},
                 {"+ changes no text", "+", ""},
                 {"-5 is the - case, not a number", "-5", ""},
                 {"a bare number acts on the azimuth", "90", "idle; point az 90"},
                 {"a bare number on the elevation axis", "30", "idle; point el 30",
                  [](RecordingHost& h) { h.mem.orionAxis = OrionAxis::Elevation; }},
                 {"a bare number out of range on the elevation axis", "200", "",
                  [](RecordingHost& h) { h.mem.orionAxis = OrionAxis::Elevation; }},
                 {"text that is no number", "HELLO", ""},
             },
             [](RecordingHost& h) {
                 // These targets fill the report returned for the empty line.
                 h.port.targets[0] = 123;
                 h.port.targets[1] = 45;
             });
    RecordingHost fresh;
    // With no target set, the report keeps its letters but leaves the numbers empty.
    interpretOrionM2("", fresh);
    EXPECT_EQ(fresh.take(), "answer A E 5 MV<CR>") << "nothing pointed yet";
}

TEST(OrionM2GrammarTest, PlusAndMinusStepWhatWasAskedForOnTheChosenAxis) {
    RecordingHost host;
    // A12 points the azimuth and also makes it the axis that the following + and - act on.
    interpretOrionM2("A12", host);
    interpretOrionM2("+", host);
    EXPECT_EQ(host.reqAz, 13);
    // The step changes only the requested value and records no pointing, so the rotator stays at
    // 12.
    EXPECT_EQ(host.take(), "idle; point az 12");  // the rotator stays at 12
    interpretOrionM2("E10", host);
    interpretOrionM2("-", host);
    EXPECT_EQ(host.reqEl, 9);
    EXPECT_EQ(host.reqAz, 13);
    // At the int16 limits the step saturates instead of wrapping.
    host.reqEl = 32767;
    interpretOrionM2("+", host);
    EXPECT_EQ(host.reqEl, 32767);
    host.reqEl = -32768;
    interpretOrionM2("-", host);
    EXPECT_EQ(host.reqEl, -32768);
}

// Values are rounded down, -5.5 to -6 and 0.9 to 0. A bare AZ or EL is a query, answered from
// bearing and el with one decimal.
TEST(EasyCommGrammarTest, Lines) {
    runCases(
        RotorEmulation::EasyComm,
        {
            {"EasyComm I", "AZ123.4 EL45.6 UP000 XXX DN000 XXX",
             "idle; point az 123; idle; point el 45"},
            {"EasyComm II ends with the elevation value", "AZ123.0 EL45.0",
             "idle; point az 123; idle; point el 45"},
            // EasyComm II asks for the position with the names alone: it moves
            // nothing and gets one line, in bearings with one decimal.
            {"both asked in one line", "AZ EL ", "answer AZ123.0 EL7.0"},
            {"both asked without the last blank", "AZ EL", "answer AZ123.0 EL7.0"},
            {"the azimuth asked alone", "AZ", "answer AZ123.0"},
            {"the elevation asked alone", "EL", "answer EL7.0"},
            {"an azimuth that ends the line", "AZ100.0", "idle; point az 100"},
            {"values are rounded down", "AZ-5.5 EL0.9 ", "idle; point az -6; idle; point el 0"},
            {"elevation alone", "EL30", "idle; point el 30"},
            {"a negative elevation is left to the pointing", "EL-3", "idle; point el -3"},
            {"one axis asked, the other pointed", "AZ EL30", "idle; point el 30; answer AZ123.0"},
            {"stop both axes", "SA SE ", "stop az; stop el"},
            {"stop the azimuth", "SA", "stop az"},
            {"stop the elevation", "SE", "stop el"},
            {"a stop is a word of its own", "SAE", ""},
            {"nothing of the grammar", "UP000", ""},
            {"a value that is no number", "AZabc EL", "idle; point az nan; answer EL7.0"},
        },
        [](RecordingHost& h) {
            // The targets differ from bearing and el, so the answers show that queries report the
            // position, not the targets.
            h.port.targets[0] = 10;
            h.port.targets[1] = 20;
            h.bearing = 123;
            h.el = 7;
        });
}

// AZ followed by _ points to its value. Without the _, the value is not used and the last target,
// if any, is pointed to again.
TEST(TrackBoxGrammarTest, Lines) {
    runCases(RotorEmulation::TrackBox,
             {
                 {"Q", "Q", "answer Comando:"},
                 {"both axes", "AZ123_EL45", "idle; point az 123; idle; point el 45"},
                 {"decimals kept", "AZ123.5_", "idle; point az 123.5"},
                 {"no _ after the azimuth points again to the last target", "AZ123",
                  "idle; point az 77", [](RecordingHost& h) { h.port.targets[0] = 77; }},
                 {"no _ and no target yet", "AZ123", "idle"},
                 {"a value that is no number", "AZabc_", "idle; point az nan"},
                 {"nothing of the grammar", "HI", ""},
             },
             nullptr);
}

TEST(TrackBoxGrammarTest, GreetsWhenThePortOpens) {
    RecordingHost host;
    // greet is an optional per-emulation hook and only TrackBox has one, so callers must check it
    // for null before calling.
    kEmulations[static_cast<std::size_t>(RotorEmulation::TrackBox)].greet(host);
    EXPECT_EQ(host.take(), "answer TrackBox >><LF>; answer Select [1-8,S,M]:");
    for (const RotorEmulation other :
         {RotorEmulation::Gs232, RotorEmulation::OrionM2, RotorEmulation::EasyComm,
          RotorEmulation::ProsistelD, RotorEmulation::Dcu1}) {
        EXPECT_EQ(kEmulations[static_cast<std::size_t>(other)].greet, nullptr);
    }
}

// Queries answer with three digits taken from bearing and el. AG reads exactly the three
// characters after the letters, so AG1234 points to 123, AG977 stops the azimuth and AG361 is
// ignored.
TEST(ProsistelGrammarTest, Lines) {
    runCases(RotorEmulation::ProsistelD,
             {
                 {"azimuth query", "A?", "answer <STX>A,?,045<CR>"},
                 {"elevation query", "B?", "answer <STX>B,?,007<CR>"},
                 {"both queries in one line", "A?B?",
                  "answer <STX>A,?,045<CR>; answer <STX>B,?,007<CR>"},
                 {"AG points", "AG123", "idle; point az 123"},
                 {"AG reads fixed positions 3 to 5", "AG1234", "idle; point az 123"},
                 {"AG977 stops", "AG977", "stop az"},
                 {"AG361 does nothing", "AG361", ""},
                 {"AG with no number goes to the pointing", "AGabc", "idle; point az nan"},
             },
             [](RecordingHost& h) {
                 h.bearing = 45;
                 h.el = 7;
             });
}

// Commands end at ;, and the AI1 answer is recorded as an "as is" write rather than an answer. An
// out-of-range AP1 is skipped, so a following AM1 points to the last target.
TEST(Dcu1GrammarTest, Lines) {
    runCases(RotorEmulation::Dcu1,
             {
                 // Four bytes and nothing more, as a DCU-1 reader takes them.
                 {"AI1 answers the antenna azimuth", "AI1;", "as is 045;"},
                 {"AI1 decides alone", "AI1AM1;", "as is 045;"},
                 {"AP1 sets the target without moving", "AP1123;", ""},
                 {"AM1; without AP1 points again to the last target", "AM1;", "idle; point az 45",
                  [](RecordingHost& h) { h.port.targets[0] = 45; }},
                 {"AM1; with nothing to point to", "AM1;", "idle"},
                 {"AP1 out of range goes on to AM1;", "AP1400AM1;", "idle; point az 45",
                  [](RecordingHost& h) { h.port.targets[0] = 45; }},
                 {"AP1 out of range alone", "AP1400;", ""},
                 {"lower case is no command", "ap1123;", ""},
                 {"AS1; stops", "AS1;", "stop az"},
                 {"a ; alone stops", ";", "stop az"},
                 {"an empty line does not", "", ""},
             },
             [](RecordingHost& h) { h.bearing = 45; });
}

// While the hub cannot know where the rotator is, every grammar leaves its
// position queries unanswered, as a controller whose rotator link is down
// does; commands still go their way. The operator's simulated GS-232 report
// is the exception: it is the last target, not the rotator.
TEST(EmulationGrammarTest, PositionQueriesGoUnansweredWhileThePositionIsUnknown) {
    // Each case names its own emulation, so one table covers every grammar.
    const struct {
        RotorEmulation emulation;
        const char* line;
        const char* expected;
        HostSetup setup = nullptr;
    } cases[] = {
        {RotorEmulation::Gs232, "C2", ""},
        {RotorEmulation::Gs232, "C", ""},
        {RotorEmulation::Gs232, "M100", "idle; filter; point az 100"},
        {RotorEmulation::Gs232, "C2", "answer +0123+0045",
         [](RecordingHost& h) {
             // With both axes simulated, C2 answers from the targets even while the position is
             // unknown. A C2 with only the azimuth simulated stays silent, while a C with it
             // answers from the target.
             h.simAz = h.simEl = true;
             h.port.targets[0] = 123;
             h.port.targets[1] = 45;
         }},
        {RotorEmulation::Gs232, "C2", "", [](RecordingHost& h) { h.simAz = true; }},
        {RotorEmulation::Gs232, "C", "answer +0123",
         [](RecordingHost& h) {
             h.simAz = true;
             h.port.targets[0] = 123;
         }},
        {RotorEmulation::OrionM2, "", ""},
        {RotorEmulation::EasyComm, "AZ EL", ""},
        {RotorEmulation::EasyComm, "AZ10.0 EL", "idle; point az 10"},
        {RotorEmulation::ProsistelD, "A?B?", ""},
        {RotorEmulation::Dcu1, "AI1;", ""},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        // known false stands for a host that cannot tell the rotator's position. setup runs after
        // it, so a case can turn simulation on.
        host.known = false;
        if (c.setup) c.setup(host);
        kEmulations[static_cast<std::size_t>(c.emulation)].interpret(c.line, host);
        EXPECT_EQ(host.take(), c.expected)
            << kEmulations[static_cast<std::size_t>(c.emulation)].listCaption << ": \"" << c.line
            << "\"";
    }
}

TEST(Dcu1GrammarTest, AP1SetsWhatTheNextAM1PointsTo) {
    RecordingHost host;
    host.port.targets[0] = 45;
    // AP1 stores 123 in reqAz and records no action. The next AM1 points there instead of to the
    // target 45.
    interpretDcu1("AP1123;", host);
    EXPECT_EQ(host.reqAz, 123);
    interpretDcu1("AM1;", host);
    EXPECT_EQ(host.take(), "idle; point az 123");
    // What AP1 could not read is refused at AM1, not taken for the last target.
    interpretDcu1("AP1abc;", host);
    // An AP1 that cannot be read leaves nan in reqAz, and AM1 passes that nan to the pointing.
    interpretDcu1("AM1;", host);
    EXPECT_EQ(host.take(), "idle; point az nan");
}

TEST(EmulationTableTest, CaptionsAndIndexes) {
    // checkCaption and listCaption are separate texts of the same entry, and the length check
    // counts the quotes too.
    EXPECT_STREQ(kEmulations[4].checkCaption, "ProSisTel \"D\"");
    EXPECT_EQ(std::string(kEmulations[4].checkCaption).size(), 13u);
    EXPECT_STREQ(kEmulations[0].listCaption, "Yaesu GS232A");
    // emulationAt returns null outside 0..5, the six entries listed above, and a pointer into
    // kEmulations inside that range.
    EXPECT_EQ(emulationAt(6), nullptr);
    EXPECT_EQ(emulationAt(-1), nullptr);
    EXPECT_EQ(emulationAt(5), &kEmulations[5]);
}

}  // namespace
}  // namespace kolt
