// A world canvas for tests that records the drawing calls it receives in world
// coordinates, before any clipping or transformation, one line of text per call.
#pragma once

#include "core/realcanvas.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qm::testing {

struct tworldline {
    double x1, y1, x2, y2;
};

// The drawing overrides do not call the base class, so coordinates are recorded as the caller gave
// them. The base gets a null target.
class tcallcanvas : public trealcanvas {
public:
    explicit tcallcanvas(const tsinglerect& world = {0, 0, 1000, 1000})
        : trealcanvas(nullptr, {0, 0, 1000, 1000}, world) {}

    std::vector<std::string> Calls;
    // Holds the unrounded doubles of the Line calls, for comparisons finer than the text in Calls
    // allows.
    std::vector<tworldline> Lines;

    // Six significant digits without trailing zeros: 2.50 becomes "2.5" and 1234567 becomes
    // "1.23457e+06".
    static std::string Num(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }

    void Line(double x1, double y1, double x2, double y2) override {
        Lines.push_back({x1, y1, x2, y2});
        Calls.push_back("Line " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2));
    }
    void MoveTo(double x, double y) override { Calls.push_back("MoveTo " + Num(x) + " " + Num(y)); }
    void Circle(double cx, double cy, double r) override {
        Calls.push_back("Circle " + Num(cx) + " " + Num(cy) + " " + Num(r));
    }
    void Arc(double cx, double cy, double r, double start, double end) override {
        Calls.push_back("Arc " + Num(cx) + " " + Num(cy) + " " + Num(r) + " " + Num(start) + " " + Num(end));
    }
    void SetPenColor(uint32_t colour) override {
        // The colour is also passed on to the base, unlike the shapes, which are only recorded.
        trealcanvas::SetPenColor(colour);
        Calls.push_back("PenColor " + std::to_string(colour));
    }
    void FillPolygon(tbrushstyle style, std::span<const tsinglepoint> points, uint32_t colour,
                     const tbrushbitmap*) override {
        // Style and colour come first, then the points, as in "FillPolygon 1 255 0,0 10,5". The
        // brush bitmap leaves no trace in the text.
        std::string line = "FillPolygon " + std::to_string(int(style)) + " " + std::to_string(colour);
        for (const tsinglepoint& p : points) {
            line += ' ';
            line += Num(p.x);
            line += ',';
            line += Num(p.y);
        }
        Calls.push_back(line);
    }
};

} // namespace qm::testing
