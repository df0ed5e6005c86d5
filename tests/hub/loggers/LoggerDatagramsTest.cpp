// The contest loggers' datagrams as N1MM and DXLog send them: what each asks
// the rotator to do.

#include "hub/loggers/LoggerDatagrams.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>

namespace kolt {
namespace {

std::string n1mm(const std::string& body) {
    return "<N1MMRotor>" + body + "</N1MMRotor>";
}

// A turn the pointing is to refuse, in the tables below.
constexpr int kRefused = -99999;

// The turn a datagram asks for as the tables write it.
std::optional<int> asked(const std::optional<double>& azimuth) {
    if (!azimuth) return std::nullopt;
    return std::isnan(*azimuth) ? kRefused : static_cast<int>(*azimuth);
}

TEST(LoggerDatagramsTest, N1mmTurnsAndStops) {
    const struct {
        std::string datagram;
        std::optional<int> azimuth;
        double kilohertz;
        bool stop;
    } cases[] = {
        // N1MM's own forms.
        {n1mm("<rotor>rotor name</rotor><goazi>55.0</goazi><offset>0.0</offset>"
              "<bidirectional>0</bidirectional><freqband>14</freqband>"),
         55, 14000, false},
        {n1mm("<stop><rotor>YaesuCom9</rotor><freqband>21.0</freqband></stop>"), std::nullopt,
         21000, true},
        // No frequency, or 0: 14 MHz.
        {n1mm("<goazi>90</goazi>"), 90, 14000, false},
        {n1mm("<goazi>90</goazi><freqband>0</freqband>"), 90, 14000, false},
        // The frequency keeps its decimals: 80 m and 160 m are reachable.
        {n1mm("<goazi>90</goazi><freqband>3.5</freqband>"), 90, 3500, false},
        {n1mm("<goazi>90</goazi><freqband>1.8</freqband>"), 90, 1800, false},
        // The offset, and the whole turn taken off only beyond 360.
        {n1mm("<goazi>350</goazi><offset>20</offset>"), 10, 14000, false},
        {n1mm("<goazi>340</goazi><offset>20</offset>"), 360, 14000, false},
        {n1mm("<goazi>10</goazi><offset>-20</offset>"), -10, 14000, false},
        // Halves to the even neighbour; text that is no number is refused,
        // never north.
        {n1mm("<goazi>123.5</goazi>"), 124, 14000, false},
        {n1mm("<goazi>122.5</goazi>"), 122, 14000, false},
        {n1mm("<goazi>north</goazi>"), kRefused, 14000, false},
        {n1mm("<goazi>90</goazi><offset>east</offset>"), kRefused, 14000, false},
        // Tags are case-sensitive, an empty goazi does not count; an empty
        // stop, in either form, does: a stop is harmless.
        {n1mm("<GOAZI>90</GOAZI>"), std::nullopt, 14000, false},
        {n1mm("<goazi></goazi><stop></stop>"), std::nullopt, 14000, true},
        {n1mm("<stop/>"), std::nullopt, 14000, true},
        {n1mm("<rotor>Yagi</rotor><stop />"), std::nullopt, 14000, true},
        {n1mm("<STOP/>"), std::nullopt, 14000, false},
        {n1mm("<stop>1</stop><goazi>30</goazi>"), 30, 14000, true},
        // An azimuth beyond 16 bits is refused; a frequency beyond them
        // turns nothing.
        {n1mm("<goazi>40000</goazi>"), kRefused, 14000, false},
        {n1mm("<goazi>30000</goazi><offset>30000</offset>"), kRefused, 14000, false},
        {n1mm("<goazi>30</goazi><freqband>40000</freqband>"), std::nullopt, 40000000, false},
        {n1mm("<goazi>30</goazi><freqband>50</freqband>"), std::nullopt, 50000, false},
        {n1mm("<goazi>30</goazi><freqband>32.5</freqband>"), 30, 32500, false},
        {"", std::nullopt, 14000, false},
    };
    for (const auto& c : cases) {
        const N1mmDatagram d = readN1mmDatagram(c.datagram);
        EXPECT_EQ(asked(d.azimuth), c.azimuth) << c.datagram;
        EXPECT_EQ(d.kilohertz, c.kilohertz) << c.datagram;
        EXPECT_EQ(d.stop, c.stop) << c.datagram;
    }
}

TEST(LoggerDatagramsTest, N1mmNamesItsRotorAndMayTakeEitherEnd) {
    const struct {
        std::string datagram;
        std::optional<std::string_view> rotor;
        bool bidirectional;
    } cases[] = {
        {n1mm("<rotor>rotor name</rotor><goazi>55.0</goazi><offset>0.0</offset>"
              "<bidirectional>1</bidirectional><freqband>14</freqband>"),
         "rotor name", true},
        {n1mm("<stop><rotor> Yagi </rotor><freqband>21.0</freqband></stop>"), " Yagi ", false},
        {n1mm("<rotor></rotor><goazi>55</goazi><bidirectional>0</bidirectional>"), "", false},
        {n1mm("<goazi>55</goazi><bidirectional>2</bidirectional>"), std::nullopt, false},
        {n1mm("<goazi>55</goazi><bidirectional></bidirectional>"), std::nullopt, false},
    };
    for (const auto& c : cases) {
        const N1mmDatagram d = readN1mmDatagram(c.datagram);
        EXPECT_EQ(d.rotor, c.rotor) << c.datagram;
        EXPECT_EQ(d.bidirectional, c.bidirectional) << c.datagram;
    }
    EXPECT_EQ(
        readDxlogDatagram("<TOVRA><ROTOR>Tribander</ROTOR><AZIMUTH>45</AZIMUTH></TOVRA>").rotor,
        std::optional<std::string_view>("Tribander"));
    EXPECT_EQ(readDxlogDatagram("<TOVRA><AZIMUTH>45</AZIMUTH></TOVRA>").rotor, std::nullopt);
}

// One port may carry both loggers: their tags tell them apart.
TEST(LoggerDatagramsTest, TheTwoFormatsAreNotTakenForEachOther) {
    for (const char* d : {"<TOVRA><AZIMUTH>45</AZIMUTH></TOVRA>", "<STOP></STOP>",
                          "<?xml version=\"1.0\"?><TOVRA><STOP>1</STOP></TOVRA>"})
        EXPECT_TRUE(isDxlogDatagram(d)) << d;
    for (const char* d : {"<N1MMRotor><goazi>45</goazi></N1MMRotor>", "<stop/>",
                          "<N1MMRotor><stop><rotor>A</rotor></stop></N1MMRotor>", ""})
        EXPECT_FALSE(isDxlogDatagram(d)) << d;
}

TEST(LoggerDatagramsTest, TheBandsOfTheFrequencies) {
    const struct {
        double kilohertz;
        std::optional<std::size_t> band;
    } cases[] = {
        {28000, 0},
        {29999, 0},
        {28500, 0},
        {21000, 1},
        {21499, 1},
        {21500, std::nullopt},
        {14000, 2},
        {14350, 2},
        {7000, 3},
        {7299, 3},
        {3500, 4},
        {3000, 4},
        {1800, 5},
        {1999, 5},
        {2000, std::nullopt},
        {4000, std::nullopt},
        {50000, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bandOfKilohertz(c.kilohertz), c.band) << c.kilohertz;
}

TEST(LoggerDatagramsTest, DxlogTurnsAndStops) {
    const struct {
        const char* datagram;
        std::optional<int> azimuth;
        bool stop;
    } cases[] = {
        {"<TOVRA><AZIMUTH>45</AZIMUTH><BAND>20</BAND></TOVRA>", 45, false},
        {"<TOVRA><AZIMUTH> 120 </AZIMUTH></TOVRA>", 120, false},
        {"<TOVRA><AZIMUTH>122.5</AZIMUTH></TOVRA>", 122, false},
        // An empty azimuth is a stop.
        {"<TOVRA><AZIMUTH></AZIMUTH></TOVRA>", std::nullopt, true},
        {"<TOVRA><AZIMUTH>  </AZIMUTH></TOVRA>", std::nullopt, true},
        // A stop, empty or not, with or without the root; a turn before it.
        {"<STOP></STOP>", std::nullopt, true},
        {"<TOVRA><STOP>1</STOP></TOVRA>", std::nullopt, true},
        {"<TOVRA><AZIMUTH>200</AZIMUTH><STOP></STOP></TOVRA>", 200, true},
        // What does not convert is refused.
        {"<TOVRA><AZIMUTH>north</AZIMUTH></TOVRA>", kRefused, false},
        {"<TOVRA><AZIMUTH>12x</AZIMUTH></TOVRA>", kRefused, false},
        {"<TOVRA><AZIMUTH>99999</AZIMUTH></TOVRA>", kRefused, false},
        {"<TOVRA></TOVRA>", std::nullopt, false},
        // Outside the root the azimuth is not read; lower case is not DXLog's.
        {"<AZIMUTH>45</AZIMUTH>", std::nullopt, false},
        {"<tovra><azimuth>45</azimuth></tovra>", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const DxlogDatagram d = readDxlogDatagram(c.datagram);
        EXPECT_EQ(asked(d.azimuth), c.azimuth) << c.datagram;
        EXPECT_EQ(d.stop, c.stop) << c.datagram;
    }
}

}  // namespace
}  // namespace kolt
