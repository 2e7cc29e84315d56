/*
 * Exercises lines whose vertices are a contiguous range, First to Last, of a point registry shared
 * with other lines. Edits that change the vertex count need a new range, and contours that refer
 * to the line must still describe the same closed path afterwards. The tests edit a line, then
 * compare its vertices, the contours' references with their directions, and the registry itself.
 * The last two tests cover the lengths a line keeps between drawings, which must never outlive the
 * positions they were taken from.
 */
#include "map/elements/line.h"

#include "core/angles.h"
#include "core/pointregistry.h"
#include "map/elements/contour.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/core/callcanvas.h"
#include "tests/map/elements/mapfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace qm;
using qm::test::tpts;

namespace {

class LineEdits : public qm::test::MapFixture {};

} // namespace

TEST_F(LineEdits, AnEmptyLineGetsOneVertexAtTheOrigin) {
    // A range with Last below First is empty. CalcBounds fills it with one point at the origin, so
    // the bounds have something to enclose.
    tline* line = Own(new tline(&registry, 0));
    line->First = 0;
    line->Last = -1;
    line->CalcBounds();
    EXPECT_EQ(Points(*line), (tpts{{0, 0}}));
    EXPECT_TRUE(line->Bounds.Equals({0, 0, 0, 0}));
    // A fresh line names point 0 of an empty registry: it is empty too.
    tpointregistry empty;
    tline fresh(&empty, 3);
    fresh.CalcBounds();
    EXPECT_EQ(fresh.PointCount(), 1);
    EXPECT_EQ(empty.Count(), 1);
}

TEST_F(LineEdits, VertexEditsAppendAFreshRangeAndLeaveTheOldOne) {
    tline* line = Line({{0, 0}, {10, 0}});
    const int32_t oldFirst = line->First, before = registry.Count();
    line->AppendPoint(10, 10);
    EXPECT_EQ(Points(*line), (tpts{{0, 0}, {10, 0}, {10, 10}}));
    // The new range starts where the registry used to end: all vertices were copied there, because
    // the points following the old range may belong to another line. The old points stay readable
    // under their old numbers.
    EXPECT_EQ(line->First, before);
    line->PrependPoint(-5, 0);
    EXPECT_EQ(Points(*line), (tpts{{-5, 0}, {0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(registry.GetPoint(oldFirst + 1), (tsinglepoint{10, 0}));
    EXPECT_TRUE(line->Bounds.Equals({-5, 0, 10, 10}));
}

TEST_F(LineEdits, SplitMakesAFollowingLineAndKeepsEveryContourWhole) {
    tline* line = Line({{0, 0}, {10, 0}, {10, 10}});
    tline* closing = Line({{10, 10}, {0, 0}});
    tline* after = Line({{50, 50}, {60, 60}});
    line->Next = after;
    line->PatternStart = 2;
    // Line and closing bound a triangle of area 50. The contours walk the line forwards, backwards
    // and both ways, since a split must insert the second part differently for each direction.
    tcontour* forward = Contour({{line, true}, {closing, true}});
    tcontour* backward = Contour({{closing, false}, {line, false}});
    tcontour* twice = Contour({{line, true}, {closing, true}, {line, false}});

    EXPECT_FALSE(line->SplitAt(line->First, 0, 0)); // at an end: nothing changes
    EXPECT_FALSE(line->SplitAt(line->Last - 1, 10, 10));
    EXPECT_FALSE(line->SplitAt(-1, 5, 0)); // no segment found by the search
    EXPECT_EQ(Points(*line), (tpts{{0, 0}, {10, 0}, {10, 10}}));

    // The split point ends the first part and starts the second. Where a contour walks the line
    // backwards, the second part has to come before the first, or the path would jump. The second
    // part's pattern begins at 2 plus the 5 units now in the first part, which gives 7.
    ASSERT_TRUE(line->SplitAt(line->First, 5, 0));
    tline* second = line->Next;
    Own(second);
    EXPECT_EQ(Points(*line), (tpts{{0, 0}, {5, 0}}));
    EXPECT_EQ(Points(*second), (tpts{{5, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(second->Next, after);
    EXPECT_FLOAT_EQ(second->PatternStart, 7);
    EXPECT_EQ(Refs(*forward), (std::vector<std::pair<const tline*, int>>{{line, 1}, {second, 1}, {closing, 1}}));
    EXPECT_EQ(Refs(*backward), (std::vector<std::pair<const tline*, int>>{{closing, 0}, {second, 0}, {line, 0}}));
    EXPECT_EQ(Refs(*twice), (std::vector<std::pair<const tline*, int>>{
                                {line, 1}, {second, 1}, {closing, 1}, {second, 0}, {line, 0}}));
    EXPECT_EQ(Nodes(*second, twice), 2);
    for (tcontour* c : {forward, backward}) {
        EXPECT_TRUE(c->CalcArea());
        EXPECT_FLOAT_EQ(c->GrossArea, 50);
    }
}

TEST_F(LineEdits, SplitGivesTheSecondPartItsOwnHiddenLink) {
    tline* line = Line({{0, 0}, {10, 0}});
    NewLineLink(line->PodLink);
    line->PodLink->OtdelNo = "12";
    line->PodLink->PodName = "a";
    line->PodLink->Show = 1;
    ASSERT_TRUE(line->SplitAt(line->First, 4, 0));
    tline* second = Own(line->Next);
    // The texts are copied into a separate link. With a shared one, clearing Show for the second
    // part would clear it for the first as well.
    ASSERT_NE(second->PodLink, nullptr);
    EXPECT_NE(second->PodLink, line->PodLink);
    EXPECT_EQ(second->PodLink->OtdelNo, "12");
    EXPECT_EQ(second->PodLink->Show, 0);
    EXPECT_EQ(line->PodLink->Show, 1);
}

TEST_F(LineEdits, ReverseFlipsEveryReferenceOfTheLine) {
    tline* line = Line({{0, 0}, {1, 0}, {2, 1}});
    tline* other = Line({{2, 1}, {0, 0}});
    tcontour* twice = Contour({{line, true}, {other, true}, {line, false}});
    const int32_t oldFirst = line->First;
    line->Reverse();
    EXPECT_EQ(Points(*line), (tpts{{2, 1}, {1, 0}, {0, 0}}));
    // Each direction flag flips along with the vertices, so the contour still walks the same path.
    // The old first point keeps its position because the reversed vertices get a new range.
    EXPECT_EQ(Refs(*twice), (std::vector<std::pair<const tline*, int>>{{line, 0}, {other, 1}, {line, 1}}));
    EXPECT_EQ(registry.GetPoint(oldFirst), (tsinglepoint{0, 0}));
}

TEST_F(LineEdits, ParallelsLieOnTheSideTheLineNames) {
    struct {
        int8_t side;
        tpts expected;
    } cases[] = {
        {1, {{0, 1}, {9, 1}, {9, 10}}},
        {-1, {{0, -1}, {11, -1}, {11, 10}}},
        {0, {{0, 0}, {10, 0}, {10, 10}}},
    };
    for (const auto& c : cases) {
        // The repeated vertex (10, 0) has no direction of its own and is dropped, so three points
        // come out. Side 1 is left of the direction of travel: at the corner the shifted segments
        // y = 1 and x = 9 meet in (9, 1). Side 0 gives the line itself without the repeat.
        tline* line = Line({{0, 0}, {10, 0}, {10, 0}, {10, 10}}, 7);
        line->Side = c.side;
        tline* parallel = nullptr;
        line->MakeParallel(parallel, 1);
        ASSERT_NE(parallel, nullptr);
        Own(parallel);
        EXPECT_EQ(Points(*parallel), c.expected) << int(c.side);
        EXPECT_EQ(parallel->Type, 7);
        EXPECT_EQ(parallel->Side, 0);
    }
}

TEST_F(LineEdits, AParallelIsMovedInPlaceOnlyWhenItsPointCountFits) {
    tline* line = Line({{0, 0}, {10, 0}, {10, 10}});
    tline* parallel = nullptr;
    line->MakeParallel(parallel, 1);
    Own(parallel);
    const int32_t count = registry.Count(), first = parallel->First;
    // Three points fit the three already there, so they are overwritten and the registry does not
    // grow.
    line->MakeParallel(parallel, 2);
    EXPECT_EQ(registry.Count(), count);
    EXPECT_EQ(parallel->First, first);
    EXPECT_EQ(Points(*parallel), (tpts{{0, 2}, {8, 2}, {8, 10}}));

    // A line made after the parallel, and a longer line reusing the parallel variable.
    tline* neighbour = Line({{100, 100}, {200, 100}});
    // Four points do not fit the parallel's three places. Writing them there would run into the
    // neighbour's first point, so a new range is needed.
    tline* longer = Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    longer->MakeParallel(parallel, 1);
    EXPECT_EQ(Points(*neighbour), (tpts{{100, 100}, {200, 100}}));
    EXPECT_EQ(Points(*parallel), (tpts{{0, 1}, {9, 1}, {9, 9}, {0, 9}}));
}

TEST_F(LineEdits, ParallelOfCoincidentPointsIsNotMade) {
    tline* line = Line({{3, 3}, {3, 3}});
    tline* parallel = nullptr;
    line->MakeParallel(parallel, 1);
    EXPECT_EQ(parallel, nullptr);
}

TEST_F(LineEdits, JoinedLinesLeaveTheContours) {
    // The joined line stands after or before this line in the contour's list.
    for (const bool joinedFirst : {false, true}) {
        tline* line = Line({{0, 0}, {5, 0}});
        tline* joined = Line({{5, 0}, {10, 0}});
        tline* rest = Line({{10, 0}, {10, 5}, {0, 5}, {0, 0}});
        tcontour* c = joinedFirst ? Contour({{joined, true}, {rest, true}, {line, true}})
                                  : Contour({{line, true}, {joined, true}, {rest, true}});
        // The line must first take over the joined line's end (10, 0). Only then can the contour
        // drop its reference to the joined line and still enclose 10 by 5 = 50.
        line->AppendPoint(10, 0);
        line->AbsorbInContours(*joined);
        EXPECT_EQ(c->LineRefCount(), 2) << joinedFirst;
        EXPECT_EQ(Nodes(*joined, c), 0);
        EXPECT_TRUE(joined->CanDelete());
        EXPECT_TRUE(c->CalcArea());
        EXPECT_FLOAT_EQ(c->GrossArea, 50);
    }
}

TEST_F(LineEdits, IntersectionsIgnoreSharedEnds) {
    // An end shared by both lines is no crossing, otherwise every pair of consecutive lines would
    // report one. An end of one line on the middle of the other does count, as at (5, 0). The
    // segments come back as registry numbers of their first points.
    struct {
        const char* name;
        tpts a, b;
        bool crosses;
        tsinglepoint point;
    } cases[] = {
        {"end to end", {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, false, {}},
        {"crossing", {{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, true, {5, 5}},
        {"end on the other's middle", {{0, 0}, {10, 0}}, {{5, 0}, {5, 5}}, true, {5, 0}},
        {"apart", {{0, 0}, {1, 0}}, {{5, 5}, {6, 6}}, false, {}},
        {"contained bounds", {{0, 0}, {10, 0}, {10, 10}}, {{2, -1}, {2, 1}}, true, {2, 0}},
    };
    for (const auto& c : cases) {
        tline* a = Line(c.a);
        tline* b = Line(c.b);
        tsinglepoint point;
        int32_t sa = -1, sb = -1;
        EXPECT_EQ(a->Intersect(*b, point, sa, sb), c.crosses) << c.name;
        if (!c.crosses) continue;
        EXPECT_EQ(point, c.point) << c.name;
        EXPECT_EQ(sa, a->First) << c.name;
        EXPECT_EQ(sb, b->First) << c.name;
    }
}

TEST_F(LineEdits, QueriesOfEndsAndDistances) {
    tline* a = Line({{0, 0}, {10, 0}, {10, 10}});
    tline* b = Line({{-1, 0}, {11, 0}});
    double distance;
    int pairing;
    a->ClosestEnds(*b, distance, pairing); // first-first and last-... tie at 1: the earliest wins
    EXPECT_EQ(pairing, 1);
    EXPECT_DOUBLE_EQ(distance, 1);
    EXPECT_TRUE(a->NearEnd(10, 10, 0));
    EXPECT_FALSE(a->NearEnd(10, 9.5f, 0.4f));
    EXPECT_NEAR(a->Length(), 20, 1e-9);

    tsinglepoint foot;
    int32_t segment;
    EXPECT_FLOAT_EQ(a->NearestPoint({5, 3}, foot, segment), 3);
    EXPECT_EQ(foot, (tsinglepoint{5, 0}));
    EXPECT_EQ(segment, a->First);
    // The nearest vertex, (10, 10), is about 56.6 away, far beyond the 1 passed in. The answer is
    // then 1e30 with segment -1, the value that SplitAt refuses.
    EXPECT_FLOAT_EQ(a->DistanceToPoint({50, 50}, 1, foot, segment), 1e30f);
    EXPECT_EQ(segment, -1);

    tline* stub = Line({{4, 2}, {4, 3}});
    tline* wall = Line({{0, 5}, {8, 5}});
    // The end at (4, 3) is 2 short of the wall, within the 2.5 allowed. A new vertex is added at
    // the wall and the old end stays.
    stub->ExtendToLine(*wall, 2.5f);
    EXPECT_EQ(Points(*stub), (tpts{{4, 2}, {4, 3}, {4, 5}}));
}

TEST_F(LineEdits, ArcsKeepTheirChordsShort) {
    tline* small = nullptr;
    // A null line makes AppendArc create one. True walks from 0 to 90 degrees, starting at (10,
    // 0); false walks the same arc from its other end.
    AppendArc(small, true, &registry, 0, 0, 10, 0, 90);
    Own(small);
    EXPECT_EQ(small->PointCount(), 11);
    EXPECT_NEAR(small->FirstPoint().x, 10, 1e-5);
    EXPECT_NEAR(small->LastPoint().y, 10, 1e-4);

    tline* large = nullptr;
    AppendArc(large, false, &registry, 0, 0, 1000, 0, 90);
    Own(large);
    // The arc is 1000 * pi / 2 = 1570.8 long, and divided by 10 that rounds up to 158 chords.
    EXPECT_EQ(large->PointCount(), 159); // 158 chords of at most 10 m
    EXPECT_NEAR(large->FirstPoint().y, 1000, 1e-2);
    EXPECT_NEAR(large->LastPoint().x, 1000, 1e-2);
}

TEST_F(LineEdits, AnArcContinuesALineWhosePointsAreNotLast) {
    tline* line = Line({{0, 0}, {10, 0}});
    tline* later = Line({{50, 50}, {60, 50}});
    // The arc starts at (10, 0), where the line already ends, and still brings all its 11 points,
    // so that position appears twice.
    AppendArc(line, true, &registry, 10, 10, 10, 270, 360);
    EXPECT_EQ(line->PointCount(), 2 + 11);
    EXPECT_EQ(Points(*line)[1], (std::pair<float, float>{10, 0}));
    EXPECT_EQ(Points(*later), (tpts{{50, 50}, {60, 50}}));
    // The longest real segment is the line's own 10, and the chords are about 1.6. A stray vertex
    // at (50, 50) would be over 60 away.
    for (int32_t i = line->First + 1; i <= line->Last; ++i) // no jump back to the other line
        EXPECT_LT(PointDistance(line->Vertex(i - 1).x, line->Vertex(i - 1).y, line->Vertex(i).x, line->Vertex(i).y),
                  11);
}

TEST_F(LineEdits, DrawingFollowsTheRegimeAndTheTypesShownFlag) {
    tline* line = Line({{0, 0}, {10, 0}}, 5);
    Nom().LineTypes[5].Color = 0x123456;
    struct {
        uint8_t regime;
        uint8_t shown;
        bool drawn;
    } cases[] = {{0, 0, false}, {0, 1, true}, {1, 0, true}};
    // Regime 0 draws only types marked as shown, while regime 1 draws the line despite the cleared
    // flag.
    for (const auto& c : cases) {
        Engine().Rezhim = c.regime;
        Nom().LineTypes[5].Shown = c.shown;
        qm::testing::tcallcanvas canvas;
        bool stop = false;
        line->Draw(stop, canvas);
        EXPECT_EQ(!canvas.Lines.empty(), c.drawn) << int(c.regime) << int(c.shown);
    }
    // The last case left regime 1 set, in which the line was just drawn, so only the scale range
    // can suppress it here.
    line->ScaleRange = {0, 3}; // not shown at the current scale index
    Engine().CurrentScaleIndex = 9;
    qm::testing::tcallcanvas canvas;
    bool stop = false;
    line->Draw(stop, canvas);
    EXPECT_TRUE(canvas.Lines.empty());
}

// A line keeps the measures of its vertices from one drawing to the next. After every edit of
// its vertices they must be those of a new line over the same positions, never what the line
// kept from before.
TEST_F(LineEdits, KeptMeasuresFollowEveryEditOfTheVertices) {
    // The values are copied out because Measure returns a reference to storage that a later
    // measure may overwrite.
    const auto measures = [](const tline& line) {
        const tlinemeasure& m = line.Measure();
        return std::make_pair(m.Length, std::vector<double>(m.Segments(), m.Segments() + m.SegmentCount()));
    };
    const auto fresh = [&](const tline& line) {
        tpointregistry other;
        tline copy(&other, line.Type);
        copy.First = other.Count();
        for (int32_t n = line.First; n <= line.Last; ++n) {
            const tsinglepoint p = line.Vertex(n);
            other.AddPoint(p.x, p.y);
        }
        copy.Last = other.Count() - 1;
        return measures(copy);
    };
    // The edits run in this order on one line, each starting from what the previous one left, so
    // moving or removing an entry changes the later ones.
    const struct {
        const char* what;
        std::function<void(tline&)> edit;
    } edits[] = {
        {"appended", [](tline& l) { l.AppendPoint(40, 30); }},
        {"prepended", [](tline& l) { l.PrependPoint(-3, -4); }},
        {"reversed", [](tline& l) { l.Reverse(); }},
        {"split",
         [&](tline& l) {
             // After the append and the reversal the first segment runs from (40, 30) to (10, 10),
             // and (25, 20) is its middle.
             ASSERT_TRUE(l.SplitAt(l.First, 25, 20));
             Own(l.Next);
         }},
        {"a vertex moved", [&](tline& l) { registry.MovePoint(l.Last, 13, 17); }},
        {"merged with a point of another line", [&](tline& l) { registry.MovePoint(l.Last, 100, 100); }},
        {"the merged point moved", [&](tline& l) { registry.MovePoint(l.Last, 90, 120); }},
        {"parted from the other line", [&](tline& l) { registry.UnmergePoint(l.Last, 80, 60); }},
        {"every point moved",
         [&](tline&) {
             // Positions are changed directly in the records here, not through MovePoint, and kept
             // measures must still become invalid.
             registry.ForEachUnique([](tpointrec& p, bool&) {
                 p.x *= 3;
                 return true;
             });
         }},
        {"its parallel moved in place",
         [&](tline& l) {
             tline* made = nullptr;
             l.MakeParallel(made, 4);
             Own(made);
             // Measured before the second call, so there is something outdated to return. The
             // point numbers stay the same and only the positions change, so the range alone
             // cannot tell the two states apart.
             made->Measure();
             const int32_t first = made->First;
             l.MakeParallel(made, 6);
             ASSERT_EQ(made->First, first);
             EXPECT_EQ(measures(*made), fresh(*made));
         }},
        {"given its old points back",
         [&](tline& l) {
             // The append moves the line to a new range that is then measured. Putting the old
             // numbers back must bring back the old lengths, not those of the longer line.
             const int32_t first = l.First, last = l.Last;
             l.AppendPoint(1, 1);
             l.Measure();
             l.First = first;
             l.Last = last;
         }},
    };
    tline* line = Line({{0, 0}, {10, 0}, {10, 10}});
    Line({{100, 100}, {110, 100}});
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        line->Measure();
        // A first measure only lies in the shared buffer; the second makes the line keep it, which
        // gives the edit something to invalidate.
        line->Measure(); // kept from the drawings before the edit
        e.edit(*line);
        EXPECT_EQ(measures(*line), fresh(*line));
        EXPECT_EQ(line->Length(), fresh(*line).first);
    }
}

// A line's first measure lies in a buffer the next line's measure writes over, and a line
// measured again keeps its own. Whatever the order, every measure must be that of its own
// vertices: never another line's, not one of the same point numbers in another registry, and
// not one from before an edit.
TEST_F(LineEdits, MeasuresNotYetKeptAreNeverAnotherLinesOrAnEarlierOnes) {
    const auto measures = [](const tline& line) {
        const tlinemeasure& m = line.Measure();
        return std::make_pair(m.Length, std::vector<double>(m.Segments(), m.Segments() + m.SegmentCount()));
    };
    tline* a = Line({{0, 0}, {3, 4}});
    tline* b = Line({{0, 0}, {6, 8}, {6, 9}, {9, 13}});
    tpointregistry other;
    tline c(&other, 0); // the point numbers of a, other positions
    c.First = other.Count();
    other.AddPoint(0, 0);
    other.AddPoint(5, 12);
    c.Last = other.Count() - 1;
    // Segment lengths worked out by hand: a is 3-4-5, b adds 10, 1 and 5 to 16, and c is 5-12-13.
    // All differ, so a mix-up shows at once.
    const std::pair<double, std::vector<double>> ofA{5, {5}}, ofB{16, {10, 1, 5}}, ofC{13, {13}};
    // The order matters: each line is measured once while another's result is in the buffer, then
    // again once it may be kept. The moves change one registry at a time, so b keeps 16 after a's
    // end moves, and c keeps 13 until its own end moves.
    const struct {
        const char* step;
        const tline* line;
        std::function<void()> before;
        std::pair<double, std::vector<double>> expected;
    } steps[] = {
        {"a first", a, {}, ofA},
        {"c of a's numbers", &c, {}, ofC},
        {"b over c", b, {}, ofB},
        {"a again, now kept", a, {}, ofA},
        {"c kept", &c, {}, ofC},
        {"a kept past c", a, {}, ofA},
        {"b kept", b, {}, ofB},
        {"a's end moved", a, [&] { registry.MovePoint(a->Last, 0, 2); }, {2, {2}}},
        {"b after the move", b, {}, ofB},
        {"c again", &c, {}, ofC},
        {"c's end moved", &c, [&] { other.MovePoint(c.Last, 8, 6); }, {10, {10}}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Most steps have no edit, and calling an empty std::function would throw.
        if (s.before) s.before();
        EXPECT_EQ(measures(*s.line), s.expected);
        EXPECT_EQ(s.line->Length(), s.expected.first);
    }
}
