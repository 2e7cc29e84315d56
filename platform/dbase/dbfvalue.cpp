#include "platform/dbase/dbfvalue.h"

#include "core/numtext.h"
#include "core/textutil.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qm {

static bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsValidDbfDate(const DbfDate& date) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1) return false;
    int days = kDays[date.month - 1];
    if (date.month == 2 && IsLeapYear(date.year)) days = 29;
    return date.day <= days;
}

std::string_view DbfTrimRight(std::string_view raw) {
    // Every text column of every row read passes here: a plain loop, not a search of the
    // set of blanks for each character.
    size_t n = raw.size();
    while (n > 0 && (raw[n - 1] == ' ' || raw[n - 1] == '\0'))
        --n;
    return raw.substr(0, n);
}

bool DbfIsBlank(std::string_view raw) {
    return DbfTrimRight(raw).empty();
}

// Blanks and NULs off both ends, by a plain loop: every number of every row read passes here.
static std::string_view DbfTrim(std::string_view raw) {
    size_t b = 0;
    while (b < raw.size() && (raw[b] == ' ' || raw[b] == '\0'))
        ++b;
    return DbfTrimRight(raw.substr(b));
}

DbfNumber DecodeDbfNumber(std::string_view raw) {
    // A whole number, as most numbers of most tables are, needs no float parser: up to 15
    // digits are exact in a double, the very value from_chars gives.
    uint64_t whole = 0;
    bool negative = false;
    if (DecodeDbfWhole(raw, whole, negative)) return {DbfRead::Ok, negative ? -double(whole) : double(whole)};
    std::string_view s = DbfTrim(raw);
    if (s.empty()) return {};
    // A column filled with '*' is how several writers store no value in a number column.
    if (s.find_first_not_of('*') == std::string_view::npos) return {};
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // from_chars takes no sign of its own here, and neither "inf" nor "nan" may pass.
    if (s.empty() || !(IsDigit(s.front()) || s.front() == '.')) return {DbfRead::Bad, 0};
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size()) return {DbfRead::Bad, 0};
    return {DbfRead::Ok, negative ? -v : v};
}

static bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

static int DigitsValue(std::string_view s) {
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

DbfDateRead DecodeDbfDate(std::string_view raw) {
    if (DbfIsBlank(raw) || raw == "00000000") return {};
    if (raw.size() != 8 || !AllDigits(raw)) return {DbfRead::Bad, {}};
    DbfDate d{DigitsValue(raw.substr(0, 4)), DigitsValue(raw.substr(4, 2)), DigitsValue(raw.substr(6, 2))};
    if (!IsValidDbfDate(d)) return {DbfRead::Bad, {}};
    return {DbfRead::Ok, d};
}

std::optional<bool> DecodeDbfLogical(std::string_view raw) {
    if (raw.empty()) return std::nullopt;
    switch (raw[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return false;
    default:
        return std::nullopt;
    }
}

bool ParseDbfDateText(std::string_view text, std::optional<DbfDate>& out) {
    out.reset();
    std::string_view s = Trim(text, kBlanksAndNuls);
    if (s.empty()) return true;
    DbfDate d;
    if (s.size() == 8 && AllDigits(s)) {
        d = {DigitsValue(s.substr(0, 4)), DigitsValue(s.substr(4, 2)), DigitsValue(s.substr(6, 2))};
    } else if (s.size() == 10 && s[2] == '.' && s[5] == '.' && AllDigits(s.substr(0, 2)) && AllDigits(s.substr(3, 2)) &&
               AllDigits(s.substr(6, 4))) {
        d = {DigitsValue(s.substr(6, 4)), DigitsValue(s.substr(3, 2)), DigitsValue(s.substr(0, 2))};
    } else {
        return false;
    }
    if (!IsValidDbfDate(d)) return false;
    out = d;
    return true;
}

Status FormatDbfNumber(double value, int width, int decimals, std::string& out) {
    if (!std::isfinite(value)) return DbfError(kDbfErrValue, "Стойността не е число");
    // More decimals than the column has are rounded as every figure is shown and printed.
    const std::string text = DoubleToStrHalfAway(value, 0, decimals);
    if (static_cast<int>(text.size()) > width)
        return DbfError(kDbfErrValue, "Числото " + text + " не се побира в " + std::to_string(width) + " знака");
    out.assign(static_cast<size_t>(width) - text.size(), ' ');
    out.append(text);
    return {};
}

std::string DbfNumberText(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

std::string DbfDateText(const DbfDate& date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", date.day, date.month, date.year);
    return buf;
}

} // namespace qm
