// Checked readings of the numbers of a cadastral exchange file: a value that is not a
// whole finite number in range is refused (the record is skipped with a protocol line),
// never taken as 0 or as a wrapped value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// A decimal number with a "." (an optional sign and exponent); no NaN or infinity.
bool ParseCadDouble(std::string_view text, double& value);
// A whole number that fits.
bool ParseCadInt(std::string_view text, int32_t& value);
bool ParseCadInt64(std::string_view text, int64_t& value);
// A dotted cadastral identifier "R.P.B.O" (fields missing at the end count 0): the number
// R × 1 000 000 + P × 100 + B and the object number; false when a field is not a whole
// number or the number does not fit in 64 bits.
bool ParseCadIdChecked(std::string_view text, int64_t& number, int32_t& objectNo);

// Whether the text leaves a double quote open (inside quotes a backslash escapes the next
// character; a doubled quote closes and opens again, so it keeps the quote open).
bool CadQuoteLeftOpen(std::string_view text);
// A quoted value of the file as its text: trimmed, a double quote at its start and one at
// its end removed, and inside a doubled quote ("") or an escaped one (\") read as one quote and
// an escaped backslash as one backslash; other backslashes stay.
std::string UnquoteCadValue(std::string_view text);

// A value thrown inside a record reader; the record is skipped with a protocol line.
struct tbadcadvalue {
    std::string word;
};

} // namespace qm
