#include "core/qt/painterdevice.h"

#include <QPaintEngine>
#include <QPolygon>

namespace qm {

namespace {

// GDI rectangles leave out their right and bottom edge; Qt outlines include them.
QRect Outline(const tdevicerect& r) {
    return QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
}

QRect Area(const tdevicerect& r) {
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

constexpr size_t kBatch = 4096;

} // namespace

tpainterdevice::tpainterdevice(QPainter& painter)
    : painter_(painter), raster_(painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster),
      brush_(Qt::white) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    ApplyPen();
    painter_.setBrush(Qt::NoBrush);
    queued_.reserve(kBatch);
}

tpainterdevice::~tpainterdevice() {
    Flush();
}

void tpainterdevice::Flush() {
    if (queued_.empty()) return;
    painter_.drawLines(queued_.data(), int(queued_.size()));
    queued_.clear();
}

QColor tpainterdevice::ToQColor(uint32_t colour) {
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

QBrush tpainterdevice::ToQBrush(const tdevicebrush& brush) {
    if (brush.bitmap && brush.bitmap->width > 0 && brush.bitmap->height > 0 &&
        brush.bitmap->pixels.size() >= size_t(brush.bitmap->width) * size_t(brush.bitmap->height)) {
        const tbrushbitmap& b = *brush.bitmap;
        QImage image(b.width, b.height, QImage::Format_RGB32);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                image.setPixelColor(x, y, ToQColor(b.pixels[size_t(y) * size_t(b.width) + size_t(x)]));
        return QBrush(image);
    }
    static constexpr Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                                Qt::VerPattern,   Qt::BDiagPattern,    Qt::FDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
    const Qt::BrushStyle style = brush.style < std::size(styles) ? styles[brush.style] : Qt::SolidPattern;
    return QBrush(ToQColor(brush.colour), style);
}

void tpainterdevice::ApplyPen() {
    Flush();
    QColor colour = ToQColor(colour_);
    composition_ = QPainter::CompositionMode_SourceOver;
    nop_ = mode_ == pmNop;
    if (mode_ == pmBlack) colour = Qt::black;
    if (mode_ == pmWhite) colour = Qt::white;
    if (raster_) {
        switch (mode_) {
        case pmNot:
            composition_ = QPainter::RasterOp_NotDestination;
            break;
        case pmNotCopy:
            composition_ = QPainter::RasterOp_NotSource;
            break;
        case pmMergePenNot:
            composition_ = QPainter::RasterOp_SourceOrNotDestination;
            break;
        case pmMaskPenNot:
            composition_ = QPainter::RasterOp_SourceAndNotDestination;
            break;
        case pmMergeNotPen:
            composition_ = QPainter::RasterOp_NotSourceOrDestination;
            break;
        case pmMaskNotPen:
            composition_ = QPainter::RasterOp_NotSourceAndDestination;
            break;
        case pmMerge:
            composition_ = QPainter::RasterOp_SourceOrDestination;
            break;
        case pmNotMerge:
            composition_ = QPainter::RasterOp_NotSourceAndNotDestination;
            break;
        case pmMask:
            composition_ = QPainter::RasterOp_SourceAndDestination;
            break;
        case pmNotMask:
            composition_ = QPainter::RasterOp_NotSourceOrNotDestination;
            break;
        case pmXor:
            composition_ = QPainter::RasterOp_SourceXorDestination;
            break;
        case pmNotXor:
            composition_ = QPainter::RasterOp_NotSourceXorDestination;
            break;
        default:
            break;
        }
    }
    // Width 1 is the cosmetic one-pixel pen; wider pens end and join round.
    pen_ = QPen(colour, width_ <= 1 ? 0 : width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter_.setPen(pen_);
    painter_.setCompositionMode(composition_);
}

void tpainterdevice::SetPenColor(uint32_t colour) {
    if (colour == colour_) return;
    colour_ = colour;
    ApplyPen();
}

void tpainterdevice::SetPenWidth(int32_t width) {
    if (width == width_) return;
    width_ = width;
    ApplyPen();
}

void tpainterdevice::SetPenMode(tpenmode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    ApplyPen();
}

void tpainterdevice::SetBrush(const tdevicebrush& brush) {
    Flush();
    brush_ = ToQBrush(brush);
}

void tpainterdevice::MoveTo(tdevicepoint p) {
    current_ = QPoint(p.x, p.y);
}

void tpainterdevice::LineTo(tdevicepoint p) {
    const QPoint to(p.x, p.y);
    if (!nop_) {
        queued_.emplace_back(current_, to);
        if (queued_.size() >= kBatch) Flush();
    }
    current_ = to;
}

void tpainterdevice::Ellipse(const tdevicerect& box) {
    if (nop_) return;
    Flush();
    painter_.drawEllipse(Outline(box));
}

void tpainterdevice::Rectangle(const tdevicerect& r) {
    if (nop_) return;
    Flush();
    painter_.setBrush(brush_);
    painter_.drawRect(Outline(r));
    painter_.setBrush(Qt::NoBrush);
}

void tpainterdevice::FrameRect(const tdevicerect& r) {
    if (nop_) return;
    Flush();
    painter_.setPen(QPen(brush_.color(), 0));
    painter_.drawRect(Outline(r));
    painter_.setPen(pen_);
}

void tpainterdevice::FillRect(const tdevicerect& r) {
    if (nop_) return;
    Flush();
    painter_.fillRect(Area(r), brush_);
}

void tpainterdevice::Polygon(std::span<const tdevicepoint> points, const tdevicebrush& brush, const tdevicerect& clip) {
    if (nop_ || points.empty()) return;
    Flush();
    QPolygon polygon(int(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        polygon.setPoint(int(i), points[i].x, points[i].y);
    painter_.save();
    painter_.setClipRect(Area(clip), Qt::IntersectClip);
    painter_.setBrush(ToQBrush(brush));
    painter_.drawPolygon(polygon, Qt::OddEvenFill);
    painter_.restore();
}

} // namespace qm
