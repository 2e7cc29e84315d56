/*
 * Arithmetic of world rectangles, 2x3 matrices and vector directions. A rectangle is empty when a
 * pair of its sides is reversed, and intersecting and uniting both build on that test. Multiply
 * and Invert work in a local result, so source and target may be the same matrix. The angle
 * helpers stack: AngleDiff2 subtracts two results of VectorAngle2 and brings the difference back
 * into one turn.
 */
#include "core/geometry.h"

#include "core/angleunits.h"

#include <algorithm>
#include <cmath>

namespace qm {

void tsinglerect::Assign(float l, float t, float r, float b) {
    Left = l;
    Top = t;
    Right = r;
    Bottom = b;
}

void tsinglerect::GetBounds(float& l, float& t, float& r, float& b) const {
    l = Left;
    t = Top;
    r = Right;
    b = Bottom;
}

tsinglepoint tsinglerect::Center() const {
    return {(Left + Right) / 2, (Top + Bottom) / 2};
}

void tsinglerect::Move(float dx, float dy) {
    Left += dx;
    Right += dx;
    Top += dy;
    Bottom += dy;
}

// Negative amounts shrink the rect and may reverse its sides: 0..10 grown by -6 becomes 6..4,
// which Empty() reports but which is not reset here.
void tsinglerect::Grow(float dx, float dy) {
    Left -= dx;
    Right += dx;
    Top -= dy;
    Bottom += dy;
}

// Rects that only touch keep a rect of no width: 0..5 and 5..9 give 5..5, which is not empty.
void tsinglerect::Intersect(const tsinglerect& other) {
    Left = std::max(Left, other.Left);
    Top = std::max(Top, other.Top);
    Right = std::min(Right, other.Right);
    Bottom = std::min(Bottom, other.Bottom);
    CheckEmpty();
}

void tsinglerect::CheckEmpty() {
    if (Empty()) *this = EmptyRect();
}

bool tsinglerect::Equals(const tsinglerect& o) const {
    return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
}

bool tsinglerect::Overlaps(const tsinglerect& o) const {
    // Written so that a side that is no number overlaps nothing.
    return Left <= o.Right && Right >= o.Left && Top <= o.Bottom && Bottom >= o.Top;
}

bool tsinglerect::ContainsRect(const tsinglerect& in) const {
    return in.Left >= Left && in.Right <= Right && in.Top >= Top && in.Bottom <= Bottom;
}

void tdoublerect::Assign(double l, double t, double r, double b) {
    Left = l;
    Top = t;
    Right = r;
    Bottom = b;
}

void tdoublerect::Center(double& x, double& y) const {
    x = (Left + Right) / 2;
    y = (Top + Bottom) / 2;
}

void tdoublerect::Move(double dx, double dy) {
    Left += dx;
    Right += dx;
    Top += dy;
    Bottom += dy;
}

void tdoublerect::Union(const tdoublerect& o) {
    // Without this the sides 0 and -1 of a default rect would be taken in as real bounds.
    if (Empty()) {
        *this = o;
        return;
    }
    Left = std::min(Left, o.Left);
    Top = std::min(Top, o.Top);
    Right = std::max(Right, o.Right);
    Bottom = std::max(Bottom, o.Bottom);
}

bool tdoublerect::ContainsRect(const tdoublerect& in) const {
    return in.Left >= Left && in.Right <= Right && in.Top >= Top && in.Bottom <= Bottom;
}

tsinglerect tdoublerect::ToSingle() const {
    return {static_cast<float>(Left), static_cast<float>(Top), static_cast<float>(Right), static_cast<float>(Bottom)};
}

void taffine::Rotation(float t) {
    a = std::cos(t);
    b = -std::sin(t);
    c = 0;
    d = std::sin(t);
    e = std::cos(t);
    f = 0;
}

void taffine::Slant(float t) {
    a = 1;
    b = std::cos(t);
    c = 0;
    d = 0;
    e = 1;
    f = 0;
    const float s = std::sin(t);
    // Avoids dividing by a zero sine. At t = pi/4, a is about 1.414 and b is 1, so (0, 1) goes to
    // (1, 1).
    if (std::fabs(s) > 0) {
        a = 1 / s;
        b = a * std::cos(t);
    }
}

void taffine::Multiply(const taffine& m1, const taffine& m2) {
    taffine r;
    r.a = m1.a * m2.a + m1.b * m2.d;
    r.b = m1.a * m2.b + m1.b * m2.e;
    r.c = m1.a * m2.c + m1.b * m2.f + m1.c;
    r.d = m1.d * m2.a + m1.e * m2.d;
    r.e = m1.d * m2.b + m1.e * m2.e;
    r.f = m1.d * m2.c + m1.e * m2.f + m1.f;
    *this = r;
}

void taffine::Invert(const taffine& s, taffine& t) {
    const float det = s.a * s.e - s.b * s.d;
    // A uniform scale of 0.03 has det 0.0009 and already counts as singular; t then keeps its
    // earlier contents.
    if (std::fabs(det) <= 0.001f) return;
    taffine r;
    r.a = s.e / det;
    r.b = -s.b / det;
    r.d = -s.d / det;
    r.e = s.a / det;
    // The offsets need the inverted 2x2 part first: x' = 2x + 6 gives a = 0.5 and c = -3.
    r.c = -r.a * s.c - r.b * s.f;
    r.f = -r.d * s.c - r.e * s.f;
    t = r;
}

double PointDistanceD2(float x1, float y1, float x2, float y2) {
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    return std::sqrt(dx * dx + dy * dy);
}

double VectorAngle2(double dx, double dy) {
    if (std::fabs(dx) < 0.0001) {
        if (dy > 0) return kPi / 2;
        if (dy < 0) return 3 * kPi / 2;
        return 0;
    }
    // The arctangent is held in single precision.
    const float a = static_cast<float>(std::atan(dy / dx));
    // The arctangent covers only the right half plane: (-1, -1) yields pi/4 and becomes 5*pi/4,
    // (1, -1) yields -pi/4 and becomes 7*pi/4.
    if (dx < 0) return a + kPi;
    return a < 0 ? a + 2 * kPi : a;
}

double AngleDiff2(double dx1, double dy1, double dx2, double dy2) {
    double d = VectorAngle2(dx2, dy2) - VectorAngle2(dx1, dy1);
    // One added turn is enough, as both directions lie in 0..2*pi: from 7*pi/4 to pi/4 gives
    // -3*pi/2, then pi/2.
    if (d < 0) d += 2 * kPi;
    return d;
}

} // namespace qm
