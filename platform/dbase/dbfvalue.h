// Values of dBASE columns and their text form in a record: decoding a column's bytes and
// encoding a value into them. Nothing here depends on the process locale: numbers use
// "." as decimal point, dates are YYYYMMDD in the record.
#pragma once

#include "platform/dbase/dbferror.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qm {

struct DbfDate {
    int year = 0;
    int month = 0;
    int day = 0;

    bool operator==(const DbfDate&) const = default;
    // yyyymmdd as one number, for ordering.
    int32_t Serial() const { return year * 10000 + month * 100 + day; }
};

// Whether the date names a day of the Gregorian calendar (years 1..9999).
bool IsValidDbfDate(const DbfDate& date);

// A column value: none (a blank column), text (Windows-1251 bytes), number, date or truth.
using DbfValue = std::variant<std::monostate, std::string, double, DbfDate, bool>;

enum class DbfRead : uint8_t { Null, Ok, Bad };

struct DbfNumber {
    DbfRead state = DbfRead::Null;
    double value = 0;
};

struct DbfDateRead {
    DbfRead state = DbfRead::Null;
    DbfDate date;
};

// The bytes of a column without trailing blanks and NULs.
std::string_view DbfTrimRight(std::string_view raw);
// Whether a column holds only blanks or NULs (reads as none).
bool DbfIsBlank(std::string_view raw);

// A whole number of at most 15 digits, with an optional sign, between blanks and NULs (as
// most number columns hold): its digits' value and its sign. False for any other text.
// Inline: the labels of a drawing read millions of them.
inline bool DecodeDbfWhole(std::string_view raw, uint64_t& digits, bool& negative) {
    size_t b = 0, e = raw.size();
    while (b < e && (raw[b] == ' ' || raw[b] == '\0'))
        ++b;
    while (e > b && (raw[e - 1] == ' ' || raw[e - 1] == '\0'))
        --e;
    const size_t sign = b < e && (raw[b] == '-' || raw[b] == '+') ? 1 : 0;
    if (e - b == sign || e - b - sign > 15) return false;
    uint64_t v = 0;
    for (size_t i = b + sign; i < e; ++i) {
        if (raw[i] < '0' || raw[i] > '9') return false;
        v = v * 10 + uint64_t(raw[i] - '0');
    }
    digits = v;
    negative = raw[b] == '-';
    return true;
}
// N and F: blank, or all '*', is none; leading and trailing blanks are allowed; anything but an
// optional sign, digits, one "." and an exponent is bad.
DbfNumber DecodeDbfNumber(std::string_view raw);
// D: blank or "00000000" is none; eight digits naming a valid day are read; else bad.
DbfDateRead DecodeDbfDate(std::string_view raw);
// L: T t Y y are true, F f N n false; anything else (blank, '?') is none.
std::optional<bool> DecodeDbfLogical(std::string_view raw);

// Parses a date text: YYYYMMDD or dd.mm.yyyy (blanks around allowed). Empty text gives
// an empty optional with ok; a text naming no valid day is bad (nullopt and false).
bool ParseDbfDateText(std::string_view text, std::optional<DbfDate>& out);

// Fixed-point text of a number with the given decimals (DoubleToStrHalfAway: 60.25 in one
// decimal is "60.3"), right-aligned in width. Fails when the text is wider than width, or
// the value is not finite.
Status FormatDbfNumber(double value, int width, int decimals, std::string& out);

// The shortest text that reads back as the same number ("12.5", "100").
std::string DbfNumberText(double value);

// "dd.mm.yyyy" of a date.
std::string DbfDateText(const DbfDate& date);

} // namespace qm
