// A forest map drawn into the window's kind of picture (a plain 32-bit image, where the
// surface sets one-pixel strokes and vertex dots straight into the pixels) against the same
// map drawn by the painter alone: a clip of two rectangles that together cover the picture
// makes the surface hand every stroke and dot to the painter.
#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/qt/painterdevice.h"
#include "core/realcanvas.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace qm;

namespace {

constexpr int kWidth = 320, kHeight = 180;
constexpr uint32_t kLineColour = 0x004000;

// Lines of type 2, five vertices each unless told, wandering over 320 by 180 metres, a few
// running beyond the extent; a fixed sequence.
std::unique_ptr<tafile> Lines(int count, int vertices = 5) {
    auto doc = std::make_unique<tafile>(nullptr);
    uint64_t state = 11;
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state >> 11) / 9007199254740992.0;
    };
    for (int n = 0; n < count; ++n) {
        tline* line = nullptr;
        NewLine(line, doc->Points.get());
        double x = next() * 340 - 10, y = next() * 200 - 10, heading = next() * 6.283;
        line->First = doc->Points->Count();
        for (int k = 0; k < vertices; ++k) {
            doc->Points->AddPoint(float(x), float(y));
            heading += next() - 0.5;
            x += 9 * std::cos(heading);
            y += 9 * std::sin(heading);
        }
        line->Last = doc->Points->Count() - 1;
        line->CalcBounds();
        doc->InsertLine(line, 2);
    }
    doc->RecalcBounds();
    return doc;
}

QImage Draw(tafile& doc, const tsinglerect& view, bool painterAlone) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (painterAlone) painter.setClipRegion(QRegion(0, 0, kWidth, 100) + QRegion(0, 100, kWidth, kHeight - 100));
    tpainterdevice device(painter);
    trealcanvas canvas(&device, {0, 0, kWidth, kHeight}, view);
    canvas.SetClipToView();
    bool stop = false;
    doc.Draw(stop, canvas);
    canvas.Flush();
    return image;
}

int Count(const QImage& image, uint32_t colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == tpainterdevice::ToQColor(colour);
    return n;
}

} // namespace

// The whole map (the dots found by one pass over the point store) and a view of a part of it
// (found through the index), where many lines run out of the view and are cut at its edges:
// the same picture pixel for pixel, with the lines and the vertex dots of the plain lines.
TEST(MapPicture, PlainPictureMatchesThePainterPixelForPixel) {
    ResetEngine();
    ResetNomenclature();
    Engine().DrawFileBox = false;
    tlinetype& type = Nom().LineTypes[2];
    type.Shown = 1;
    type.Color = kLineColour;
    type.ScaledWidth = 0;
    const std::unique_ptr<tafile> doc = Lines(600);
    for (const tsinglerect& view : {tsinglerect{0, 0, 320, 180}, tsinglerect{140, 60, 180, 82.5f}}) {
        SCOPED_TRACE(::testing::Message() << "view from " << view.Left << ", " << view.Top);
        const QImage direct = Draw(*doc, view, false), painted = Draw(*doc, view, true);
        EXPECT_TRUE(direct == painted);
        EXPECT_GT(Count(painted, kLineColour), 500);
        EXPECT_GT(Count(painted, Nom().RedColor), 300);
    }
    ResetNomenclature();
    ResetEngine();
}

// Line kind 6 draws a circle at every vertex: a map of such lines of 40 vertices (drawn a line
// at a time in batches) against the same circles drawn one by one, circles round vertices
// just beyond the view's edges included.
TEST(MapPicture, VertexCirclesMatchCircleByCircle) {
    ResetEngine();
    ResetNomenclature();
    Engine().DrawFileBox = false;
    Engine().CurrentScale = 4000; // circles of 3 m, three pixels
    Nom().PlotPoints = false;
    tlinetype& type = Nom().LineTypes[2];
    type.Shown = 1;
    type.Kind = 6;
    type.Color = kLineColour;
    const std::unique_ptr<tafile> doc = Lines(60, 40);
    const tsinglerect view{0, 0, 320, 180};
    const QImage drawn = Draw(*doc, view, false);

    QImage expected(kWidth, kHeight, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        tpainterdevice device(painter);
        trealcanvas canvas(&device, {0, 0, kWidth, kHeight}, view);
        canvas.SetClipToView();
        canvas.SetPenColor(kLineColour);
        for (int32_t i = 0; i < doc->Points->Count(); ++i) {
            const tsinglepoint p = doc->Points->GetPoint(i);
            canvas.Circle(p.x, p.y, 3);
        }
        canvas.Flush();
    }
    EXPECT_TRUE(drawn == expected);
    EXPECT_GT(Count(drawn, kLineColour), 2000);
    ResetNomenclature();
    ResetEngine();
}
