#include "geo/dms.h"

#include "core/angleunits.h"
#include "core/textutil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace qm {

namespace {

constexpr char DegreeSign = '\xB0'; // Windows-1251

// The trimmed text as a decimal number with '.', read as far as it goes; 0 when nothing
// reads, and for "inf" and "nan", which are no angle.
long double ReadNumber(std::string_view text) {
    text = Trim(text, kControlBlanks);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // From a terminated copy: from_chars of a long double reads "inf" and "nan" through
    // strtold, which looks past the end of a text that has no NUL after it.
    const std::string copy(text);
    long double value = 0;
    const auto [ptr, ec] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    if (ec != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

std::string FixedText(float value, int decimals) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

} // namespace

std::string FormatDms(int decimals, double radians) {
    decimals = std::clamp(decimals, 0, 9);
    // No angle at all (a damaged point) is written as 0.
    if (!std::isfinite(radians)) radians = 0;
    long double deg = radians * 180.0L / kPiL;
    const bool negative = deg < 0;
    if (negative) deg = -deg;

    long double d = std::trunc(deg);
    const long double m = (deg - d) * 60;
    long double mi = std::trunc(m);
    const long double s = (m - mi) * 60;

    // Seconds are held as a single for writing; when they round to 60 at the requested decimals
    // they carry into the minutes, and 60 minutes into the degrees.
    std::string sec = FixedText(static_cast<float>(s), decimals);
    if (ReadNumber(sec) >= 60) {
        sec = FixedText(0.0f, decimals);
        mi += 1;
    }
    if (mi >= 60) {
        mi = 0;
        d += 1;
    }

    const size_t secWidth = decimals > 0 ? static_cast<size_t>(decimals) + 3 : 2;
    if (sec.size() < secWidth) sec.insert(0, secWidth - sec.size(), '0');

    // The whole degrees as digits, however many: no integer type holds every finite angle.
    char digits[400]; // a double angle has at most 311 digits of degrees
    std::snprintf(digits, sizeof digits, "%.0Lf", d);
    std::string degText = digits;
    if (negative) degText.insert(0, 1, '-');
    if (degText.size() < 2) degText.insert(0, 2 - degText.size(), ' ');
    std::string minText = std::to_string(static_cast<int>(mi));
    if (minText.size() < 2) minText.insert(0, 1, '0');

    return degText + DegreeSign + minText + '\'' + sec + '"';
}

double DmsToDeg(std::string_view text) {
    text = Trim(text, kControlBlanks);
    size_t sep = text.find(DegreeSign);
    if (sep == std::string_view::npos) sep = text.find(' ');
    const std::string_view degText = sep == std::string_view::npos ? text : text.substr(0, sep);
    const std::string_view rest =
        sep == std::string_view::npos ? std::string_view() : Trim(text.substr(sep + 1), kControlBlanks);

    long double minutes = 0;
    long double seconds = 0;
    const size_t minSep = rest.find('\'');
    if (minSep == std::string_view::npos) {
        minutes = ReadNumber(rest);
    } else {
        minutes = ReadNumber(rest.substr(0, minSep));
        std::string_view secText = Trim(rest.substr(minSep + 1), kControlBlanks);
        secText = secText.substr(0, secText.find('"'));
        seconds = ReadNumber(secText);
    }

    const long double degrees = ReadNumber(degText);
    const bool negative = Trim(degText, kControlBlanks).starts_with('-');
    const long double magnitude = std::fabs(degrees) + minutes / 60 + seconds / 3600;
    return static_cast<double>(negative ? -magnitude : magnitude);
}

double DmsToRad(std::string_view text) {
    return static_cast<double>(DmsToDeg(text) * kRadPerDegreeL);
}

} // namespace qm
