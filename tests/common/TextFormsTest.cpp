// Text from other programs: how the trace keeps it, and the Windows code
// page the single-byte loggers write their names in.

#include "common/TextForms.h"

#include <gtest/gtest.h>

#include <string>

namespace kolt {
namespace {

TEST(TextFormsTest, ReceivedTextIsOneBoundedLine) {
    const struct {
        std::string text;
        std::string traced;
    } cases[] = {
        {"<goazi>90</goazi>", "<goazi>90</goazi>"},
        {"a\r\n12:00:00 -> forged", "a\\r\\n12:00:00 -> forged"},
        {std::string("tab\there, nul\0, bell\x07, del\x7F", 27),
         "tab\\there, nul\\x00, bell\\x07, del\\x7F"},
        // Letters beyond ASCII are kept as they came.
        {"Ñandú", "Ñandú"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tracedText(c.text), c.traced) << c.text;
    EXPECT_EQ(tracedText(std::string(600, 'x')),
              std::string(kTracedTextLimit, 'x') + " ... (600 bytes in all)");
    EXPECT_EQ(tracedText("abc\r\n", 4), "abc\\r ... (5 bytes in all)");
}

TEST(TextFormsTest, NamesInTheWindowsCodePage) {
    const struct {
        std::string utf8;
        std::string windows;
    } cases[] = {
        {"Yagi 20m", "Yagi 20m"},
        {"Ñandú",
         "\xD1"
         "and\xFA"},
        {"Pila €", "Pila \x80"},
        {"„Œ™”", "\x84\x8C\x99\x94"},
        {"ÿ", "\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToWindows1252(c.utf8), c.windows) << c.utf8;
        EXPECT_EQ(windows1252ToUtf8(c.windows), c.utf8) << c.utf8;
    }
    // What the code page lacks goes out as "?"; bytes that are no UTF-8 go
    // as they are; the five bytes the code page leaves undefined come back.
    EXPECT_EQ(utf8ToWindows1252("Ωmega 日"), "?mega ?");
    EXPECT_EQ(utf8ToWindows1252("caf\xE9"), "caf\xE9");
    EXPECT_EQ(utf8ToWindows1252("\xC3"), "\xC3");
    EXPECT_EQ(utf8ToWindows1252(windows1252ToUtf8("\x81\x8D\x8F\x90\x9D")), "\x81\x8D\x8F\x90\x9D");
    EXPECT_EQ(utf8ToWindows1252("😀"), "?");
}

}  // namespace
}  // namespace kolt
