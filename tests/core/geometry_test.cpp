/*
 * Checks the rectangle, angle and affine helpers against values worked out by hand, and the reset
 * of the engine state shared through Engine(). Several cases reuse one object, so an expected
 * value often depends on the calls before it and their order matters.
 */
#include "core/engine.h"
#include "core/geometry.h"
#include "tests/support/expectrect.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

using namespace qm;

namespace {
constexpr double pi = std::numbers::pi;

using test::ExpectRect;
} // namespace

TEST(Geometry, RectangleIntersectUnionOverlap) {
    tsinglerect a{0, 0, 1, 1};
    // The overlap would run from 2 back to 1 on both axes; such an inverted result becomes the
    // empty form 0, 0, -1, -1.
    a.Intersect({2, 2, 3, 3});
    ExpectRect(a, 0, 0, -1, -1, 0);

    tsinglerect edge{0, 0, 1, 1};
    // Sharing only the edge x = 1 leaves a rectangle of zero width, which does not count as empty.
    edge.Intersect({1, 0, 2, 1});
    ExpectRect(edge, 1, 0, 1, 1, 0);
    EXPECT_FALSE(edge.Empty());

    tsinglerect u = tsinglerect::EmptyRect();
    u.Union({1, 2, 3, 4});
    ExpectRect(u, 1, 2, 3, 4, 0);
    u.Union({-1, 3, 2, 10});
    ExpectRect(u, -1, 2, 3, 10, 0);

    EXPECT_TRUE(tsinglerect({0, 0, 1, 1}).Overlaps({1, 1, 2, 2}));
    EXPECT_FALSE(tsinglerect({0, 0, 1, 1}).Overlaps({1.5f, 1, 2, 2}));
    // Bounds that are no number (an element of a damaged map) overlap nothing, so such an
    // element is neither drawn in every view nor picked by every selection.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(tsinglerect({nan, nan, nan, nan}).Overlaps({0, 0, 1, 1}));
    EXPECT_FALSE(tsinglerect({0, 0, 1, 1}).Overlaps({nan, 0, 1, 1}));
    EXPECT_TRUE(tsinglerect({0, 0, 1, 1}).Contains(1, 0));
    EXPECT_TRUE(tsinglerect({0, 0, 4, 4}).ContainsRect({0, 1, 4, 2}));
    EXPECT_TRUE(tsinglerect({2, 2, 2, 2}).IsPoint());

    tsinglerect g{0, 0, 2, 2};
    // Negative amounts shrink: x goes from 0..2 to 1..1 and y from 0..2 to 2..0. Grow leaves y
    // inverted until CheckEmpty turns the whole into the empty form.
    g.Grow(-1, -2);
    ExpectRect(g, 1, 2, 1, 0, 0);
    g.CheckEmpty();
    ExpectRect(g, 0, 0, -1, -1, 0);
}

TEST(Geometry, VectorAngleAndAngleDiff) {
    EXPECT_DOUBLE_EQ(VectorAngle2(0, 0), 0);
    EXPECT_DOUBLE_EQ(VectorAngle2(-1, 0), pi);
    // An x this small is taken as zero; the exact angle would be about 0.00005 larger and fail the
    // comparison.
    EXPECT_DOUBLE_EQ(VectorAngle2(0.00005, -1), 3 * pi / 2);
    EXPECT_NEAR(VectorAngle2(1, -1), 7 * pi / 4, 1e-7); // the arctangent is a single
    EXPECT_DOUBLE_EQ(AngleDiff2(1, 0, 0, 1), pi / 2);
    // The difference is a counterclockwise turn from the first vector to the second, so a quarter
    // turn clockwise gives 3 pi / 2, not -pi / 2.
    EXPECT_DOUBLE_EQ(AngleDiff2(0, 1, 1, 0), 3 * pi / 2);
    EXPECT_DOUBLE_EQ(PointDistanceD2(0, 0, 3, 4), 5);
}

TEST(Geometry, AffineSlantMultiplyInvert) {
    taffine s;
    s.Slant(static_cast<float>(pi / 2));
    EXPECT_FLOAT_EQ(s.a, 1);
    EXPECT_NEAR(s.b, 0, 1e-6);
    s.Slant(0);
    EXPECT_EQ(s.a, 1);
    EXPECT_EQ(s.b, 1);

    taffine tiny{0.0005f, 0, 0, 0, 1, 0};
    taffine target{7, 7, 7, 7, 7, 7};
    taffine::Invert(tiny, target);
    // Invert leaves its target as it was when the matrix is this close to singular.
    EXPECT_EQ(target.a, 7);

    taffine m{2, 1, 5, -1, 3, 7};
    taffine inv;
    taffine::Invert(m, inv);
    taffine id;
    id.Multiply(inv, m);
    float x = 0, y = 0;
    id.Apply(10, -4, x, y);
    EXPECT_NEAR(x, 10, 1e-4);
    EXPECT_NEAR(y, -4, 1e-4);

    taffine r;
    r.Rotation(static_cast<float>(pi / 2));
    r.Apply(1, 0, x, y);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);
}

TEST(Geometry, EngineContextResets) {
    Engine().CurrentScale = 5000;
    Engine().LineSerial = 3;
    ResetEngine();
    EXPECT_EQ(Engine().CurrentScale, 10000);
    EXPECT_EQ(Engine().LineSerial, 0);
    EXPECT_EQ(Engine().LineStyleNames[3], Engine().LineStyleNames[15]);
    EXPECT_TRUE(Engine().LineStyleNames[0].empty());
}
