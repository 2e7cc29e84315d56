/*
 * Classifies a contour by its group number and the decimal remainders of its number: groups 1 and
 * 5 read it as district, parcel and building, group 2 as block and plot. The last functions look
 * beyond the single contour, to its neighbour in the group, to its container or to the label
 * setting.
 */
#include "map/elements/cadid.h"

#include "map/elements/contour.h"
#include "map/elements/contourgroup.h"
#include "map/nomenclature/nomenclature.h"

namespace qm {

int64_t ContourCadNumber(const tcontour& contour) {
    return CadNumberOf(contour.Name);
}

int64_t ContourRajon(const tcontour& contour) {
    return CadIdRajon(ContourCadNumber(contour));
}

int64_t ContourSgrada(const tcontour& contour) {
    return CadIdSgrada(ContourCadNumber(contour));
}

bool IsRajon(const tcontour& contour) {
    return contour.Kind == 1 && ContourCadNumber(contour) % 1000000 == 0;
}

bool IsRajon5(const tcontour& contour) {
    return contour.Kind == 5 && ContourCadNumber(contour) % 1000000 == 0;
}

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

// In group 2 the number 1205 is plot 5 of block 12, and 1200 is block 12 itself.
bool IsUpi(const tcontour& contour) {
    return contour.Kind == 2 && ContourCadNumber(contour) % 100 != 0;
}

bool IsKvartal(const tcontour& contour) {
    return contour.Kind == 2 && ContourCadNumber(contour) % 100 == 0;
}

bool SgradaHasSamObekti(tcontour& contour) {
    if (!IsSgrada(contour)) return false;
    // Only the immediate successor is examined, so this relies on the group keeping a building's
    // objects directly behind it.
    const tcontour* next = NextInGroup(contour);
    return next && next->Name == contour.Name && next->ObjectNo != 0;
}

// A building inside parcel 12034500 is no hole, but inside building 12034507 it is. A contour that
// is not a building is a hole of whatever contains it.
bool IsHoleOf(const tcontour& inner, std::string_view container) {
    return !IsSgrada(inner) || IsSgradaNumber(container);
}

std::string ShortCadNumber(std::string_view text) {
    return ShortCadNumber(text, Nom().CadLabelLength);
}

} // namespace qm
