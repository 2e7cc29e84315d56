// Small text routines shared by the whole program: trimming, padding and filling of the
// fixed-width fields of tables and exchange files, cutting fields off a line, quoting,
// Roman numerals, identity-number kinds and owner addresses.
//
// Texts are byte strings in Windows-1251 of any length. "Blank" is the space character
// (0x20) only; the routines that say "control" also remove every byte up to 0x20.
// Several routines are known under two or three names; the twins are listed beside them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

// --- Trims, prefixes and digits ---------------------------------------------------
// The trims return a view into their argument: keep the text alive while it is used.

namespace detail {
constexpr std::array<char, 0x21> ControlBytes() {
    std::array<char, 0x21> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i);
    return bytes;
}
inline constexpr std::array<char, 0x21> kControlBytes = ControlBytes();
} // namespace detail

// Blank sets for the trims: blanks and tabs (map files), blanks and NULs (dBASE fields),
// and every byte up to 0x20 (blanks, tabs, line ends, other control bytes, NUL).
inline constexpr std::string_view kBlanksAndTabs = " \t";
inline constexpr std::string_view kBlanksAndNuls{" \0", 2};
inline constexpr std::string_view kControlBlanks{detail::kControlBytes.data(), detail::kControlBytes.size()};

// The text without the bytes of blanks at its start / end / both ends.
std::string_view TrimLeft(std::string_view text, std::string_view blanks = " ");
std::string_view TrimRight(std::string_view text, std::string_view blanks = " ");
std::string_view Trim(std::string_view text, std::string_view blanks = " ");

// The first n bytes of the text, as a string of its own; all of it when shorter. Bytes, not
// characters: a field of n characters in Windows-1251 or MIK is n bytes.
inline std::string Left(std::string_view text, size_t n) {
    return std::string(text.substr(0, n));
}

// An ASCII digit '0'..'9', whatever the locale and the sign of char.
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// --- Trimming ---------------------------------------------------------------------

std::string RTrimSpaces(std::string_view text);    // trailing blanks removed
std::string LTrimSpaces(std::string_view text);    // leading blanks removed
std::string TrimSpaces(std::string_view text);     // both
inline constexpr auto& LTrimSpaces3 = LTrimSpaces; // full length, never cut
inline constexpr auto& TrimSpaces3 = TrimSpaces;   // full length, never cut

// Removes every byte up to and including 0x20 at both ends (blanks, tabs, line ends and
// other control characters): the general trim of the readers built on strict conversions.
std::string TrimControls(std::string_view text);

// True when the text is empty or holds only blanks.
bool IsBlankStr(std::string_view text);

// --- Padding and filling ----------------------------------------------------------

// count copies of the character; a count of 0 or less gives empty text.
std::string DupCharStr(int count, char c);

// Blanks in front up to the width (right alignment) / appended (left alignment); a text
// at least as long as the width is returned unchanged.
std::string PadLeftSpaces(std::string_view text, int width);
std::string PadRightSpaces(std::string_view text, int width);

// n = (width - length) div 2 blanks on each side, then one more at the end when still
// short of the width; a text at least as long as the width is returned unchanged.
std::string CenterSpaces(std::string_view text, int width);

// Copies of the fill appended up to the width; a blank or control fill appends blanks.
std::string PadRightChar(std::string_view text, int width, char fill);

// With t the text after TrimControls: when t is empty or at least width long the text is
// returned unchanged; otherwise, once per missing character, the fill is appended to t
// when the trimmed fill is not empty, else a blank is put in front of t. A fill of several
// characters is appended whole each time, so the result may pass the width.
std::string PadWithText(std::string_view text, int width, std::string_view fill);

// Every occurrence of from becomes to, in place.
void ReplaceChar(std::string& text, char from, char to);

// --- Cutting the first field off a line -------------------------------------------
// Each returns the field and removes it and its separator from text. Without a separator
// the whole text is the field and text becomes empty.

// Separators directly after the first one are removed too ("a;;b" at ';' -> "a", "b").
std::string CutFieldSkipRepeats(std::string& text, char separator);
// Separator ",", nothing else removed.
std::string CutCommaField(std::string& text);
// The leading blanks of the rest are removed as well.
std::string CutFieldAtChar(std::string& text, char separator);
// Separator "," outside double quotes. A double quote opens a quoted part that runs to
// the next double quote; inside it a backslash makes the next character ordinary. The
// field keeps its quotes and backslashes.
std::string CutQuotedField(std::string& text);

// --- Quoting ------------------------------------------------------------------------
// A quoted text holds \" for a double quote and \\ for a backslash. Unquoting turns
// exactly these two pairs back; any other backslash is kept as it stands, so texts
// written by older versions (which escaped only the double quote) read the same.

std::string EscapeQuotes(std::string_view text);
std::string UnescapeQuotes(std::string_view text);
// A double quote, EscapeQuotes of the text, a double quote.
std::string QuoteStr(std::string_view text);
// The text trimmed of blanks; a double quote at its start and one at its end removed
// when present; then UnescapeQuotes.
std::string UnquoteStr(std::string_view text);

// --- Roman numerals ---------------------------------------------------------------

// The numeral of one digit 0..9 from its one, five and ten letters ("" for 0 and for a
// digit outside 0..9).
std::string RomanDigit(int digit, char one, char five, char ten);
// value modulo 10000; thousands with the letters M, blank, blank (4..9 thousands give
// blanks); 0 gives "".
std::string RomanNumeral(int value);
// value modulo 1000.
std::string RomanNumeral999(int value);
inline constexpr auto& RomanNumeral999b = RomanNumeral999;
// Value of one Roman letter (either case), 0 for any other character.
int RomanLetterValue(char c);
// Value of a Roman numeral in either case; -1 when the text is not one; 0 for "".
int RomanToInt(std::string_view text);

// --- Identity numbers and addresses (Windows-1251) --------------------------------

// "ЕГН", "БУЛСТАТ" or "номер" for an identity number, after TrimControls.
std::string PersonIdKind(std::string_view text);

// The address line of an owner, e.g. "Сопот, Витоша № 5 ет.3". territoryCode and
// territoryNumber are not used.
std::string FormatOwnerAddress(std::string_view territoryCode, std::string_view territoryNumber,
                               std::string_view locality, std::string_view streetPrefix, std::string_view street,
                               std::string_view number, std::string_view block, std::string_view entrance,
                               std::string_view floor, std::string_view apartment);

// The sixteen Bulgarian names of the raster pen modes, in the platform's order (black,
// white, no operation, inverted background, pen colour, ...).
const std::array<std::string, 16>& PenModeNames();

} // namespace qm
