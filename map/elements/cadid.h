// The kinds of cadastral contours, told apart by their group number (tcontour::Kind, 1..6)
// and their identifier N = R x 1,000,000 + P x 100 + B (the contour's number text) with
// the separate-object number O beside it (tcontour::ObjectNo). The text forms of the
// identifier are in map/cadident.h.
#pragma once

#include "db/cadastre/cadident.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class tcontour;

// The contour's number text read as a 64-bit integer; 0 when unreadable.
int64_t ContourCadNumber(const tcontour& contour);
int64_t ContourRajon(const tcontour& contour);  // R
int64_t ContourSgrada(const tcontour& contour); // B

bool IsRajon(const tcontour& contour);    // group 1, N mod 1,000,000 = 0: a district
bool IsRajon5(const tcontour& contour);   // group 5, a district of the old cadastre
bool IsImot(const tcontour& contour);     // group 1, a parcel
bool IsSgrada(const tcontour& contour);   // group 1, a building (O = 0)
bool IsSamObekt(const tcontour& contour); // group 1, a separate object in a building (O != 0)
bool IsUpi(const tcontour& contour);      // group 2, N mod 100 != 0: a regulated plot
bool IsKvartal(const tcontour& contour);  // group 2, N mod 100 = 0: an urban block
// A building whose next contour in its group has the same number text and an object number.
bool SgradaHasSamObekti(tcontour& contour);
// Whether a contour that lies in the contour numbered `container` is a hole of it: a building
// is part of the parcel it stands on, and a hole only of a building around it.
bool IsHoleOf(const tcontour& inner, std::string_view container);

// ShortCadNumber with the label length of the settings (CadLabelLength).
std::string ShortCadNumber(std::string_view text);

} // namespace qm
