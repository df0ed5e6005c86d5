// The six emulated grammars, a line in and the hub's actions out.

#include <gtest/gtest.h>

#include <functional>

#include "hub/emulation/Emulations.h"
#include "hub/emulation/RecordingHost.h"

namespace kolt {
namespace {

using test::RecordingHost;
using HostSetup = std::function<void(RecordingHost&)>;

struct Case {
    const char* name;
    std::string line;
    std::string expected;
    HostSetup setup = nullptr;
};

void runCases(RotorEmulation emulation, const std::vector<Case>& cases, const HostSetup& common) {
    const auto interpret = kEmulations[static_cast<std::size_t>(emulation)].interpret;
    for (const Case& c : cases) {
        RecordingHost host;
        if (common) common(host);
        if (c.setup) c.setup(host);
        interpret(c.line, host);
        EXPECT_EQ(host.take(), c.expected) << c.name << ": line \"" << c.line << "\"";
    }
}

TEST(Gs232GrammarTest, Lines) {
    // The antenna points to 120 (whatever its rotor angle), 40 up.
    const HostSetup at120and40 = [](RecordingHost& h) {
        h.bearing = 120;
        h.el = 40;
    };
    runCases(RotorEmulation::Gs232,
             {
                 {"both axes move", "W123 045", "filter; idle; az=123; go az; el=45; go el"},
                 // 1 is under the threshold 2; 2 is not more than 2
                 {"neither moves", "W121 042", "filter"},
                 {"the azimuth threshold is at least", "W122 040", "filter; idle; az=122; go az"},
                 {"the elevation threshold is more than", "W120 043", "filter; el=43; go el"},
                 {"an azimuth out of range stays", "W400 045", "filter; el=45; go el"},
                 {"threshold 0 drops the range test", "W400 045",
                  "filter; idle; az=400; go az; el=45; go el",
                  [](RecordingHost& h) { h.azThreshold = 0; }},
                 {"an elevation out of range stays", "W200 190", "filter; idle; az=200; go az"},
                 {"no blank after W: nothing, filter untouched", "W123", ""},
                 {"dropped by the filter", "W123 045", "filter",
                  [](RecordingHost& h) { h.filterOpen = false; }},
                 {"decimals kept", "W123.5 045", "filter; idle; az=123.5; go az; el=45; go el"},
                 {"blanks inside a value are ignored", "W123 04 5",
                  "filter; idle; az=123; go az; el=45; go el"},
                 {"M points the azimuth without range or threshold", "M400",
                  "idle; filter; az=400; go az"},
                 {"M dropped by the filter still counts as activity", "M123", "idle; filter",
                  [](RecordingHost& h) { h.filterOpen = false; }},
                 {"C2", "C2", "answer +0120+0040"},
                 {"C", "C", "answer +0120"},
                 {"C2 with the azimuth simulated", "C2", "answer +0123+0040",
                  [](RecordingHost& h) {
                      h.simAz = true;
                      h.preAz = "123";
                  }},
                 {"C2 with both simulated", "C2", "answer +0123+0007",
                  [](RecordingHost& h) {
                      h.simAz = h.simEl = true;
                      h.preAz = "123";
                      h.preEl = "7";
                  }},
                 {"a negative position keeps its sign", "C2", "answer +0-005+0040",
                  [](RecordingHost& h) { h.bearing = -5; }},
                 {"C2 in the GS-232B form", "C2", "answer AZ=120  EL=040",
                  [](RecordingHost& h) { h.answerForm = Gs232Answer::B; }},
                 {"C in the GS-232B form", "C", "answer AZ=120",
                  [](RecordingHost& h) { h.answerForm = Gs232Answer::B; }},
                 {"S: the unit stops both axes", "S", "halt az; halt el"},
                 {"S: remote without elevation", "S", "stop az",
                  [](RecordingHost& h) { h.mdl = RotatorModel::RemoteTcp; }},
                 {"S: remote with elevation", "S", "stop az; stop el",
                  [](RecordingHost& h) {
                      h.mdl = RotatorModel::RemoteTcp;
                      h.remoteEl = true;
                  }},
                 {"manual moves go to the KOLT-USB unit", "UD", "unit0 U<CR><LF>; unit0 D<CR><LF>"},
                 {"manual moves in their fixed order", "RL", "unit0 L<CR><LF>; unit0 R<CR><LF>"},
                 {"other units have no manual moves", "L", "",
                  [](RecordingHost& h) { h.mdl = RotatorModel::Azimuth; }},
                 {"W decides before C2", "W C2", "filter; idle; az=0; go az",
                  [](RecordingHost& h) { h.elThreshold = 50; }},
                 {"empty line", "", ""},
             },
             at120and40);
}

TEST(OrionM2GrammarTest, Lines) {
    runCases(RotorEmulation::OrionM2,
             {
                 {"empty line reports the preset texts", "", "answer A123 E045 5 MV<CR>"},
                 {"A points", "A12", "idle; az=12; go az"},
                 {"A rounds halves to even", "A12.5", "idle; az=12; go az"},
                 {"A out of range does nothing", "A400", ""},
                 {"A alone only picks the axis", "A", ""},
                 {"E points", "E45.5", "idle; el=46; go el"},
                 {"E out of range shows 0 without moving", "E200", "el=0"},
                 {"S alone stops", "S", "stop az"},
                 {"a longer S line does nothing", "SA", ""},
                 {"U and N do nothing", "U", ""},
                 {"+ changes no text", "+", ""},
                 {"-5 is the - case, not a number", "-5", ""},
                 {"a bare number acts on the azimuth", "90", "idle; az=90; go az"},
                 {"a bare number on the elevation axis", "30", "idle; el=30; go el",
                  [](RecordingHost& h) { h.mem.orionAxis = OrionAxis::Elevation; }},
                 {"a bare number out of range on the elevation axis", "200", "el=0",
                  [](RecordingHost& h) { h.mem.orionAxis = OrionAxis::Elevation; }},
                 {"text that is no number", "HELLO", ""},
             },
             [](RecordingHost& h) {
                 h.preAz = "123";
                 h.preEl = "045";
             });
}

TEST(OrionM2GrammarTest, PlusAndMinusStepWhatWasAskedForOnTheChosenAxis) {
    RecordingHost host;
    interpretOrionM2("A12", host);
    interpretOrionM2("+", host);
    EXPECT_EQ(host.reqAz, 13);
    EXPECT_EQ(host.take(), "idle; az=12; go az");  // the rotator stays at 12
    interpretOrionM2("E10", host);
    interpretOrionM2("-", host);
    EXPECT_EQ(host.reqEl, 9);
    EXPECT_EQ(host.reqAz, 13);
    host.reqEl = 32767;
    interpretOrionM2("+", host);
    EXPECT_EQ(host.reqEl, 32767);
    host.reqEl = -32768;
    interpretOrionM2("-", host);
    EXPECT_EQ(host.reqEl, -32768);
}

TEST(EasyCommGrammarTest, Lines) {
    runCases(
        RotorEmulation::EasyComm,
        {
            {"EasyComm I", "AZ123.4 EL45.6 UP000 XXX DN000 XXX",
             "idle; az=123; go az; idle; el=45; go el"},
            {"EasyComm II ends with the elevation value", "AZ123.0 EL45.0",
             "idle; az=123; go az; idle; el=45; go el"},
            // EasyComm II asks for the position with the names alone: it moves
            // nothing and gets one line, in bearings with one decimal.
            {"both asked in one line", "AZ EL ", "answer AZ123.0 EL7.0"},
            {"both asked without the last blank", "AZ EL", "answer AZ123.0 EL7.0"},
            {"the azimuth asked alone", "AZ", "answer AZ123.0"},
            {"the elevation asked alone", "EL", "answer EL7.0"},
            {"an azimuth that ends the line", "AZ100.0", "idle; az=100; go az"},
            {"values are rounded down", "AZ-5.5 EL0.9 ", "idle; az=-6; go az; idle; el=0; go el"},
            {"elevation alone", "EL30", "idle; el=30; go el"},
            {"a negative elevation is left to the pointing", "EL-3", "idle; el=-3; go el"},
            {"one axis asked, the other pointed", "AZ EL30", "idle; el=30; go el; answer AZ123.0"},
            {"stop both axes", "SA SE ", "stop az; stop el"},
            {"stop the azimuth", "SA", "stop az"},
            {"stop the elevation", "SE", "stop el"},
            {"a stop is a word of its own", "SAE", ""},
            {"nothing of the grammar", "UP000", ""},
        },
        [](RecordingHost& h) {
            h.preAz = "10";
            h.preEl = "20";
            h.bearing = 123;
            h.el = 7;
        });
}

TEST(TrackBoxGrammarTest, Lines) {
    runCases(RotorEmulation::TrackBox,
             {
                 {"Q", "Q", "answer Comando:"},
                 {"both axes", "AZ123_EL45", "idle; az=123; go az; idle; el=45; go el"},
                 {"decimals kept", "AZ123.5_", "idle; az=123.5; go az"},
                 {"no _ after the azimuth keeps its text", "AZ123", "idle; go az"},
                 {"nothing of the grammar", "HI", ""},
             },
             nullptr);
}

TEST(TrackBoxGrammarTest, GreetsWhenThePortOpens) {
    RecordingHost host;
    kEmulations[static_cast<std::size_t>(RotorEmulation::TrackBox)].greet(host);
    EXPECT_EQ(host.take(), "answer TrackBox >><LF>; answer Select [1-8,S,M]:");
    for (const RotorEmulation other :
         {RotorEmulation::Gs232, RotorEmulation::OrionM2, RotorEmulation::EasyComm,
          RotorEmulation::ProsistelD, RotorEmulation::Dcu1}) {
        EXPECT_EQ(kEmulations[static_cast<std::size_t>(other)].greet, nullptr);
    }
}

TEST(ProsistelGrammarTest, Lines) {
    runCases(RotorEmulation::ProsistelD,
             {
                 {"azimuth query", "A?", "answer <STX>A,?,045<CR>"},
                 {"elevation query", "B?", "answer <STX>B,?,007<CR>"},
                 {"both queries in one line", "A?B?",
                  "answer <STX>A,?,045<CR>; answer <STX>B,?,007<CR>"},
                 {"AG points", "AG123", "idle; az=123; go az"},
                 {"AG reads fixed positions 3 to 5", "AG1234", "idle; az=123; go az"},
                 {"AG977 stops", "AG977", "stop az"},
                 {"AG361 does nothing", "AG361", ""},
             },
             [](RecordingHost& h) {
                 h.bearing = 45;
                 h.el = 7;
             });
}

TEST(Dcu1GrammarTest, Lines) {
    runCases(RotorEmulation::Dcu1,
             {
                 // Four bytes and nothing more, as a DCU-1 reader takes them.
                 {"AI1 answers the antenna azimuth", "AI1;", "as is 045;"},
                 {"AI1 decides alone", "AI1AM1;", "as is 045;"},
                 {"AP1 sets the target without moving", "AP1123;", "az=123"},
                 {"AM1; moves to the target", "AM1;", "idle; go az"},
                 {"AP1 out of range goes on to AM1;", "AP1400AM1;", "idle; go az"},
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
// is the exception: it is the preset, not the rotator.
TEST(EmulationGrammarTest, PositionQueriesGoUnansweredWhileThePositionIsUnknown) {
    const struct {
        RotorEmulation emulation;
        const char* line;
        const char* expected;
        HostSetup setup = nullptr;
    } cases[] = {
        {RotorEmulation::Gs232, "C2", ""},
        {RotorEmulation::Gs232, "C", ""},
        {RotorEmulation::Gs232, "M100", "idle; filter; az=100; go az"},
        {RotorEmulation::Gs232, "C2", "answer +0123+0045",
         [](RecordingHost& h) {
             h.simAz = h.simEl = true;
             h.preAz = "123";
             h.preEl = "45";
         }},
        {RotorEmulation::Gs232, "C2", "", [](RecordingHost& h) { h.simAz = true; }},
        {RotorEmulation::Gs232, "C", "answer +0123",
         [](RecordingHost& h) {
             h.simAz = true;
             h.preAz = "123";
         }},
        {RotorEmulation::OrionM2, "", ""},
        {RotorEmulation::EasyComm, "AZ EL", ""},
        {RotorEmulation::EasyComm, "AZ10.0 EL", "idle; az=10; go az"},
        {RotorEmulation::ProsistelD, "A?B?", ""},
        {RotorEmulation::Dcu1, "AI1;", ""},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        host.known = false;
        if (c.setup) c.setup(host);
        kEmulations[static_cast<std::size_t>(c.emulation)].interpret(c.line, host);
        EXPECT_EQ(host.take(), c.expected)
            << kEmulations[static_cast<std::size_t>(c.emulation)].listCaption << ": \"" << c.line
            << "\"";
    }
}

TEST(Dcu1GrammarTest, AP1RemembersWhatWasAskedFor) {
    RecordingHost host;
    interpretDcu1("AP1123;", host);
    EXPECT_EQ(host.reqAz, 123);
}

TEST(EmulationTableTest, CaptionsAndIndexes) {
    EXPECT_STREQ(kEmulations[4].checkCaption, "ProSisTel \"D\"");
    EXPECT_EQ(std::string(kEmulations[4].checkCaption).size(), 13u);
    EXPECT_STREQ(kEmulations[0].listCaption, "Yaesu GS232A");
    EXPECT_EQ(emulationAt(6), nullptr);
    EXPECT_EQ(emulationAt(-1), nullptr);
    EXPECT_EQ(emulationAt(5), &kEmulations[5]);
}

}  // namespace
}  // namespace kolt
