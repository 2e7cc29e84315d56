/*
 * Checks polygon geometry on small rings whose answers can be worked out by hand. A coordinate
 * list becomes a closed point array and then a polygon owned by the caller, and the tests question
 * that polygon about points, containment and the area it shares with another. Edge classification
 * and segment crossing are tested directly on points, because they need no ring. The result codes
 * are plain integers, so the expected values here also show what each code means.
 */
#include "map/geometry/polygon.h"
#include "map/geometry/polygraph.h"

#include "core/pointarray.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace qm;

namespace {

using tpts = std::vector<std::pair<double, double>>;

std::unique_ptr<tpolygon> Poly(const tpts& points) {
    // The extra place is for the copy of the first vertex that Close adds, so four corners make a
    // ring of five.
    tpointarray array(int32_t(points.size()) + 1);
    for (auto [x, y] : points)
        array.Append(float(x), float(y));
    array.Close();
    return std::unique_ptr<tpolygon>(PolygonFromArray(array));
}

// Corners run counter-clockwise from the lower left, with y pointing up.
tpts Rect(double l, double b, double r, double t) {
    return {{l, b}, {r, b}, {r, t}, {l, t}};
}

// The area shared by two rings, as the contour intersection computes it.
double Shared(const tpts& pa, const tpts& pb) {
    // Both polygons are released on return, which the vertex count test at the end depends on.
    auto a = Poly(pa), b = Poly(pb);
    return SharedPolygonArea(*a, *b);
}

} // namespace

TEST(Polygon, ClassifiesPointsAgainstAnEdge) {
    // For the edge from p to q the codes are 0 left, 1 right, 2 beyond q, 3 behind p, 4 between
    // the ends, 5 at p and 6 at q. The point 0.00004 from p still gets 5, so ends are matched with
    // a tolerance.
    const tpolypoint p{0, 0}, q{10, 0};
    struct {
        tpolypoint r;
        int expected;
    } cases[] = {
        {{5, 1}, 0}, {{5, -1}, 1}, {{15, 0}, 2}, {{-3, 0}, 3}, {{5, 0}, 4}, {{0.00004, 0}, 5}, {{10, 0}, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Classify(p, q, c.r), c.expected) << c.r.X << "," << c.r.Y;
}

TEST(Polygon, LocatesPointsAndKeepsTheClosingRepeat) {
    auto square = Poly(Rect(0, 0, 1, 1));
    // 0 means inside, 1 outside and 2 on the boundary, whether at a vertex or along an edge.
    EXPECT_EQ(PointInPolygon(*square, {0.5, 0.5}), 0);
    EXPECT_EQ(PointInPolygon(*square, {-0.5, 0.5}), 1);
    EXPECT_EQ(PointInPolygon(*square, {1, 1}), 2);
    EXPECT_EQ(PointInPolygon(*square, {0.5, 0}), 2);
    // The closing copy of the first vertex stays as a zero-length edge.
    EXPECT_EQ(square->Count, 5);
    EXPECT_FLOAT_EQ(square->PolyArea, 1);
    EXPECT_EQ(PointInPolygon(*square, square->Inner), 0);
}

TEST(Polygon, FindsAnInnerPointOfAnyShape) {
    const tpts shapes[] = {
        {{0, 0}, {10, 0}, {10, 1}, {1, 1}, {1, 10}, {0, 10}},                   // L: centre outside
        {{0, 0}, {10, 0}, {10, 10}, {9, 10}, {9, 1}, {1, 1}, {1, 10}, {0, 10}}, // U
        {{0, 0}, {4, 0}, {4, 4}, {0, 4}},                                       // square
        {{0, 0}, {9, 0}, {0, 9}},                                               // triangle: centroid
    };
    for (const tpts& s : shapes) {
        auto p = Poly(s);
        // Only 0 passes, so an inner point on the boundary fails too. The centroid of the L is
        // about (2.87, 2.87), in its notch, so the centroid alone cannot serve every shape.
        EXPECT_EQ(PointInPolygon(*p, p->Inner), 0) << p->Inner.X << "," << p->Inner.Y;
    }
}

TEST(Polygon, SegmentsCrossTouchAndShareEnds) {
    tpolypoint point;
    double t, u;
    bool touching;
    EXPECT_TRUE(SegmentCross({0, 0}, {10, 10}, {0, 10}, {10, 0}, point, t, u, touching));
    EXPECT_DOUBLE_EQ(point.X, 5);
    EXPECT_DOUBLE_EQ(t, 0.5);
    // Meeting at an end is not a crossing, but t and u still tell where: the end of the first
    // segment (1) and the start of the second (0).
    EXPECT_FALSE(SegmentCross({0, 0}, {10, 0}, {10, 0}, {10, 5}, point, t, u, touching));
    EXPECT_EQ(t, 1);
    EXPECT_EQ(u, 0);
    // Collinear segments that overlap from x = 5 to 10 give false with touching set; parallel ones
    // a unit apart leave it clear.
    EXPECT_FALSE(SegmentCross({0, 0}, {10, 0}, {5, 0}, {15, 0}, point, t, u, touching));
    EXPECT_TRUE(touching);
    EXPECT_FALSE(SegmentCross({0, 0}, {10, 0}, {5, 1}, {15, 1}, point, t, u, touching));
    EXPECT_FALSE(touching);
}

TEST(Polygon, ContainmentNeedsEveryVertexAndEdgeMiddle) {
    auto outer = Poly(Rect(0, 0, 10, 10));
    EXPECT_TRUE(PolygonContains(*outer, *Poly(Rect(2, 2, 4, 4))));
    // A ring contains itself, so boundary points count as contained.
    EXPECT_TRUE(PolygonContains(*outer, *Poly(Rect(0, 0, 10, 10))));
    EXPECT_FALSE(PolygonContains(*outer, *Poly(Rect(5, 5, 11, 6))));
    // Every vertex of the C lies in the square, but its inner point does not.
    auto c = Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 9}, {9, 9}, {9, 1}, {0, 1}});
    EXPECT_FALSE(PolygonContains(*Poly(Rect(0, 0, 10, 1)), *c));
}

TEST(Polygon, OverlaysMeasureTheSharedArea) {
    struct {
        const char* name;
        tpts a, b;
        double expected;
    } cases[] = {
        {"shared side only", Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), 0},
        {"half shifted", Rect(0, 0, 10, 10), Rect(5, 0, 15, 10), 50},
        {"corner overlap", Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), 25},
        {"cross", Rect(0, 4, 10, 6), Rect(4, 0, 6, 10), 4},
        {"apart", Rect(0, 0, 1, 1), Rect(5, 5, 6, 6), 0},
        {"inside", Rect(0, 0, 10, 10), Rect(2, 2, 4, 4), 4},
        {"triangle over square", Rect(0, 0, 10, 10), {{-5, 5}, {15, 5}, {5, 15}}, 50},
        {"L against square", {{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}}, Rect(1, 1, 5, 5), 7},
        {"touching at a corner", Rect(0, 0, 10, 10), Rect(10, 10, 20, 20), 0},
        {"reversed ring", Rect(0, 0, 10, 10), {{15, 0}, {15, 10}, {5, 10}, {5, 0}}, 50},
    };
    // For the L, the lower arm gives 4 x 1 and the upright arm 1 x 3, together 7.
    for (const auto& c : cases)
        EXPECT_NEAR(Shared(c.a, c.b), c.expected, 1e-3) << c.name;
}

TEST(Polygon, JunctionsHaveNoUpperLimit) {
    // A comb of 700 teeth crossing a bar: 1400 crossings.
    tpts comb{{0, 0}};
    const int teeth = 700;
    for (int i = 0; i < teeth; ++i) {
        comb.push_back({2.0 * i, 10});
        comb.push_back({2.0 * i + 1, 10});
        comb.push_back({2.0 * i + 1, 1});
        comb.push_back({2.0 * i + 2, 1});
    }
    comb.push_back({2.0 * teeth, 0});
    // The bar overhangs the comb at both ends and lies above its base, which reaches only y = 1,
    // so the teeth alone share area with it: 700 x 2 = 1400.
    const tpts bar = Rect(-1, 4, 2 * teeth + 1, 6);
    // Each tooth is 1 wide and crosses the bar 2 high.
    EXPECT_NEAR(Shared(comb, bar), teeth * 2.0, 0.05);
}

TEST(Polygon, FreesEveryVertex) {
    // Counts are compared with those at the start, so vertices already alive elsewhere do not
    // matter.
    const int32_t before = tpolyvertex::LiveCount(), graphBefore = tgraphvertex::LiveCount();
    Shared(Rect(0, 0, 10, 10), Rect(5, 5, 15, 15));
    EXPECT_EQ(tpolyvertex::LiveCount(), before);
    EXPECT_EQ(tgraphvertex::LiveCount(), graphBefore);
}
