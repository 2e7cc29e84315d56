// A ring or chain of vertices in flat single-precision arrays, used from index 1; a
// polygon with holes is a set of them (outer ring first). Closing a ring copies its
// vertices into slot 0 (the last vertex) and slot Count + 1 (the first), so that edge and
// neighbour loops need no wrap-around.
#pragma once

#include "core/baseobject.h"

#include <cstdint>
#include <vector>

namespace qm {

class trealcanvas;
struct tfillstyle;

class tpointarray : public tbaseobject {
public:
    static constexpr int32_t MaxCapacity = 64000;

    // Room for min(capacity, 64000) vertices plus the closing copy. withExtra adds a third
    // value per vertex. Throws std::bad_alloc when the memory cannot be had.
    explicit tpointarray(int32_t capacity, bool withExtra = false);

    std::vector<float> X; // slots 0 .. Capacity + 2
    std::vector<float> Y;
    std::vector<float> Extra; // empty unless HasExtra
    int32_t Count = 0;        // vertices in use: indexes 1..Count
    int32_t Capacity = 0;
    bool CounterClockwise = false; // set by CalcArea
    double Area = 0;               // set by CalcArea
    bool HasExtra = false;

    // Appends a vertex; false when the array is full.
    bool Append(float x, float y, float extra = 0);
    // Makes the ring closed: a last vertex equal to the first counts as its closing copy;
    // otherwise a copy of the first vertex is appended. Then fills slots 0 and Count + 1.
    void Close();
    // Drops the vertices of the chain (closing copies excluded) that lie within tolerance
    // of the chord that replaces them; see the .cpp.
    void Simplify(double tolerance);
    // Shoelace area of the closed ring into Area; returns CounterClockwise (world y up).
    bool CalcArea();
    // Every edge of the closed ring through the canvas's Line.
    void DrawOutline(trealcanvas& canvas, uint32_t colour) const;
    // Fills the closed ring. Hatching simplifies the ring first (in place) and uses the
    // style's pen width in world units.
    void DrawFilled(trealcanvas& canvas, const tfillstyle& style);

private:
    void SetSlot(int32_t to, int32_t from);
};

} // namespace qm
