#include "core/pointarray.h"

#include "core/fillstyle.h"
#include "core/realcanvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qm {

tpointarray::tpointarray(int32_t capacity, bool withExtra)
    : Capacity(std::clamp<int32_t>(capacity, 0, MaxCapacity)), HasExtra(withExtra) {
    // One slot more than the vertices and their closing copy need: slot 0, 1..Capacity,
    // the closing copy of a full array and the slot after it.
    const size_t slots = size_t(Capacity) + 3;
    X.assign(slots, 0);
    Y.assign(slots, 0);
    if (HasExtra) Extra.assign(slots, 0);
}

void tpointarray::SetSlot(int32_t to, int32_t from) {
    X[to] = X[from];
    Y[to] = Y[from];
    if (HasExtra) Extra[to] = Extra[from];
}

bool tpointarray::Append(float x, float y, float extra) {
    if (Count >= Capacity) return false;
    ++Count;
    X[Count] = x;
    Y[Count] = y;
    if (HasExtra) Extra[Count] = extra;
    return true;
}

void tpointarray::Close() {
    if (Count <= 0) return;
    if (X[Count] == X[1] && Y[Count] == Y[1]) --Count;
    ++Count;
    SetSlot(Count, 1);
    SetSlot(0, Count);
    SetSlot(Count + 1, 1);
}

// A Douglas-Peucker style reduction of the open chain 1..n. A chord from a to b replaces
// the vertices between them when the path is at most 1.5 times the chord and every vertex
// between lies closer than tolerance to the chord's line; otherwise the chain is split at
// the farthest vertex and both halves are tried. A chord of length 0 replaces a path of
// length 0 only, and is otherwise split in the middle. The work list replaces recursion,
// so long chains cannot exhaust the stack.
void tpointarray::Simplify(double tolerance) {
    int32_t n = Count;
    while (n > 1 && X[n] == X[1] && Y[n] == Y[1])
        --n;
    if (n < 4) return;

    std::vector<char> drop(size_t(n) + 1, 0);
    bool dropped = false;
    std::vector<std::pair<int32_t, int32_t>> work{{1, n}};
    while (!work.empty()) {
        const auto [a, b] = work.back();
        work.pop_back();
        if (b <= a + 1) continue;
        const double ax = X[a], ay = Y[a], bx = X[b], by = Y[b];
        const double g = std::hypot(bx - ax, by - ay);
        double e = 0;
        for (int32_t i = a + 1; i <= b; ++i)
            e += std::hypot(double(X[i]) - X[i - 1], double(Y[i]) - Y[i - 1]);
        bool fits;
        int32_t split;
        if (g == 0) {
            fits = e == 0;
            split = (a + b) / 2;
        } else {
            fits = e / g <= 1.5;
            split = a + 1;
            double farthest = -1;
            for (int32_t i = a + 1; i < b; ++i) {
                const double d = std::fabs((bx - ax) * (Y[i] - ay) - (by - ay) * (X[i] - ax)) / g;
                if (d >= tolerance) fits = false;
                if (d > farthest) {
                    farthest = d;
                    split = i;
                }
            }
        }
        if (fits) {
            std::fill(drop.begin() + a + 1, drop.begin() + b, 1);
            dropped = true;
        } else if (a < split && split < b) {
            work.emplace_back(split, b);
            work.emplace_back(a, split);
        }
    }
    if (!dropped) return;

    int32_t kept = 0;
    for (int32_t i = 1; i <= Count; ++i) {
        if (i <= n && drop[i]) continue;
        SetSlot(++kept, i);
    }
    Count = kept;
    SetSlot(0, Count);
    SetSlot(Count + 1, 1);
}

// Shoelace over the closed ring 1..Count + 1, with x taken relative to twice the smallest
// x for precision.
bool tpointarray::CalcArea() {
    Area = 0;
    CounterClockwise = false;
    if (Count <= 0) return false;
    const int32_t last = Count + 1;
    double xmin = X[1];
    for (int32_t i = 2; i <= last; ++i)
        xmin = std::min<double>(xmin, X[i]);
    const double x2 = 2 * xmin;
    double sum = 0;
    for (int32_t i = 2; i <= last; ++i)
        sum += (double(X[i - 1]) + X[i] - x2) * (double(Y[i]) - Y[i - 1]);
    sum += (double(X[1]) + X[last] - x2) * (double(Y[1]) - Y[last]);
    Area = std::fabs(sum) / 2;
    CounterClockwise = sum > 0;
    return CounterClockwise;
}

void tpointarray::DrawOutline(trealcanvas& canvas, uint32_t colour) const {
    canvas.SetPenColor(colour);
    for (int32_t i = 2; i <= Count + 1; ++i)
        canvas.Line(X[i - 1], Y[i - 1], X[i], Y[i]);
}

void tpointarray::DrawFilled(trealcanvas& canvas, const tfillstyle& style) {
    const tpointarray* self = this;
    switch (style.Kind) {
    case ftHatch:
    case ftCrossHatch:
        canvas.SetPenWidth(style.PenWidth);
        Simplify(style.Spacing);
        HatchRings({&self, 1}, canvas, style.Color, style.Angle, style.Spacing);
        if (style.Kind == ftCrossHatch) {
            Simplify(style.Spacing);
            HatchRings({&self, 1}, canvas, style.Color, style.Angle + 90, style.Spacing);
        }
        break;
    case ftFill: {
        if (Count <= 0) break;
        std::vector<tsinglepoint> points(static_cast<size_t>(Count));
        for (int32_t i = 1; i <= Count; ++i)
            points[size_t(i - 1)] = {X[i], Y[i]};
        canvas.SetPenColor(style.Color);
        canvas.FillPolygon(style.BrushStyle, points, style.Color, style.Bitmap);
        break;
    }
    }
}

} // namespace qm
