/*
 * Converts directions, writes angles as text, measures turns and intersects lines. The three text
 * routines scale radians to degrees or grads and leave the splitting to AngleText, while
 * AngleDiffSingle rests on VectorAngleSingle. VertexAngle and IntersectLines widen their single
 * coordinates to double before subtracting. No state is kept, so calls may come in any order.
 */
#include "core/angles.h"

#include "core/angleunits.h"
#include "core/numtext.h"

#include <cmath>

namespace qm {

namespace {

// "-" when negative, then whole units + unit, the first subunit (1/firstScale of the unit)
// and the second (1/firstScale of the first) with two digits each, all truncated. The
// truncation allows a millionth of the second subunit for the rounding of the radian value,
// so that an angle of exactly 30 degrees reads 30 degrees and not 29 degrees 59'59".
std::string AngleText(double a, int firstScale, const char* unit, const char* first, const char* second) {
    if (!std::isfinite(a)) a = 0;
    // Negative zero is not below zero, so RadToGradText(0) gets no minus sign.
    std::string text = a < 0 ? "-" : "";
    const int64_t perUnit = int64_t{firstScale} * firstScale;
    const double units = std::floor(std::fabs(a) * static_cast<double>(perUnit) + 1e-6);
    // Casting a double beyond the int64_t range is undefined, so huge angles saturate.
    const int64_t total = units < 9.2e18 ? static_cast<int64_t>(units) : INT64_MAX;
    // For 22.5 degrees total is 81000: 81000 / 3600 = 22, 81000 / 60 % 60 = 30 and 81000 % 60 = 0.
    const int64_t firstPart = total / firstScale % firstScale;
    const int64_t secondPart = total % firstScale;
    text += std::to_string(total / perUnit) + unit + IntToStrZ(static_cast<int32_t>(firstPart), 2) + first +
            IntToStrZ(static_cast<int32_t>(secondPart), 2) + second;
    return text;
}

} // namespace

float MathRadToGeoGrad(float t) {
    // At t = pi/2 the second branch applies, so north comes out as 400, not 0.
    return static_cast<float>(t < kPi / 2 ? 100 - t * 200 / kPi : 500 - t * 200 / kPi);
}

float GeoGradToMathRad(float g) {
    return static_cast<float>(g < 100 ? kPi / 2 - g * kPi / 200 : 5 * kPi / 2 - g * kPi / 200);
}

double GradToRadNeg(double g) {
    return -g * kPi / 200;
}

std::string RadToDmsText(double angle) {
    // 0xB0 is the degree sign in Windows-1251.
    return AngleText(angle * 180 / kPi, 60, "\xB0", "'", "\"");
}

std::string RadToGradText(double angle) {
    return AngleText(-angle * 200 / kPi, 100, "g", "c", "cc");
}

std::string RadToBearingGradText(double angle) {
    const double b = angle * 200 / kPi;
    return AngleText(angle < kPi / 2 ? 100 - b : 500 - b, 100, "g", "c", "cc");
}

float PointDistance(float x1, float y1, float x2, float y2) {
    return static_cast<float>(PointDistanceD2(x1, y1, x2, y2));
}

float VectorAngleSingle(float dx, float dy) {
    // The threshold also keeps dy / dx away from a zero divisor.
    if (std::fabs(dx) < 0.001f) {
        if (dy > 0) return static_cast<float>(kPi / 2);
        if (dy < 0) return static_cast<float>(3 * kPi / 2);
        return 0;
    }
    // atan covers only the right half-plane: (-1, -1) gives pi/4 and needs pi added, (1, -1) gives
    // -pi/4 and becomes 7*pi/4.
    const float a = std::atan(dy / dx);
    if (dx < 0) return static_cast<float>(a + kPi);
    return a < 0 ? static_cast<float>(a + 2 * kPi) : a;
}

float AngleDiffSingle(float dx1, float dy1, float dx2, float dy2) {
    const float d = VectorAngleSingle(dx2, dy2) - VectorAngleSingle(dx1, dy1);
    // Both directions lie within one turn, so a single correction suffices: from 7*pi/4 to pi/4 is
    // -3*pi/2, hence pi/2.
    return d < 0 ? static_cast<float>(d + 2 * kPi) : d;
}

bool VertexAngle(double& angle, float x0, float y0, float x1, float y1, float x2, float y2) {
    // A zero-length side would make the division for c below 0/0.
    if ((x0 == x1 && y0 == y1) || (x0 == x2 && y0 == y2)) return false;
    const double ux = static_cast<double>(x1) - x0, uy = static_cast<double>(y1) - y0;
    const double wx = static_cast<double>(x2) - x0, wy = static_cast<double>(y2) - y0;
    const double dot = ux * wx + uy * wy;
    const double cross = ux * wy - uy * wx;
    const double c = std::fabs(dot) / (std::sqrt(ux * ux + uy * uy) * std::sqrt(wx * wx + wy * wy));
    // The absolute cosine yields an angle in 0..pi/2. Near a right angle pi/2 - c replaces the
    // division by a tiny c, and fabs keeps the root real when rounding lifts c above 1.
    double a = c < 0.001 ? kPi / 2 - c : std::atan(std::sqrt(std::fabs(1 - c * c)) / c);
    // The signs of cross and dot restore the quadrant; a stays as it is for cross > 0 and dot >=
    // 0. From (1, 0) to (-1, 1), a = pi/4 becomes 3*pi/4. Opposite directions (cross 0, dot < 0)
    // take the second branch and give pi.
    if (cross <= 0 && dot >= 0)
        a = -a;
    else if (cross >= 0 && dot < 0)
        a = kPi - a;
    else if (cross <= 0 && dot < 0)
        a = a - kPi;
    angle = a;
    return true;
}

bool IntersectLines(double& x, double& y, double& t1, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, double& t2) {
    const double d1x = static_cast<double>(x2) - x1, d1y = static_cast<double>(y2) - y1;
    const double d2x = static_cast<double>(x4) - x3, d2y = static_cast<double>(y4) - y3;
    const double k = d1x * d2y - d1y * d2x;
    if (std::fabs(k) <= 0.001) return false;
    const double rx = static_cast<double>(x3) - x1, ry = static_cast<double>(y3) - y1;
    t1 = (rx * d2y - ry * d2x) / k;
    t2 = (rx * d1y - ry * d1x) / k;
    x = x1 + t1 * d1x;
    y = y1 + t1 * d1y;
    return true;
}

bool InRectXY(float x1, float y1, float x2, float y2, float x, float y) {
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

float MaxSingle(float a, float b) {
    return b > a ? b : a;
}

float MinSingle(float a, float b) {
    return b < a ? b : a;
}

int32_t MinInt(int32_t a, int32_t b) {
    return b < a ? b : a;
}

int SignSingle(float x) {
    return x > 0 ? 1 : x < 0 ? -1 : 0;
}

int CycleIndex(int n, int count) {
    if (n == 0) return 0;
    const auto un = static_cast<uint16_t>(n);
    const auto uc = static_cast<uint16_t>(count);
    if (uc == 0) return 0;
    // With count 4, n = 5 gives 1, n = 4 gives 4, and n = -1 is read as 65535 and gives 3.
    const int r = un % uc;
    return r == 0 ? uc : r;
}

} // namespace qm
