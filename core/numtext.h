// Numbers to fixed-width text and back.
//
// Writers: an integer is written in decimal, right-aligned in the width with blanks and
// never cut; a real with d decimals is written in fixed-point form with exactly d digits
// after a full stop (always ".", never the locale's separator), right-aligned in the
// width. DoubleToStrW and its kin round correctly from the exact binary value, an exact
// tie to the even digit (coordinates, settings, geometry); a figure of the tables is
// written by DoubleToStrHalfAway. A result that shows only zeros carries no minus sign.
//
// Lenient readers (the Val... family): leading blanks are skipped, a sign is accepted,
// an integer after "$", "x", "X" or "0x" is read as hexadecimal, a real uses "." and may
// have an exponent. Reading stops at the first character that does not fit (for an
// integer also at the digit that would overflow) and the value read so far is returned,
// with its sign; no digits give 0. A real out of range reads as 0.
//
// Strict readers (StrToIntSafe, StrToRealDefTrim, ...) accept only a whole number and
// return their default otherwise; the real readers use the user's decimal separator
// (Engine().DecimalSeparator), not ".".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// --- Numbers to text --------------------------------------------------------------

std::string IntToStrW(int32_t value, int width);
// As IntToStrW, then every leading blank replaced by "0" (-5 in width 4 gives "00-5").
std::string IntToStrZ(int32_t value, int width);
std::string Int64ToStrW(int64_t value, int width);
std::string SingleToStrW(float value, int width, int decimals);
std::string DoubleToStrW(double value, int width, int decimals);
// The same, rounded from the value's shortest decimal text (the number as it was typed or
// as a table holds it, or summed from such numbers), an exact half going away from zero:
// 5.05 gives "5.1" and -5.05 "-5.1", where the binary value just below the half
// (5.0499...) would give "5.0". This is the one rounding of a figure: the table writer
// stores a number with more decimals than its column so, and the forms, grids, lists,
// labels, reports and exports show it so, so that a figure reads the same wherever it is.
std::string DoubleToStrHalfAway(double value, int width, int decimals);
// The number DoubleToStrHalfAway writes (RoundHalfAway(60.25, 1) is 60.3); a value that
// is not finite is returned as it is.
double RoundHalfAway(double value, int decimals);
// As SingleToStrW, then leading blanks replaced by "0".
std::string SingleToStrZ(float value, int width, int decimals);
// Width 1, one decimal.
std::string RealToStr1(double value);
// The value rounded to the nearest whole multiple of step (a tie to the even multiple),
// written with DoubleToStrW; 3 decimals when step < 0.009, 2 when step < 0.09, 1 when
// step < 0.9, else the given decimals. A step of 0 leaves the value unrounded.
std::string RealToStrStep(double value, double step, int width, int decimals);
// Decimal text; empty for 0.
std::string IntToStrOrEmpty(int32_t value);
// The shortest general form with up to 15 significant digits (rounded from the shortest
// decimal text, a half away from zero) and the user's decimal separator (0.1 -> "0,1",
// 1e20 -> "1E20"); empty for 0.
std::string FloatToStrOrEmpty(double value);

inline constexpr auto& IntToStrZ4 = IntToStrZ;
inline constexpr auto& SingleToStrW2 = SingleToStrW;
inline constexpr auto& DoubleToStrW2 = DoubleToStrW;

// --- Text to numbers --------------------------------------------------------------

// Blanks trimmed, then read leniently.
int32_t ValIntTrim(std::string_view text);
int64_t StrToInt64Trim(std::string_view text);
float ValSingleTrim(std::string_view text);
double ValRealTrim(std::string_view text);
// Nothing trimmed; read leniently as a real and returned as a single.
float ValRealSafe(std::string_view text);

// The whole text (leading blanks allowed) as an integer, hexadecimal prefixes accepted;
// the default when it is not one or does not fit.
int32_t StrToIntSafe(std::string_view text, int32_t defaultValue);
// TrimControls, then the whole text as a real with the user's decimal separator; the
// default when it is not one or does not fit.
double StrToRealDefTrim(std::string_view text, double defaultValue);
float StrToSingleDefTrim(std::string_view text, float defaultValue);

// Whether a typed text is a whole number ("12", "-3", "+4") or a number with at most one
// decimal point ("1.5", "2.", ".5"), nothing else around it. For checking values before
// they enter a statement.
bool IsWholeNumberText(std::string_view text);
bool IsPointNumberText(std::string_view text);

inline constexpr auto& ValIntTrim4 = ValIntTrim;
inline constexpr auto& ValRealTrim2 = ValRealTrim;
inline constexpr auto& StrToIntSafe2 = StrToIntSafe;
inline constexpr auto& StrToRealDefTrim2 = StrToRealDefTrim;

} // namespace qm
