// What is done with contours beyond the element itself: a point for a label, the
// area-weighted centre, the overlap test and the shared area of two contours, and the
// cadastral parcel count of a line. Coordinates are stored singles, areas square metres.
#pragma once

#include <cstdint>
#include <vector>

namespace qm {

class tcontour;
class tline;

// x, y hold the current label point; when it is not strictly inside, the first inside
// point of a 10 x 10 grid over the bounds (x outer, y inner), then of a 100 x 100 grid
// offset by half a step; the last point tried when none is inside.
void FindLabelPoint(const tcontour& contour, float& x, float& y);
// The area-weighted centre of the boundary (all vertices); (0, 0) for a linear contour.
void ContourCentroid(const tcontour& contour, float& x, float& y);
// Whether the two contours overlap; same is set when they are one and the same area.
bool ContoursOverlap(tcontour& a, tcontour& b, bool bothWays, bool& same);
// The area a and b share, holes taken out.
void ContourIntersectionArea(tcontour& a, tcontour& b, double& area);
// The area a and b share, the given holes of each (contours lying inside it) taken out.
double ContourSharedArea(tcontour& a, const std::vector<tcontour*>& holesA, tcontour& b,
                         const std::vector<tcontour*>& holesB);
// Parcels bordering the line (and the contours they lie in); mixed when they belong to
// more than one district.
int32_t CountParcels(const tline& line, bool& mixed);

} // namespace qm
