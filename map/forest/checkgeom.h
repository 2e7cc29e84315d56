// Distances and overlaps of sub-compartment contours used by the map checks and by the
// building of a new contour, and the tree of all area contours of a document ordered by
// their bounds. Coordinates are stored
// coordinates (metres); areas square metres. Main thread only.
#pragma once

#include "core/geometry.h"

#include <vector>

namespace qm {

class tafile;
class tcontour;
class tcontourtree;

// The smallest distance from (x, y) to the contour's lines when the point lies in the box
// grown by tolerance on every side (each further line measured with the smallest distance
// so far as its tolerance); 1e30 otherwise.
float PointToContourDistance(const tcontour& contour, const tsinglerect& box, float tolerance, float x, float y);
// The smallest distance from a vertex of a to the lines of b; 1e30 when a's bounds grown by
// tolerance do not overlap b's bounds.
float ContourDistance(const tcontour& a, const tcontour& b, float tolerance);
// An estimate of the area a and b share: the grid points, step apart over the overlap of
// their bounds, that lie strictly inside both, a point near the last one tested in full
// (closer than that one's distance from either boundary) taking its result; at most the
// smaller map area and the overlap of the bounds. A grid of more than 1000000 points (bounds
// stretched by a far vertex) is made coarser along its longer side.
void PodOverlapArea(const tcontour& a, const tcontour& b, double& area, float step);
// How a contour about to be made (its lines need not list it yet; its compartment number and
// name set) lies among the area sub-compartments of the document, those in leaving (which go
// when it is made) left out. A contour cut out of another by its link, and lying in it, is a
// hole of that one.
struct tpodcover {
    // The sub-compartment whose ground the new contour shares, holes taken out, by the most
    // beyond minArea: it would be counted twice. None: the contour may be made.
    tcontour* Covered = nullptr;
    double CoveredArea = 0;
    // The smallest sub-compartment that holds the new contour wholly without sharing a line
    // of it: the new contour is to be cut out of it.
    tcontour* Enclosing = nullptr;
    // Sub-compartments lying wholly inside the new contour without sharing a line of it, cut
    // out of none or of Enclosing: they are to be cut out of the new contour.
    std::vector<tcontour*> Inside;
};
tpodcover PodCover(tafile& document, tcontour& fresh, float minArea, const std::vector<tcontour*>& leaving = {});
// Recomputes every contour's shape and puts every area contour (no linear objects) of the
// document into the tree, ordered by the Left, then the Top of its bounds.
void BuildContourTree(tafile& document, tcontourtree& tree);

} // namespace qm
