// The overlay graph of two polygons (map/geometry/polygon.h) whose junctions have been inserted:
// the rings are cut at their junctions into chains, junctions of both rings that coincide
// become one graph vertex, the faces of the graph are traced by always taking the sharpest
// turn, and each face is measured as a polygon. SharedArea sums the faces that lie inside
// both polygons. Main thread only.
#pragma once

#include "core/collection.h"
#include "core/ringlist.h"
#include "map/geometry/polygon.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

// A point of the graph: a copy of a vertex with the chains that start or end at it (not
// owned).
class tgraphvertex : public tbaseobject {
public:
    tgraphvertex(int32_t index, double x, double y);
    ~tgraphvertex() override;

    tpolypoint Point() const { return {X, Y}; }

    int32_t Index = 0;
    double X = 0;
    double Y = 0;
    tnofreecollection Chains{2, 2};

    static int32_t LiveCount();
};

// One chain run by a face: Side 1 runs the chain forward (the face on its left), 0 backward.
class tfaceref : public tringnode {
public:
    tfaceref(tpolygon* chain, uint8_t side) : Chain(chain), Side(side) {}
    tpolygon* Chain;
    uint8_t Side;
};

class tface : public tringlist {
public:
    tfaceref* First() const { return static_cast<tfaceref*>(tringlist::First()); }
    tfaceref* Next(const tfaceref* r) const { return static_cast<tfaceref*>(tringlist::Next(r)); }
};

class tpolygraph : public tbaseobject {
public:
    tpolygraph();
    ~tpolygraph() override;
    tpolygraph(const tpolygraph&) = delete;
    tpolygraph& operator=(const tpolygraph&) = delete;

    // Cuts the ring at its junctions (its first and last vertices become junctions) into
    // chains of the graph. The polygon itself is not changed.
    void AddPolygon(tpolygon& polygon);
    // Drops repeated points inside the chains, then traces a face on each untraced side of
    // every chain.
    void TraceFaces();
    // Each face as a prepared polygon in FacePolygons.
    void FacesToPolygons();
    // The summed area of the faces, other than the largest (the outline of both), whose
    // inner point lies inside a and inside b; largest receives the largest face's area.
    float SharedArea(const tpolygon& a, const tpolygon& b, float& largest);

    class tvertices : public tsortedcollection {
    public:
        tvertices() : tsortedcollection(16, 16) {}
        ~tvertices() override { FreeAll(); }
        int Compare(const void* key1, const void* key2) override;
    };

    tcollection Chains{16, 16};       // tpolygon, owned
    tvertices Vertices;               // junction points, owned
    tcollection Faces{16, 16};        // tface, owned
    tcollection FacePolygons{16, 16}; // tpolygon, owned

private:
    tgraphvertex* JunctionVertex(const tpolyvertex& v);
    void TraceFace(tpolygon* chain, uint8_t side);

    std::vector<std::unique_ptr<tgraphvertex>> inner_; // points of chains between junctions
};

// The area two polygons share: their junctions are inserted (both rings change), then
// the smaller one's area when one contains the other, otherwise the overlay's SharedArea.
float SharedPolygonArea(tpolygon& a, tpolygon& b);

} // namespace qm
