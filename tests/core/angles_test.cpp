/*
 * Pins down the angle and plane geometry helpers with worked values: conversions between
 * mathematical radians and geodetic grads, angle texts, directions and turns of vectors, line
 * intersections and small comparisons. The cases are independent of each other and share only the
 * two constants for pi. Float results are compared with a few units of rounding allowed, while
 * exact comparison is kept for values that must match to the last bit. Several output variables
 * start with odd values, so that a refused call can be seen to leave them alone.
 */
#include "core/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace qm;

namespace {
constexpr double pi = std::numbers::pi;
constexpr float fpi = static_cast<float>(pi);
} // namespace

// Geodetic grads run clockwise from north, mathematical radians counterclockwise from east, so
// grads = 100 - rad * 200 / pi, with a full turn added when the result is not positive. For pi the
// sum gives -100, hence 300. The way back does the same: 300 grads give -pi, hence pi.
TEST(Angles, GeodeticDirections) {
    EXPECT_FLOAT_EQ(MathRadToGeoGrad(0), 100);
    EXPECT_FLOAT_EQ(MathRadToGeoGrad(fpi / 2), 400); // north is 400, not 0
    EXPECT_FLOAT_EQ(MathRadToGeoGrad(fpi), 300);
    EXPECT_FLOAT_EQ(MathRadToGeoGrad(-fpi / 2), 200);
    EXPECT_FLOAT_EQ(GeoGradToMathRad(0), fpi / 2);
    EXPECT_FLOAT_EQ(GeoGradToMathRad(100), 2 * fpi); // not 0
    EXPECT_FLOAT_EQ(GeoGradToMathRad(300), fpi);
    EXPECT_DOUBLE_EQ(GradToRadNeg(100), -pi / 2);
}

TEST(Angles, AngleTextsTruncate) {
    struct Case {
        std::string got;
        std::string expected;
    };
    // The literals are split after the degree byte because a hex escape takes in the hex digits
    // that follow it. RadToGradText turns the sign, so -pi/4 reads 50g, and the bearing text
    // subtracts the grads from 100. Seconds are cut, not rounded: 59.9 stays 59.
    const Case cases[] = {
        {RadToDmsText(pi / 8), "22\xB0"
                               "30'00\""},
        {RadToDmsText(-pi / 4), "-45\xB0"
                                "00'00\""},
        {RadToDmsText(0), "0\xB0"
                          "00'00\""},
        {RadToDmsText((10 + 59.0 / 60 + 59.9 / 3600) * pi / 180), "10\xB0"
                                                                  "59'59\""},
        {RadToGradText(0), "0g00c00cc"},
        {RadToGradText(-pi / 4), "50g00c00cc"},
        {RadToGradText(pi / 4), "-50g00c00cc"},
        {RadToGradText(-(0.99999 * pi / 200)), "0g99c99cc"},
        {RadToBearingGradText(0), "100g00c00cc"},
        {RadToBearingGradText(pi), "300g00c00cc"},
        {RadToBearingGradText(pi / 2), "400g00c00cc"},
        {RadToBearingGradText(-pi / 2), "200g00c00cc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

// An angle given in whole degrees or in tenths of a grad reads back as given, although its
// value in radians is not exact.
TEST(Angles, AngleTextsOfRoundValuesReadBackWhole) {
    // The product may fall a hair below the whole degree, where plain truncation would print the
    // previous degree with 59'59".
    for (int degrees = 0; degrees < 360; ++degrees)
        EXPECT_EQ(RadToDmsText(degrees * pi / 180), std::to_string(degrees) + "\xB0" + "00'00\"");
    for (int tenths = 0; tenths < 4000; ++tenths) {
        // The tenths digit is the first digit of the centigrads: 12 tenths are 1.2 grads and read
        // 1g20c00cc.
        const std::string expected = std::to_string(tenths / 10) + "g" + std::to_string(tenths % 10) + "0c00cc";
        EXPECT_EQ(RadToGradText(-(tenths / 10.0) * pi / 200), expected);
    }
    EXPECT_EQ(RadToBearingGradText(pi / 2 - 1.2 * pi / 200), "1g20c00cc");
}

TEST(Angles, VectorDirections) {
    // An x this small beside y counts as zero: the true direction lies about 0.00017 past 3*pi/2,
    // more than the comparison forgives.
    EXPECT_FLOAT_EQ(VectorAngleSingle(0.0005f, -3), 3 * fpi / 2);
    EXPECT_FLOAT_EQ(VectorAngleSingle(-1, 0), fpi);
    EXPECT_FLOAT_EQ(VectorAngleSingle(0, 0), 0);
    EXPECT_FLOAT_EQ(VectorAngleSingle(1, -1), 7 * fpi / 4);
    EXPECT_FLOAT_EQ(AngleDiffSingle(1, 0, 0, 1), fpi / 2);
    // The difference is measured counterclockwise from the first vector to the second and is not
    // negative, so swapping the vectors turns pi/2 into 3*pi/2.
    EXPECT_FLOAT_EQ(AngleDiffSingle(0, 1, 1, 0), 3 * fpi / 2);
    // The double routines are the geometric records' own.
    EXPECT_EQ(VectorAngle(3, -2), VectorAngle2(3, -2));
    EXPECT_EQ(AngleDiff(1, 2, -3, 1), AngleDiff2(1, 2, -3, 1));
    EXPECT_EQ(PointDistanceD(0, 0, 3, 4), 5);
    EXPECT_EQ(PointDistance(1, 1, 4, 5), 5.0f);
}

TEST(Angles, VertexAngleIsTheSignedTurn) {
    struct Case {
        float x1, y1, x2, y2;
        double expected;
    };
    // Counterclockwise turns are positive, and exactly opposite arms give +pi. Lengths play no
    // part, as the arms 2 and 5 show.
    const Case cases[] = {
        {1, 0, 0, 1, pi / 2},   {0, 1, 1, 0, -pi / 2},     {1, 0, -1, 0, pi},           {1, 0, 1, 1, pi / 4},
        {1, 0, 1, -1, -pi / 4}, {1, 0, -1, 1, 3 * pi / 4}, {1, 0, -1, -1, -3 * pi / 4}, {2, 0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        double angle = 99;
        EXPECT_TRUE(VertexAngle(angle, 0, 0, c.x1, c.y1, c.x2, c.y2));
        EXPECT_NEAR(angle, c.expected, 1e-9) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    // An arm whose end falls on the vertex has no direction, so the call fails and leaves the
    // angle as it was.
    double angle = 7;
    EXPECT_FALSE(VertexAngle(angle, 1, 1, 1, 1, 2, 2));
    EXPECT_FALSE(VertexAngle(angle, 1, 1, 0, 0, 1, 1));
    EXPECT_EQ(angle, 7);
}

TEST(Angles, IntersectLines) {
    double x = -1, y = -1, t1 = -1, t2 = -1;
    // Parallel lines have no common point: the call returns false and writes no output.
    EXPECT_FALSE(IntersectLines(x, y, t1, 0, 0, 1, 1, 0, 1, 1, 2, t2));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(t2, -1);
    EXPECT_TRUE(IntersectLines(x, y, t1, 0, 0, 1, 1, 0, 1, 1, 0, t2));
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(y, 0.5);
    EXPECT_DOUBLE_EQ(t1, 0.5);
    EXPECT_DOUBLE_EQ(t2, 0.5);
    // Beyond both segments.
    EXPECT_TRUE(IntersectLines(x, y, t1, 0, 0, 1, 0, 3, -1, 3, 1, t2));
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(y, 0);
    // t1 and t2 measure the position along each line in lengths of its own segment. The point (3,
    // 0) is three lengths from the start of the first and halfway along the second.
    EXPECT_DOUBLE_EQ(t1, 3);
    EXPECT_DOUBLE_EQ(t2, 0.5);
}

TEST(Angles, SmallNumericRoutines) {
    // The edges belong to the rectangle; the point here is its corner.
    EXPECT_TRUE(InRectXY(0, 0, 2, 2, 2, 0));
    EXPECT_FALSE(InRectXY(0, 0, 2, 2, 2.01f, 1));
    EXPECT_EQ(MaxSingle(1, 2), 2);
    EXPECT_EQ(MinSingle(1, 2), 1);
    // The two zeros compare equal, so only the sign bit tells which argument came back.
    EXPECT_TRUE(std::signbit(MaxSingle3(-0.0f, 0.0f))); // a when equal
    EXPECT_TRUE(std::signbit(MinSingle2(-0.0f, 0.0f)));
    EXPECT_EQ(MinInt2(-3, 2), -3);
    EXPECT_EQ(SignSingle(-0.5f), -1);
    EXPECT_EQ(SignSingle(0), 0);
    EXPECT_EQ(SignSingle2(3), 1);

    struct Case {
        int n, count, expected;
    };
    // Indexes cycle through 1 to count, so 24 of 12 is 12 and not 0, while 0 itself stays 0. Both
    // numbers are taken as 16-bit words: -1 becomes 65535, which leaves 3, and a count of 65536
    // becomes 0, which yields 0 instead of a division.
    const Case cases[] = {{12, 12, 12}, {13, 12, 1},          {0, 12, 0}, {24, 12, 12},
                          {5, 12, 5},   {-1, 12, 65535 % 12}, {5, 0, 0},  {5, 65536, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CycleIndex(c.n, c.count), c.expected) << c.n << " " << c.count;
}
