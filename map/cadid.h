// Cadastral identifiers of contours: N = R x 1,000,000 + P x 100 + B (district, parcel
// 0..9,999, building 0..99), held by a contour as its number text, with the separate-object
// number O beside it, and the predicates that tell the kinds of cadastral contours apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class tcontour;

// The number text read with trimming as a 64-bit integer; 0 when unreadable.
int64_t CadNumberOf(std::string_view text);
int64_t ContourCadNumber(const tcontour& contour);
inline int64_t CadIdRajon(int64_t n) {
    return n / 1000000;
}

bool IsRajon(const tcontour& contour);    // group 1, a district
bool IsImot(const tcontour& contour);     // group 1, a parcel
bool IsSgrada(const tcontour& contour);   // group 1, a building
bool IsSamObekt(const tcontour& contour); // group 1, a separate object in a building
bool IsSgradaNumber(std::string_view text);

// "R.P.B.O", "R.P.B", "R.P" or "P" (see the .cpp).
std::string FormatCadId(int32_t objectNo, bool forced, int64_t n);
std::string FormatCadIdStr(std::string_view text, int32_t objectNo, bool forced);

} // namespace qm
