#include "core/qt/painterdevice.h"

#include "core/qt/thinlines.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

// The picture of a painter on a QImage of 32-bit pixels at one device pixel to the pixel:
// whole pixels of its pen may be set into it directly (QPainter made it unshared when it
// began). False for any other device.
bool PlainPicture(const QPainter& painter, tpicturebits& picture) {
    QPaintDevice* target = painter.device();
    if (!target || target->devType() != QInternal::Image || target->devicePixelRatio() != 1) return false;
    auto* image = static_cast<QImage*>(target);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
        image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    // constBits: a const pointer does not detach the picture from the painter.
    picture.bits = reinterpret_cast<QRgb*>(const_cast<uchar*>(image->constBits()));
    picture.stride = image->bytesPerLine() / qsizetype(sizeof(QRgb));
    picture.clip = image->rect();
    return true;
}

} // namespace

tpainterdevice::tpainterdevice(QPainter& painter)
    : painter_(painter), raster_(painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster),
      brush_(Qt::white) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    ApplyPen();
    painter_.setBrush(Qt::NoBrush);
    queued_.reserve(kBatch);
    plain_ = raster_ && PlainPicture(painter_, picture_);
}

tpainterdevice::~tpainterdevice() {
    Flush();
}

// Only the opaque one-pixel pen in plain copy, without antialiasing, on an untransformed
// plain picture, clipped to no more than one rectangle, gives the very pixels the painter
// would. The picture is the painter's for the device's whole life; pen and clip are asked.
// The pen is pen_, not width_: a pen change flushes the strokes of the pen before it.
bool tpainterdevice::DirectPicture(tpicturebits& picture) const {
    if (!plain_ || pen_.widthF() != 0 || pen_.color().alpha() != 255 ||
        composition_ != QPainter::CompositionMode_SourceOver || painter_.testRenderHint(QPainter::Antialiasing) ||
        !painter_.transform().isIdentity() || painter_.opacity() != 1)
        return false;
    picture = picture_;
    if (painter_.hasClipping()) {
        const QRegion region = painter_.clipRegion();
        if (region.rectCount() != 1) return false;
        picture.clip &= region.boundingRect();
    }
    return true;
}

// The strokes of the one-pixel pen on a plain picture are set into its pixels
// (core/qt/thinlines.h); the few that leave the picture go to the painter.
void tpainterdevice::Flush() {
    if (queued_.empty()) return;
    tpicturebits picture;
    if (raster_ && !nop_ && DirectPicture(picture)) {
        std::vector<QLine> rest;
        SetThinLines(queued_, picture, pen_.color().rgba(), rest);
        if (!rest.empty()) painter_.drawLines(rest.data(), int(rest.size()));
    } else {
        painter_.drawLines(queued_.data(), int(queued_.size()));
    }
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
    // The forward diagonal runs down to the right ("\\"), which is Qt's FDiagPattern.
    static constexpr Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                                Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
    const Qt::BrushStyle style = brush.style < std::size(styles) ? styles[brush.style] : Qt::SolidPattern;
    return QBrush(ToQColor(brush.colour), style);
}

bool tpainterdevice::RepeatedStrokesIdle() const {
    // An opaque colour put over the pixels replaces them; the pen's colours are opaque.
    return raster_ && !nop_ && composition_ == QPainter::CompositionMode_SourceOver &&
           !painter_.testRenderHint(QPainter::Antialiasing) && painter_.opacity() == 1;
}

tdevicerect tpainterdevice::ThinStrokeArea() const {
    // Strokes are set into the picture by SetThinLines (see Flush) where both ends lie inside
    // it; a clip of the painter's own could send a stroke to the painter, which cuts it.
    tpicturebits picture;
    if (nop_ || !raster_ || painter_.hasClipping() || !DirectPicture(picture)) return {0, 0, -1, -1};
    return {picture.clip.left(), picture.clip.top(), picture.clip.right(), picture.clip.bottom()};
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
    // A small outline (the dots of dash-dot lines, thousands a drawing) is stamped straight
    // into a plain picture: the pixels the painter would set, without its path and stroker.
    // A box one unit across is the painter's own (its stamp is not the painter's there).
    // The stamp sets its pixels to the pen's opaque colour, as the strokes still queued will:
    // in either order the picture is the same, so they stay queued. The painter draws in
    // order, after them.
    constexpr int largestStamp = 16;
    const int w = box.Right - box.Left, h = box.Bottom - box.Top;
    tpicturebits picture;
    const auto byPainter = [&] {
        Flush();
        painter_.drawEllipse(Outline(box));
    };
    if (w < 2 || h < 2 || w > largestStamp || h > largestStamp || !raster_ || !DirectPicture(picture)) {
        byPainter();
        return;
    }
    // Across the clip's edge the painter may set other pixels than the stamp: it draws there.
    const tstamp& stamp = Stamp(w, h);
    for (const QPoint& p : stamp.pixels)
        if (!picture.clip.contains(box.Left + p.x(), box.Top + p.y())) {
            byPainter();
            return;
        }
    const QRgb colour = pen_.color().rgba();
    for (const QPoint& p : stamp.pixels)
        picture.bits[qsizetype(box.Top + p.y()) * picture.stride + box.Left + p.x()] = colour;
}

const tpainterdevice::tstamp& tpainterdevice::Stamp(int w, int h) {
    for (const tstamp& s : stamps_)
        if (s.w == w && s.h == h) return s;
    // The painter draws the outline once into a blank picture with room around it.
    constexpr int margin = 2;
    QImage image(w + 2 * margin, h + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(margin, margin, w - 1, h - 1));
    }
    tstamp stamp{w, h, {}};
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0) stamp.pixels.emplace_back(x - margin, y - margin);
    }
    stamps_.push_back(std::move(stamp));
    return stamps_.back();
}

void tpainterdevice::Ellipses(std::span<const tdevicerect> boxes) {
    if (nop_ || boxes.empty()) return;
    Flush();
    QPaintDevice* target = painter_.device();
    // Stamping sets whole pixels: only the opaque one-pixel pen in plain copy on an
    // untransformed raster picture gives the very pixels the painter would (a wide pen's
    // outline is filled with sub-pixel positions that differ from place to place).
    const bool stampable = raster_ && target && width_ <= 1 && composition_ == QPainter::CompositionMode_SourceOver &&
                           !painter_.testRenderHint(QPainter::Antialiasing) && painter_.transform().isIdentity() &&
                           target->devicePixelRatio() == 1 && pen_.color().alpha() == 255 && boxes.size() > 16;
    if (!stampable) {
        for (const tdevicerect& box : boxes)
            painter_.drawEllipse(Outline(box));
        return;
    }
    // The stamps are set into a picture of 32-bit pixels: the painter's own image when it
    // paints on one without a clip other than a rectangle (QPainter made it unshared when it
    // began), else a mask over the boxes that the painter then draws.
    int left = 0, top = 0, right = target->width(), bottom = target->height();
    if (painter_.hasClipping()) {
        const QRegion clip = painter_.clipRegion();
        const QRect r = clip.boundingRect();
        left = std::max(left, r.left());
        top = std::max(top, r.top());
        right = std::min(right, r.right() + 1);
        bottom = std::min(bottom, r.bottom() + 1);
    }
    auto* image = target->devType() == QInternal::Image ? static_cast<QImage*>(target) : nullptr;
    const bool direct = image && painter_.opacity() == 1 &&
                        (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32 ||
                         image->format() == QImage::Format_ARGB32_Premultiplied) &&
                        (!painter_.hasClipping() || painter_.clipRegion().rectCount() == 1);
    QImage mask;
    int originX = 0, originY = 0;
    if (!direct) {
        // The mask covers the boxes inside the picture (with room for the pen).
        constexpr int room = 2;
        int l = right, t = bottom, r = left, b = top;
        for (const tdevicerect& box : boxes) {
            l = std::min(l, box.Left - room);
            t = std::min(t, box.Top - room);
            r = std::max(r, box.Right + room);
            b = std::max(b, box.Bottom + room);
        }
        left = std::max(left, l);
        top = std::max(top, t);
        right = std::min(right, r);
        bottom = std::min(bottom, b);
        if (left >= right || top >= bottom) return;
        mask = QImage(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        originX = left;
        originY = top;
    }
    if (left >= right || top >= bottom) return;
    QImage& canvas = direct ? *image : mask;
    // constBits: a const pointer does not detach the picture from the painter.
    auto* bits = reinterpret_cast<QRgb*>(const_cast<uchar*>(canvas.constBits()));
    const qsizetype stride = canvas.bytesPerLine() / qsizetype(sizeof(QRgb));
    const QRgb colour = pen_.color().rgba();
    const tstamp* stamp = nullptr;
    // The stamp's pixels as offsets in the picture and the reach of its pixels from the box's
    // top left corner: a box whose stamp lies wholly inside the clip is set without tests.
    std::vector<qsizetype> offsets;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    // A box the same as the one before sets the very pixels again: the vertices of a line
    // drawn small fall on one box one after another.
    const tdevicerect* previous = nullptr;
    for (const tdevicerect& b : boxes) {
        if (previous && *previous == b) continue;
        previous = &b;
        const int w = b.Right - b.Left, h = b.Bottom - b.Top;
        if (!stamp || stamp->w != w || stamp->h != h) {
            stamp = &Stamp(w, h);
            offsets.clear();
            minX = minY = std::numeric_limits<int>::max();
            maxX = maxY = std::numeric_limits<int>::min();
            for (const QPoint& p : stamp->pixels) {
                offsets.push_back(qsizetype(p.y()) * stride + p.x());
                minX = std::min(minX, p.x());
                maxX = std::max(maxX, p.x());
                minY = std::min(minY, p.y());
                maxY = std::max(maxY, p.y());
            }
        }
        if (b.Left + minX >= left && b.Left + maxX < right && b.Top + minY >= top && b.Top + maxY < bottom) {
            const qsizetype corner = qsizetype(b.Top - originY) * stride + (b.Left - originX);
            for (const qsizetype offset : offsets)
                bits[corner + offset] = colour;
            continue;
        }
        for (const QPoint& p : stamp->pixels) {
            const int x = b.Left + p.x(), y = b.Top + p.y();
            if (x >= left && x < right && y >= top && y < bottom)
                bits[qsizetype(y - originY) * stride + (x - originX)] = colour;
        }
    }
    if (!direct) painter_.drawImage(originX, originY, mask);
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

QFont tpainterdevice::ToQFont(const tdevicefont& font) {
    QFont f;
    if (!font.Face.empty()) f.setFamily(QString::fromUtf8(font.Face.data(), qsizetype(font.Face.size())));
    f.setPixelSize(std::max<int32_t>(1, font.Height));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    if (font.Width > 0) {
        const qreal natural = QFontMetricsF(f).averageCharWidth();
        if (natural > 0) f.setStretch(std::clamp(int(std::lround(font.Width * 100.0 / natural)), 1, 4000));
    }
    return f;
}

void tpainterdevice::SetFont(const tdevicefont& font) {
    if (font == fontRecord_ && font_.pixelSize() > 0) return;
    fontRecord_ = font;
    font_ = ToQFont(font);
}

tdevicesize tpainterdevice::TextExtent(std::string_view text) {
    const QFontMetricsF metrics(font_, painter_.device());
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return {int32_t(std::lround(metrics.horizontalAdvance(s))), int32_t(std::lround(metrics.height()))};
}

void tpainterdevice::TextOut(tdevicepoint p, std::string_view text, uint32_t colour, ttextalign align,
                             std::span<const int32_t> advances, const tdevicerect& clip) {
    if (text.empty()) return;
    Flush();
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QFontMetricsF metrics(font_, painter_.device());
    const bool invert = mode_ == pmNot && raster_;

    // Start of every character along the base line, and the length of the whole line.
    std::vector<qreal> starts(size_t(s.size()));
    qreal length = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        starts[size_t(i)] = length;
        length += size_t(i) < advances.size() ? qreal(advances[size_t(i)]) : metrics.horizontalAdvance(s[i]);
    }
    if (advances.empty()) length = metrics.horizontalAdvance(s);
    const qreal shift = align == taCenter ? -length / 2 : align == taRight ? -length : 0;
    // The characters' own turn against the base line (Qt turns clockwise on the screen).
    const qreal turn = -(fontRecord_.Orientation - fontRecord_.Escapement) / 10.0;

    painter_.save();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!invert) painter_.setClipRect(Area(clip), Qt::IntersectClip);
    painter_.translate(p.x, p.y);
    painter_.rotate(-fontRecord_.Escapement / 10.0);
    painter_.setFont(font_);
    painter_.setPen(ToQColor(colour));
    QPainterPath outlines;
    const auto put = [&](qreal x, const QString& piece) {
        if (invert) {
            QPainterPath shape;
            shape.addText(0, 0, font_, piece);
            QTransform at;
            at.translate(x, 0);
            at.rotate(turn);
            outlines.addPath(at.map(shape));
            return;
        }
        painter_.save();
        painter_.translate(x, 0);
        painter_.rotate(turn);
        painter_.drawText(QPointF(0, 0), piece);
        painter_.restore();
    };
    if (advances.empty() && turn == 0) {
        put(shift, s);
    } else {
        for (qsizetype i = 0; i < s.size(); ++i)
            put(shift + starts[size_t(i)], QString(s[i]));
    }
    if (invert) {
        // Inverting twice restores the picture, so the outline edges must not blend.
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_.fillPath(outlines, Qt::black);
    }
    painter_.restore();
}

void tpainterdevice::DrawBitmap(tdevicepoint p, const tdevicebitmap& bitmap) {
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels.size() < size_t(bitmap.width) * size_t(bitmap.height))
        return;
    Flush();
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x) {
            const uint32_t c = bitmap.pixels[size_t(y) * size_t(bitmap.width) + size_t(x)];
            line[x] = bitmap.hasTransparent && c == bitmap.transparent
                          ? qRgba(0, 0, 0, 0)
                          : qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
    }
    painter_.save();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.drawImage(QPoint(p.x, p.y), image);
    painter_.restore();
}

void tpainterdevice::StretchImage(const tdevicerect& dest, const tdeviceimage& image, const tdevicerect& source) {
    if (!image.pixels || image.width <= 0 || image.height <= 0 || image.stride < image.width) return;
    if (dest.Right <= dest.Left || dest.Bottom <= dest.Top) return;
    if (source.Left < 0 || source.Top < 0 || source.Right > image.width || source.Bottom > image.height ||
        source.Right <= source.Left || source.Bottom <= source.Top)
        return;
    Flush();
    // Wraps the caller's pixels without copying them; the image lives only for this call.
    const QImage wrapped(reinterpret_cast<const uchar*>(image.pixels), image.width, image.height,
                         qsizetype(image.stride) * 4, QImage::Format_RGB32);
    painter_.save();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_.drawImage(QRect(dest.Left, dest.Top, dest.Right - dest.Left, dest.Bottom - dest.Top), wrapped,
                       QRect(source.Left, source.Top, source.Right - source.Left, source.Bottom - source.Top));
    painter_.restore();
}

} // namespace qm
