// The drawing surface of a world canvas on a QPainter: a QImage (the map window's
// off-screen picture, exported images), a QPrinter or a PDF writer. Device units are the
// painter's pixels or dots. The painter must be active for the device's whole life; the
// device changes the painter's pen, brush, composition mode and clipping as it draws.
//
// Pen modes other than pmCopy combine with the picture by raster operations, which only a
// raster painter (a QImage) offers; on paper and in PDF they draw as pmCopy (pmBlack and
// pmWhite in their colour, pmNop not at all). Lines are not antialiased, so a stroke
// drawn twice in pmXor leaves the picture as it was.
//
// Strokes are queued and handed to the painter in batches; the queue is drawn before any
// other primitive or pen change, by Flush and by the destructor, so a picture is complete
// once the device is flushed or gone. Many ellipses of the one-pixel pen in pmCopy on a
// raster painter are stamped: each box size is drawn once by the painter, its pixels are set in a
// mask for every box, and the mask is drawn as one picture, the same pixels in a fraction
// of the time.
//
// Desktop-font texts take a QFont made from the font record: the pixel size is the
// record's height, a width stretches the family's average character to it, and the
// escapement and orientation turn the line and its characters.
//
// Threads: the thread that renders owns painter and device.
#pragma once

#include "core/canvasdevice.h"
#include "core/qt/thinlines.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>

#include <vector>

namespace qm {

class tpainterdevice : public tcanvasdevice {
public:
    explicit tpainterdevice(QPainter& painter);
    ~tpainterdevice() override;
    tpainterdevice(const tpainterdevice&) = delete;
    tpainterdevice& operator=(const tpainterdevice&) = delete;

    void SetPenColor(uint32_t colour) override;
    void SetPenWidth(int32_t width) override;
    void SetPenMode(tpenmode mode) override;
    void SetBrush(const tdevicebrush& brush) override;
    void MoveTo(tdevicepoint p) override;
    void LineTo(tdevicepoint p) override;
    void Ellipse(const tdevicerect& box) override;
    void Ellipses(std::span<const tdevicerect> boxes) override;
    void Rectangle(const tdevicerect& r) override;
    void FrameRect(const tdevicerect& r) override;
    void FillRect(const tdevicerect& r) override;
    void Polygon(std::span<const tdevicepoint> points, const tdevicebrush& brush, const tdevicerect& clip) override;
    void Flush() override;
    bool RepeatedStrokesIdle() const override;
    tdevicerect ThinStrokeArea() const override;
    void SetFont(const tdevicefont& font) override;
    tdevicesize TextExtent(std::string_view text) override;
    void TextOut(tdevicepoint p, std::string_view text, uint32_t colour, ttextalign align,
                 std::span<const int32_t> advances, const tdevicerect& clip) override;
    void DrawBitmap(tdevicepoint p, const tdevicebitmap& bitmap) override;
    void StretchImage(const tdevicerect& dest, const tdeviceimage& image, const tdevicerect& source) override;

    // The QFont of a font record.
    static QFont ToQFont(const tdevicefont& font);
    // 0x00BBGGRR as an opaque QColor.
    static QColor ToQColor(uint32_t colour);
    // The Qt brush of a brush record; a bitmap becomes a texture.
    static QBrush ToQBrush(const tdevicebrush& brush);

private:
    // Gives the painter the pen and composition mode of the current pen mode.
    void ApplyPen();
    // The painter's picture, to set whole pixels of the pen into, when the pen and the
    // painter's state allow it (see the .cpp).
    bool DirectPicture(tpicturebits& picture) const;

    QPainter& painter_;
    const bool raster_;
    bool plain_ = false;     // the painter paints on a plain picture, picture_
    tpicturebits picture_{}; // found when the device is made: the painter keeps its device
    QPoint current_;
    uint32_t colour_ = 0;
    int32_t width_ = 1;
    tpenmode mode_ = pmCopy;
    QPainter::CompositionMode composition_ = QPainter::CompositionMode_SourceOver;
    bool nop_ = false;
    QPen pen_;
    QBrush brush_;
    std::vector<QLine> queued_;
    tdevicefont fontRecord_;
    QFont font_;
    // The pixels the one-pixel pen sets for an ellipse outline of one box size, relative to
    // the box's top left corner.
    struct tstamp {
        int w = 0, h = 0;
        std::vector<QPoint> pixels;
    };
    std::vector<tstamp> stamps_;
    const tstamp& Stamp(int w, int h);
};

} // namespace qm
