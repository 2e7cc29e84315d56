// Contour geometry of a document and the generated lines: extents, the 1970 zone of a
// map, the comb, grid crosses and the sheet grid.
#include "core/undo.h"
#include "geo/coordtrans.h"
#include "map/elements/contourgeom.h"
#include "map/elements/text.h"
#include "map/forest/checkgeom.h"
#include "map/forest/docgridsink.h"
#include "map/forest/greben.h"
#include "tests/core/callcanvas.h"
#include "tests/map/forest/docfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace qm;

namespace {

class Geometry : public qm::test::DocFixture {};

TEST_F(Geometry, ExtentsOfPartsAndCompartments) {
    Square("1", "1", 0, 0, 10);
    Square("1", "1", 50, 20, 10);
    tcontour* other = Square("1", "2", 100, 100, 10);
    totdel* otdel = Otdel("1");
    tsinglerect rect;
    PodBounds(*otdel->Pods, rect);
    EXPECT_TRUE(rect.Equals({0, 0, 60, 30}));
    PodBounds(*other, rect);
    EXPECT_TRUE(rect.Equals({100, 100, 110, 110}));
    OtdelBounds(*otdel, rect);
    EXPECT_TRUE(rect.Equals({0, 0, 110, 110}));

    totdel* empty = doc.NewOtdel("2");
    empty->SetPos(500, 800);
    OtdelBounds(*empty, rect);
    EXPECT_TRUE(rect.Equals({400, 700, 600, 900}));
}

TEST_F(Geometry, PointsOnTheBorderAndInside) {
    tcontour* c = Square("1", "1", 0, 0, 10);
    EXPECT_EQ(ContourLocatePoint(c, 10, 10), 2); // a vertex
    EXPECT_EQ(ContourLocatePoint(c, 5, 0), 2);
    EXPECT_EQ(ContourLocatePoint(c, 5, 5), 0);
    EXPECT_EQ(ContourLocatePoint(c, 15, 5), 1);
}

TEST_F(Geometry, DistancesAndOverlapEstimate) {
    tcontour* a = Square("1", "1", 0, 0, 100);
    tcontour* b = Square("1", "2", 250, 0, 100);
    tcontour* c = Square("1", "3", 80, 80, 100);
    EXPECT_FLOAT_EQ(ContourDistance(*a, *b, 1000), 150);
    EXPECT_FLOAT_EQ(ContourDistance(*a, *b, 100), 1e30f); // bounds too far apart
    EXPECT_FLOAT_EQ(PointToContourDistance(*a, a->Bounds, 1e30f, 50, 40), 40);
    doc.CalcAreas(false);
    double area = 0;
    PodOverlapArea(*a, *c, area, 10);
    EXPECT_NEAR(area, 400, 1e-9);
    PodOverlapArea(*a, *b, area, 10);
    EXPECT_EQ(area, 0);
}

// A damaged vertex far out stretches the bounds of both contours: the estimate still ends
// soon, with the area the two share near the origin.
TEST_F(Geometry, OverlapEstimateOfContoursWithAFarVertexEnds) {
    tcontour* a = Pod("1", "1", {Line({{0, 0}, {100, 0}, {1e15f, 50}, {100, 100}, {0, 100}, {0, 0}})});
    tcontour* b = Pod("1", "2", {Line({{50, 0}, {150, 0}, {1e15f, 60}, {150, 100}, {50, 100}, {50, 0}})});
    doc.CalcAreas(false);
    double area = 0;
    PodOverlapArea(*a, *b, area, 10);
    EXPECT_GT(area, 0);
    EXPECT_LE(area, std::min(a->GrossArea, b->GrossArea));
}

TEST(Zone1970, OfAMapRectangle) {
    // Left/top corner in no zone; the right/bottom one in K9.
    EXPECT_EQ(DetectRectCoordSystem({8560000, 4600000, 0, 0}, 0, 0), 0);
    EXPECT_EQ(DetectRectCoordSystem({0, 0, 100, 100}, 8400000, 4700000), 3);
    // Left on 8 560 000 itself (no zone): the right/bottom corner decides.
    EXPECT_EQ(DetectRectCoordSystem({0, 0, 100, 10}, 8560000, 4590000), 9);
    EXPECT_EQ(DetectRectCoordSystem({0, 0, 100, 10}, 8560000, 4650000), 3);
}

TEST_F(Geometry, CombTicksAlternateDistancesAcrossVertices) {
    tline* straight = Line({{0, 0}, {10, 0}});
    tgrebenparams p;
    p.D1 = 3;
    p.D2 = 2;
    p.H1 = 1;
    p.H2 = 2;
    p.A1 = 90; // straight across, to the right of the line
    p.A2 = 90;
    std::vector<tgrebentick> ticks = GrebenTicks(*straight, p);
    ASSERT_EQ(ticks.size(), 5u);
    const float at[] = {0, 3, 5, 8, 10};
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_FLOAT_EQ(ticks[i].Base.x, at[i]);
        EXPECT_NEAR(ticks[i].Tip.y, i % 2 ? -2 : -1, 1e-6);
    }

    // The distance left over at a vertex carries into the next segment.
    tline* bent = Line({{0, 0}, {4, 0}, {4, 6}});
    ticks = GrebenTicks(*bent, p);
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_FLOAT_EQ(ticks[2].Base.x, 4);
    EXPECT_FLOAT_EQ(ticks[2].Base.y, 1);
    EXPECT_NEAR(ticks[2].Tip.x, 5, 1e-6); // turned clockwise from north: east
}

TEST_F(Geometry, CombPiecesByKind) {
    tline* straight = Line({{0, 0}, {10, 0}});
    tgrebenparams p;
    p.D1 = 3;
    p.D2 = 2;
    p.H1 = p.H2 = 1;
    p.A1 = p.A2 = 90;
    const std::vector<tgrebentick> ticks = GrebenTicks(*straight, p);
    EXPECT_EQ(GrebenPieces(ticks, 0).size(), 5u);
    EXPECT_EQ(GrebenPieces(ticks, 1).size(), 7u); // + the tips of ticks 1-2 and 3-4 joined
    const std::vector<tgrebenpiece> teeth = GrebenPieces(ticks, 2);
    ASSERT_EQ(teeth.size(), 9u); // + the bases of ticks 2-3 and 4-5
    for (size_t i = 1; i < teeth.size(); ++i) {
        EXPECT_FLOAT_EQ(teeth[i].From.x, teeth[i - 1].To.x) << i; // one continuous line
        EXPECT_FLOAT_EQ(teeth[i].From.y, teeth[i - 1].To.y) << i;
    }
}

TEST(GridCrosses, DrawnOnlyWhenTheSpacingShows) {
    ResetNomenclature();
    bool cancel = false;
    // 50 world units a pixel: 10 pixels are 500, below the spacing of 1000.
    qm::testing::tcallcanvas fine({0, 0, 50000, 50000});
    DrawGridCrosses(cancel, fine, 255, 0, 0, 10000, nullptr);
    EXPECT_FALSE(fine.Lines.empty());
    // A cross at (1000, 1000) with arms of 15.
    bool found = false;
    for (const auto& l : fine.Lines)
        found = found || (l.x1 == 985 && l.y1 == 1000 && l.x2 == 1015 && l.y2 == 1000);
    EXPECT_TRUE(found);
    // 200 world units a pixel: 10 pixels are 2000.
    qm::testing::tcallcanvas coarse({0, 0, 200000, 200000});
    DrawGridCrosses(cancel, coarse, 255, 0, 0, 10000, nullptr);
    EXPECT_TRUE(coarse.Lines.empty());
}

// Records what a generated grid hands over.
class tgridrecorder : public tgridsink {
public:
    std::vector<std::pair<uint8_t, std::vector<tsinglepoint>>> Lines;
    std::vector<std::string> Names;
    void Polyline(uint8_t type, const std::vector<tsinglepoint>& points) override { Lines.emplace_back(type, points); }
    void SheetName(float, float, const std::string& text) override { Names.push_back(text); }
    void Text(uint8_t, uint8_t, float, float, const std::string& text) override { Names.push_back(text); }
};

TEST(GridCrosses, RowsAlternateDirection) {
    bool cancel = false;
    tgridrecorder sink;
    GridCrosses(cancel, nullptr, {0, 0, 2500, 1500}, 0, 0, 10000, sink);
    // Rows at 0 and 1000; the first runs east (0, 1000, 2000), the second west.
    ASSERT_EQ(sink.Lines.size(), 12u);
    EXPECT_FLOAT_EQ(sink.Lines[0].second[0].x, -15);
    EXPECT_FLOAT_EQ(sink.Lines[2].second[0].x, 985);
    EXPECT_FLOAT_EQ(sink.Lines[6].second[0].x, 1985);
    EXPECT_FLOAT_EQ(sink.Lines[6].second[0].y, 1000);
    EXPECT_FLOAT_EQ(sink.Lines[10].second[0].x, -15);
    // Absolute multiples: with the origin at 300, crosses stand at stored -300, 700, ...
    tgridrecorder shifted;
    GridCrosses(cancel, nullptr, {0, 0, 900, 0}, 300, 0, 10000, shifted);
    ASSERT_EQ(shifted.Lines.size(), 4u);
    EXPECT_FLOAT_EQ(shifted.Lines[2].second[0].x, 685);
}

TEST(SheetGrid, LineTypesAndSheetNames) {
    EXPECT_EQ(GraticuleLineType(4564000), 10);
    EXPECT_EQ(GraticuleLineType(1.0 / 360), 9);
    EXPECT_EQ(GraticuleLineType(1.0 / 3600), 8);
    EXPECT_EQ(GraticuleLineType(0.12345), 11);
    EXPECT_EQ(SheetNameAt(4560000, 100000), ""); // would fall below row A
    EXPECT_EQ(SheetNameAt(4564000, 100000), " A1-211");
    EXPECT_EQ(SheetNameAt(4624000, 164000), " B2-212");
    EXPECT_EQ(SheetNameAt(4564000, 640000), "");
}

} // namespace

namespace {

int LinesOfType(const tafile& doc, uint8_t type) {
    int n = 0;
    for (const tline* l = doc.LineChains[type].Head; l; l = l->Next)
        ++n;
    return n;
}

int TextsOfType(const tafile& doc, uint8_t type) {
    int n = 0;
    for (const ttext* t = doc.TextChains[type]; t; t = t->Next)
        ++n;
    return n;
}

TEST_F(Geometry, CombMadeIntoLinesWithOneUndoStep) {
    tline* straight = Line({{0, 0}, {10, 0}}, 2);
    tgrebenparams p;
    p.D1 = 3;
    p.D2 = 2;
    p.H1 = p.H2 = 1;
    p.A1 = p.A2 = 90;
    p.LineType = 40;
    ASSERT_NE(doc.MakeGreben(*straight, p), nullptr);
    EXPECT_EQ(LinesOfType(doc, 40), 5);
    p.Kind = 2;
    p.LineType = 41;
    ASSERT_NE(doc.MakeGreben(*straight, p), nullptr);
    ASSERT_EQ(LinesOfType(doc, 41), 1);
    EXPECT_EQ(doc.LineChains[41].Head->PointCount(), 10);
    ASSERT_TRUE(doc.Undo->Undo());
    EXPECT_EQ(LinesOfType(doc, 41), 0);
    ASSERT_TRUE(doc.Undo->Undo());
    EXPECT_EQ(LinesOfType(doc, 40), 0);
    ASSERT_TRUE(doc.Undo->Redo());
    EXPECT_EQ(LinesOfType(doc, 40), 5);
    p.Create = false;
    EXPECT_EQ(doc.MakeGreben(*straight, p), nullptr);
}

// Distances far below anything a map can show (a slip of the decimal point) neither hang
// nor flood the document: a comb that would need more ticks than any map holds is not made.
TEST_F(Geometry, CombOfTinyDistancesIsNotMade) {
    tline* straight = Line({{0, 0}, {10, 0}}, 2);
    tgrebenparams p;
    p.H1 = p.H2 = 1;
    p.LineType = 40;
    for (const float d : {1e-20f, 1e-5f}) {
        p.D1 = p.D2 = d;
        EXPECT_TRUE(GrebenTicks(*straight, p).empty()) << d;
        EXPECT_EQ(doc.MakeGreben(*straight, p), nullptr) << d;
    }
    EXPECT_EQ(LinesOfType(doc, 40), 0);
}

TEST_F(Geometry, GridCrossesMadeIntoLines) {
    doc.Bounds = {0, 0, 1500, 900};
    bool cancel = false;
    qm::testing::tcallcanvas canvas({0, 0, 200000, 200000});
    DrawGridCrosses(cancel, canvas, 255, 0, 0, 10000, &doc);
    EXPECT_EQ(LinesOfType(doc, 7), 4); // crosses at (0, 0) and (1000, 0)
    ASSERT_TRUE(doc.Undo->Undo());
    EXPECT_EQ(LinesOfType(doc, 7), 0);
    Nom().PlotNet = false;
    DrawGridCrosses(cancel, canvas, 255, 0, 0, 10000, &doc);
    EXPECT_EQ(LinesOfType(doc, 7), 0);

    // An extent stretched by a damaged element far out would take crosses without end:
    // none are made.
    Nom().PlotNet = true;
    doc.Bounds = {0, 0, 1e12f, 1e12f};
    const int32_t steps = doc.Undo->Count();
    DrawGridCrosses(cancel, canvas, 255, 0, 0, 10000, &doc);
    EXPECT_EQ(LinesOfType(doc, 7), 0);
    EXPECT_EQ(doc.Undo->Count(), steps);
}

TEST_F(Geometry, SheetGridRowsColumnsAndNames) {
    Nom().PlotIsekNet = true;
    bool cancel = false;
    qm::testing::tcallcanvas canvas({0, 0, 8000, 8000});
    tgraticulecache cache;
    cache.Record = &ProjectionTable().Record(9, 9);
    tgridrecorder sink;
    // The map already in the grid's system: no conversion.
    GeoGraticule(cancel, canvas, 9, 200000, 4600000, 4000, 4000, cache, 1000, sink);
    ASSERT_EQ(sink.Lines.size(), 8u); // four rows, four columns
    EXPECT_EQ(sink.Lines[0].second.size(), 4u);
    EXPECT_FLOAT_EQ(sink.Lines[0].second[1].x, 4000);
    EXPECT_FLOAT_EQ(sink.Lines[0].second[1].y, 0);
    ASSERT_EQ(sink.Names.size(), 16u);
    EXPECT_EQ(sink.Names[0], " A2-86");
    EXPECT_EQ(cache.CachedSystem, 9);

    // Too many steps for the screen; nothing below the first easting of the grid.
    tgridrecorder none;
    GeoGraticule(cancel, canvas, 9, 200000, 4600000, 4, 4, cache, 1000, none);
    EXPECT_TRUE(none.Lines.empty());
    GeoGraticule(cancel, canvas, 9, 50000, 4600000, 4000, 4000, cache, 1000, none);
    EXPECT_TRUE(none.Lines.empty());

    // A cache that was never filled (a window's first drawing) is filled by the walk.
    tgraticulecache fresh;
    tgridrecorder first;
    GeoGraticule(cancel, canvas, 9, 200000, 4600000, 4000, 4000, fresh, 1000, first);
    EXPECT_EQ(first.Lines.size(), 8u);
    EXPECT_EQ(fresh.Record, &ProjectionTable().Record(9, 9));

    DrawGeoGraticule(cancel, canvas, 255, 9, 200000, 4600000, 4000, 4000, cache, &doc);
    EXPECT_EQ(LinesOfType(doc, 10), 8);
    EXPECT_EQ(TextsOfType(doc, 87), 16);
    ASSERT_TRUE(doc.Undo->Undo());
    EXPECT_EQ(LinesOfType(doc, 10), 0);
    EXPECT_EQ(TextsOfType(doc, 87), 0);
}

// Where a contour about to be made lies: over part of a sub-compartment it shares a line with
// (counted twice), an island in one (cut out of the smallest around it), around one that is
// cut out of nothing (that one is cut out of it), apart, or over another part of its own
// sub-compartment.
TEST_F(Geometry, ACoverIsAnOverlapAnIslandOrAContourAroundOne) {
    // 1/1: the square 0..100 of three lines, the middle one the eastern half; 1/2 an island
    // in it, cut out of it.
    tline* south = Line({{0, 0}, {50, 0}});
    tline* east = Line({{50, 0}, {100, 0}, {100, 100}, {50, 100}});
    tline* west = Line({{50, 100}, {0, 100}, {0, 0}});
    tcontour* outer = Pod("1", "1", {south, east, west});
    tcontour* island = Square("1", "2", 10, 10, 30);
    island->CutLink = std::make_unique<tpodlink>();
    island->CutLink->OtdelNo = "1";
    island->CutLink->PodName = "1";
    tline* cut = Line({{50, 0}, {50, 100}});
    doc.CalcAreas(false);

    struct Case {
        const char* what;
        const char* name;
        std::vector<std::pair<tline*, bool>> ring;
        const tcontour* covered;
        double coveredArea;
        const tcontour* enclosing;
        std::vector<const tcontour*> inside;
    };
    auto square = [&](float left, float bottom, float size) {
        const float r = left + size, t = bottom + size;
        return std::vector<std::pair<tline*, bool>>{
            {Line({{left, bottom}, {r, bottom}, {r, t}, {left, t}, {left, bottom}}), true}};
    };
    const std::vector<Case> cases = {
        {"the western half, the island taken out",
         "9",
         {{south, true}, {cut, true}, {west, true}},
         outer,
         4100,
         nullptr,
         {}},
        {"an island in the island", "9", square(20, 20, 5), nullptr, 0, island, {}},
        {"an island beside the island", "9", square(60, 60, 10), nullptr, 0, outer, {}},
        {"around the square", "9", square(-10, -10, 200), nullptr, 0, nullptr, {outer}},
        {"apart", "9", square(300, 300, 10), nullptr, 0, nullptr, {}},
        {"a part of 1/1 inside it", "1", square(60, 60, 10), outer, 100, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tcontour fresh;
        fresh.OtdelNo = "1";
        fresh.Name = c.name;
        for (auto [line, forward] : c.ring)
            fresh.AddLine(line, forward);
        const tpodcover cover = PodCover(doc, fresh, 1);
        for (auto [line, forward] : c.ring)
            line->RemoveContour(&fresh);
        EXPECT_EQ(cover.Covered, c.covered);
        EXPECT_NEAR(cover.CoveredArea, c.coveredArea, 0.5);
        EXPECT_EQ(cover.Enclosing, c.enclosing);
        EXPECT_EQ(std::vector<const tcontour*>(cover.Inside.begin(), cover.Inside.end()), c.inside);
    }
}

} // namespace
