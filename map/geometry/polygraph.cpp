/*
 * Measures the area two polygons share by cutting both rings into chains, tracing the faces
 * between them and adding up those inside both. SharedPolygonArea shows the order the steps need:
 * junctions inserted, both rings added, faces traced, faces turned into polygons, areas summed.
 * Chains meet at graph vertices found by position in Vertices, which is what joins the two rings.
 * Each chain records the face on either side, and tracing uses these marks to see what is already
 * done.
 */
#include "map/geometry/polygraph.h"

#include "core/angles.h"

#include <cmath>

namespace qm {

namespace {

int32_t liveGraphVertices = 0;

tpolygon* ChainAt(const tcollection& chains, int32_t i) {
    return static_cast<tpolygon*>(chains.At(i));
}

bool SamePoint(const tgraphvertex* a, const tgraphvertex* b) {
    return std::fabs(a->X - b->X) < PolyEps && std::fabs(a->Y - b->Y) < PolyEps;
}

// The vertex after the first of a chain and the one before its last; chains that take
// part in tracing have at least two vertices.
tpolyvertex* Second(const tpolygon& chain) {
    return chain.First()->Next();
}
tpolyvertex* SecondLast(const tpolygon& chain) {
    return chain.Last()->Prev();
}

} // namespace

tgraphvertex::tgraphvertex(int32_t index, double x, double y) : Index(index), X(x), Y(y) {
    ++liveGraphVertices;
}

tgraphvertex::~tgraphvertex() {
    --liveGraphVertices;
}

int32_t tgraphvertex::LiveCount() {
    return liveGraphVertices;
}

int tpolygraph::tvertices::Compare(const void* key1, const void* key2) {
    const auto* a = static_cast<const tgraphvertex*>(key1);
    const auto* b = static_cast<const tgraphvertex*>(key2);
    return CompareVertex(a->Point(), b->Point());
}

tpolygraph::tpolygraph() = default;

tpolygraph::~tpolygraph() = default;

// Search compares with the PolyEps tolerance, so coinciding junctions of both rings yield one
// vertex, at the position of the first one seen. The probe is deleted on a match and otherwise
// passes to Vertices.
tgraphvertex* tpolygraph::JunctionVertex(const tpolyvertex& v) {
    auto* probe = new tgraphvertex(v.Index, v.X, v.Y);
    int32_t index;
    if (Vertices.Search(probe, index)) {
        delete probe;
        return static_cast<tgraphvertex*>(Vertices.At(index));
    }
    Vertices.AtInsert(index, probe);
    return probe;
}

void tpolygraph::AddPolygon(tpolygon& polygon) {
    tpolyvertex* first = polygon.First();
    if (!first) return;
    // Chains must begin and end at junctions, so the ring is cut here even when it meets nothing.
    // A square without other junctions gives a chain of four vertices and a closing chain of two.
    first->Index = -1;
    polygon.Last()->Index = -1;

    auto startChain = [&](tgraphvertex* at) {
        auto* chain = new tpolygon;
        // This is the index the chain will have in Chains, because closeChain inserts it before
        // the next chain is started.
        chain->ChainNo = Chains.Count();
        tpolyvertex* copy = NewPolyVertex(at->Index, at->X, at->Y);
        copy->Shared = at;
        chain->Append(copy);
        chain->Count = 1;
        at->Chains.Insert(chain);
        return chain;
    };
    auto closeChain = [&](tpolygon* chain, tgraphvertex* at) {
        tpolyvertex* copy = NewPolyVertex(at->Index, at->X, at->Y);
        copy->Shared = at;
        chain->Append(copy);
        ++chain->Count;
        at->Chains.Insert(chain);
        Chains.Insert(chain);
    };

    tgraphvertex* start = JunctionVertex(*first);
    tpolygon* chain = startChain(start);
    for (tpolyvertex* v = polygon.Next(first); v; v = polygon.Next(v)) {
        if (v->Index == -1) {
            tgraphvertex* junction = JunctionVertex(*v);
            closeChain(chain, junction);
            chain = startChain(junction);
            continue;
        }
        // Points between junctions are not looked up in Vertices, so they are never merged. Shared
        // points to them, and holding each by unique_ptr keeps its address fixed while the vector
        // grows.
        inner_.push_back(std::make_unique<tgraphvertex>(v->Index, v->X, v->Y));
        tgraphvertex* shared = inner_.back().get();
        tpolyvertex* copy = NewPolyVertex(v->Index, v->X, v->Y);
        copy->Shared = shared;
        chain->Append(copy);
        ++chain->Count;
        shared->Chains.Insert(chain);
    }
    closeChain(chain, start);
}

void tpolygraph::TraceFaces() {
    for (int32_t i = 0; i < Chains.Count(); ++i) {
        tpolygon& chain = *ChainAt(Chains, i);
        tpolyvertex* v = chain.First();
        while (v && chain.Next(v)) {
            tpolyvertex* w = chain.Next(v);
            if (!SamePoint(v->Shared, w->Shared)) {
                v = w;
                continue;
            }
            // The ends of a chain are its junctions: an inner duplicate goes, never an end.
            if (w == chain.Last() && v != chain.First()) {
                tpolyvertex* prev = v->Prev();
                chain.RemoveVertex(v);
                v = prev;
            } else {
                // v stays, to be compared with its new successor. A chain whose two ends are at
                // one point shrinks to a single vertex, and its Count of 1 keeps it out of
                // tracing.
                chain.RemoveVertex(w);
            }
            --chain.Count;
        }
    }
    for (int32_t i = 0; i < Chains.Count(); ++i) {
        tpolygon* chain = ChainAt(Chains, i);
        if (chain->Count <= 1) continue;
        // TraceFace also marks the sides of the other chains it runs along, so these tests keep a
        // face from being traced twice.
        if (!chain->LeftFace) TraceFace(chain, 1);
        if (!chain->RightFace) TraceFace(chain, 0);
    }
}

// Runs from chain to chain, at each end vertex taking the one with the smallest positive angle
// from the edge just arrived on, until it is back at the first chain, finds no way on or meets a
// side that already has a face.
void tpolygraph::TraceFace(tpolygon* chain, uint8_t side) {
    auto* face = new tface;
    Faces.Insert(face);
    tpolygon* const firstChain = chain;
    for (;;) {
        face->Append(new tfaceref(chain, side));
        (side ? chain->LeftFace : chain->RightFace) = face;

        const tpolyvertex* end = side ? chain->Last() : chain->First();
        const tpolyvertex* before = side ? SecondLast(*chain) : Second(*chain);
        const tgraphvertex* v = end->Shared;
        // Points from the end vertex back along the arriving edge; the leaving edges are measured
        // against it.
        const double bx = before->X - v->X, by = before->Y - v->Y;

        tpolygon* best = nullptr;
        uint8_t bestSide = 0;
        double bestAngle = 1e30;
        for (tbaseobject* item : v->Chains.Items()) {
            auto* k = static_cast<tpolygon*>(item);
            if (k == chain || k->Count <= 1) continue;
            auto consider = [&](const tpolyvertex* leaving, uint8_t kSide) {
                const double angle = AngleDiff(bx, by, leaving->X - v->X, leaving->Y - v->Y);
                if (angle > 0 && angle < bestAngle) {
                    bestAngle = angle;
                    best = k;
                    bestSide = kSide;
                }
            };
            // A chain can both start and end at v, so each end is considered: leaving from the
            // first vertex runs it forward, from the last backward.
            if (k->First()->Shared == v) consider(Second(*k), 1);
            if (k->Last()->Shared == v) consider(SecondLast(*k), 0);
        }
        if (!best || best == firstChain) return;
        if ((bestSide ? best->LeftFace : best->RightFace) != nullptr) return;
        chain = best;
        side = bestSide;
    }
}

void tpolygraph::FacesToPolygons() {
    for (int32_t i = 0; i < Faces.Count(); ++i) {
        const auto* face = static_cast<const tface*>(Faces.At(i));
        auto* polygon = new tpolygon;
        for (const tfaceref* r = face->First(); r; r = face->Next(r)) {
            const tpolygon& chain = *r->Chain;
            if (r->Side) {
                // Leaves out the chain's first vertex, and the backward run below leaves out its
                // last: the previous chain of the face has already added that point, so each
                // junction goes in once.
                for (const tpolyvertex* v = chain.Next(chain.First()); v; v = chain.Next(v))
                    polygon->Append(CopyPolyVertex(*v));
            } else {
                for (const tpolyvertex* v = chain.Last()->Prev();; v = v->Prev()) {
                    polygon->Append(CopyPolyVertex(*v));
                    if (v == chain.First()) break;
                }
            }
        }
        // Supplies the PolyArea and Inner that SharedArea reads.
        PreparePolygon(*polygon);
        FacePolygons.Insert(polygon);
    }
}

// Two 2 by 2 squares overlapping in a unit square give faces of 3, 3 and 1 and an outline of 7;
// the outline is skipped and only the face of 1 has its inner point in both. Without faces the
// result is 0.
float tpolygraph::SharedArea(const tpolygon& a, const tpolygon& b, float& largest) {
    largest = 0;
    int32_t outline = -1;
    for (int32_t i = 0; i < FacePolygons.Count(); ++i) {
        const float area = ChainAt(FacePolygons, i)->PolyArea;
        if (outline < 0 || area > largest) {
            largest = area;
            outline = i;
        }
    }
    float sum = 0;
    for (int32_t i = 0; i < FacePolygons.Count(); ++i) {
        if (i == outline) continue;
        const tpolygon& face = *ChainAt(FacePolygons, i);
        if (PointInPolygon(a, face.Inner) == 0 && PointInPolygon(b, face.Inner) == 0) sum += face.PolyArea;
    }
    return sum;
}

float SharedPolygonArea(tpolygon& a, tpolygon& b) {
    InsertJunctions(a, b);
    // Containment is settled before the graph is built: a ring lying free inside the other would
    // be traced on both its sides and its area counted twice.
    if (PolygonContains(a, b)) return b.PolyArea;
    if (PolygonContains(b, a)) return a.PolyArea;
    tpolygraph graph;
    graph.AddPolygon(a);
    graph.AddPolygon(b);
    graph.TraceFaces();
    graph.FacesToPolygons();
    float largest;
    return graph.SharedArea(a, b, largest);
}

} // namespace qm
