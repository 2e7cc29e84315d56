// The world canvas: every map drawing goes through it. It maps world coordinates (map
// units, y growing upwards) linearly onto integer device coordinates (y downwards), clips
// against a visible world rectangle, keeps a pen width in world units and a history of
// views for zoom undo and redo, and carries the interrupt flag of long drawings.
//
// The screen variant draws through a tcanvasdevice (a QPainter surface in core/qt, a
// recorder in tests); the plotter device Thpploter (core/hpploter.h) derives from it and
// writes the same calls as plotter commands. Transformation, clipping and arc chords are
// done here, so every backend sees the same device primitives.
//
// Threads: a canvas belongs to the thread that draws with it. Only the interrupt flag may
// be set from another thread (SetInter), which is how a window stops a render job.
#pragma once

#include "core/baseobject.h"
#include "core/canvasdevice.h"
#include "core/geometry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace qm {

class tzoomhistory;

namespace canvas_detail {

// Device coordinates far outside any surface are pinned here, so that a huge world
// coordinate never overflows an int32 on the way to the device.
inline constexpr double kDeviceLimit = 1e9;

// Rounded to the nearest integer, ties to even, as nearbyint in the default rounding mode:
// adding and taking away 1.5 * 2^52 leaves no fraction bits, without nearbyint's library
// call (a whole map converts millions of coordinates, so it is inline).
inline int32_t DeviceUnit(double v) {
    // One test for both rare cases: no number and beyond the limit.
    if (!(std::fabs(v) <= kDeviceLimit)) [[unlikely]] {
        if (std::isnan(v)) return 0;
        v = v < 0 ? -kDeviceLimit : kDeviceLimit;
    }
    constexpr double kRound = 6755399441055744.0;
    return static_cast<int32_t>((v + kRound) - kRound);
}

} // namespace canvas_detail

class trealcanvas : public tbaseobject {
public:
    // Called by CheckInter while the interrupt flag is clear: a window's event pump, or the
    // cancel test of a render job. It may set the flag (SetInter) to stop the drawing.
    using tinterhook = std::function<void(trealcanvas& canvas)>;

    // The canvas draws on device (not owned; may be null for a canvas that only converts
    // coordinates). The clip rect starts as the world rect; the world rect then grows on
    // its right or upper side to fill the device rect (CalcScale).
    trealcanvas(tcanvasdevice* device, const tdevicerect& deviceRect, const tsinglerect& worldRect);
    ~trealcanvas() override;
    trealcanvas(const trealcanvas&) = delete;
    trealcanvas& operator=(const trealcanvas&) = delete;

    // --- Fields read and set by the drawing code and the map window ---
    tcanvasdevice* Device = nullptr; // the surface drawn on (not owned); none for the plotter
    tdevicerect DeviceRect;          // device units
    tsinglerect WorldRect;           // world units: the area shown in DeviceRect
    tsinglerect ClipRect;            // world units: drawing is clipped to it
    tdevicerect ClipDeviceRect;      // kept by SetClipToView
    float ScaleX = 1;                // device units per world unit
    float ScaleY = -1;               // the negative of ScaleX after CalcScale
    float OffsetX = 0;               // device coordinates of the world origin
    float OffsetY = 0;
    bool Plotter = false;   // true only for Thpploter: drawing code picks plotter colours
    bool Ellipses = true;   // circles as device ellipses; false: as 36 chords
    bool PrintMode = false; // printing: lines keep their type widths
    // Radius of the vertex dots in device units: two pixels, or in a print's preview the
    // printed size, below half a pixel not drawn at all.
    double DotRadius = 2;
    double PenWidth = 0;   // world units
    uint32_t PenColor = 0; // 0x00BBGGRR
    tpenmode PenMode = pmCopy;
    tinterhook InterHook;

    // Points the canvas at another surface (the window or its off-screen image) and gives
    // it the current pen.
    void SetDevice(tcanvasdevice* device);

    // --- Coordinates ---
    tdevicepoint ToDevice(double x, double y) const { return {DeviceX(x), DeviceY(y)}; }
    // Each axis of ToDevice on its own. A device unit grows or falls with the world unit, so
    // the points between two that land on one device unit land there too.
    int32_t DeviceX(double x) const { return canvas_detail::DeviceUnit(double(ScaleX) * x + OffsetX); }
    int32_t DeviceY(double y) const { return canvas_detail::DeviceUnit(double(ScaleY) * y + OffsetY); }
    void ToWorld(double px, double py, double& x, double& y) const;
    tdevicerect RectToDevice(const tsinglerect& world) const;
    tsinglerect RectToWorld(const tdevicerect& device) const;
    // Whether both ends lie inside ClipRect (its edges included), so that a stroke between
    // them needs no cutting.
    bool InClip(double x1, double y1, double x2, double y2) const {
        const tsinglerect& c = ClipRect;
        return x1 >= c.Left && x1 <= c.Right && x2 >= c.Left && x2 <= c.Right && y1 >= c.Top && y1 <= c.Bottom &&
               y2 >= c.Top && y2 <= c.Bottom;
    }
    // Cohen-Sutherland against ClipRect in double precision. The ends are changed in place
    // (and may be exchanged); true when a part of the segment is visible.
    bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;
    // Fits WorldRect into DeviceRect with one scale for both axes (see the .cpp).
    void CalcScale();
    // Sets the transformation directly and recomputes WorldRect from DeviceRect.
    void SetTransform(float scaleX, float scaleY, float offsetX, float offsetY);

    // --- Views (the first five keep the view shown before in the zoom history) ---
    void ZoomToRect(const tsinglerect& rect);
    // f > 1 shows more of the map, f < 1 less; 0 and 1 do nothing; -1 only records the view.
    void ZoomByFactor(double f);
    void CenterAt(double x, double y);
    // Moves the world rect by (-dx, -dy) world units.
    void Pan(double dx, double dy);
    // The picture follows a pointer that moved by (dx, dy) device units.
    void PanPixels(double dx, double dy);
    bool UndoZoom();
    bool RedoZoom();
    // ClipRect := WorldRect. Owners call it before drawing a new view.
    void SetClipToView();
    tzoomhistory& ZoomHistory() { return *zoomHistory_; }

    // --- Interrupt ---
    void SetInter(bool flag) { inter_.store(flag, std::memory_order_relaxed); }
    bool Inter() const { return inter_.load(std::memory_order_relaxed); }
    // True at once when the interrupt flag is set; otherwise runs InterHook and returns the
    // flag as it then stands.
    bool CheckInter();

    // --- Drawing (world coordinates; the slots a plotter replaces) ---
    // Writes out what is pending; label names the layer that follows (a plotter may use it).
    virtual void Flush(std::string_view label = {});
    virtual void Line(double x1, double y1, double x2, double y2);
    virtual void MoveTo(double x, double y);
    virtual void LineTo(double x, double y);
    // A dot of the pen's width (radius 1 world unit when the pen width is not positive).
    virtual void Point(double x, double y);
    // Degrees counter-clockwise from +x.
    virtual void Arc(double cx, double cy, double r, double start, double end);
    virtual void RectOutline(const tsinglerect& rect);
    virtual void Rectangle(const tsinglerect& rect);
    virtual void FrameRect(const tsinglerect& rect);
    virtual void FillRect(const tsinglerect& rect);
    // Outline from point 0 through the last point and back to point 0.
    virtual void ClosedPolyline(std::span<const tsinglepoint> points);
    virtual void Polyline(std::span<const tsinglepoint> points);
    virtual void FillPolygon(tbrushstyle style, std::span<const tsinglepoint> points, uint32_t colour,
                             const tbrushbitmap* bitmap);
    virtual void Circle(double cx, double cy, double r);
    // A stroke already in device units, for strokes known to lie inside the clip on a canvas
    // with a surface and no plotter (the device gets what Line would give it).
    bool DrawsOnSurface() const { return Device && !Plotter; }
    void DeviceStroke(tdevicepoint a, tdevicepoint b) {
        Device->MoveTo(a);
        Device->LineTo(b);
    }
    // Circle of radius r around each centre. On a surface the circles go to the device in
    // one batch; a canvas without one (the plotter, a recorder) gets Circle for each.
    void Circles(std::span<const tsinglepoint> centres, double r);
    // Whether Circles hands the device the boxes of tcircleboxer, and so CircleBoxes of
    // those boxes draws what Circles of their centres does.
    bool CirclesAsBoxes() const { return Device && !Plotter && Ellipses; }
    void CircleBoxes(std::span<const tdevicerect> boxes) {
        if (!boxes.empty()) Device->Ellipses(boxes);
    }
    // Returns the previous width (world units).
    virtual double SetPenWidth(double w);
    virtual void SetPenColor(uint32_t colour);
    virtual void SetPenMode(tpenmode mode);

    // The brush of Rectangle, FillRect and FrameRect.
    void SetBrush(const tdevicebrush& brush);

    // --- Desktop-font texts and pictures (device units). A canvas without a surface (the
    // plotter) draws neither and measures every text as 0 by 0. ---
    void SetFont(const tdevicefont& font);
    const tdevicefont& Font() const { return font_; }
    tdevicesize TextExtent(std::string_view text);
    // See tcanvasdevice::TextOut; the clip is the device rectangle of ClipRect.
    void TextOut(tdevicepoint p, std::string_view text, uint32_t colour, ttextalign align,
                 std::span<const int32_t> advances = {});
    void DrawBitmap(tdevicepoint p, const tdevicebitmap& bitmap);
    // See tcanvasdevice::StretchImage.
    void StretchImage(const tdevicerect& dest, const tdeviceimage& image, const tdevicerect& source);
    // 36 chords from start to end (degrees; start is lowered by 360 until it is <= end).
    void ArcChords(double cx, double cy, double r, double start, double end);
    // A cross of 10 device units through (x, y) when the point lies in WorldRect.
    void DrawCross(double x, double y, uint32_t colour = 255);
    void ColorLine(uint32_t colour, double x1, double y1, double x2, double y2);

protected:
    // The canvas part of a device without a surface (the plotter).
    trealcanvas(const tdevicerect& deviceRect, const tsinglerect& worldRect);

    // Records the view now shown in the zoom history.
    void SaveView();
    // The bounding square of a circle.
    static tsinglerect CircleSquare(double cx, double cy, double r);

private:
    std::unique_ptr<tzoomhistory> zoomHistory_;
    std::atomic<bool> inter_{false};
    int32_t devicePenWidth_ = 1;
    tdevicebrush brush_;
    tdevicefont font_;
};

// The device box Circles gives a surface for a circle of one radius, centre by centre, with
// the canvas's clip, scale and offset read once: a caller with a million centres makes the
// boxes as it walks them.
class tcircleboxer {
public:
    tcircleboxer(const trealcanvas& canvas, double r)
        : r_(r), clipLeft_(canvas.ClipRect.Left), clipTop_(canvas.ClipRect.Top), clipRight_(canvas.ClipRect.Right),
          clipBottom_(canvas.ClipRect.Bottom), sx_(canvas.ScaleX), sy_(canvas.ScaleY), ox_(canvas.OffsetX),
          oy_(canvas.OffsetY) {}
    // False when the circle's square lies outside the clip. A box is at least 2 by 2.
    bool Box(float x, float y, tdevicerect& box) const {
        using canvas_detail::DeviceUnit;
        const float left = float(x - r_), top = float(y - r_), right = float(x + r_), bottom = float(y + r_);
        if (!(left <= clipRight_ && right >= clipLeft_ && top <= clipBottom_ && bottom >= clipTop_)) return false;
        box = {DeviceUnit(sx_ * left + ox_), DeviceUnit(sy_ * bottom + oy_), DeviceUnit(sx_ * right + ox_),
               DeviceUnit(sy_ * top + oy_)};
        if (box.Right - box.Left < 2) box.Right = box.Left + 2;
        if (box.Bottom - box.Top < 2) box.Bottom = box.Top + 2;
        return true;
    }

private:
    double r_;
    float clipLeft_, clipTop_, clipRight_, clipBottom_;
    double sx_, sy_, ox_, oy_;
};

} // namespace qm
