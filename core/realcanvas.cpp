/*
 * Draws in world coordinates on a device that works in whole units. CalcScale fits WorldRect into
 * DeviceRect and yields the scale and offsets with which points are converted. The zoom and pan
 * methods save the view, set a new WorldRect and call CalcScale, while the drawing methods convert
 * their points, many after a test against ClipRect, and pass them to Device. The clip is separate
 * state that SetClipToView brings in line with the view. Without a device nothing is drawn, but
 * pen, brush and font are still remembered.
 */
#include "core/realcanvas.h"

#include "core/angleunits.h"
#include "core/cohensutherland.h"
#include "core/zoomhistory.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {

using canvas_detail::DeviceUnit;

trealcanvas::trealcanvas(tcanvasdevice* device, const tdevicerect& deviceRect, const tsinglerect& worldRect)
    : trealcanvas(deviceRect, worldRect) {
    Device = device;
}

// ClipRect starts as the rect passed in, while CalcScale may go on to widen WorldRect.
trealcanvas::trealcanvas(const tdevicerect& deviceRect, const tsinglerect& worldRect)
    : DeviceRect(deviceRect), WorldRect(worldRect), ClipRect(worldRect),
      zoomHistory_(std::make_unique<tzoomhistory>(*this)) {
    CalcScale();
}

trealcanvas::~trealcanvas() = default;

// The setters keep their values in the canvas, so a new device is brought to the current pen,
// brush and font here. Null detaches the device.
void trealcanvas::SetDevice(tcanvasdevice* device) {
    Device = device;
    if (!Device) return;
    Device->SetPenColor(PenColor);
    Device->SetPenWidth(devicePenWidth_);
    Device->SetPenMode(PenMode);
    Device->SetBrush(brush_);
    Device->SetFont(font_);
}

// --- Coordinates ---

void trealcanvas::ToWorld(double px, double py, double& x, double& y) const {
    // The inverse of the conversion to device units; both scales must be nonzero.
    x = (px - OffsetX) / ScaleX;
    y = (py - OffsetY) / ScaleY;
}

tdevicerect trealcanvas::RectToDevice(const tsinglerect& world) const {
    // With the negative ScaleY that CalcScale sets, the world's upper side, Bottom, becomes the
    // device's Top.
    const tdevicepoint lt = ToDevice(world.Left, world.Bottom);
    const tdevicepoint rb = ToDevice(world.Right, world.Top);
    return {lt.x, lt.y, rb.x, rb.y};
}

// Top is always the lower y: a plotter's y axis points up like the world's, a screen's down,
// and the views tested against the rect (texts, signs, compartments) take it as low to high.
tsinglerect trealcanvas::RectToWorld(const tdevicerect& device) const {
    double l, b, r, t;
    ToWorld(device.Left, device.Top, l, b);
    ToWorld(device.Right, device.Bottom, r, t);
    return {float(std::min(l, r)), float(std::min(t, b)), float(std::max(l, r)), float(std::max(t, b))};
}

bool trealcanvas::ClipLine(double& x1, double& y1, double& x2, double& y2) const {
    return detail::CohenSutherland<double>(ClipRect.Left, ClipRect.Top, ClipRect.Right, ClipRect.Bottom, x1, y1, x2, y2,
                                           10);
}

// The world rect keeps its Left and Top and grows on its right or upper side until it
// fills the device rect exactly; the smallest world y falls on the bottom device row.
// Degenerate sizes count as 1, so nothing divides by zero.
void trealcanvas::CalcScale() {
    float dw = float(DeviceRect.Right - DeviceRect.Left);
    float dh = float(DeviceRect.Bottom - DeviceRect.Top);
    float ww = WorldRect.Right - WorldRect.Left;
    float wh = WorldRect.Bottom - WorldRect.Top;
    if (std::fabs(ww) <= 0.001f) ww = 1;
    if (std::fabs(wh) <= 0.001f) wh = 1;
    if (dw == 0) dw = 1;
    if (dh == 0) dh = 1;
    // The smaller ratio lets the whole world rect fit. A world of 0..100 by 0..100 on a device of
    // 800 by 600 gives min(8, 6) = 6; OffsetY becomes 600, Right grows to 133.3 and Bottom stays
    // 100.
    const float s = std::min(dw / ww, dh / wh);
    ScaleX = s;
    ScaleY = -s;
    OffsetX = float(DeviceRect.Left) - s * WorldRect.Left;
    OffsetY = float(DeviceRect.Bottom) + s * WorldRect.Top;
    // Worked out from the finished scale and offsets, so these two lines must come last.
    WorldRect.Right = (float(DeviceRect.Right) - OffsetX) / ScaleX;
    WorldRect.Bottom = (float(DeviceRect.Top) - OffsetY) / ScaleY;
}

// Works the other way round from CalcScale: the transform is given and the world rect follows from
// it. Both scales must be nonzero, as RectToWorld divides by them. ClipRect stays as it was.
void trealcanvas::SetTransform(float scaleX, float scaleY, float offsetX, float offsetY) {
    ScaleX = scaleX;
    ScaleY = scaleY;
    OffsetX = offsetX;
    OffsetY = offsetY;
    WorldRect = RectToWorld(DeviceRect);
}

// --- Views ---

void trealcanvas::SaveView() {
    zoomHistory_->SaveView();
}

void trealcanvas::ZoomToRect(const tsinglerect& rect) {
    // Saved before WorldRect changes, so that the history holds the view being left; the other
    // view methods keep the same order.
    SaveView();
    WorldRect = rect;
    CalcScale();
}

void trealcanvas::ZoomByFactor(double f) {
    // Neither factor changes the view, so no history entry is made. A negative factor acts as its
    // absolute value. A factor above 1 shows more of the world: 2 turns 0..100 into -50..150.
    if (f == 0 || f == 1) return;
    SaveView();
    f = std::fabs(f);
    const tsinglepoint c = WorldRect.Center();
    const double hw = double(WorldRect.Right - WorldRect.Left) * f / 2;
    const double hh = double(WorldRect.Bottom - WorldRect.Top) * f / 2;
    WorldRect = {float(c.x - hw), float(c.y - hh), float(c.x + hw), float(c.y + hh)};
    CalcScale();
}

void trealcanvas::CenterAt(double x, double y) {
    SaveView();
    const double hw = double(WorldRect.Right - WorldRect.Left) / 2;
    const double hh = double(WorldRect.Bottom - WorldRect.Top) / 2;
    WorldRect = {float(x - hw), float(y - hh), float(x + hw), float(y + hh)};
    CalcScale();
}

void trealcanvas::Pan(double dx, double dy) {
    SaveView();
    // The picture moves by dx, so the window onto the world moves the opposite way: dx = 10 turns
    // 0..100 into -10..90.
    WorldRect.Move(float(-dx), float(-dy));
    CalcScale();
}

void trealcanvas::PanPixels(double dx, double dy) {
    // ScaleY is negative after CalcScale, which turns a downward drag into a negative world
    // distance: 60 pixels at scale 6 become dy = -10, and the picture moves down.
    Pan(dx / ScaleX, dy / ScaleY);
}

bool trealcanvas::UndoZoom() {
    return zoomHistory_->UndoZoom();
}

bool trealcanvas::RedoZoom() {
    return zoomHistory_->RedoZoom();
}

void trealcanvas::SetClipToView() {
    // Uses the current transform, so it belongs after the zoom or pan, whose methods here leave
    // the clip alone.
    ClipRect = WorldRect;
    ClipDeviceRect = RectToDevice(ClipRect);
}

bool trealcanvas::CheckInter() {
    if (Inter()) return true;
    // The hook runs only while no interruption is set, and Inter is asked again because the hook
    // may have changed the answer.
    if (InterHook) InterHook(*this);
    return Inter();
}

// --- Drawing ---

void trealcanvas::Flush(std::string_view) {
    if (Device) Device->Flush();
}

void trealcanvas::Line(double x1, double y1, double x2, double y2) {
    // Most strokes of a map lie wholly inside the view and need no clipping.
    if ((!InClip(x1, y1, x2, y2) && !ClipLine(x1, y1, x2, y2)) || !Device) return;
    Device->MoveTo(ToDevice(x1, y1));
    Device->LineTo(ToDevice(x2, y2));
}

// Unlike Line, MoveTo and LineTo don't clip to ClipRect, and so neither do Polyline and
// ClosedPolyline, which are built on them.
void trealcanvas::MoveTo(double x, double y) {
    if (Device) Device->MoveTo(ToDevice(x, y));
}

void trealcanvas::LineTo(double x, double y) {
    if (Device) Device->LineTo(ToDevice(x, y));
}

void trealcanvas::Point(double x, double y) {
    if (!ClipRect.Contains(float(x), float(y))) return;
    double r = PenWidth / 2;
    // A pen of zero width still gives a visible point, with a radius of one world unit.
    if (r <= 0) r = 1;
    Circle(x, y, r);
}

void trealcanvas::Arc(double cx, double cy, double r, double start, double end) {
    // The square of the full circle is a cheap first test; each chord is then clipped by Line.
    if (CircleSquare(cx, cy, r).Overlaps(ClipRect)) ArcChords(cx, cy, r, start, end);
}

void trealcanvas::RectOutline(const tsinglerect& rect) {
    if (!rect.Overlaps(ClipRect)) return;
    Line(rect.Left, rect.Top, rect.Right, rect.Top);
    Line(rect.Right, rect.Top, rect.Right, rect.Bottom);
    Line(rect.Right, rect.Bottom, rect.Left, rect.Bottom);
    Line(rect.Left, rect.Bottom, rect.Left, rect.Top);
}

void trealcanvas::Rectangle(const tsinglerect& rect) {
    tsinglerect r = rect;
    // Cutting the rect first puts sides along the clip's edge where it sticks out. RectOutline
    // draws the true sides instead, each clipped as a line, and FrameRect passes its rect on
    // uncut.
    r.Intersect(ClipRect);
    if (!r.Empty() && Device) Device->Rectangle(RectToDevice(r));
}

void trealcanvas::FrameRect(const tsinglerect& rect) {
    if (Device) Device->FrameRect(RectToDevice(rect));
}

void trealcanvas::FillRect(const tsinglerect& rect) {
    tsinglerect r = rect;
    r.Intersect(ClipRect);
    if (!r.Empty() && Device) Device->FillRect(RectToDevice(r));
}

void trealcanvas::ClosedPolyline(std::span<const tsinglepoint> points) {
    if (points.empty()) return;
    MoveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].x, points[i].y);
    LineTo(points[0].x, points[0].y);
}

void trealcanvas::Polyline(std::span<const tsinglepoint> points) {
    if (points.empty()) return;
    MoveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].x, points[i].y);
}

void trealcanvas::FillPolygon(tbrushstyle style, std::span<const tsinglepoint> points, uint32_t colour,
                              const tbrushbitmap* bitmap) {
    if (points.empty() || !Device) return;
    std::vector<tdevicepoint> device(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        device[i] = ToDevice(points[i].x, points[i].y);
    // The points go over uncut, and the device gets the clip rect to limit the fill.
    Device->Polygon(device, {style, colour, bitmap}, RectToDevice(ClipRect));
}

tsinglerect trealcanvas::CircleSquare(double cx, double cy, double r) {
    return {float(cx - r), float(cy - r), float(cx + r), float(cy + r)};
}

void trealcanvas::Circle(double cx, double cy, double r) {
    const tsinglerect square = CircleSquare(cx, cy, r);
    if (!square.Overlaps(ClipRect)) return;
    if (!Ellipses) {
        ArcChords(cx, cy, r, 0, 360);
        return;
    }
    if (!Device) return;
    tdevicerect box = RectToDevice(square);
    // A circle tiny at this scale could shrink to a box of no size; it's widened to 2 units, to
    // the right and downwards.
    if (box.Right - box.Left < 2) box.Right = box.Left + 2;
    if (box.Bottom - box.Top < 2) box.Bottom = box.Top + 2;
    Device->Ellipse(box);
}

void trealcanvas::Circles(std::span<const tsinglepoint> centres, double r) {
    if (!CirclesAsBoxes()) {
        for (const tsinglepoint& c : centres)
            Circle(c.x, c.y, r);
        return;
    }
    // The boxer is set up once for the common radius, and circles for which Box returns false are
    // left out.
    const tcircleboxer boxer(*this, r);
    std::vector<tdevicerect> boxes;
    boxes.reserve(centres.size());
    tdevicerect box;
    for (const tsinglepoint& c : centres)
        if (boxer.Box(c.x, c.y, box)) boxes.push_back(box);
    CircleBoxes(boxes);
}

double trealcanvas::SetPenWidth(double w) {
    const double previous = PenWidth;
    PenWidth = w;
    // At least one unit, so thin pens stay visible: at scale 6 a width of 0.5 gives 3 and 0.05
    // gives 1. The scale is the one at the time of this call; CalcScale doesn't work the width out
    // again. The previous width is returned so that a caller can restore it.
    devicePenWidth_ = std::max<int32_t>(1, DeviceUnit(w * ScaleX));
    if (Device) Device->SetPenWidth(devicePenWidth_);
    return previous;
}

void trealcanvas::SetPenColor(uint32_t colour) {
    PenColor = colour;
    if (Device) Device->SetPenColor(colour);
}

void trealcanvas::SetPenMode(tpenmode mode) {
    PenMode = mode;
    if (Device) Device->SetPenMode(mode);
}

void trealcanvas::SetBrush(const tdevicebrush& brush) {
    brush_ = brush;
    if (Device) Device->SetBrush(brush);
}

void trealcanvas::SetFont(const tdevicefont& font) {
    font_ = font;
    if (Device) Device->SetFont(font);
}

tdevicesize trealcanvas::TextExtent(std::string_view text) {
    return Device ? Device->TextExtent(text) : tdevicesize{};
}

void trealcanvas::TextOut(tdevicepoint p, std::string_view text, uint32_t colour, ttextalign align,
                          std::span<const int32_t> advances) {
    if (Device) Device->TextOut(p, text, colour, align, advances, RectToDevice(ClipRect));
}

void trealcanvas::DrawBitmap(tdevicepoint p, const tdevicebitmap& bitmap) {
    if (Device) Device->DrawBitmap(p, bitmap);
}

void trealcanvas::StretchImage(const tdevicerect& dest, const tdeviceimage& image, const tdevicerect& source) {
    if (Device) Device->StretchImage(dest, image, source);
}

// The chord points are found by turning the previous direction by the step, with the
// cosine and sine of the step computed once.
void trealcanvas::ArcChords(double cx, double cy, double r, double start, double end) {
    // Moves start below end by whole turns: 350 to 10 becomes -10 to 10, an arc of 20 degrees
    // across zero.
    if (start > end) start -= std::ceil((start - end) / 360) * 360; // as often as needed, without a loop
    // An arc has 36 chords whatever its size, so a full circle turns 10 degrees per chord.
    const double step = (end - start) / 36 * kRadPerDegree;
    const double cs = std::cos(step), sn = std::sin(step);
    double dx = r * std::cos(start * kRadPerDegree);
    double dy = r * std::sin(start * kRadPerDegree);
    MoveTo(cx + dx, cy + dy);
    for (int i = 0; i < 36; ++i) {
        const double nx = dx * cs - dy * sn;
        const double ny = dx * sn + dy * cs;
        // Each chord is a Line of its own, so that those crossing the clip are cut one by one.
        Line(cx + dx, cy + dy, cx + nx, cy + ny);
        dx = nx;
        dy = ny;
    }
}

void trealcanvas::DrawCross(double x, double y, uint32_t colour) {
    if (!WorldRect.Contains(float(x), float(y))) return;
    SetPenColor(colour);
    // Five device units in world measure, which keeps the arms the same size at every zoom: at
    // scale 6 they are 0.83 long.
    const double d = 5 / double(ScaleX);
    Line(x, y + d, x, y - d);
    Line(x + d, y, x - d, y);
}

void trealcanvas::ColorLine(uint32_t colour, double x1, double y1, double x2, double y2) {
    // The pen keeps this colour afterwards, as it does after DrawCross.
    SetPenColor(colour);
    Line(x1, y1, x2, y2);
}

} // namespace qm
