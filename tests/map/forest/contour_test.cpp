/*
 * Checks contours, which are rings made of references to lines, and the groups, tree and documents
 * that hold them. A test builds lines, joins them into a contour with a direction flag for each
 * line, and then checks areas, holes, label points, overlaps, names or tables worked out from
 * those lines. In-memory tables and a recording group stand in for the inventory and the label
 * drawing. Layer, scale and plot mode come from the shared Nom() and Engine(), so they have to be
 * set before the call that depends on them.
 */
#include "map/elements/contour.h"

#include "core/codepage.h"
#include "core/collection.h"
#include "core/pointarray.h"
#include "core/textutil.h"
#include "map/elements/contourgeom.h"
#include "map/elements/contourgroup.h"
#include "map/elements/contourops.h"
#include "map/elements/drob.h"
#include "map/elements/otdel.h"
#include "map/elements/podlabel.h"
#include "map/forest/afile.h"
#include "map/stringgrid.h"
#include "map/tablelinks.h"
#include "tests/core/callcanvas.h"
#include "tests/map/elements/mapfixture.h"

#include <gtest/gtest.h>

#include <map>

using namespace qm;
using qm::test::tpts;

namespace {

// Adds shorthand for simple rings to the map fixture, whose Line and Contour make the objects used
// in the tests.
class Contours : public qm::test::MapFixture {
protected:
    // A closed ring of one line.
    tcontour* Ring(const tpts& points) {
        tpts closed = points;
        // The ring closes by repeating its first point, so the four corners of a Square become
        // five points.
        closed.push_back(points.front());
        return Contour({{Line(closed), true}});
    }
    // Corners run counterclockwise from the lower left.
    static tpts Square(float l, float b, float r, float t) { return {{l, b}, {r, b}, {r, t}, {l, t}}; }
};

// The parcel table of a group, kept in memory.
class tmemoryparcels : public tparceltable {
public:
    std::map<std::string, tparcelrow> Rows;
    std::map<std::string, double> Areas;
    // Looks up by the number alone. When nothing is found the row is left as the caller passed it.
    bool FindImot(std::string_view number, std::string_view, tparcelrow& row) override {
        auto it = Rows.find(std::string(number));
        if (it == Rows.end()) return false;
        row = it->second;
        return true;
    }
    bool FindApartmentType(std::string_view, int32_t, std::string& type) override {
        type = "A";
        return true;
    }
    // A second call for the same number replaces the first, so a parcel of several parts shows the
    // right sum only if the group stores the total.
    void SetPlost(std::string_view number, double area) override { Areas[std::string(number)] = area; }
};

// A group that records where it was asked to draw labels, inside a frame.
class tframedgroup : public tcontourgroup {
public:
    tframedgroup(tparceltable* table, tsinglerect frame) : tcontourgroup("68134KE", table, nullptr), frame_(frame) {}
    std::vector<tsinglepoint> Labels;
    void DrawLabel(trealcanvas&, tcontour& contour, int, uint32_t) override {
        // Copies the position at the moment of the call, so a label moved just for the drawing is
        // still seen in its moved place.
        Labels.push_back({contour.LabelX, contour.LabelY});
    }
    // Points into the group itself, so the result is valid only while the group lives.
    const tsinglerect* FrameRect() const override { return &frame_; }

private:
    tsinglerect frame_;
};

} // namespace

// The same two lines serve both contours: a reversed contour lists them in the opposite order with
// the flags turned. The area stays 50 either way, and only the orientation tells the direction, 1
// for counterclockwise and 0 for clockwise.
TEST_F(Contours, AreasFollowTheLineReferences) {
    tline* leg = Line({{0, 0}, {10, 0}, {0, 10}});
    tline* back = Line({{0, 10}, {0, 0}});
    tcontour* forward = Contour({{leg, true}, {back, true}});
    tcontour* reversed = Contour({{back, false}, {leg, false}});
    ASSERT_TRUE(forward->CalcArea());
    EXPECT_FLOAT_EQ(forward->GrossArea, 50);
    EXPECT_EQ(forward->Orientation, 1);
    ASSERT_TRUE(reversed->CalcArea());
    EXPECT_FLOAT_EQ(reversed->Area, 50);
    EXPECT_EQ(reversed->Orientation, 0);

    // Gaps up to Dopusk (|dx| + |dy|) are bridged.
    for (const float gap : {4.9f, 5.1f}) {
        tline* a = Line({{0, 0}, {10, 0}, {10, 10}});
        // The first line ends at (10, 10) and this one starts the gap to the left of it, so 4.9
        // still closes the ring while 5.1 fails and leaves the area at 0.
        tline* b = Line({{10 - gap, 10}, {0, 10}, {0, 0}});
        tcontour* c = Contour({{a, true}, {b, true}});
        EXPECT_EQ(c->CalcArea(), gap < 5) << gap;
        EXPECT_EQ(c->GrossArea > 0, gap < 5) << gap;
    }

    tline* road1 = Line({{0, 0}, {100, 0}});
    tline* road2 = Line({{100, 0}, {100, 50}});
    road1->Value = 4;
    road2->Value = 6;
    tcontour* linear = Contour({{road1, true}, {road2, true}});
    // A linear contour gets its area from length times Value, summed over its lines: 100 * 4 + 50
    // * 6 = 700. Its lines need not close.
    linear->Linear = 1;
    ASSERT_TRUE(linear->CalcArea());
    EXPECT_FLOAT_EQ(linear->Area, 700);
}

TEST_F(Contours, PolygonsCarryTheHoles) {
    tcontour* outer = Ring(Square(0, 0, 10, 10));
    tcontour* hole = Ring(Square(4, 4, 6, 6));
    outer->InnerContours = std::make_unique<tnofreecollection>(2, 2);
    outer->InnerContours->Insert(hole);
    // Calculated after the hole is in place, so that Area is 100 - 4 = 96, the value the overlap
    // checks below rely on.
    outer->CalcArea();
    tcollection* rings = nullptr;
    // The outer ring comes first and the hole after it. The collection belongs to the caller, who
    // deletes it.
    ASSERT_TRUE(outer->GetPolygons(rings));
    ASSERT_EQ(rings->Count(), 2);
    auto* r0 = static_cast<tpointarray*>(rings->At(0));
    auto* r1 = static_cast<tpointarray*>(rings->At(1));
    EXPECT_EQ(r0->Count, 4); // the closing repeat is not kept
    EXPECT_TRUE(r0->CalcArea());
    EXPECT_DOUBLE_EQ(r0->Area, 100);
    r1->CalcArea();
    EXPECT_DOUBLE_EQ(r1->Area, 4);
    delete rings;

    // Overlaps: the same contour, a copy without the hole, a half-overlapping square.
    double area;
    ContourIntersectionArea(*outer, *outer, area);
    EXPECT_DOUBLE_EQ(area, outer->Area);
    tcontour* copy = Ring(Square(0, 0, 10, 10));
    ContourIntersectionArea(*outer, *copy, area);
    // The copy has no hole, but the hole of the outer contour still counts as not covered: 100 - 4
    // = 96.
    EXPECT_NEAR(area, 96, 1e-3);
    tcontour* shifted = Ring(Square(5, 0, 15, 10));
    ContourIntersectionArea(*copy, *shifted, area);
    // The squares share x from 5 to 10 over the full height of 10.
    EXPECT_NEAR(area, 50, 1e-3);
    tcontour* apart = Ring(Square(20, 0, 30, 10));
    ContourIntersectionArea(*copy, *apart, area);
    EXPECT_EQ(area, 0);
}

// The results are 0 for inside, 1 for outside and 2 for on the border. The ring has a notch down
// to (5, 5), so (5, 8) is outside although it lies within the bounds, and (7.5, 7.5) is on the
// slanted edge of the notch.
TEST_F(Contours, PointsLieInsideOutsideOrOnTheBorder) {
    tcontour* c = Ring({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}});
    struct {
        float x, y;
        int expected;
    } cases[] = {{5, 2, 0}, {10, 10, 2}, {5, 0, 2}, {5, 8, 1}, {-1, 5, 1}, {2, 5, 0}, {7.5f, 7.5f, 2}};
    for (const auto& p : cases)
        EXPECT_EQ(ContourLocatePoint(c, p.x, p.y), p.expected) << p.x << "," << p.y;
    c->Linear = 1;
    // A linear contour has no inside, so a point that was inside before is now outside.
    EXPECT_EQ(ContourLocatePoint(c, 5, 2), 1);
}

TEST_F(Contours, LabelPointsLieInside) {
    const tpts l = {{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}};
    tcontour* c = Ring(l);
    EXPECT_EQ(ContourLocatePoint(c, c->InnerX, c->InnerY), 0); // the bounds centre is outside
    float x = 1.5f, y = 5;
    FindLabelPoint(*c, x, y); // inside already
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, 5);
    x = y = 6;
    FindLabelPoint(*c, x, y); // the first inside point of the 10 x 10 grid, x outer
    // The grid starts at the lower left of the bounds with steps of 1. Points with x = 0 lie on
    // the border, as does (1, 0), which makes (1, 1) the first one inside.
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    // A sliver far from the origin, narrower than a grid step can move a single there: the
    // search still ends, inside.
    tcontour* sliver = Ring(Square(50000, 0, 50000.0078125f, 10));
    x = y = 0;
    FindLabelPoint(*sliver, x, y);
    EXPECT_EQ(ContourLocatePoint(sliver, x, y), 0) << x << "," << y;

    float cx, cy;
    ContourCentroid(*Ring(Square(0, 0, 10, 10)), cx, cy);
    EXPECT_FLOAT_EQ(cx, 5);
    EXPECT_FLOAT_EQ(cy, 5);
    // A long rectangle with 1500 vertices on its lower side: every vertex counts.
    tpts many;
    // These vertices crowd the lower side on purpose: a mere average of the vertices would give a
    // y near 0.01, whereas the centre of the area is at y = 5.
    for (int i = 0; i <= 1500; ++i)
        many.emplace_back(static_cast<float>(i) / 15.0f, 0);
    many.emplace_back(100, 10);
    many.emplace_back(0, 10);
    ContourCentroid(*Ring(many), cx, cy);
    EXPECT_NEAR(cx, 50, 1e-3);
    EXPECT_NEAR(cy, 5, 1e-3);
}

// Two contours are the same area even when they run through the same lines in opposite directions.
// A square that covers just one corner overlaps without being the same.
TEST_F(Contours, OverlapTellsSameAreasAndCrossings) {
    tline* a1 = Line({{0, 0}, {10, 0}, {10, 10}});
    tline* a2 = Line({{10, 10}, {0, 10}, {0, 0}});
    tcontour* a = Contour({{a1, true}, {a2, true}});
    tcontour* b = Contour({{a2, false}, {a1, false}});
    bool same;
    EXPECT_TRUE(ContoursOverlap(*a, *b, true, same));
    EXPECT_TRUE(same);
    EXPECT_TRUE(ContoursOverlap(*a, *Ring(Square(5, 5, 15, 15)), false, same));
    EXPECT_FALSE(same);
    EXPECT_FALSE(ContoursOverlap(*a, *Ring(Square(30, 30, 40, 40)), true, same));
}

// An eight-digit number splits into two, four and two digits: 12034507 becomes 12.345.7, with
// leading zeros dropped. Zero parts shorten the name, so 12034500 is the parcel and 12000000 the
// district. For kind 2 the last two digits are written in Roman numerals, 03 as III, and 00 means
// the block itself.
TEST_F(Contours, NamesByKind) {
    tcontour* c = Ring(Square(0, 0, 1, 1));
    struct {
        int kind;
        const char* name;
        int16_t object;
        const char* expected;
    } cases[] = {
        {0, "3", 0, "12/3"},
        {2, "1203", 0, "УПИ III от квартал 12"},
        {2, "1200", 0, "квартал 12"},
        {1, "12034500", 0, "имот 12.345"},
        {1, "12034507", 0, "сграда 12.345.7"},
        {1, "12034507", 2, "сам. обект 12.345.7.2"},
        {1, "12000000", 0, "район 12"},
        {3, " 17", 0, "контур 17"},
    };
    for (const auto& k : cases) {
        c->Kind = k.kind;
        c->OtdelNo = "12";
        c->Name = k.name;
        c->ObjectNo = k.object;
        std::string text;
        c->GetName(text);
        // GetName answers in Windows-1251, while the expected names are UTF-8.
        EXPECT_EQ(Win1251ToUtf8(text), k.expected);
    }
}

TEST_F(Contours, SelectingContentsNeedsASelectedContour) {
    tafile doc(nullptr);
    tline* edge = Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    tline* inside = Line({{2, 2}, {3, 3}});
    tline* outside = Line({{20, 20}, {30, 30}});
    for (tline* l : {edge, inside, outside})
        doc.InsertLine(l, 1);
    tcontour* c = Contour({{edge, true}});
    totdel* otdel = doc.NewOtdel("1");
    // The contour is released from the fixture before it goes into the document, while the lines
    // stay with the fixture. That is why the line chains are emptied at the end, before the
    // document is destroyed.
    Release(c);
    doc.InsertPodInOtdel(otdel, c);
    doc.SelectContents(*c, true);
    // Nothing has been selected yet, because the contour itself was not.
    EXPECT_EQ(edge->Selected + inside->Selected, 0);
    c->Selected = 1;
    doc.SelectContents(*c, true);
    EXPECT_EQ(edge->Selected, 1);
    EXPECT_EQ(inside->Selected, 1);
    EXPECT_EQ(outside->Selected, 0);
    // The document does not own the fixture's lines.
    for (auto& chain : doc.LineChains)
        chain.Head = chain.Tail = nullptr;
}

TEST_F(Contours, AreasAreStoredInTheInventory) {
    struct tpods : tpodtable {
        std::vector<std::pair<std::string, double>> Stored;
        int Reads = 0;
        void StorePodArea(std::string_view otdel, std::string_view pod, double area) override {
            Stored.emplace_back(std::string(otdel) + "/" + std::string(pod), area);
        }
        bool ProjectArea(std::string_view, std::string_view, double& hectares) override {
            // Counts the lookups, so that the test can tell a remembered value from one read again
            // at the next drawing.
            ++Reads;
            hectares = 2.34;
            return true;
        }
    } table;
    tafile doc(nullptr);
    // The document keeps a plain pointer, so the table is declared before it and outlives it.
    doc.PodTable = &table;
    tcontour* c = Ring(Square(0, 0, 100, 100));
    Release(c);
    c->Name = "a";
    doc.InsertPodInOtdel(doc.NewOtdel("7"), c);
    c->CalcArea();
    c->StoreArea();
    ASSERT_EQ(table.Stored.size(), 1u);
    EXPECT_EQ(table.Stored[0].first, "7/a");
    EXPECT_DOUBLE_EQ(table.Stored[0].second, 10000);

    // The label shows the map area, or the project area read once from the inventory.
    qm::testing::tcallcanvas canvas({-1000, -1000, 1000, 1000});
    bool stop = false;
    Nom().PlotLeso = false;
    c->Draw(stop, canvas);
    EXPECT_EQ(PodFraction().Numerator, "a");
    // The stored area is 10000 square units, while the label gives hectares with one decimal and a
    // comma: 10000 becomes 1,0 and the project area 2.34 becomes 2,3.
    EXPECT_EQ(PodFraction().Denominator, "1,0");
    Nom().PlotLeso = true;
    c->Draw(stop, canvas);
    c->Draw(stop, canvas);
    EXPECT_EQ(PodFraction().Denominator, "2,3");
    EXPECT_EQ(table.Reads, 1);
    c->ShowArea = 0;
    c->Draw(stop, canvas);
    EXPECT_EQ(PodFraction().Denominator, "");
}

TEST_F(Contours, LabelsOutsideTheFrameMoveIntoItsVisiblePart) {
    tmemoryparcels parcels;
    tframedgroup group(&parcels, {0, 0, 100, 100});
    Nom().CurrentLayer = 0;
    tcontour* parcel = Ring(Square(60, 20, 140, 60)); // partly inside the frame
    Release(parcel);
    parcel->Kind = 1;
    parcel->Name = "  12034500";
    parcel->Group = &group;
    group.Members->Insert(parcel);
    qm::testing::tcallcanvas canvas({-1000, -1000, 1000, 1000});

    parcel->SetPos(120, 40); // outside the frame
    parcel->DrawLabelInFrame(canvas, 0);
    ASSERT_EQ(group.Labels.size(), 1u);
    EXPECT_EQ(group.Labels[0], (tsinglepoint{80, 40})); // the centre of (60, 20, 100, 60)
    // The move is for the drawing only; the contour's own label position is as it was set.
    EXPECT_EQ(parcel->LabelX, 120);

    // A visible part no wider than 0.002 x the scale keeps the label where it is.
    Engine().CurrentScale = 25000;
    parcel->DrawLabelInFrame(canvas, 0);
    EXPECT_EQ(group.Labels.back(), (tsinglepoint{120, 40}));
    Engine().CurrentScale = 10000;

    parcel->SetPos(90, 50); // inside: drawn where it stands
    parcel->DrawLabelInFrame(canvas, 0);
    EXPECT_EQ(group.Labels.back(), (tsinglepoint{90, 50}));

    parcel->Layer = 3; // not the current layer
    parcel->DrawLabelInFrame(canvas, 0);
    // Still the three labels from the calls above, so nothing was drawn for the other layer.
    EXPECT_EQ(group.Labels.size(), 3u);
}

TEST_F(Contours, GroupsFindMembersAndSumTheirAreas) {
    tmemoryparcels parcels;
    tcontourgroup group("68134LE", &parcels, nullptr);
    auto add = [&](const char* name, uint8_t layer, const tpts& square) {
        tcontour* c = Ring(square);
        Release(c);
        // Numbers are held right-aligned in ten places. The lookup below takes "2000" without the
        // padding, but the areas are stored under the padded form.
        c->Name = PadLeftSpaces(name, 10);
        c->Layer = layer;
        c->Kind = 6;
        c->Group = &group;
        group.Members->Insert(c);
        return c;
    };
    tcontour* big = add("1000", 0, Square(0, 0, 100, 100));
    tcontour* on5 = add("2000", 5, Square(200, 0, 210, 10));
    tcontour* part = add("2000", 5, Square(300, 0, 310, 10));
    tcontour* found = nullptr;
    ASSERT_TRUE(group.FindByNumber("2000", 0, found));
    // Two parts share the number and either may be returned.
    EXPECT_TRUE(found == on5 || found == part);
    EXPECT_FALSE(group.FindByNumber("3000", 0, found));
    EXPECT_EQ(GroupPosition(*big), 0);
    EXPECT_EQ(NextInGroup(*big), group.Members->Member(1));

    // A contour inside the big one takes its area from it.
    tcontour* inner = add("4000", 0, Square(10, 10, 20, 20));
    inner->InnerRefs = new tinnercontours;
    // The inner number comes first and the surrounding one second: contour 4000 lies in 1000.
    inner->InnerRefs->Insert(new tinnercontour("4000", "1000"));
    group.CalcAreas(true);
    EXPECT_FLOAT_EQ(big->Area, 10000 - 100);
    EXPECT_DOUBLE_EQ(parcels.Areas[PadLeftSpaces("1000", 10)], 9900);
    // Each part measures 10 by 10, so the total is 100 + 100.
    EXPECT_DOUBLE_EQ(parcels.Areas[PadLeftSpaces("2000", 10)], 200); // both parts
    // The list was allocated in this test, so it is deleted here and the pointer cleared before
    // the group goes out of scope.
    delete inner->InnerRefs;
    inner->InnerRefs = nullptr;
}

// The result tells whether the position was new to the tree. The second square shares the corner
// (0, 0) with the first though not its size, and gives false; the third starts at (5, 0) and gives
// true.
TEST_F(Contours, TheTreeKeepsContoursOfOnePositionInOneEntry) {
    tcontourtree tree;
    tcontour* a = Ring(Square(0, 0, 1, 1));
    tcontour* b = Ring(Square(0, 0, 2, 2));
    tcontour* c = Ring(Square(5, 0, 6, 1));
    EXPECT_TRUE(InsertContourInTree(tree, a));
    EXPECT_FALSE(InsertContourInTree(tree, b));
    EXPECT_TRUE(InsertContourInTree(tree, c));
    const auto* root = tree.Root();
    ASSERT_NE(root, nullptr);
}

// The count starts from the line and reaches the contours on both sides of it, one using it
// forwards and the other backwards. The flag reports whether their numbers begin with different
// districts, so changing 12 to 13 sets it while the count stays 2.
TEST_F(Contours, ParcelsAlongALineAreCountedByDistrict) {
    tline* shared = Line({{0, 0}, {10, 0}});
    tline* restA = Line({{10, 0}, {10, 10}, {0, 10}, {0, 0}});
    tline* restB = Line({{10, 0}, {10, -10}, {0, -10}, {0, 0}});
    tcontour* a = Contour({{shared, true}, {restA, true}});
    tcontour* b = Contour({{shared, false}, {restB, false}});
    for (tcontour* c : {a, b}) {
        c->Kind = 1;
        c->TypeChar = ' ';
    }
    a->Name = "12034500";
    b->Name = "12034600";
    bool mixed;
    EXPECT_EQ(CountParcels(*shared, mixed), 2);
    EXPECT_FALSE(mixed);
    b->Name = "13034600";
    EXPECT_EQ(CountParcels(*shared, mixed), 2);
    EXPECT_TRUE(mixed);
}

TEST_F(Contours, TheVertexTableListsNumberedPointsWithAbsoluteCoordinates) {
    // A grid kept in maps. It starts with two headings, since the column widths are measured from
    // text, here 7 pixels for each character.
    struct tgrid : tstringgrid {
        std::map<std::pair<int32_t, int32_t>, std::string> Cells{{{0, 0}, "No"}, {{1, 0}, "Point"}};
        std::map<int32_t, int32_t> Objects;
        std::map<int32_t, int32_t> Widths;
        int32_t Rows = 0;
        void SetRowCount(int32_t rows) override { Rows = rows; }
        void SetColWidth(int32_t col, int32_t width) override { Widths[col] = width; }
        std::string Cell(int32_t col, int32_t row) const override {
            auto it = Cells.find({col, row});
            return it == Cells.end() ? std::string() : it->second;
        }
        void SetCell(int32_t col, int32_t row, std::string_view text) override { Cells[{col, row}] = text; }
        void SetRowObject(int32_t row, int32_t value) override { Objects[row] = value; }
        int32_t TextWidth(std::string_view text) const override { return int32_t(text.size()) * 7; }
    };
    // Built by hand because some vertices need a point number. First and Last mark a run in the
    // registry, so the points in between must be added in order, with no others among them.
    tline* line = Own(new tline(&registry, 1));
    line->First = registry.AddPointData(0, 0, 101);
    registry.AddPoint(10, 0);
    registry.AddPointData(10, 20, 102);
    registry.AddPoint(0, 20);
    line->Last = registry.AddPoint(0, 0);
    line->CalcBounds();
    tcontour* c = Contour({{line, true}});

    tgrid numbered;
    c->PointsToGrid(numbered, false, false, 8500000, 4600000);
    // The heading and the two numbered points; the vertices without a number are left out.
    EXPECT_EQ(numbered.Rows, 3);
    EXPECT_EQ(numbered.Widths[0], 2 * 7 + 2);
    EXPECT_EQ(numbered.Widths[2], 12 * 7 + 6);
    EXPECT_EQ(numbered.Cell(0, 1), "    1");
    EXPECT_EQ(numbered.Cell(1, 1), "     101");
    // Point 102 lies at (10, 20). The fourth argument is added to x and the fifth to y, which
    // gives 8500010 and 4600020.
    EXPECT_EQ(numbered.Cell(2, 2), "4600020.00"); // the northing first
    EXPECT_EQ(numbered.Cell(3, 2), "8500010.00");
    // The row keeps the registry index of its point, which leads from a table row back to the
    // vertex.
    EXPECT_EQ(numbered.Objects[1], line->First);

    tgrid every;
    c->PointsToGrid(every, true, true, 0, 0);
    // The heading and all four corners; the closing repeat of the first point gets no row. A
    // vertex without a number shows 0, and the coordinate cell checked here stays empty in this
    // mode.
    EXPECT_EQ(every.Rows, 5);
    EXPECT_EQ(every.Cell(1, 2), "       0");
    EXPECT_EQ(every.Cell(2, 2), "");
}
