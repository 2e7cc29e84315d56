/*
 * Packs district, parcel and building into one decimal number, takes it apart by division and
 * remainder, and converts it to and from dotted text. FormatCadIdStr reads a number text and
 * passes it to FormatCadId, which leaves each form but the bare parcel to FormatCadIdParts.
 * FormatIdealPart stands apart and words ownership shares.
 */
#include "map/cadident.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"

#include <cmath>

namespace qm {

namespace {

std::string Num(int64_t v) {
    return std::to_string(v);
}

// Fixed-point text with a full stop and no padding.
std::string Fixed(double v, int decimals) {
    return DoubleToStrW(v, 1, decimals);
}

} // namespace

// The fields are not range-checked: a parcel of 10,000 would carry into the district, so callers
// keep it within 9,999 and the building within 99.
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

int64_t ParseCadId(std::string_view text, int32_t& objectNumber) {
    int64_t parts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const size_t dot = text.find('.');
        parts[i] = StrToInt64Trim(text.substr(0, dot));
        // The last field has no dot after it, so the whole rest was read and the remaining parts
        // stay 0. Text after a fourth dot is ignored.
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    objectNumber = static_cast<int32_t>(parts[3]);
    // "12.345.7" gives (12 x 10000 + 345) x 100 + 7 = 12034507.
    return (parts[0] * 10000 + parts[1]) * 100 + parts[2];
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

void FormatIdealPart(int32_t a, std::string& unitText, int decimals, std::string& valueText, double x) {
    unitText.clear();
    valueText.clear();
    if (a > 0) {
        // Both texts were cleared above, so a share without a usable denominator leaves them
        // empty.
        if (x <= 1) return;
        valueText = Num(a) + "/" + Fixed(x, 0);
        unitText = W1251(" ид.ч.");
    } else if (a == -1) {
        // 12.5 becomes "12.5000" and then "12.5". Whole values take the other branch, because
        // stripping "50.0000" would leave a dangling full stop.
        if (x != std::trunc(x)) {
            valueText = Fixed(x, 4);
            while (!valueText.empty() && valueText.back() == '0')
                valueText.pop_back();
        } else {
            valueText = Fixed(x, 0);
        }
        unitText = W1251("% ид. ч.");
    } else if (a == -2) {
        // An area of 2500 is written as 2.500 decares; the caller's decimals count only below
        // 1000.
        if (x >= 1000) {
            valueText = Fixed(x / 1000, 3);
            unitText = W1251(" дка. ид. ч.");
        } else {
            valueText = Fixed(x, decimals);
            unitText = W1251(" кв.м. ид. ч.");
        }
    }
}

} // namespace qm
