/*
 * Reads a contour's number text as N = R x 1,000,000 + P x 100 + B and sorts group 1 contours by
 * the remainders of N and the object number. The four kind predicates exclude one another, and an
 * unreadable number counts as 0, which makes a group 1 contour a district.
 */
#include "map/cadid.h"

#include "core/numtext.h"
#include "map/contour.h"

namespace qm {

int64_t CadNumberOf(std::string_view text) {
    return StrToInt64Trim(text);
}

int64_t ContourCadNumber(const tcontour& contour) {
    return CadNumberOf(contour.Name);
}

bool IsRajon(const tcontour& contour) {
    return contour.Kind == 1 && ContourCadNumber(contour) % 1000000 == 0;
}

// 12034500 is a parcel: it divides by 100 but leaves 34500 after the millions. 12000000 leaves
// nothing there and is a district.
bool IsImot(const tcontour& contour) {
    const int64_t n = ContourCadNumber(contour);
    return contour.Kind == 1 && n % 100 == 0 && n % 1000000 != 0;
}

bool IsSgrada(const tcontour& contour) {
    return contour.Kind == 1 && ContourCadNumber(contour) % 100 != 0 && contour.ObjectNo == 0;
}

bool IsSamObekt(const tcontour& contour) {
    return contour.Kind == 1 && ContourCadNumber(contour) % 100 != 0 && contour.ObjectNo != 0;
}

bool IsSgradaNumber(std::string_view text) {
    return CadNumberOf(text) % 100 != 0;
}

// R with no leading blanks, then the parcel and the building without leading zeros.
std::string FormatCadId(int32_t objectNo, bool forced, int64_t n) {
    // 12034507 splits into 12, 345 and 7, written "12.345.7".
    const int64_t r = n / 1000000, p = n % 1000000 / 100, b = n % 100;
    const std::string rs = std::to_string(r), ps = std::to_string(p), bs = std::to_string(b);
    if (objectNo >= 1) return rs + "." + ps + "." + bs + "." + std::to_string(objectNo);
    if (b != 0) return rs + "." + ps + "." + bs;
    // With district 0, parcel 345 is written "345", or "0.345" when forced.
    if (r != 0 || forced) return rs + "." + ps;
    return ps;
}

std::string FormatCadIdStr(std::string_view text, int32_t objectNo, bool forced) {
    return FormatCadId(objectNo, forced, CadNumberOf(text));
}

} // namespace qm
