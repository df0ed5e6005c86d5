/*
 * Checks each UnitCodec (single unit, combo unit, KOLT-USB and the remote unit) on two sides: the
 * command text its builders return, and what read() makes of received bytes. read() takes the
 * axis, a receive buffer changed in place, and a UnitReadContext holding the phase, the elevation
 * flag, the firmware number and an optional parameter store, and it appends UnitEvents. Bytes of a
 * reply that is not yet complete stay in the buffer for the next call. describe() turns the events
 * into one line of text and visible() shows control bytes by name, so expectations are plain
 * strings. The last test cuts streams at every offset to show that reading does not depend on how
 * the bytes arrive.
 */
#include "hub/controller/units/UnitCodec.h"

#include <gtest/gtest.h>

#include "hub/controller/units/RemoteUnitCodec.h"
#include "support/VisibleText.h"

#include <string>
#include <vector>

namespace kolt {
namespace {

// Short names for the two axes used throughout the tables.
constexpr UnitAxis kAz = UnitAxis::Azimuth;
constexpr UnitAxis kEl = UnitAxis::Elevation;

// Local framing helper: an STX byte, the body, then CR unless another end is given, which is the
// shape of the single and combo units' frames below.
std::string stx(const std::string& body, const char* end = "\r") {
    return "\x02" + body + end;
}

using test::visible;

std::string axisName(UnitAxis axis) {
    return axis == kAz ? "az" : "el";
}

// The events in a line each: "az 123", "busy el 1", "trace az RXD: >…<".
std::string describe(const std::vector<UnitEvent>& events, bool withTraces = true) {
    std::string out;
    for (const UnitEvent& e : events) {
        std::string line;
        switch (e.kind) {
            case UnitEvent::Kind::Trace:
                // A trace quotes the buffer as it stood, which depends on how the bytes arrived,
                // so the split-stream test leaves traces out.
                if (!withTraces) continue;
                line = "trace " + axisName(e.axis) + " " + visible(e.text);
                break;
            case UnitEvent::Kind::Reply:
                line = "reply";
                break;
            case UnitEvent::Kind::Position:
                line = axisName(e.axis) + " " + std::to_string(e.value);
                break;
            case UnitEvent::Kind::UnreadableAzimuth:
                line = "az unreadable";
                break;
            case UnitEvent::Kind::Busy:
                line = "busy " + axisName(e.axis) + (e.flag ? " 1" : " 0");
                break;
            case UnitEvent::Kind::Identity:
                // The two flags are printed with no space between them, so flags 1 and 1 read as
                // 11.
                line = "identity " + e.text + " " + std::to_string(e.flags[0]) +
                       std::to_string(e.flags[1]);
                break;
            case UnitEvent::Kind::ParametersComplete:
                line = "parameters";
                break;
            case UnitEvent::Kind::Sensor:
                // flag tells whether the first value is present and second is optional; a dash
                // stands for either one missing.
                line = "sensor " + (e.flag ? std::to_string(e.value) : "-") + " " +
                       (e.second ? std::to_string(*e.second) : "-");
                break;
            case UnitEvent::Kind::PasswordPrompt:
                line = "password";
                break;
            case UnitEvent::Kind::ElevationAxis:
                line = e.flag ? "has elevation" : "no elevation";
                break;
            case UnitEvent::Kind::Report:
                line = "report " + std::to_string(e.value) +
                       (e.second ? " " + std::to_string(*e.second) : "");
                break;
            case UnitEvent::Kind::StationStatus:
                // flag separates a station whose port is closed from one that is silent.
                line = std::string(e.flag ? "closed: " : "silent: ") + e.text;
                break;
        }
        // Events are joined with "; ", with nothing before the first.
        out += (out.empty() ? "" : "; ") + line;
    }
    return out;
}

// Single azimuth sends the number and ignores the text, while single elevation sends the text as
// typed (30.5). The second stop argument picks 999 over 977. The combo unit writes the angle times
// ten in four digits, and its frame addresses A for azimuth and B for elevation.
TEST(UnitCodecTest, Commands) {
    const UnitCodec& single = singleUnitCodec();
    const UnitCodec& combo = comboUnitCodec();
    const UnitCodec& kolt = koltUsbCodec();
    const UnitCodec& remote = remoteUnitCodec();
    // KOLT-USB and the remote unit write three-digit M and N lines with CR LF from the number,
    // ignoring the text. KOLT-USB polls vary with the phase, and in Parameters firmware 312 gives
    // FS but 313 gives FI. KOLT-USB has no brake, no frame and no poll on an elevation port; it
    // stops its azimuth with A but its elevation, and any tracker's halt, with S. The remote unit
    // stops each axis alone, with A and E.
    const struct {
        const char* what;
        std::string got;
        std::string expected;
    } cases[] = {
        {"single: azimuth", single.point(kAz, 45, "x"), "G45"},
        {"single: elevation as typed", single.point(kEl, 30, "30.5"), "G30.5"},
        {"single: stops", single.stop(kAz, false) + single.stop(kEl, true), "G977G999"},
        {"single: a tracker's stop", single.halt(kEl, true), "G999"},
        {"single: brake", single.brake(), "G999"},
        {"single: poll", single.poll(kEl, UnitPhase::Normal, 0), "?"},
        {"single: frame", single.frame("G45", kEl), stx("AG45")},
        {"combo: four digits", combo.point(kAz, 45, "") + combo.point(kEl, 5, "5"), "G0450G0050"},
        {"combo: stops", combo.stop(kAz, true) + combo.halt(kEl, false), "G999G977"},
        {"combo: brake", combo.brake(), "G9999"},
        {"combo: addresses", combo.frame("?", kAz) + combo.frame("?", kEl), stx("A?") + stx("B?")},
        {"KOLT-USB: point", kolt.point(kAz, 7, "") + kolt.point(kEl, 45, "45.5"),
         "M007\r\nN045\r\n"},
        {"KOLT-USB: the azimuth stops alone, the elevation with everything",
         kolt.stop(kAz, true) + kolt.stop(kEl, false), "A\r\nS\r\n"},
        {"KOLT-USB: a tracker's stop is the whole stop", kolt.halt(kAz, false), "S\r\n"},
        {"KOLT-USB: no brake", kolt.brake(), ""},
        {"KOLT-USB: polls per phase",
         kolt.poll(kAz, UnitPhase::Identify, 0) + kolt.poll(kAz, UnitPhase::Parameters, 312) +
             kolt.poll(kAz, UnitPhase::Parameters, 313) + kolt.poll(kAz, UnitPhase::Sensor, 0) +
             kolt.poll(kAz, UnitPhase::Normal, 0),
         "O\r\nFS\r\nFI\r\nCB\r\nC2\r\n"},
        {"KOLT-USB: nothing on an elevation port", kolt.poll(kEl, UnitPhase::Normal, 0), ""},
        {"KOLT-USB: no frame", kolt.frame("C2\r\n", kAz), "C2\r\n"},
        {"remote: point", remote.point(kAz, 7, "") + remote.point(kEl, 45, "45.5"),
         "M007\r\nN045\r\n"},
        {"remote: each axis stops alone", remote.stop(kAz, true) + remote.halt(kEl, false),
         "A\r\nE\r\n"},
        {"remote: poll", remote.poll(kAz, UnitPhase::Identify, 0), "C2\r\n"},
    };
    // Compared through visible(), so a mismatch prints CR, LF and STX by name.
    for (const auto& c : cases)
        EXPECT_EQ(visible(c.got), visible(c.expected)) << c.what;
}

// For single and combo: 45 stays, 200 becomes 0, inverted 30 becomes 60 and inverted 200 becomes
// 90; KOLT-USB returns 200 unchanged even when inverted.
TEST(UnitCodecTest, ElevationRules) {
    for (const UnitCodec* c : {&singleUnitCodec(), &comboUnitCodec()}) {
        EXPECT_EQ(c->elevationOf(45, false), 45);
        EXPECT_EQ(c->elevationOf(200, false), 0);
        EXPECT_EQ(c->elevationOf(30, true), 60);
        EXPECT_EQ(c->elevationOf(200, true), 90);
    }
    EXPECT_EQ(koltUsbCodec().elevationOf(200, true), 200);
}

// One read() case: events is the expected describe() text, and left is the visible() form of what
// must stay in the buffer afterwards.
struct ReadCase {
    const char* what;
    const UnitCodec& codec;
    UnitAxis axis;
    UnitReadContext context;
    std::string received;
    std::string events;
    std::string left;
};

// Builds a context with only the phase, the elevation flag and the firmware number set; the rest
// keeps UnitReadContext's defaults.
UnitReadContext phase(UnitPhase p, bool hasElevation = false, int firmware = 0) {
    UnitReadContext c;
    c.phase = p;
    c.hasElevation = hasElevation;
    c.firmwareNumber = firmware;
    return c;
}

// The single azimuth port reads every complete frame and keeps a partial one, and each trace shows
// the buffer from that frame on. Busy comes from the frame's last field (B busy, . idle). An angle
// that is no number gives a reply but no position, and a single elevation of four digits is
// dropped along with its frame.
TEST(UnitCodecTest, Replies) {
    const UnitCodec& single = singleUnitCodec();
    const UnitCodec& combo = comboUnitCodec();
    const UnitCodec& kolt = koltUsbCodec();
    const UnitCodec& remote = remoteUnitCodec();
    const UnitReadContext normal = phase(UnitPhase::Normal);
    // siteOffset 10 is added to remote reports: +0355 reads as 5 (365 wrapped), and the elevation
    // 10 stays.
    UnitReadContext offset10 = normal;
    offset10.siteOffset = 10;
    // KOLT-USB reads a position at its CR, needs both fields (+0123 alone gives nothing), still
    // reports the elevation when the azimuth is unreadable, and skips the banner's lines. The
    // remote unit drops what follows a password prompt, reports no elevation for "Rotor model:
    // Az." and one present for the firmware line, and keeps only the last 64 characters of a line
    // that never ends. The combo unit discards 30 junk bytes ended by CR.
    const ReadCase cases[] = {
        {"single azimuth: turning", single, kAz, normal, stx("A,?,123,B"),
         "trace az RXD: >A,?,123,B<CR><; reply; busy az 1; az 123", ""},
        {"single azimuth: two frames and the start of a third", single, kAz, normal,
         stx("A,?,010,.") + stx("A,?,020,.") +
             "\x02"
             "A,?",
         "trace az RXD: >A,?,010,.<CR><STX>A,?,020,.<CR><STX>A,?<; reply; busy az 0; az 10; "
         "trace az RXD: >A,?,020,.<CR><STX>A,?<; reply; busy az 0; az 20",
         "<STX>A,?"},
        {"single azimuth: no frame end yet", single, kAz, normal,
         "\x02"
         "A,?,123,B..",
         "", "<STX>A,?,123,B.."},
        {"single azimuth: an angle that is no number is passed over", single, kAz, normal,
         stx("A,?,1x3,B") + stx("A,?,020,."),
         "trace az RXD: >A,?,1x3,B<CR><STX>A,?,020,.<CR><; reply; "
         "trace az RXD: >A,?,020,.<CR><; reply; busy az 0; az 20",
         ""},
        {"single azimuth: too short to read", single, kAz, normal, "..." + stx("A,?,1"), "",
         "...<STX>A,?,1<CR>"},
        {"single elevation", single, kEl, normal, stx("A,?,45,."),
         "trace el RXD: ><STX>A,?,45,.<CR><; el 45", ""},
        {"single elevation: junk before", single, kEl, normal, "junk\r" + stx("A,?,5,."),
         "trace el RXD: ><STX>A,?,5,.<CR><; el 5", ""},
        {"single elevation: four digits are none", single, kEl, normal, stx("A,?,1234,."), "", ""},
        {"single elevation: every frame waiting", single, kEl, normal,
         stx("A,?,10,.") + stx("A,?,20,."),
         "trace el RXD: ><STX>A,?,10,.<CR><STX>A,?,20,.<CR><; el 10; "
         "trace el RXD: ><STX>A,?,20,.<CR><; el 20",
         ""},
        {"combo: elevation turning", combo, kAz, normal, stx("B,?,045,B"),
         "trace az RXD: ><STX>B,?,045,B<CR><; trace el RX-El: >45<; el 45; busy el 1", ""},
        {"combo: azimuth", combo, kAz, normal, "xx" + stx("A,?,270,."),
         "trace az RXD: ><STX>A,?,270,.<CR><; trace az RX-Az: >270<; az 270; busy az 0", ""},
        {"combo: a frame not yet whole waits", combo, kAz, normal,
         "\x02"
         "A,?,12",
         "", "<STX>A,?,12"},
        {"combo: a frame too short is passed over", combo, kAz, normal,
         stx("A,?,1") + stx("A,?,100,B"),
         "trace az RXD: ><STX>A,?,100,B<CR><; trace az RX-Az: >100<; az 100; busy az 1", ""},
        {"combo: both axes in one arrival", combo, kAz, normal, stx("A,?,100,.") + stx("B,?,020,."),
         "trace az RXD: ><STX>A,?,100,.<CR><STX>B,?,020,.<CR><; trace az RX-Az: >100<; az 100; "
         "busy az 0; trace az RXD: ><STX>B,?,020,.<CR><; trace el RX-El: >20<; el 20; busy el 0",
         ""},
        {"combo: text that piles up goes", combo, kAz, normal, std::string(30, 'x') + "\r", "", ""},
        {"KOLT-USB: the banner in two parts, first", kolt, kAz, phase(UnitPhase::Identify),
         "ZEB-USB by TOVRA\r\nVer1.3", "", "Ver1.3"},
        {"KOLT-USB: identity", kolt, kAz, phase(UnitPhase::Identify), "..Ver1.3D Firm:11\r\n",
         "identity 1.3D 11", "Ver1.3D Firm:11<CR><LF>"},
        {"KOLT-USB: position", kolt, kAz, normal, "+0123+0045\r\n", "az 123", ""},
        {"KOLT-USB: at its CR, before the LF", kolt, kAz, normal, "+0123+0045\r", "az 123", ""},
        {"KOLT-USB: not yet at its line end", kolt, kAz, normal, "+0123+0045", "", "+0123+0045"},
        {"KOLT-USB: with elevation and the prompt", kolt, kAz, phase(UnitPhase::Normal, true),
         "+0200+0030\r\n?>", "az 200; el 30", "?>"},
        {"KOLT-USB: after the prompt", kolt, kAz, phase(UnitPhase::Normal, true),
         "?>+0201+0031\r\n", "az 201; el 31", ""},
        {"KOLT-USB: an azimuth that is no number", kolt, kAz, phase(UnitPhase::Normal, true),
         "+0x00+0030\r\n", "az unreadable; el 30", ""},
        {"KOLT-USB: the banner's rest is skipped", kolt, kAz, normal,
         "Ver2.3H Firm:10\r\n+0123+0045\r\n", "az 123", ""},
        {"KOLT-USB: a short line holds no position", kolt, kAz, normal, "+0123\r\n+0124+0045\n",
         "az 124", ""},
        {"KOLT-USB: sensor", kolt, kAz, phase(UnitPhase::Sensor), "ADC-B: 512 300\r\n",
         "sensor 512 300", " 300<CR><LF>"},
        {"KOLT-USB: sensor not yet whole", kolt, kAz, phase(UnitPhase::Sensor), "ADC-B: 512", "",
         "ADC-B: 512"},
        {"remote: reports with the site's offset", remote, kAz, offset10,
         "+0355+0010\r\n+0100\r\n+0123", "reply; report 5 10; reply", "<LF>+0123"},
        {"remote: the prompt drops what came with it", remote, kAz, normal,
         "Enter password:\r+0100+0010\r", "reply; password", ""},
        {"remote: model lines and the firmware line", remote, kAz, normal,
         "Rotor model: Az.\rRotor model: KOLT\rVer1.3D Firm:11\r+0100+0010\r",
         "reply; no elevation; reply; reply; has elevation", ""},
        {"remote: a station that cannot reach its rotator says why", remote, kAz, normal,
         "Rotor status: the KOLT-USB port is closed\r\n"
         "Rotor status: the unit on the combo port does not answer\r\n"
         "Rotor status: the remote site is not connected\r\n",
         "reply; closed: the KOLT-USB port is closed; reply; silent: the unit on the combo port "
         "does not answer; reply; closed: the remote site is not connected",
         "<LF>"},
        {"remote: a line that never ends keeps its tail", remote, kAz, normal,
         std::string(2000, 'x'), "", std::string(64, 'x')},
    };
    // A copy of the received text, so each case starts fresh; after read() it must hold exactly
    // left.
    for (const ReadCase& c : cases) {
        std::string rx = c.received;
        std::vector<UnitEvent> events;
        c.codec.read(c.axis, rx, c.context, events);
        EXPECT_EQ(describe(events), c.events) << c.what;
        EXPECT_EQ(visible(rx), c.left) << c.what;
    }
}

// With a parameter store and firmware 313, the KOLT-USB codec reads the older layout; with no
// elevation, Az Retray completes it and yields one parameters event.
TEST(UnitCodecTest, TheOlderParameterReportCompletes) {
    StoredParameters parameters;
    UnitReadContext context = phase(UnitPhase::Parameters, false, 313);
    context.parameters = &parameters;
    std::string rx =
        "Az Min:20\tAz Max:1000\r\nAz Ang:360\tAz Off:0\r\nAz Reso:2\tAz Watch:60\r\n"
        "Az Retray:4\r\n";
    std::vector<UnitEvent> events;
    koltUsbCodec().read(kAz, rx, context, events);
    EXPECT_EQ(describe(events), "parameters");
    EXPECT_EQ(parameters.azimuth.maximum, 1000);
    EXPECT_EQ(parameters.azimuth.retries, 4);
    // Without a place for the parameters nothing is read.
    context.parameters = nullptr;
    std::string again = "Az Retray:4\r\n";
    events.clear();
    koltUsbCodec().read(kAz, again, context, events);
    EXPECT_TRUE(events.empty());
}

// What a port delivers in pieces of any size reads as it does whole, and
// each reply is read as soon as its last byte is there: a captured stream,
// after a junk prefix, is cut at every offset into two arrivals, each read
// once as the link reads an arrival. After the first, exactly the replies
// it completed have come out.
TEST(UnitCodecTest, AStreamSplitAnywhereReadsEachReplyWhenItEnds) {
    // One reply's bytes, and the events its final byte brings out, traces left aside.
    struct Reply {
        std::string bytes;
        std::string events;  // what its last byte brings out
    };
    // For KOLT-USB the CR ends a position, so each following LF belongs to the next reply; the
    // banner and the final LF bring out nothing, and junk before the first frame must never yield
    // an event.
    const struct {
        const char* what;
        const UnitCodec& codec;
        UnitAxis axis;
        UnitReadContext context;
        std::vector<Reply> replies;
    } streams[] = {
        {"single azimuth",
         singleUnitCodec(),
         kAz,
         phase(UnitPhase::Normal),
         {{"\x01zz" + stx("A,?,010,B"), "reply; busy az 1; az 10"},
          {stx("A,?,020,B"), "reply; busy az 1; az 20"},
          {stx("A,?,030,."), "reply; busy az 0; az 30"}}},
        {"single elevation",
         singleUnitCodec(),
         kEl,
         phase(UnitPhase::Normal),
         {{"junk\r" + stx("A,?,10,."), "el 10"}, {stx("A,?,25,."), "el 25"}}},
        {"combo",
         comboUnitCodec(),
         kAz,
         phase(UnitPhase::Normal),
         {{"zz" + stx("A,?,100,B"), "az 100; busy az 1"},
          {stx("B,?,020,B"), "el 20; busy el 1"},
          {stx("A,?,110,."), "az 110; busy az 0"}}},
        {"KOLT-USB",
         koltUsbCodec(),
         kAz,
         phase(UnitPhase::Normal, true),
         {{"ZEB-USB by TOVRA\r\n", ""},
          {"+0123+0045\r", "az 123; el 45"},
          {"\n?>+0124+0046\r", "az 124; el 46"},
          {"\n?>+0125+0047\r", "az 125; el 47"},
          {"\n", ""}}},
    };
    // Joins two event lists, leaving out an empty side so no stray separator appears.
    const auto join = [](std::string a, const std::string& b) {
        return b.empty() ? a : a.empty() ? b : a + "; " + b;
    };
    for (const auto& s : streams) {
        std::string stream;
        std::string all;
        for (const Reply& r : s.replies) {
            stream += r.bytes;
            all = join(all, r.events);
        }
        // Every cut leaves at least one byte in each arrival.
        for (std::size_t cut = 1; cut < stream.size(); ++cut) {
            std::string rx = stream.substr(0, cut);
            std::vector<UnitEvent> events;
            s.codec.read(s.axis, rx, s.context, events);
            std::string completed;
            std::size_t end = 0;
            for (const Reply& r : s.replies) {
                end += r.bytes.size();
                // A reply counts as done only when its last byte lies within the first arrival,
                // that is, when end <= cut.
                if (end <= cut) completed = join(completed, r.events);
            }
            EXPECT_EQ(describe(events, false), completed) << s.what << ", first arrival " << cut;
            // The rest is appended to what the first read left, so the codec must have kept every
            // unfinished byte.
            rx += stream.substr(cut);
            // events is not cleared, so after the second read the whole list must equal all of the
            // stream's events, in order.
            s.codec.read(s.axis, rx, s.context, events);
            EXPECT_EQ(describe(events, false), all) << s.what << ", cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace kolt
