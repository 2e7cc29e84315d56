// Cadastral identifiers: one signed 64-bit number N = R × 1 000 000 + P × 100 + B packs
// the district R (any number of digits), the parcel P within it (0..9 999) and the
// building B within the parcel (0..99); a separate-object number O (an object inside a
// building, 0 when none) travels beside N. Their text forms "R.P.B.O", and the texts of
// ideal parts of ownership.
//
// Pure functions; texts are Windows-1251 and never depend on the process locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

int64_t MakeCadNumber(int64_t rajon, int64_t imot, int64_t sgrada);
int64_t CadIdRajon(int64_t n);  // N div 1 000 000
int64_t CadIdImot(int64_t n);   // (N mod 1 000 000) div 100
int64_t CadIdSgrada(int64_t n); // N mod 100

// "R.P.B.O" cut at each "." into up to four fields (each trimmed and read as an integer;
// missing ones count 0): N from the first three, O from the fourth. A text without dots is
// a district: "345" gives R = 345.
int64_t ParseCadId(std::string_view text, int32_t& objectNumber);

// "R.P.B.O" when O >= 1; else "R.P.B" when B != 0; else "R.P" when R != 0 or forced;
// else P alone. No leading blanks or zeros.
std::string FormatCadId(int32_t objectNumber, bool forced, int64_t n);
// The same of a number text (trimmed, read as a 64-bit integer; unreadable counts 0).
std::string FormatCadIdStr(std::string_view number, int32_t objectNumber, bool forced);
// "R.P.B.O" when O >= 1; else "R.P.B" when B != 0; else "R.P".
std::string FormatCadIdParts(int64_t rajon, int64_t imot, int64_t sgrada, int32_t objectNumber);

// The texts of an ideal part: a > 0 a share a/x ("1/3", " ид.ч."; nothing when x <= 1);
// a = -1 a percentage x ("12.5", "% ид. ч."); a = -2 an area x in square metres (decares
// with three decimals from 1000 on, " дка. ид. ч.", else square metres with the given
// decimals, " кв.м. ид. ч."); anything else nothing.
void FormatIdealPart(int32_t a, std::string& unitText, int decimals, std::string& valueText, double x);

} // namespace qm
