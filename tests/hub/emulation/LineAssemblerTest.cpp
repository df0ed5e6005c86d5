/*
 * Tests the line assembler by feeding it one byte at a time, as a serial stream would arrive, and
 * recording every call it makes on a sink. Each kind of output goes to its own vector: lines,
 * answers, and the monitor, window and file texts. The tests then compare those vectors. The cases
 * cover CR and LF line ends, control bytes, the 80-character limit, a flood with no line ends, the
 * semicolon ending used when the dcu1 flag is set, and bytes above 127.
 */
#include "hub/emulation/LineAssembler.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolt {
namespace {

// Both monitor and monitorOnly append to monitorLines, so a test cannot tell them apart. Each
// vector keeps its texts in the order they arrived.
class RecordingSink : public LineSink {
  public:
    void monitor(std::string_view t) override { monitorLines.emplace_back(t); }
    void monitorOnly(std::string_view t) override { monitorLines.emplace_back(t); }
    void traceWindow(std::string_view t) override { windowLines.emplace_back(t); }
    void traceFile(std::string_view t) override { fileLines.emplace_back(t); }
    void line(const std::string& t) override { lines.push_back(t); }
    void answer(const std::string& t) override { answers.push_back(t); }

    std::vector<std::string> monitorLines, windowLines, fileLines, lines, answers;
};

// The same dcu1 value goes with every byte, so switching mode in the middle of a stream takes a
// second call with the other value.
void feed(LineAssembler& a, const std::string& bytes, RecordingSink& sink, bool dcu1 = false) {
    for (const char c : bytes)
        a.accept(static_cast<std::uint8_t>(c), dcu1, sink);
}

TEST(LineAssemblerTest, CrOrLfEndsALineInUpperCase) {
    LineAssembler a;
    RecordingSink sink;
    feed(a, "w123 045\r\nc2\n", sink);
    // CR LF gives two lines, the second empty.
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"W123 045", "", "C2"}));
    // The file has each character as it came, then the line; the monitor
    // one line per command.
    ASSERT_GE(sink.fileLines.size(), 9u);
    EXPECT_EQ(sink.fileLines[0], "w");
    // "w123 045" has eight characters, so they fill file entries 0 to 7, with the last '5' at 7,
    // and the assembled line follows at index 8.
    EXPECT_EQ(sink.fileLines[7], "5");
    EXPECT_EQ(sink.fileLines[8], "RXD: w123 045");
    EXPECT_EQ(sink.windowLines.front(), "RX: w123 045<ENTER>");
    EXPECT_EQ(sink.monitorLines, (std::vector<std::string>{"RX: w123 045", "RX: c2"}));
    EXPECT_TRUE(a.pending().empty());
}

TEST(LineAssemblerTest, ControlBytesAreShownAndLeftOut) {
    LineAssembler a;
    RecordingSink sink;
    feed(a,
         "\x02"
         "A?\x1b\r",
         sink);
    EXPECT_EQ(sink.lines, std::vector<std::string>{"A?"});
    EXPECT_EQ(sink.monitorLines, (std::vector<std::string>{" RX: <------ Hex:0x2 --->\r\n",
                                                           "RX: A?",
                                                           " RX: <------ Hex:0x1B --->\r\n"}));
    EXPECT_EQ(sink.windowLines[1], "RX: <------ Hex:0x1B --->\r\n");
}

TEST(LineAssemblerTest, EightyOneCharactersAnswerErrorAndStartAgain) {
    LineAssembler a;
    RecordingSink sink;
    // 80 bytes still fit and wait in pending; only the 81st is refused.
    feed(a, std::string(80, 'x'), sink);
    EXPECT_TRUE(sink.answers.empty());
    EXPECT_EQ(a.pending().size(), 80u);
    feed(a, "x", sink);
    // One refusal gives one Error answer and empties the buffer, so the following "C2" starts
    // clean.
    EXPECT_EQ(sink.answers, std::vector<std::string>{"Error\r"});
    EXPECT_TRUE(a.pending().empty());
    feed(a, "C2\r", sink);
    EXPECT_EQ(sink.lines, std::vector<std::string>{"C2"});
}

TEST(LineAssemblerTest, AFloodWithoutLineEndsStaysBounded) {
    LineAssembler a;
    RecordingSink sink;
    feed(a, std::string(100000, '7'), sink);
    EXPECT_LE(a.pending().size(), LineAssembler::kMaxLine);
    // Every 81 bytes make one refused line. 100000 / 81 is 1234 answers, and the 46 bytes left
    // over stay pending, under kMaxLine.
    EXPECT_EQ(sink.answers.size(), 100000u / 81u);
    EXPECT_TRUE(sink.lines.empty());
    // So is what waits for the monitor: one line per refused line.
    EXPECT_EQ(sink.monitorLines.size(), sink.answers.size());
    // Each entry is the 4-character "RX: " prefix plus the kMaxLine + 1 characters of the refused
    // line, so the monitor cannot grow without bound either.
    for (const std::string& shown : sink.monitorLines)
        EXPECT_EQ(shown.size(), 4 + LineAssembler::kMaxLine + 1);
}

TEST(LineAssemblerTest, Dcu1LinesEndAtTheSemicolonAndKeepTheirCase) {
    LineAssembler a;
    RecordingSink sink;
    feed(a, "ap1123;AM1;AI1", sink, true);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"ap1123;", "AM1;"}));
    EXPECT_EQ(sink.monitorLines, (std::vector<std::string>{"RX: ap1123;", "RX: AM1;"}));
    // With no line end or semicolon after it, the last command waits in pending until the CR below
    // ends it.
    EXPECT_EQ(a.pending(), "AI1");
    feed(a, "\r", sink, true);
    EXPECT_EQ(sink.lines.back(), "AI1");
    // Other emulations take the semicolon as a character.
    LineAssembler b;
    RecordingSink other;
    feed(b, "ai1;\r", other);
    EXPECT_EQ(other.lines, std::vector<std::string>{"AI1;"});
}

TEST(LineAssemblerTest, BytesAboveAsciiJoinTheLineAndShowAsLatin1) {
    LineAssembler a;
    RecordingSink sink;
    // 0xB0 joins the line as one raw byte, while the monitor gets its UTF-8 form, the two bytes
    // 0xC2 0xB0.
    feed(a, "\xb0\r", sink);
    EXPECT_EQ(sink.lines, std::vector<std::string>{"\xb0"});
    EXPECT_EQ(sink.monitorLines, std::vector<std::string>{"RX: \xc2\xb0"});
}

}  // namespace
}  // namespace kolt
