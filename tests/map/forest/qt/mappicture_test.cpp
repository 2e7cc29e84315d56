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
#include <set>
#include <vector>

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

// A white picture of the view, drawn by drawing(canvas) through the window's kind of surface.
template <class Drawing> QImage Paint(const tsinglerect& view, bool painterAlone, Drawing&& drawing) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (painterAlone) painter.setClipRegion(QRegion(0, 0, kWidth, 100) + QRegion(0, 100, kWidth, kHeight - 100));
    tpainterdevice device(painter);
    trealcanvas canvas(&device, {0, 0, kWidth, kHeight}, view);
    canvas.SetClipToView();
    drawing(canvas);
    canvas.Flush();
    return image;
}

QImage Draw(tafile& doc, const tsinglerect& view, bool painterAlone) {
    return Paint(view, painterAlone, [&](trealcanvas& canvas) {
        bool stop = false;
        doc.Draw(stop, canvas);
    });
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

    const QImage expected = Paint(view, false, [&](trealcanvas& canvas) {
        canvas.SetPenColor(kLineColour);
        for (int32_t i = 0; i < doc->Points->Count(); ++i) {
            const tsinglepoint p = doc->Points->GetPoint(i);
            canvas.Circle(p.x, p.y, 3);
        }
    });
    EXPECT_TRUE(drawn == expected);
    EXPECT_GT(Count(drawn, kLineColour), 2000);
    ResetNomenclature();
    ResetEngine();
}

// Vertex dots of records merged into another point, drawn in one pass over the store on a
// picture of the whole map, and through the index on a part of it: records merged into a
// point of a lower number (a vertex laid where a point stands), of a higher one (a point
// moved onto a later one), and through both in a chain. Each shows the dot of the point it
// ends at, and the picture is that of the circles of those points in view drawn one by one.
TEST(MapPicture, VertexDotsOfMergedRecordsAreThoseOfTheirOwnPoints) {
    ResetEngine();
    ResetNomenclature();
    Engine().DrawFileBox = false;
    const std::unique_ptr<tafile> doc = Lines(200);
    tpointregistry& points = *doc->Points;
    const auto lay = [&](float x, float y) {
        tline* line = nullptr;
        NewLine(line, &points);
        line->First = points.AddPoint(x, y);
        line->Last = points.AddPoint(x + 3, y + 2);
        line->CalcBounds();
        doc->InsertLine(line, 2);
        return line->First;
    };
    // Points of no line, then lines laid over them and over the first vertices of others:
    // their first records link back, the only way to the dots of the points of no line.
    std::vector<int32_t> lone;
    for (int k = 0; k < 10; ++k)
        lone.push_back(points.AddPoint(float(k) * 30 + 5, 10));
    for (const int32_t n : lone)
        ASSERT_EQ(points.Rec(lay(points.Rec(n).x, points.Rec(n).y)).link, n);
    for (int32_t n = 0; n < 200 * 5; n += 50)
        ASSERT_EQ(points.Rec(lay(points.Rec(n).x, points.Rec(n).y)).link, n);
    // Points of no line further on, and first vertices moved onto them: those now link
    // forward, and the records laid over them reach their dot through two links.
    for (int32_t n = 0; n < 200 * 5; n += 100) {
        const int32_t later = points.AddPoint(float(n) * 0.3f + 7.5f, 170);
        points.MovePoint(n, points.Rec(later).x, points.Rec(later).y);
        ASSERT_EQ(points.Rec(n).link, later);
    }
    doc->RecalcBounds();
    std::set<int32_t> owns;
    for (const auto& chain : doc->LineChains)
        for (const tline* line = chain.Head; line; line = line->Next)
            for (int32_t n = line->First; n <= line->Last; ++n)
                owns.insert(points.OwnPoint(n));
    for (const tsinglerect& view : {tsinglerect{-100, -100, 420, 280}, tsinglerect{100, 40, 220, 107.5f}}) {
        SCOPED_TRACE(::testing::Message() << "view from " << view.Left << ", " << view.Top);
        ASSERT_EQ(view.Left <= doc->Bounds.Left && doc->Bounds.Right <= view.Right, view.Left < 0);
        const QImage drawn = Paint(view, false, [&](trealcanvas& canvas) {
            bool stop = false;
            doc->DrawPoints(stop, canvas);
        });
        const QImage oneByOne = Paint(view, false, [&](trealcanvas& canvas) {
            canvas.SetPenColor(Nom().RedColor);
            for (const int32_t n : owns)
                if (canvas.WorldRect.Contains(points.Rec(n).x, points.Rec(n).y))
                    canvas.Circle(points.Rec(n).x, points.Rec(n).y, canvas.DotRadius / std::fabs(canvas.ScaleX));
        });
        EXPECT_TRUE(drawn == oneByOne);
        EXPECT_GT(Count(drawn, Nom().RedColor), 300);
    }
    ResetNomenclature();
    ResetEngine();
}
