// Polygons in double precision for the overlay that measures the area two contours share:
// rings of vertices, point location, containment, segment crossings and the insertion of
// the junctions where two rings cross or touch. The overlay graph is map/polygraph.h.
//
// Tolerances: points closer than 0.0001 (metres) in x and y coincide, directions with a
// cross product of at most 1e-10 are parallel, and segment parameters within 1e-6 of 0 or
// 1 lie at an end. World y grows upwards. Main thread only.
#pragma once

#include "core/ringlist.h"

#include <cstdint>

namespace qm {

class tpointarray;
class tgraphvertex;

inline constexpr double PolyEps = 0.0001;     // coincidence of points
inline constexpr double PolyParallel = 1e-10; // parallel directions
inline constexpr double PolyParamEps = 1e-6;  // a segment parameter at an end

struct tpolypoint {
    double X = 0;
    double Y = 0;
};

class tpolyvertex : public tdringnode {
public:
    tpolyvertex(int32_t index, double x, double y);
    ~tpolyvertex() override;

    tpolyvertex* Next() const { return static_cast<tpolyvertex*>(next); }
    tpolyvertex* Prev() const { return static_cast<tpolyvertex*>(prev); }
    tpolypoint Point() const { return {X, Y}; }

    int32_t Index = 0;              // 1-based position in the point array it came from; -1 for a junction
    tgraphvertex* Shared = nullptr; // set while the vertex belongs to a chain of an overlay graph
    double X = 0;
    double Y = 0;

    // Vertices alive in the process (a leak check for tests).
    static int32_t LiveCount();
};

tpolyvertex* NewPolyVertex(int32_t index, double x, double y);
tpolyvertex* CopyPolyVertex(const tpolyvertex& vertex);

class tface;

// A ring of vertices. The ring closes from its last vertex back to its first. The same
// object is a chain of an overlay graph, which runs from its first vertex to its last and
// has the faces traced on either side.
class tpolygon : public tdringlist {
public:
    tpolyvertex* First() const { return static_cast<tpolyvertex*>(tdringlist::First()); }
    tpolyvertex* Last() const { return static_cast<tpolyvertex*>(tdringlist::Last()); }
    // nullptr after the last vertex.
    tpolyvertex* Next(const tpolyvertex* v) const { return static_cast<tpolyvertex*>(tdringlist::Next(v)); }
    // The ring successor: the first vertex after the last.
    tpolyvertex* RingNext(const tpolyvertex* v) const { return v->Next(); }
    // Unlinks v in constant time and disposes it.
    void RemoveVertex(tpolyvertex* v);

    tpolypoint Inner; // a point inside the polygon (PreparePolygon)
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    float PolyArea = 0; // absolute area
    int32_t Count = 0;  // vertices

    // As a chain of an overlay graph.
    tface* LeftFace = nullptr;
    tface* RightFace = nullptr;
    int32_t ChainNo = 0;
};

// The vertices of a closed point array (indexes 1..n, slot n + 1 the copy of vertex 1),
// each new one kept only when it moves more than PolyEps in x or y; then PreparePolygon.
// The caller owns the result.
tpolygon* PolygonFromArray(const tpointarray& points);
// Bounds, PolyArea, Count and Inner.
void PreparePolygon(tpolygon& polygon);

// Class of r against the directed edge p -> q: 0 left, 1 right, 2 beyond q, 3 behind p,
// 4 between p and q, 5 at p, 6 at q.
int Classify(tpolypoint p, tpolypoint q, tpolypoint r);
// 0 the edge v -> w touches p, 1 the ray from p towards +x crosses it, 2 neither.
int EdgeType(tpolypoint v, tpolypoint w, tpolypoint p);
// 0 inside, 1 outside, 2 on the boundary.
int PointInPolygon(const tpolygon& polygon, tpolypoint p);
// Whether inner lies wholly within outer (its boundary may touch outer's).
bool PolygonContains(const tpolygon& outer, const tpolygon& inner);

// The crossing of segments a-b and c-d: the point and the parameters t along a-b and u
// along c-d (-1 when not computed). True only for a proper crossing inside both. touching
// is set for parallel segments when c lies within PolyEps of the line through a-b.
bool SegmentCross(tpolypoint a, tpolypoint b, tpolypoint c, tpolypoint d, tpolypoint& point, double& t, double& u,
                  bool& touching);
// Distance from point to its foot on the line through p1-p2; the parameter is not
// clamped. A segment shorter than 1e-10 (squared) gives p1 and parameter 0.
double SegmentFoot(tpolypoint p1, tpolypoint p2, tpolypoint point, tpolypoint& foot, double& t);

// Inserts a junction (index -1) into both rings at every point where their edges cross or
// touch, and marks coinciding vertices as junctions. There is no limit on the number of
// junctions: a new vertex goes in only when it lies farther than PolyEps from both ends
// of the edge it splits, so every edge piece keeps a length and the insertion ends.
void InsertJunctions(tpolygon& a, tpolygon& b);

// Order of two points with the coincidence tolerance: by x, then by y.
int CompareVertex(tpolypoint a, tpolypoint b);

// A point strictly inside a polygon given as a closed chain of points (first == last or
// not), found on a horizontal line between two vertex levels: the middle of the widest
// inside interval. False when the polygon has no inside (no area).
bool FindInnerPoint(const double* xs, const double* ys, int32_t n, tpolypoint& point);

} // namespace qm
