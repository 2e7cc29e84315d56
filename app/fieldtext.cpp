/*
 * Converts the text of dialog fields to numbers and back. Both parsers trim spaces and tabs and
 * then require from_chars to use up the whole rest, so "12 " gives 12 but "12a" gives nothing.
 */
#include "app/fieldtext.h"

#include "core/engine.h"
#include "core/numtext.h"

#include <charconv>
#include <cmath>

namespace qm {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<double> ParseDecimalField(std::string_view text) {
    std::string s(TrimBlanks(text));
    if (s.empty()) return std::nullopt;
    // from_chars knows only the point, whatever the locale: with "," as separator, "3,5" is read
    // as "3.5".
    for (char& c : s)
        if (c == Engine().DecimalSeparator) c = '.';
    if (s.front() == '+') s.erase(0, 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars also accepts "inf" and "nan", which the isfinite test turns away.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int32_t> ParseIntField(std::string_view text) {
    std::string_view s = TrimBlanks(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // A number beyond int32_t sets ec, so it gives nothing instead of a clipped value.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::string FormatDecimalField(double value, int decimals) {
    std::string out = DoubleToStrHalfAway(value, 0, decimals);
    for (char& c : out)
        if (c == '.') c = Engine().DecimalSeparator;
    return out;
}

} // namespace qm
