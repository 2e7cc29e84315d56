// Small value records of world coordinates: a point, rectangles of singles and doubles
// and a 2x3 affine matrix, with the direction and distance helpers of the geometry code.
// World y grows upwards: Top holds the smaller y, Bottom the larger. All rectangle tests
// are closed (the boundary belongs to the rectangle) and exact.
#pragma once

#include <algorithm>

namespace qm {

struct tsinglepoint {
    float x = 0;
    float y = 0;
    void Assign(float ax, float ay) {
        x = ax;
        y = ay;
    }
    bool operator==(const tsinglepoint&) const = default;
};

struct tsinglerect {
    float Left = 0;
    float Top = 0;
    float Right = -1;
    float Bottom = -1;

    static tsinglerect EmptyRect() { return {0, 0, -1, -1}; }

    void Assign(float l, float t, float r, float b);
    void SetBounds(float l, float t, float r, float b) { Assign(l, t, r, b); }
    void Copy(const tsinglerect& source) { *this = source; }
    void GetBounds(float& l, float& t, float& r, float& b) const;
    tsinglepoint Center() const;
    void Move(float dx, float dy);
    void Grow(float dx, float dy);
    void Intersect(const tsinglerect& other);
    void CheckEmpty();
    // Widens the rect over (x, y); a side that is not a number is left as it is. Inline:
    // readers widen over millions of vertices.
    void IncludePoint(float x, float y) {
        Left = std::min(Left, x);
        Right = std::max(Right, x);
        Top = std::min(Top, y);
        Bottom = std::max(Bottom, y);
    }
    // other must not be empty (callers never pass one). Inline, as the bounds of every
    // contour of a map are united on every drawing.
    void Union(const tsinglerect& other) {
        if (Empty()) {
            *this = other;
            return;
        }
        Left = std::min(Left, other.Left);
        Top = std::min(Top, other.Top);
        Right = std::max(Right, other.Right);
        Bottom = std::max(Bottom, other.Bottom);
    }
    // Closed on every side; inline, as the drawing asks it of every point in view.
    bool Contains(float x, float y) const { return Left <= x && x <= Right && Top <= y && y <= Bottom; }
    bool Equals(const tsinglerect& other) const;
    bool Empty() const { return Left > Right || Top > Bottom; }
    bool IsPoint() const { return Left == Right && Top == Bottom; }
    // Shares at least a boundary point; false when a side of either is not a number.
    bool Overlaps(const tsinglerect& other) const;
    bool ContainsRect(const tsinglerect& inner) const;
};

struct tdoublerect {
    double Left = 0;
    double Top = 0;
    double Right = -1;
    double Bottom = -1;

    void Assign(double l, double t, double r, double b);
    void Center(double& x, double& y) const;
    void Move(double dx, double dy);
    void Union(const tdoublerect& other);
    bool Empty() const { return Left > Right || Top > Bottom; }
    bool ContainsRect(const tdoublerect& inner) const;
    tsinglerect ToSingle() const;
};

// x' = a*x + b*y + c; y' = d*x + e*y + f.
struct taffine {
    float a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;

    void Rotation(float t);
    // Shears x by y so that vertical strokes lean to the angle t (pi/2: identity).
    void Slant(float t);
    // this := m1 * m2 (m2 applied first).
    void Multiply(const taffine& m1, const taffine& m2);
    // target := inverse of source; target is left unchanged when |det| <= 0.001.
    static void Invert(const taffine& source, taffine& target);
    void Apply(float x, float y, float& ox, float& oy) const {
        ox = a * x + b * y + c;
        oy = d * x + e * y + f;
    }
};

// Euclidean distance of two single-precision points, as a double.
double PointDistanceD2(float x1, float y1, float x2, float y2);
// Direction of a vector in 0..2*pi, counter-clockwise from +x: pi/2, 0 or 3*pi/2 by the
// sign of dy when |dx| < 0.0001; the arctangent of dy/dx is held in single precision.
double VectorAngle2(double dx, double dy);
// Counter-clockwise turn from the first vector to the second, in 0..2*pi.
double AngleDiff2(double dx1, double dy1, double dx2, double dy2);

} // namespace qm
