/*
 * Table-driven checks of the helpers that parse, round, range-check and format numbers. Each
 * failing row prints its input so it can be told apart.
 */
#include "common/NumericText.h"

#include <gtest/gtest.h>

#include "common/Angles.h"

namespace kolt {
namespace {

// Inner blanks are skipped, so "123 04" reads as 12304. "d" counts as an exponent letter like "E",
// so "2d2" is 200. An exponent with no digits, as in "1e" or "1e+", is dropped. "1e999" overflows
// and clamps to the largest double rather than infinity.
TEST(NumericTextTest, ReadNumberIgnoresBlanksAndStopsAtTheFirstOtherCharacter) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"123", 123},
        {"123_", 123},
        {"045", 45},
        {"123 04", 12304},
        {" 1 2 . 5 ", 12.5},
        {"", 0},
        {"abc", 0},
        {"-7", -7},
        {"+3.25x", 3.25},
        {"1.2.3", 1.2},
        {".5", 0.5},
        {"1E3", 1000},
        {"2d2", 200},
        {"1e", 1},
        {"1e+", 1},
        {"3E-1", 0.3},
        {"-", 0},
        {"12\r", 12},
        {"\t9\n9", 99},
        {"1e999", 1.7976931348623157e308},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(readNumber(c.text), c.value) << '"' << c.text << '"';
}

// Unlike readNumber, a blank ends the number, so "1 2" is 1, and no exponent is read, so "1E3" is
// 1.
TEST(NumericTextTest, LeadingNumberSkipsOnlyLeadingBlanks) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {" 70", 70}, {"\t-12.5kg", -12.5}, {"1 2", 1},     {"", 0},
        {"x1", 0},   {"1E3", 1},           {"3.5.1", 3.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

// Halves go to the even neighbour for both signs, so -0.5 goes to 0 and 359.5 to 360.
TEST(NumericTextTest, RoundsHalvesToTheEvenNeighbour) {
    struct Case {
        double in;
        double out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {359.5, 360}, {0.49, 0}, {1.51, 2}, {-0.5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

// The range is checked after rounding: 32767.4 rounds to 32767 and fits, while 32767.5 goes
// half-even past the 16-bit limit and gives no value.
TEST(NumericTextTest, WholeNumbersFitTheirFieldOrFail) {
    EXPECT_EQ(toWholeInt16(32767.4), 32767);
    EXPECT_EQ(toWholeInt16(-32768), -32768);
    EXPECT_FALSE(toWholeInt16(32767.5));  // rounds to 32768
    EXPECT_FALSE(toWholeInt16(1e308));
    EXPECT_EQ(toWholeInt32(70000), 70000);
    EXPECT_FALSE(toWholeInt32(3e9));
}

// Blanks around the number are allowed, but a second number or a letter is not, and a lone "." has
// no digit.
TEST(NumericTextTest, NumericTextIsOneWholeNumber) {
    for (const char* yes : {"5", " 5 ", "-3", "2.5", "1E2"})
        EXPECT_TRUE(isNumericText(yes)) << yes;
    for (const char* no : {"", " ", "5x", "x5", "5 5x", "."})
        EXPECT_FALSE(isNumericText(no)) << no;
}

// Negative zero is written without its sign.
TEST(NumericTextTest, PlainNumberTextHasNoTrailingZeros) {
    EXPECT_EQ(plainNumberText(123.0), "123");
    EXPECT_EQ(plainNumberText(123.4), "123.4");
    EXPECT_EQ(plainNumberText(-0.0), "0");
    EXPECT_EQ(plainNumberText(-45.25), "-45.25");
}

// wrapBearing brings any whole degree into 0..359; for example, -1085 + 4*360 = 355. threeDigits
// pads to three digits after the sign and never cuts. toInt16 clamps to the 16-bit range.
TEST(AnglesTest, WrapsBearingsAndWritesThreeDigits) {
    EXPECT_EQ(wrapBearing(370), 10);
    EXPECT_EQ(wrapBearing(-5), 355);
    EXPECT_EQ(wrapBearing(359), 359);
    EXPECT_EQ(wrapBearing(360), 0);
    EXPECT_EQ(wrapBearing(730), 10);  // however far out
    EXPECT_EQ(wrapBearing(-1085), 355);
    EXPECT_EQ(threeDigits(0), "000");
    EXPECT_EQ(threeDigits(45), "045");
    EXPECT_EQ(threeDigits(270), "270");
    EXPECT_EQ(threeDigits(1234), "1234");
    EXPECT_EQ(threeDigits(-5), "-005");
    EXPECT_EQ(toInt16(40000), 32767);
    EXPECT_EQ(toInt16(-40000), -32768);
}

}  // namespace
}  // namespace kolt
