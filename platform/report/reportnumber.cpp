#include "platform/report/reportnumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace qm {

namespace {

// Rounds the exact decimal text of the value to the given number of decimals, ties to
// even, and returns the result scaled by 10^decimals.
int64_t RoundDecimalEven(double value, int decimals) {
    if (!std::isfinite(value)) return 0;
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return std::llround(value * std::pow(10.0, decimals));
    std::string_view text(buf, size_t(end - buf));
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view frac = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    int64_t result = 0;
    for (char c : whole)
        result = result * 10 + (c - '0');
    for (int i = 0; i < decimals; ++i)
        result = result * 10 + (size_t(i) < frac.size() ? frac[size_t(i)] - '0' : 0);
    const std::string_view rest = size_t(decimals) < frac.size() ? frac.substr(size_t(decimals)) : std::string_view{};
    if (!rest.empty()) {
        const int first = rest.front() - '0';
        const bool beyond = rest.find_first_not_of('0', 1) != std::string_view::npos;
        if (first > 5 || (first == 5 && (beyond || result % 2 != 0))) ++result;
    }
    return negative ? -result : result;
}

} // namespace

int64_t RoundTenthsEven(double value) {
    return RoundDecimalEven(value, 1);
}

int64_t ToHundredths(double value) {
    return RoundDecimalEven(value, 2);
}

int64_t HundredthsToTenthsEven(int64_t hundredths) {
    const int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
    int64_t tenths = magnitude / 10;
    const int64_t rest = magnitude % 10;
    if (rest > 5 || (rest == 5 && tenths % 2 != 0)) ++tenths;
    return hundredths < 0 ? -tenths : tenths;
}

std::string TenthsText(int64_t tenths, int width, char separator) {
    const int64_t magnitude = tenths < 0 ? -tenths : tenths;
    std::string text =
        (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + separator + std::to_string(magnitude % 10);
    if (int(text.size()) < width) text.insert(0, size_t(width) - text.size(), ' ');
    return text;
}

std::string FormatTenths(double value, int width, char separator) {
    return TenthsText(RoundTenthsEven(value), width, separator);
}

std::string thundredthsum::Text() const {
    const int64_t magnitude = hundredths_ < 0 ? -hundredths_ : hundredths_;
    std::string text = (hundredths_ < 0 ? "-" : "") + std::to_string(magnitude / 100);
    const int64_t cents = magnitude % 100;
    if (cents != 0) {
        text += '.';
        text += char('0' + cents / 10);
        if (cents % 10 != 0) text += char('0' + cents % 10);
    }
    return text;
}

} // namespace qm
