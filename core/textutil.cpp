/*
 * Helpers for single-byte text: trimming, padding, cutting fields off a line, quoting, Roman
 * numerals and a few Bulgarian texts. Trim, TrimLeft and TrimRight return views into their
 * argument, while the functions returning std::string give copies. The Cut functions shorten the
 * caller's string as they go, so repeated calls walk through a line, and they share CutAt for the
 * actual cut. Widths count bytes, which equal characters only in a single-byte code page.
 */
#include "core/textutil.h"

#include "core/codepage.h"

namespace qm {

namespace {

bool IsControlOrBlank(char c) {
    // Without the cast, letters from 0x80 up would be negative where char is signed and would pass
    // as controls.
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

std::string_view TrimLeft(std::string_view text, std::string_view blanks) {
    const size_t begin = text.find_first_not_of(blanks);
    // With nothing but blanks the start is the size, which gives an empty view; passing npos to
    // substr would throw.
    return text.substr(begin == std::string_view::npos ? text.size() : begin);
}

std::string_view TrimRight(std::string_view text, std::string_view blanks) {
    const size_t end = text.find_last_not_of(blanks);
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string_view Trim(std::string_view text, std::string_view blanks) {
    return TrimRight(TrimLeft(text, blanks), blanks);
}

std::string RTrimSpaces(std::string_view text) {
    return std::string(TrimRight(text));
}

std::string LTrimSpaces(std::string_view text) {
    return std::string(TrimLeft(text));
}

std::string TrimSpaces(std::string_view text) {
    return std::string(Trim(text));
}

std::string TrimControls(std::string_view text) {
    return std::string(Trim(text, kControlBlanks));
}

bool IsBlankStr(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string DupCharStr(int count, char c) {
    // A negative count would become a huge size_t, so it gives an empty string instead.
    return count > 0 ? std::string(static_cast<size_t>(count), c) : std::string();
}

std::string PadLeftSpaces(std::string_view text, int width) {
    // The size is made an int first, since an unsigned difference would wrap when text is longer
    // than width. Longer text comes back whole, never cut.
    const int missing = width - static_cast<int>(text.size());
    return missing > 0 ? DupCharStr(missing, ' ').append(text) : std::string(text);
}

std::string PadRightSpaces(std::string_view text, int width) {
    const int missing = width - static_cast<int>(text.size());
    return missing > 0 ? std::string(text).append(DupCharStr(missing, ' ')) : std::string(text);
}

std::string CenterSpaces(std::string_view text, int width) {
    const int length = static_cast<int>(text.size());
    if (length >= width) return std::string(text);
    // For "abc" in width 8, n is 2 and makes 7 characters; the odd space is added on the right.
    const int n = (width - length) / 2;
    std::string out = DupCharStr(n, ' ');
    out.append(text).append(DupCharStr(n, ' '));
    if (static_cast<int>(out.size()) < width) out += ' ';
    return out;
}

std::string PadRightChar(std::string_view text, int width, char fill) {
    const int missing = width - static_cast<int>(text.size());
    if (IsControlOrBlank(fill)) fill = ' ';
    return missing > 0 ? std::string(text).append(DupCharStr(missing, fill)) : std::string(text);
}

std::string PadWithText(std::string_view text, int width, std::string_view fill) {
    std::string t = TrimControls(text);
    const int length = static_cast<int>(t.size());
    // Returns the text as it came, with its outer blanks, not the trimmed t.
    if (t.empty() || length >= width) return std::string(text);
    const int missing = width - length;
    // A blank fill changes sides: "ab" in width 5 gets its three spaces in front, whereas other
    // fills go behind.
    if (TrimControls(fill).empty()) return DupCharStr(missing, ' ') + t;
    for (int i = 0; i < missing; ++i)
        t.append(fill);
    return t;
}

void ReplaceChar(std::string& text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
}

namespace {

// Moves text[0, at) into the result and drops text[0, restBegin).
std::string CutAt(std::string& text, size_t at, size_t restBegin) {
    // No separator means this is the last field: it takes everything and text becomes empty. The
    // clear is needed because a moved-from string has no promised contents.
    if (at == std::string::npos) {
        std::string field = std::move(text);
        text.clear();
        return field;
    }
    std::string field = text.substr(0, at);
    text.erase(0, restBegin);
    return field;
}

} // namespace

std::string CutFieldSkipRepeats(std::string& text, char separator) {
    const size_t at = text.find(separator);
    // Leaves before at + 1, which would wrap npos to 0 and start the skipping at the front of
    // text.
    if (at == std::string::npos) return CutAt(text, at, at);
    // A run of separators counts as one: "a;;b" gives "a" and leaves "b". A run at the very start
    // still gives one empty field.
    size_t rest = at + 1;
    while (rest < text.size() && text[rest] == separator)
        ++rest;
    return CutAt(text, at, rest);
}

std::string CutCommaField(std::string& text) {
    const size_t at = text.find(',');
    // at + 1 wraps to 0 when there is no comma, but CutAt tests at first and then ignores it.
    // Empty fields are kept: "a,,b" leaves ",b".
    return CutAt(text, at, at + 1);
}

std::string CutFieldAtChar(std::string& text, char separator) {
    const size_t at = text.find(separator);
    if (at == std::string::npos) return CutAt(text, at, at);
    size_t rest = at + 1;
    // Only spaces are skipped here, so a second separator stays and yields an empty field next
    // time.
    while (rest < text.size() && text[rest] == ' ')
        ++rest;
    return CutAt(text, at, rest);
}

std::string CutQuotedField(std::string& text) {
    // Commas between quotes do not cut: "a,b",c gives "a,b" with its quotes still on and leaves c.
    // UnquoteStr takes off the quotes and escapes.
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Keeps an escaped quote from closing the field. Outside quotes a backslash has no
            // meaning.
            if (c == '\\')
                ++i; // the next character is ordinary
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            return CutAt(text, i, i + 1);
        }
    }
    // Reached without a free comma, also when a quote is never closed: the whole rest is the
    // field.
    return CutAt(text, std::string::npos, std::string::npos);
}

std::string EscapeQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        // Backslashes are doubled as well; otherwise one at the end of the text would escape the
        // closing quote that QuoteStr adds.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string UnescapeQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only the two pairs EscapeQuotes writes are undone. Any other backslash stays, as in
        // C:\maps, and so does one at the very end.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
            out += text[i + 1];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string QuoteStr(std::string_view text) {
    return '"' + EscapeQuotes(text) + '"';
}

std::string UnquoteStr(std::string_view text) {
    std::string t = TrimSpaces(text);
    // A view into t, so t has to live until UnescapeQuotes has made its copy.
    std::string_view inner = t;
    if (!inner.empty() && inner.front() == '"') inner.remove_prefix(1);
    // Tested for empty again because a lone quote has already been removed by the line above.
    if (!inner.empty() && inner.back() == '"') inner.remove_suffix(1);
    return UnescapeQuotes(inner);
}

std::string RomanDigit(int digit, char one, char five, char ten) {
    switch (digit) {
    case 1:
        return {one};
    case 2:
        return {one, one};
    case 3:
        return {one, one, one};
    case 4:
        return {one, five};
    case 5:
        return {five};
    case 6:
        return {five, one};
    case 7:
        return {five, one, one};
    case 8:
        return {five, one, one, one};
    case 9:
        return {one, ten};
    // A digit 0 writes nothing, so 105 becomes "CV".
    default:
        return {};
    }
}

std::string RomanNumeral999(int value) {
    // Drops the thousands, which RomanNumeral writes itself. 994 gives "CM", "XC" and "IV"; zero
    // and negative values give an empty string.
    value %= 1000;
    return RomanDigit(value / 100, 'C', 'D', 'M') + RomanDigit(value / 10 % 10, 'X', 'L', 'C') +
           RomanDigit(value % 10, 'I', 'V', 'X');
}

std::string RomanNumeral(int value) {
    value %= 10000;
    // Up to 3999 the result is letters alone; from 4000 the blanks passed for five and ten show up
    // in it.
    return RomanDigit(value / 1000, 'M', ' ', ' ') + RomanNumeral999(value);
}

int RomanLetterValue(char c) {
    switch (c) {
    case 'I':
    case 'i':
        return 1;
    case 'V':
    case 'v':
        return 5;
    case 'X':
    case 'x':
        return 10;
    case 'L':
    case 'l':
        return 50;
    case 'C':
    case 'c':
        return 100;
    case 'D':
    case 'd':
        return 500;
    case 'M':
    case 'm':
        return 1000;
    default:
        return 0;
    }
}

int RomanToInt(std::string_view text) {
    int result = 0;
    int maximum = 0;
    // Reads from the right, adding letters not below the largest so far and subtracting smaller
    // ones. "XIV" runs 5, 4, 14. Repeats are not limited, so "IIX" gives 8, and empty text gives
    // 0.
    for (size_t i = text.size(); i-- > 0;) {
        const int v = RomanLetterValue(text[i]);
        // Any other character, a blank included, makes the whole text invalid.
        if (v == 0) return -1;
        if (v >= maximum) {
            // Tested before adding: the sum can pass the limit by at most 1000, which still fits
            // an int.
            if (result > 1'000'000'000) return -1; // no numeral runs that long
            result += v;
            maximum = v;
            continue;
        }
        // Only I, X and C are subtracted, and only from the next two steps up.
        if (v == 5 || v == 50 || v == 500 || v * 10 < maximum) return -1;
        result -= v;
    }
    return result;
}

std::string PersonIdKind(std::string_view text) {
    const std::string t = TrimControls(text);
    // Е, е, Ю, ю in Windows-1251.
    const auto isBulstatLetter = [](char c) {
        // Where char is signed, 0xC5 would be negative and never equal the constants.
        const auto b = static_cast<unsigned char>(c);
        return b == 0xC5 || b == 0xE5 || b == 0xDE || b == 0xFE;
    };
    // Only the length and the two end characters decide; neither the middle nor a check digit is
    // looked at. Ten characters matching neither this test nor the next fall through to the
    // general word.
    if (t.size() == 10 && IsDigit(t.front()) && IsDigit(t.back())) return W1251("ЕГН");
    if (t.size() == 10 && (isBulstatLetter(t.front()) || isBulstatLetter(t.back()))) return W1251("БУЛСТАТ");
    if (t.size() == 9) return W1251("БУЛСТАТ");
    return W1251("номер");
}

std::string FormatOwnerAddress(std::string_view /*territoryCode*/, std::string_view /*territoryNumber*/,
                               std::string_view locality, std::string_view streetPrefix, std::string_view street,
                               std::string_view number, std::string_view block, std::string_view entrance,
                               std::string_view floor, std::string_view apartment) {
    // "0" counts as left out, just like an empty part.
    const auto given = [](const std::string& part) { return !part.empty() && part != "0"; };
    std::string line(locality);
    const std::string streetName = TrimSpaces(street);
    // A blank street drops its prefix too. The prefix is added as it is and must bring its own
    // space.
    if (!streetName.empty()) {
        if (!line.empty()) line += ", ";
        line.append(streetPrefix).append(streetName);
    }
    const std::string no = TrimSpaces(number);
    if (given(no)) {
        if (!line.empty()) line += ' ';
        line += W1251("№ ") + no;
    }
    // The labels carry the space before them and the values follow directly: floor "2" adds "
    // ет.2".
    const std::pair<const char*, std::string_view> parts[] = {
        {" бл.", block}, {" вх.", entrance}, {" ет.", floor}, {" ап.", apartment}};
    for (const auto& [label, value] : parts) {
        const std::string v = TrimSpaces(value);
        if (given(v)) line += W1251(label) + v;
    }
    return line;
}

const std::array<std::string, 16>& PenModeNames() {
    // Converted once, on the first call, and kept until the program ends, so the returned
    // reference stays valid. A name is identified only by its position, so the order must not
    // change.
    static const std::array<std::string, 16> names = {W1251("Черно"),
                                                      W1251("Бяло"),
                                                      W1251("Без изменение"),
                                                      W1251("Инвертиране на основата"),
                                                      W1251("Цвят на писеца"),
                                                      W1251("Инвертиран писец"),
                                                      W1251("Инвертиране на смесена основа и писец"),
                                                      W1251("Маскирано инвертиране на писец"),
                                                      W1251("Смеване на основата и инветиран писец"),
                                                      W1251("Инвертирана маска и писец"),
                                                      W1251("Смесване"),
                                                      W1251("Инвертирано смесване"),
                                                      W1251("маска"),
                                                      W1251("Инвертирана маска"),
                                                      W1251("XOR"),
                                                      W1251("NotXor")};
    return names;
}

} // namespace qm
