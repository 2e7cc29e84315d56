#include "core/qt/painterdevice.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/fillstyle.h"
#include "core/pointarray.h"
#include "core/realcanvas.h"
#include "core/strokedraw.h"
#include "core/strokefont.h"
#include "tests/support/referenceimage.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

using namespace qm;
using qm::test::WhiteImage;

namespace {

// The pen mode's raster operation on one 24-bit colour, as the classic surfaces define it.
uint32_t Combine(tpenmode mode, uint32_t pen, uint32_t dest) {
    const uint32_t p = pen & 0xFFFFFF, d = dest & 0xFFFFFF, m = 0xFFFFFF;
    switch (mode) {
    case pmBlack:
        return 0;
    case pmWhite:
        return m;
    case pmNop:
        return d;
    case pmNot:
        return ~d & m;
    case pmCopy:
        return p;
    case pmNotCopy:
        return ~p & m;
    case pmMergePenNot:
        return (p | ~d) & m;
    case pmMaskPenNot:
        return p & ~d & m;
    case pmMergeNotPen:
        return (~p | d) & m;
    case pmMaskNotPen:
        return ~p & d & m;
    case pmMerge:
        return p | d;
    case pmNotMerge:
        return ~(p | d) & m;
    case pmMask:
        return p & d;
    case pmNotMask:
        return ~(p & d) & m;
    case pmXor:
        return p ^ d;
    case pmNotXor:
        return ~(p ^ d) & m;
    }
    return 0;
}

// 0x00BBGGRR of a pixel.
uint32_t PixelAt(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

} // namespace

TEST(PainterDevice, EveryPenModeCombinesLikeItsRasterOperation) {
    const uint32_t dest = 0x00C0A050, pen = 0x003060F0;
    for (int mode = 0; mode <= 15; ++mode) {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(tpainterdevice::ToQColor(dest));
        {
            QPainter painter(&image);
            tpainterdevice device(painter);
            trealcanvas canvas(&device, {0, 0, 20, 10}, {0, 0, 20, 10});
            canvas.SetPenColor(pen);
            canvas.SetPenMode(tpenmode(mode));
            canvas.Line(2, 5, 18, 5);
        }
        const uint32_t expected = Combine(tpenmode(mode), pen, dest);
        EXPECT_EQ(PixelAt(image, 10, 5), expected) << "pen mode " << mode;
        EXPECT_EQ(PixelAt(image, 10, 2), dest) << "pen mode " << mode;
    }
}

TEST(PainterDevice, XorDrawnTwiceLeavesThePictureAsItWas) {
    QImage image = WhiteImage(100, 100);
    QPainter painter(&image);
    tpainterdevice device(painter);
    trealcanvas canvas(&device, {0, 0, 100, 100}, {0, 0, 100, 100});
    canvas.SetPenColor(0x0000FF);
    canvas.SetPenWidth(3);
    const QImage before = image.copy();
    canvas.SetPenMode(pmXor);
    for (int pass = 0; pass < 2; ++pass) {
        canvas.Line(10, 10, 90, 80);
        canvas.Circle(50, 50, 20);
    }
    painter.end();
    EXPECT_EQ(image, before);
}

TEST(PainterDevice, RingsWithAHoleFillAroundTheHole) {
    ResetEngine();
    QImage image = WhiteImage(100, 100);
    {
        QPainter painter(&image);
        tpainterdevice device(painter);
        trealcanvas canvas(&device, {0, 0, 100, 100}, {0, 0, 100, 100});
        tpointarray outer(8), hole(8);
        for (auto [x, y] : {std::pair{10, 10}, {90, 10}, {90, 90}, {10, 90}})
            outer.Append(float(x), float(y));
        for (auto [x, y] : {std::pair{40, 40}, {60, 40}, {60, 60}, {40, 60}})
            hole.Append(float(x), float(y));
        outer.Close();
        hole.Close();
        const tpointarray* rings[] = {&outer, &hole};
        tfillstyle style;
        style.Color = 0x00FF00;
        DrawFilledRings(rings, canvas, style);
    }
    EXPECT_EQ(PixelAt(image, 25, 25), 0x00FF00u);
    EXPECT_EQ(PixelAt(image, 50, 50), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(image, 5, 5), 0xFFFFFFu);
}

// The diagonal hatch brushes of a solid fill: the forward one runs down to the right on
// the device ("\\"), the backward one up to the right ("/").
TEST(PainterDevice, DiagonalBrushesRunTheirOwnWay) {
    ResetEngine();
    for (auto [style, down] : {std::pair{bsFDiagonal, 1}, {bsBDiagonal, -1}}) {
        QImage image = WhiteImage(40, 40);
        {
            QPainter painter(&image);
            tpainterdevice device(painter);
            trealcanvas canvas(&device, {0, 0, 40, 40}, {0, 0, 40, 40});
            tpointarray square(8);
            for (auto [x, y] : {std::pair{0, 0}, {40, 0}, {40, 40}, {0, 40}})
                square.Append(float(x), float(y));
            square.Close();
            tfillstyle fill;
            fill.BrushStyle = style;
            square.DrawFilled(canvas, fill);
        }
        int x = 20;
        while (x < 30 && PixelAt(image, x, 20) == 0xFFFFFFu)
            ++x;
        ASSERT_LT(x, 30) << "style " << int(style);
        EXPECT_EQ(PixelAt(image, x + 1, 20 + down), 0u) << "style " << int(style);
        EXPECT_EQ(PixelAt(image, x + 1, 20 - down), 0xFFFFFFu) << "style " << int(style);
    }
}

TEST(PainterDevice, DrawsOnAPdfPage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("page.pdf");
    {
        QPdfWriter writer(path);
        QPainter painter(&writer);
        tpainterdevice device(painter);
        trealcanvas canvas(&device, {0, 0, 1000, 1000}, {0, 0, 100, 100});
        canvas.SetPenMode(pmXor); // no raster operations on paper: drawn as pmCopy
        canvas.Line(0, 0, 100, 100);
        canvas.Circle(50, 50, 10);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

namespace {

// Pixels of the colour inside and outside a rectangle of the image.
std::pair<int, int> CountColour(const QImage& image, uint32_t colour, const QRect& inside) {
    int in = 0, out = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (PixelAt(image, x, y) == colour) ++(inside.contains(x, y) ? in : out);
    return {in, out};
}

tdevicefont Sans(int32_t height, int32_t width = 0) {
    tdevicefont f;
    f.Face = "DejaVu Sans";
    f.Height = height;
    f.Width = width;
    return f;
}

} // namespace

TEST(PainterDevice, DesktopTextsStayInsideTheClipRect) {
    QImage image = WhiteImage(200, 100);
    {
        QPainter painter(&image);
        tpainterdevice device(painter);
        trealcanvas canvas(&device, {0, 0, 200, 100}, {0, 0, 200, 100});
        canvas.ClipRect = {0, 0, 100, 100}; // the left half
        canvas.SetFont(Sans(40));
        canvas.TextOut({50, 70}, "ЖЖЖЖЖЖ", 0x0000FF, taCenter); // runs across the clip edge
    }
    const auto [in, out] = CountColour(image, 0x0000FF, QRect(0, 0, 100, 100));
    EXPECT_GT(in, 100);
    EXPECT_EQ(out, 0);
}

TEST(PainterDevice, DesktopFontsTakeTheirWidthAndTurn) {
    QImage image = WhiteImage(10, 10);
    QPainter painter(&image);
    tpainterdevice device(painter);
    device.SetFont(Sans(20, 10));
    const tdevicesize narrow = device.TextExtent("MMMMMMMMMM");
    device.SetFont(Sans(20, 20));
    const tdevicesize wide = device.TextExtent("MMMMMMMMMM");
    EXPECT_GT(wide.cx, narrow.cx * 3 / 2);
    EXPECT_EQ(wide.cy, narrow.cy); // the same height
    painter.end();

    // Escapement 90 degrees: the line runs upwards from its point.
    QImage turned = WhiteImage(100, 200);
    {
        QPainter p(&turned);
        tpainterdevice d(p);
        tdevicefont f = Sans(20);
        f.Escapement = 900;
        f.Orientation = 900;
        d.SetFont(f);
        d.TextOut({60, 180}, "HHHHHH", 0x000000, taLeft, {}, {0, 0, 100, 200});
    }
    const auto [above, below] = CountColour(turned, 0, QRect(0, 0, 100, 181));
    EXPECT_GT(above, 100);
    EXPECT_EQ(below, 0);
    const auto [left, right] = CountColour(turned, 0, QRect(0, 0, 61, 200));
    EXPECT_GT(left, right * 5); // the characters lie left of the point (their tops point left)
}

TEST(PainterDevice, InvertedTextDrawnTwiceLeavesThePictureAsItWas) {
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(tpainterdevice::ToQColor(0x3080C0));
    const QImage before = image.copy();
    QPainter painter(&image);
    tpainterdevice device(painter);
    device.SetFont(Sans(30));
    device.SetPenMode(pmNot);
    device.TextOut({10, 45}, "Text", 0x0000FF, taLeft, {}, {0, 0, 120, 60});
    device.Flush();
    EXPECT_NE(image, before);
    EXPECT_GT(CountColour(image, ~0x3080C0u & 0xFFFFFF, image.rect()).first, 50); // inverted, not red
    device.TextOut({10, 45}, "Text", 0x0000FF, taLeft, {}, {0, 0, 120, 60});
    painter.end();
    EXPECT_EQ(image, before);
}

TEST(PainterDevice, PicturesLeaveTheirTransparentPixelsOut) {
    QImage image = WhiteImage(10, 10);
    {
        QPainter painter(&image);
        tpainterdevice device(painter);
        device.SetPenMode(pmXor); // pictures ignore the pen mode
        tdevicebitmap b{2, 2, {0x0000FF, 0x00FF00, 0xFF00FF, 0x000000}, true, 0xFF00FF};
        device.DrawBitmap({3, 4}, b);
        device.DrawBitmap({0, 0}, tdevicebitmap{5, 5, {0}}); // too few pixels: nothing
    }
    EXPECT_EQ(PixelAt(image, 3, 4), 0x0000FFu);
    EXPECT_EQ(PixelAt(image, 4, 4), 0x00FF00u);
    EXPECT_EQ(PixelAt(image, 3, 5), 0xFFFFFFu); // transparent
    EXPECT_EQ(PixelAt(image, 4, 5), 0x000000u);
    EXPECT_EQ(PixelAt(image, 0, 0), 0xFFFFFFu);
}

// Strokes wait in a queue for the picture; a change of the pen hands them over first, with
// the pen they were drawn with, whichever way the width changes.
TEST(PainterDevice, StrokesQueuedBeforeAPenChangeKeepTheirPen) {
    for (const auto& [from, to] : {std::pair{4, 1}, std::pair{1, 4}}) {
        const auto draw = [&](bool flushFirst) {
            QImage image = WhiteImage(60, 40);
            QPainter painter(&image);
            {
                tpainterdevice device(painter);
                device.SetPenColor(0x0000FF);
                device.SetPenWidth(from);
                device.MoveTo({5, 5});
                device.LineTo({50, 30});
                device.LineTo({10, 35});
                if (flushFirst) device.Flush();
                device.SetPenWidth(to);
                device.MoveTo({5, 20});
                device.LineTo({55, 20});
            }
            painter.end();
            return image;
        };
        EXPECT_TRUE(draw(false) == draw(true)) << from << " to " << to;
    }
}

// Where strokes are set by one-pixel line stepping: on a plain 32-bit picture with the
// one-pixel pen in plain copy, the whole picture; nowhere with a wide pen, a raster
// operation, a clip of the painter's own or a picture of another format.
TEST(PainterDevice, ThinStrokesAreKnownOnlyWhereThePictureTakesThemDirectly) {
    const struct {
        const char* what;
        QImage::Format format;
        int32_t width;
        tpenmode mode;
        bool clip;
        bool known;
    } cases[] = {
        {"plain", QImage::Format_RGB32, 1, pmCopy, false, true},
        {"with alpha", QImage::Format_ARGB32_Premultiplied, 1, pmCopy, false, true},
        {"a wide pen", QImage::Format_RGB32, 3, pmCopy, false, false},
        {"exclusive or", QImage::Format_RGB32, 1, pmXor, false, false},
        {"the painter's clip", QImage::Format_RGB32, 1, pmCopy, true, false},
        {"16-bit pixels", QImage::Format_RGB16, 1, pmCopy, false, false},
    };
    for (const auto& c : cases) {
        QImage image(40, 30, c.format);
        image.fill(Qt::white);
        QPainter painter(&image);
        if (c.clip) painter.setClipRect(QRect(5, 5, 10, 10));
        tpainterdevice device(painter);
        device.SetPenWidth(c.width);
        device.SetPenMode(c.mode);
        const tdevicerect area = device.ThinStrokeArea();
        if (c.known) {
            EXPECT_EQ(area, (tdevicerect{0, 0, 39, 29})) << c.what;
        } else {
            EXPECT_GT(area.Left, area.Right) << c.what;
        }
    }
}

// Many ellipses in one batch (stamped through a mask on a raster picture) against the same
// ellipses drawn one by one: dots of every small size, overlapping, at the picture's edges and
// beyond them, with thin and wide pens, over a picture that is not blank; in a raster mode the
// batch draws them in turn. The pictures agree within the tolerance of the reference pictures
// (in practice pixel for pixel).
TEST(PainterDevice, BatchedEllipsesDrawTheSamePixelsAsOneByOne) {
    std::vector<tdevicerect> boxes;
    uint64_t state = 99;
    auto next = [&](int range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % uint64_t(range));
    };
    for (int i = 0; i < 6000; ++i) {
        const int x = next(420) - 10, y = next(320) - 10, w = 2 + next(6), h = 2 + next(6);
        boxes.push_back({x, y, x + w, y + h});
    }
    for (int i = 0; i < 50; ++i)
        boxes.push_back(boxes[size_t(next(6000))]); // the same dot again
    struct tcase {
        int32_t width;
        tpenmode mode;
        uint32_t colour;
        int clipRects; // 0: no clip; 1: a rectangle; 2: two rectangles
    };
    for (const tcase& c :
         {tcase{1, pmCopy, 0x0000FF, 0}, tcase{1, pmCopy, 0x0000FF, 1}, tcase{1, pmCopy, 0x0000FF, 2},
          tcase{3, pmCopy, 0x20A040, 0}, tcase{1, pmBlack, 0x0000FF, 0}, tcase{1, pmXor, 0x00FFFF, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " " << int(c.mode) << " " << c.clipRects);
        auto draw = [&](bool batched) {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.fillRect(100, 100, 150, 80, QColor(30, 60, 90));
            if (c.clipRects == 1) painter.setClipRect(QRect(20, 10, 300, 250));
            if (c.clipRects == 2) painter.setClipRegion(QRegion(0, 0, 200, 150) + QRegion(150, 100, 250, 200));
            tpainterdevice device(painter);
            device.SetPenWidth(c.width);
            device.SetPenMode(c.mode);
            device.SetPenColor(c.colour);
            if (batched) {
                device.Ellipses(boxes);
            } else {
                for (const tdevicerect& b : boxes)
                    device.Ellipse(b);
            }
            device.Flush();
            return image;
        };
        const QImage single = draw(false), batched = draw(true);
        int differing = 0, painted = 0;
        for (int y = 0; y < single.height(); ++y)
            for (int x = 0; x < single.width(); ++x) {
                differing += single.pixel(x, y) != batched.pixel(x, y);
                painted += single.pixel(x, y) != qRgb(255, 255, 255);
            }
        EXPECT_GT(painted, 10000);
        EXPECT_LE(differing, single.width() * single.height() / 500);
        EXPECT_EQ(differing, 0);
    }
}

// Ellipses drawn through the surface, one at a time and (the sizes of dots) in a batch,
// against the painter's own outline of each box with the pen the surface sets: every small
// size (past the largest that is stamped), boxes across the picture's edges and the clip's, on pictures of 32-bit
// and of 16-bit pixels, with one clip rectangle, two, or none, and a wide pen.
TEST(PainterDevice, EllipsesSetThePixelsThePainterDraws) {
    // The canvas gives boxes two units across at least, and dots (batched) a few units.
    std::vector<tdevicerect> boxes, thin, dots;
    for (int w = 1; w <= 20; ++w)
        for (int h = 1; h <= 20; h += 3) {
            const int x = (w * 37 + h * 11) % 330 - 15, y = (w * 13 + h * 29) % 250 - 15;
            (w < 2 || h < 2 ? thin : boxes).push_back({x, y, x + w, y + h});
            if (w >= 2 && h >= 2 && w <= 7 && h <= 7) // again at once, then at the same corner wider
                dots.insert(dots.end(), {{x, y, x + w, y + h}, {x, y, x + w, y + h}, {x, y, x + w + 3, y + h}});
        }
    boxes.push_back({-3, -2, 0, 2});
    boxes.push_back({297, 197, 302, 203});
    struct tcase {
        QImage::Format format;
        int32_t width;
        int clipRects; // 0: no clip; 1: a rectangle; 2: two rectangles
    };
    for (const tcase& c : {tcase{QImage::Format_RGB32, 1, 0}, tcase{QImage::Format_RGB32, 1, 1},
                           tcase{QImage::Format_ARGB32_Premultiplied, 1, 1}, tcase{QImage::Format_RGB32, 1, 2},
                           tcase{QImage::Format_RGB16, 1, 0}, tcase{QImage::Format_RGB32, 3, 0}}) {
        SCOPED_TRACE(::testing::Message() << int(c.format) << " " << c.width << " " << c.clipRects);
        enum { byPainter, oneByOne, batched };
        auto draw = [&](int how, const std::vector<tdevicerect>& set) {
            QImage image(300, 200, c.format);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.fillRect(60, 40, 120, 70, QColor(30, 60, 90));
            if (c.clipRects == 1) painter.setClipRect(QRect(12, 8, 250, 170));
            if (c.clipRects == 2) painter.setClipRegion(QRegion(0, 0, 150, 100) + QRegion(100, 80, 200, 120));
            if (how == byPainter) {
                painter.setPen(QPen(QColor(0xFF, 0x40, 0x10), c.width <= 1 ? 0 : c.width, Qt::SolidLine, Qt::RoundCap,
                                    Qt::RoundJoin));
                for (const tdevicerect& b : set)
                    painter.drawEllipse(QRect(b.Left, b.Top, b.Right - b.Left - 1, b.Bottom - b.Top - 1));
                painter.end();
                return image;
            }
            tpainterdevice device(painter);
            device.SetPenWidth(c.width);
            device.SetPenColor(0x1040FF);
            if (how == batched) {
                device.Ellipses(set);
            } else {
                for (const tdevicerect& b : set)
                    device.Ellipse(b);
            }
            device.Flush();
            painter.end();
            return image;
        };
        const QImage reference = draw(byPainter, boxes);
        int pen = 0; // pixels of the pen's colour (red, unlike the white and the dark fill)
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x)
                pen += qRed(reference.pixel(x, y)) > 200 && qBlue(reference.pixel(x, y)) < 100;
        EXPECT_GT(pen, 1000);
        EXPECT_TRUE(draw(oneByOne, boxes) == reference);
        EXPECT_TRUE(draw(batched, dots) == draw(byPainter, dots));
        EXPECT_TRUE(draw(oneByOne, thin) == draw(byPainter, thin));
    }
}

// Strokes and dots in turn, as a dash-dot line draws them: a dot stamped while strokes are
// still queued gives the picture that drawing everything in order gives (strokes flushed before
// each dot), with the dots over the strokes and across their ends; also in exclusive or, with a
// wide pen and with a clip, where the dots are the painter's.
TEST(PainterDevice, DotsAmongQueuedStrokesDrawAsInOrder) {
    struct tcase {
        int32_t width;
        tpenmode mode;
        bool clip;
    };
    for (const tcase& c :
         {tcase{1, pmCopy, false}, tcase{1, pmXor, false}, tcase{3, pmCopy, false}, tcase{1, pmCopy, true}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " " << int(c.mode) << " " << c.clip);
        const auto draw = [&](bool flushEachDot) {
            QImage image(200, 120, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.fillRect(50, 30, 60, 40, QColor(30, 60, 90));
            if (c.clip) painter.setClipRect(QRect(10, 10, 150, 90));
            tpainterdevice device(painter);
            device.SetPenWidth(c.width);
            device.SetPenMode(c.mode);
            device.SetPenColor(0x2080FF);
            for (int i = 0; i < 40; ++i) {
                const tdevicepoint a{5 + i * 4, 10 + (i * 7) % 90}, b{a.x + 6, a.y + 3};
                device.MoveTo(a);
                device.LineTo(b);
                if (flushEachDot) device.Flush();
                device.Ellipse({b.x - 2, b.y - 2, b.x + 3, b.y + 2 + i % 3});
            }
            device.Flush();
            painter.end();
            return image;
        };
        const QImage queued = draw(false), ordered = draw(true);
        int painted = 0;
        for (int y = 0; y < ordered.height(); ++y)
            for (int x = 0; x < ordered.width(); ++x)
                painted += ordered.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(painted, 2400 + 300);
        EXPECT_TRUE(queued == ordered);
    }
}

// The canvas hands a batch of circles to its surface as the same boxes Circle gives each.
TEST(PainterDevice, CanvasCirclesMatchCircleByCircle) {
    std::vector<tsinglepoint> centres;
    for (int i = 0; i < 3000; ++i)
        centres.push_back({float(i % 97) * 21.3f - 40, float(i / 97) * 37.1f - 30});
    auto draw = [&](bool batched) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        tpainterdevice device(painter);
        trealcanvas canvas(&device, {0, 0, 640, 480}, {0, 0, 2000, 1500});
        canvas.SetClipToView();
        canvas.SetPenColor(0x0000FF);
        const double r = 2 / std::fabs(canvas.ScaleX);
        if (batched) {
            canvas.Circles(centres, r);
        } else {
            for (const tsinglepoint& c : centres)
                canvas.Circle(c.x, c.y, r);
        }
        device.Flush();
        return image;
    };
    const QImage single = draw(false), batched = draw(true);
    EXPECT_TRUE(single == batched);
    int painted = 0;
    for (int y = 0; y < single.height(); ++y)
        for (int x = 0; x < single.width(); ++x)
            painted += single.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(painted, 10000);
}

// One-pixel strokes set straight into the picture against the painter's own lines: every
// direction and length up to 24 pixels from a few starts, each line alone (so no pixel of
// another line can hide a wrong one), then long random lines with ends on, inside and beyond
// the picture's edges, in a batch, with and without a clip rectangle, over a picture that is
// not blank. Pixel for pixel.
TEST(PainterDevice, ThinLinesSetTheSamePixelsAsThePainter) {
    const uint32_t colour = 0x2040E0;
    auto picture = [](int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).fillRect(w / 4, h / 4, w / 2, h / 3, QColor(30, 60, 90));
        return image;
    };
    auto draw = [&](std::span<const QLine> lines, bool device, int w, int h, const QRect& clip) {
        QImage image = picture(w, h);
        QPainter painter(&image);
        if (!clip.isNull()) painter.setClipRect(clip);
        if (device) {
            tpainterdevice surface(painter);
            surface.SetPenColor(colour);
            for (const QLine& l : lines) {
                surface.MoveTo({l.x1(), l.y1()});
                surface.LineTo({l.x2(), l.y2()});
            }
        } else {
            painter.setPen(QPen(tpainterdevice::ToQColor(colour), 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawLines(lines.data(), int(lines.size()));
        }
        return image;
    };
    int wrong = 0;
    for (const QPoint start : {QPoint(30, 30), QPoint(31, 29), QPoint(0, 0), QPoint(59, 59)})
        for (int dy = -24; dy <= 24; ++dy)
            for (int dx = -24; dx <= 24; ++dx) {
                const QLine line[] = {QLine(start, start + QPoint(dx, dy))};
                if (draw(line, true, 60, 60, {}) != draw(line, false, 60, 60, {})) {
                    if (++wrong <= 5)
                        ADD_FAILURE() << "line " << start.x() << "," << start.y() << " by " << dx << "," << dy;
                }
            }
    EXPECT_EQ(wrong, 0);

    std::vector<QLine> lines;
    uint64_t state = 7;
    auto next = [&](int range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % uint64_t(range));
    };
    for (int i = 0; i < 3000; ++i)
        lines.emplace_back(next(440) - 20, next(340) - 20, next(440) - 20, next(340) - 20);
    for (int i = 0; i < 3000; ++i) { // short lines anywhere, a few pixels long
        const int x = next(400), y = next(300);
        lines.emplace_back(x, y, x + next(9) - 4, y + next(9) - 4);
    }
    for (const QRect clip : {QRect(), QRect(25, 15, 300, 250)}) {
        const QImage set = draw(lines, true, 400, 300, clip), painted = draw(lines, false, 400, 300, clip);
        int differing = 0, coloured = 0;
        for (int y = 0; y < set.height(); ++y)
            for (int x = 0; x < set.width(); ++x) {
                differing += set.pixel(x, y) != painted.pixel(x, y);
                coloured += painted.pixelColor(x, y) == tpainterdevice::ToQColor(colour);
            }
        EXPECT_EQ(differing, 0) << "clip " << clip.width();
        EXPECT_GT(coloured, 20000);
    }
}
