// Angles between the engine's convention (radians, counter-clockwise from +x) and the
// surveyors' (grads clockwise from north, degrees-minutes-seconds), the texts in which
// the program shows angles, and small routines on points, lines and numbers.
// Coordinates are singles (world units) unless a routine says otherwise.
#pragma once

#include "core/geometry.h"

#include <cstdint>
#include <string>

namespace qm {

// --- Geodetic directions ----------------------------------------------------------

// Mathematical angle (radians) to a geodetic direction in grads (0 north, clockwise,
// 400 a full turn): 100 - t*200/pi when t < pi/2, else 500 - t*200/pi.
float MathRadToGeoGrad(float t);
// The inverse: pi/2 - g*pi/200 when g < 100, else 5*pi/2 - g*pi/200.
float GeoGradToMathRad(float g);
// -g*pi/200.
double GradToRadNeg(double g);

// --- Angle texts (Windows-1251); every part is truncated, not rounded --------------

// Degrees, minutes and seconds: pi/8 gives 22°30'00".
std::string RadToDmsText(double angle);
// The angle turned clockwise, in grads, centigrads and centi-centigrads: -pi/4 gives
// "50g00c00cc".
std::string RadToGradText(double angle);
// The geodetic bearing of the angle (100 - g when the angle < pi/2, else 500 - g, with g
// the angle in grads), written like RadToGradText.
std::string RadToBearingGradText(double angle);

// --- Points, vectors and lines ----------------------------------------------------

// Euclidean distance as a single.
float PointDistance(float x1, float y1, float x2, float y2);
// Euclidean distance as a double.
inline double PointDistanceD(float x1, float y1, float x2, float y2) {
    return PointDistanceD2(x1, y1, x2, y2);
}
// Direction of a vector in 0..2*pi (threshold 0.0001 on dx).
inline double VectorAngle(double dx, double dy) {
    return VectorAngle2(dx, dy);
}
// Counter-clockwise turn from the first vector to the second, in 0..2*pi.
inline double AngleDiff(double dx1, double dy1, double dx2, double dy2) {
    return AngleDiff2(dx1, dy1, dx2, dy2);
}
// VectorAngle in single precision with the threshold 0.001 on dx.
float VectorAngleSingle(float dx, float dy);
// AngleDiff in single precision, built on VectorAngleSingle.
float AngleDiffSingle(float dx1, float dy1, float dx2, float dy2);

// The signed turn at the vertex (x0, y0) from the direction towards (x1, y1) to the
// direction towards (x2, y2), in -pi..pi (positive counter-clockwise). False, with angle
// unchanged, when the vertex equals either point exactly.
bool VertexAngle(double& angle, float x0, float y0, float x1, float y1, float x2, float y2);

// Meeting point of the line through (x1, y1), (x2, y2) with the line through (x3, y3),
// (x4, y4): (x, y) = (x1, y1) + t1*(d1) = (x3, y3) + t2*(d2). A parameter in 0..1 lies on
// its segment. False, with the outputs unchanged, when the lines are nearly parallel
// (|d1 x d2| <= 0.001).
bool IntersectLines(double& x, double& y, double& t1, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, double& t2);

// x1 <= x <= x2 and y1 <= y <= y2 (a normalised rectangle, boundaries included).
bool InRectXY(float x1, float y1, float x2, float y2, float x, float y);

// --- Small numeric routines ---------------------------------------------------------

// The larger / smaller of two singles; a when equal.
float MaxSingle(float a, float b);
float MinSingle(float a, float b);
int32_t MinInt(int32_t a, int32_t b);
// 1, 0 or -1 by the sign of x.
int SignSingle(float x);
// 0 when n is 0; otherwise n modulo count, both taken as unsigned 16-bit values, with a
// remainder of 0 given as count (so 1..count). A count that is 0 as a 16-bit value gives 0.
int CycleIndex(int n, int count);

inline constexpr auto& MaxSingle2 = MaxSingle;
inline constexpr auto& MaxSingle3 = MaxSingle;
inline constexpr auto& MinSingle2 = MinSingle;
inline constexpr auto& MinInt2 = MinInt;
inline constexpr auto& SignSingle2 = SignSingle;

} // namespace qm
