#include "hub/loggers/LoggerDatagrams.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "common/CommandText.h"
#include "common/NumericText.h"

namespace kolt {

namespace {

// A datagram's number rounded as the loggers' numbers are; nothing when it
// does not fit 16 bits.
// Text without a digit is no number, never 0.
std::optional<std::int16_t> wholeNumber(std::string_view text) {
    if (std::isnan(readNumberOrNaN(text))) return std::nullopt;
    return toWholeInt16(leadingNumber(text));
}

bool fits16(long value) {
    return value >= std::numeric_limits<std::int16_t>::min() &&
           value <= std::numeric_limits<std::int16_t>::max();
}

// A decimal number and nothing else ("120", "122.5", "-4"); rounded, and
// only when it fits 16 bits.
std::optional<std::int16_t> strictWholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return toWholeInt16(value);
}

}  // namespace

std::optional<std::string_view> loggerElement(std::string_view datagram, std::string_view open,
                                              std::string_view close, bool emptyCounts) {
    const std::size_t tag = datagram.find(open);
    if (tag == std::string_view::npos) return std::nullopt;
    const std::size_t start = tag + open.size();
    const std::size_t end = datagram.find(close, start);
    if (end == std::string_view::npos || (end == start && !emptyCounts)) return std::nullopt;
    return datagram.substr(start, end - start);
}

std::optional<std::size_t> bandOfKilohertz(double kilohertz) {
    static constexpr struct {
        double from;
        double to;
    } kRanges[kLoggerBandCount] = {{28000, 29999}, {21000, 21499}, {14000, 14499},
                                   {7000, 7299},   {3000, 3999},   {1000, 1999}};
    const double khz = roundHalfEven(kilohertz);
    for (std::size_t band = 0; band < kLoggerBandCount; ++band) {
        if (khz >= kRanges[band].from && khz <= kRanges[band].to) return band;
    }
    return std::nullopt;
}

N1mmDatagram readN1mmDatagram(std::string_view datagram) {
    N1mmDatagram d;
    // An empty stop is a stop too: stopping is harmless.
    d.stop = loggerElement(datagram, "<stop>", "</stop>", true).has_value() ||
             datagram.find("<stop/>") != std::string_view::npos ||
             datagram.find("<stop />") != std::string_view::npos;
    d.rotor = loggerElement(datagram, "<rotor>", "</rotor>", true);
    if (const auto both = loggerElement(datagram, "<bidirectional>", "</bidirectional>"))
        d.bidirectional = leadingNumber(*both) == 1;
    bool fits = true;
    if (const auto freq = loggerElement(datagram, "<freqband>", "</freqband>")) {
        const double megahertz = leadingNumber(*freq);
        // The band is found in kilohertz, which must fit 16 bits too: from
        // 33 MHz on there is no turn.
        fits = toWholeInt16(megahertz * 1000).has_value();
        if (megahertz != 0) d.kilohertz = megahertz * 1000;
    }
    const auto goazi = loggerElement(datagram, "<goazi>", "</goazi>");
    if (!goazi) return d;
    const auto azimuth = wholeNumber(*goazi);
    std::optional<std::int16_t> offset = std::int16_t{0};
    if (const auto text = loggerElement(datagram, "<offset>", "</offset>"))
        offset = wholeNumber(*text);
    if (!fits) return d;
    const double refused = std::nan("");
    if (!azimuth || !offset) {
        d.azimuth = refused;
        return d;
    }
    long sum = long{*azimuth} + long{*offset};
    if (!fits16(sum)) {
        d.azimuth = refused;
        return d;
    }
    // Only a sum beyond a whole turn comes back into it; one of 360 or less,
    // negative ones too, goes to the pointing as it is.
    if (sum > 360) sum %= 360;
    d.azimuth = static_cast<double>(sum);
    return d;
}

DxlogDatagram readDxlogDatagram(std::string_view datagram) {
    DxlogDatagram d;
    d.rotor = loggerElement(datagram, "<ROTOR>", "</ROTOR>", true);
    bool emptyAzimuth = false;
    if (loggerElement(datagram, "<TOVRA>", "</TOVRA>")) {
        // An empty element, or one of blanks, is DXLog's stop.
        if (const auto value = loggerElement(datagram, "<AZIMUTH>", "</AZIMUTH>", true)) {
            const std::string_view text = trimmedText(*value);
            if (text.empty()) {
                emptyAzimuth = true;
            } else {
                const auto azimuth = strictWholeNumber(text);
                d.azimuth = azimuth ? static_cast<double>(*azimuth) : std::nan("");
            }
        }
    }
    d.stop = loggerElement(datagram, "<STOP>", "</STOP>", true).has_value() || emptyAzimuth;
    return d;
}

bool isDxlogDatagram(std::string_view datagram) {
    for (const std::string_view tag : {"<TOVRA>", "<AZIMUTH>", "<STOP>"}) {
        if (datagram.find(tag) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace kolt
