#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kolt {

// The bands the loggers' dialogs offer, in their order (index 0 is 10 m).
inline constexpr std::size_t kLoggerBandCount = 6;
inline constexpr std::array<const char*, kLoggerBandCount> kLoggerBandCaptions = {
    "10m", "15m", "20m", "40m", "80m", "160m"};

// The value of the first element <tag>…</tag> of a datagram, tags matched
// case-sensitively, the closing tag searched from the value's start. It
// counts only with at least one character, unless an empty value is asked
// for too.
std::optional<std::string_view> loggerElement(std::string_view datagram, std::string_view open,
                                              std::string_view close, bool emptyCounts = false);

// The band (index into kLoggerBandCaptions) of a frequency in kilohertz;
// nothing outside the amateur bands the loggers name.
std::optional<std::size_t> bandOfKilohertz(double kilohertz);

// What an N1MM rotor datagram asks for.
struct N1mmDatagram {
    // A turn to this azimuth, the offset added; nothing without <goazi>, or
    // when the frequency in kilohertz does not fit 16 bits. NaN when the
    // azimuth or the offset is no number or does not fit 16 bits: the
    // pointing refuses it and says so, it never turns north.
    std::optional<double> azimuth;
    // The frequency of <freqband> (megahertz, with its decimals: 3.5 is
    // 80 m), in kilohertz; missing or 0 counts as 14 MHz.
    double kilohertz = 14000;
    // <stop>, with content or empty, or <stop/>.
    bool stop = false;
    // <bidirectional>1</bidirectional>: the antenna's either end will do.
    bool bidirectional = false;
    // The rotor the datagram is for, as <rotor> names it.
    std::optional<std::string_view> rotor;
};
N1mmDatagram readN1mmDatagram(std::string_view datagram);

// What a DXLog rotor datagram asks for: a turn, then a stop. An empty
// AZIMUTH element is a stop too.
struct DxlogDatagram {
    // NaN when the element holds text that is no whole number of 16 bits.
    std::optional<double> azimuth;
    bool stop = false;
    // The rotor the datagram is for, where <ROTOR> names it.
    std::optional<std::string_view> rotor;
};
DxlogDatagram readDxlogDatagram(std::string_view datagram);

// Whether a datagram is DXLog's: its tags are upper case, N1MM's lower, so
// one port may carry both.
bool isDxlogDatagram(std::string_view datagram);

}  // namespace kolt
