/*
 * Rounds doubles by way of their decimal text and from there on works in whole tenths or
 * hundredths, so sums and divisions are integer arithmetic. The text functions put the decimal
 * point back at the very end.
 */
#include "platform/report/reportnumber.h"

#include "core/numtext.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>

namespace qm {

namespace {

// Negating as unsigned also covers the smallest int64_t, whose magnitude does not fit the signed
// type.
uint64_t Magnitude(int64_t v) {
    return v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
}

} // namespace

int64_t RoundDecimal(double value, int decimals) {
    if (!std::isfinite(value)) return 0;
    std::string digits = DoubleToStrHalfAway(value, 0, decimals);
    // Dropping the point leaves whole units of the last decimal: 5.05 to one decimal reads 5.1 and
    // becomes 51.
    std::erase(digits, '.');
    int64_t result = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    // A value too large for int64_t is held at the limit of its sign.
    if (ec == std::errc::result_out_of_range)
        return value < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return result;
}

int64_t RoundTenths(double value) {
    return RoundDecimal(value, 1);
}

int64_t ToHundredths(double value) {
    return RoundDecimal(value, 2);
}

int64_t DivideRounded(int64_t num, int64_t den) {
    assert(den != 0);
    const uint64_t n = Magnitude(num), d = Magnitude(den);
    uint64_t q = n / d;
    const uint64_t r = n % d;
    // The same as 2 * r >= d, but without overflow: 25 / 10 leaves 5 >= 5 and gives 3, 24 / 10
    // leaves 4 >= 6 and stays 2. The sign returns afterwards, so -25 / 10 gives -3.
    if (r >= d - r) ++q;
    return (num < 0) != (den < 0) ? -int64_t(q) : int64_t(q);
}

int64_t HundredthsToTenths(int64_t hundredths) {
    return DivideRounded(hundredths, 10);
}

std::string TenthsText(int64_t tenths, int width, char separator) {
    const uint64_t magnitude = Magnitude(tenths);
    // The sign is written separately because the whole part may be 0: -5 tenths must read -0.5.
    std::string text =
        (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + separator + std::to_string(magnitude % 10);
    if (int(text.size()) < width) text.insert(0, size_t(width) - text.size(), ' ');
    return text;
}

std::string FormatTenths(double value, int width, char separator) {
    return TenthsText(RoundTenths(value), width, separator);
}

std::string thundredthsum::Text() const {
    const uint64_t magnitude = Magnitude(hundredths_);
    std::string text = (hundredths_ < 0 ? "-" : "") + std::to_string(magnitude / 100);
    const uint64_t cents = magnitude % 100;
    // Trailing zeros are left out: 1200 gives 12, -310 gives -3.1, and 1205 keeps its inner zero
    // as 12.05.
    if (cents != 0) {
        text += '.';
        text += char('0' + cents / 10);
        if (cents % 10 != 0) text += char('0' + cents % 10);
    }
    return text;
}

} // namespace qm
