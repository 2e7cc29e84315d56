/*
 * Packs the rajon, imot and sgrada parts of an identifier into one decimal integer and converts it
 * to and from text. ParseCadId reads the dotted form and CadNumberOf the packed digits;
 * FormatCadId splits the integer again and writes the dots. The object number travels beside the
 * integer and is not packed into it. Separate helpers format areas, shares and code abbreviations.
 */
#include "db/cadastre/cadident.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"

#include <cmath>

namespace qm {

namespace {

std::string Num(int64_t v) {
    return std::to_string(v);
}

// Fixed-point text with a full stop and no padding, rounded as every figure is.
std::string Fixed(double v, int decimals) {
    return DoubleToStrHalfAway(v, 1, decimals);
}

} // namespace

// The last two digits are sgrada, the four before them imot, the rest rajon: 12, 345 and 6 give
// 12034506. Nothing is checked here, so an imot above 9999 or a sgrada above 99 carries into the
// part to its left.
int64_t MakeCadNumber(int64_t rajon, int64_t imot, int64_t sgrada) {
    return rajon * 1000000 + imot * 100 + sgrada;
}

int64_t CadIdRajon(int64_t n) {
    return n / 1000000;
}

int64_t CadIdImot(int64_t n) {
    return (n % 1000000) / 100;
}

int64_t CadIdSgrada(int64_t n) {
    return n % 100;
}

int64_t CadNumberOf(std::string_view text) {
    return StrToInt64Trim(text);
}

bool IsImotNumber(std::string_view text) {
    const int64_t n = CadNumberOf(text);
    // 12034500 passes, while 12000000 fails because its imot is 0.
    return n % 100 == 0 && n % 1000000 != 0;
}

bool IsSgradaNumber(std::string_view text) {
    return IsSgradaNumber64(CadNumberOf(text));
}

bool IsSgradaNumber64(int64_t n) {
    return n % 100 != 0;
}

int64_t ParseCadId(std::string_view text, int32_t& objectNumber) {
    // Parts absent from the text stay 0, so "12.345" gives 12034500 with object number 0.
    int64_t parts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const size_t dot = text.find('.');
        parts[i] = StrToInt64Trim(text.substr(0, dot));
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    objectNumber = static_cast<int32_t>(parts[3]);
    // A number too large for the identifier is no identifier: it counts 0 like an
    // unreadable text, rather than wrapping round to the number of another object.
    int64_t n = 0;
    if (__builtin_mul_overflow(parts[0], int64_t{10000}, &n) || __builtin_add_overflow(n, parts[1], &n) ||
        __builtin_mul_overflow(n, int64_t{100}, &n) || __builtin_add_overflow(n, parts[2], &n))
        return 0;
    return n;
}

std::string FormatCadIdParts(int64_t rajon, int64_t imot, int64_t sgrada, int32_t objectNumber) {
    if (objectNumber >= 1) return Num(rajon) + "." + Num(imot) + "." + Num(sgrada) + "." + Num(objectNumber);
    if (sgrada != 0) return Num(rajon) + "." + Num(imot) + "." + Num(sgrada);
    return Num(rajon) + "." + Num(imot);
}

std::string FormatCadId(int32_t objectNumber, bool forced, int64_t n) {
    const int64_t r = CadIdRajon(n), p = CadIdImot(n), b = CadIdSgrada(n);
    if (objectNumber >= 1 || b != 0 || r != 0 || forced) return FormatCadIdParts(r, p, b, objectNumber);
    return Num(p);
}

std::string FormatCadIdStr(std::string_view number, int32_t objectNumber, bool forced) {
    return FormatCadId(objectNumber, forced, StrToInt64Trim(number));
}

// Pads to ten characters, with spaces before the first part above zero and zeros after it: 12, 345
// and 6 give two spaces and 12034506. Longer values are not cut.
std::string CadNumberKey(int64_t rajon, int64_t imot, int64_t sgrada) {
    auto padded = [](int64_t v, int width, char fill) {
        std::string text = Num(v);
        if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), fill);
        return text;
    };
    if (rajon > 0) return padded(rajon, 4, ' ') + padded(imot, 4, '0') + padded(sgrada, 2, '0');
    if (imot > 0) return padded(imot, 8, ' ') + padded(sgrada, 2, '0');
    return padded(sgrada, 10, ' ');
}

std::string ShortCadNumber(std::string_view text, int labelLength) {
    if (labelLength < 0 || text.size() <= static_cast<size_t>(labelLength)) return std::string(text);
    // Reading the tail as a number drops its leading zeros: with length 6, 12034506 gives 34506.
    return Num(StrToInt64Trim(text.substr(text.size() - labelLength)));
}

std::string FormatArea(double squareMetres) {
    // The unit is chosen before rounding, so 999.6 still prints as 1000 in the smaller unit.
    if (squareMetres >= 1000) return Fixed(squareMetres / 1000, 3) + W1251(" дка.");
    if (squareMetres > 0) return Fixed(squareMetres, 0) + W1251(" кв.м.");
    return std::string(8, ' ');
}

// The value of a picks the form: above 0 it is the numerator over x, -1 means a percentage and -2
// an area. Otherwise both texts come back empty.
void FormatIdealPart(int32_t a, std::string& unitText, int decimals, std::string& valueText, double x) {
    unitText.clear();
    valueText.clear();
    if (a > 0) {
        if (x <= 1) return;
        valueText = Num(a) + "/" + Fixed(x, 0);
        unitText = W1251(" ид.ч.");
    } else if (a == -1) {
        if (x != std::trunc(x)) {
            valueText = Fixed(x, 4);
            while (!valueText.empty() && valueText.back() == '0')
                valueText.pop_back();
        } else {
            // Whole values are kept out of the zero stripping, which would turn 50.0000 into 50
            // with a bare point.
            valueText = Fixed(x, 0);
        }
        unitText = W1251("% ид. ч.");
    } else if (a == -2) {
        if (x >= 1000) {
            valueText = Fixed(x / 1000, 3);
            unitText = W1251(" дка. ид. ч.");
        } else {
            valueText = Fixed(x, decimals);
            unitText = W1251(" кв.м. ид. ч.");
        }
    }
}

std::string KonstrAbbr(int32_t code) {
    if (code == 1) return W1251("П");
    if (code == 2) return W1251("пМ");
    if (code == 3 || code == 4) return W1251("М");
    if (code >= 5 && code <= 17) return W1251("Мсб");
    return {};
}

std::string FuncpAbbr(int32_t code) {
    if (code >= 100 && code <= 199) return W1251("Ж");
    if (code >= 200 && code <= 299) return W1251("О");
    // Codes 739 and 799 fall in no range and give an empty text.
    if ((code >= 300 && code <= 729) || (code >= 740 && code <= 798)) return W1251("С");
    if (code >= 730 && code <= 738) return W1251("Г");
    return {};
}

} // namespace qm
