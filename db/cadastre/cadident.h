// Cadastral identifiers: one signed 64-bit number N = R × 1 000 000 + P × 100 + B packs
// the district R (any number of digits), the parcel P within it (0..9 999) and the
// building B within the parcel (0..99); a separate-object number O (an object inside a
// building, 0 when none) travels beside N. Their text forms "R.P.B.O", the keys and short
// label numbers made of them, the texts of areas and of ideal parts of ownership, and the
// abbreviations of building constructions and functions.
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

// A number text (a contour's number, a table key) read with trimming as a 64-bit integer;
// 0 when unreadable.
int64_t CadNumberOf(std::string_view text);
// A parcel number: N mod 100 = 0 and N mod 1 000 000 != 0.
bool IsImotNumber(std::string_view text);
// A building number: N mod 100 != 0.
bool IsSgradaNumber(std::string_view text);
bool IsSgradaNumber64(int64_t n);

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

// A 10-character key: with R > 0, R right-aligned in 4, P in 4 with zeros, B in 2 with
// zeros; else with P > 0, P right-aligned in 8 and B in 2 with zeros; else B right-aligned
// in 10.
std::string CadNumberKey(int64_t rajon, int64_t imot, int64_t sgrada);
// The last labelLength characters of a longer text read as a number and printed without
// leading blanks or zeros ("120345" gives "345" with 4); a text no longer than that as it is.
std::string ShortCadNumber(std::string_view text, int labelLength);

// Square metres as text: from 1000 on decares with three decimals and " дка.", above 0
// whole square metres and " кв.м.", otherwise eight blanks.
std::string FormatArea(double squareMetres);

// The texts of an ideal part: a > 0 a share a/x ("1/3", " ид.ч."; nothing when x <= 1);
// a = -1 a percentage x ("12.5", "% ид. ч."); a = -2 an area x in square metres (decares
// with three decimals from 1000 on, " дка. ид. ч.", else square metres with the given
// decimals, " кв.м. ид. ч."); anything else nothing.
void FormatIdealPart(int32_t a, std::string& unitText, int decimals, std::string& valueText, double x);

// The abbreviation of a building's construction code: 1 "П", 2 "пМ", 3 and 4 "М", 5 to 17
// "Мсб"; empty otherwise.
std::string KonstrAbbr(int32_t code);
// The abbreviation of a building's function code: 100..199 "Ж", 200..299 "О", 300..729
// and 740..798 "С", 730..738 "Г"; empty otherwise.
std::string FuncpAbbr(int32_t code);

} // namespace qm
