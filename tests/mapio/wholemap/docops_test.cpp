// Operations over a whole forest map: line levels and the visibility from them, the
// nearest line of any kind, deleting by a contour, selecting by a rectangle and the counts.
#include "mapio/wholemap/docops.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/undo.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/stringgrid.h"
#include "tests/map/forest/docfixture.h"
#include "tests/map/forest/docwhole.h"
#include "tests/support/memgrid.h"
#include "tests/support/stopafter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace qm {
namespace {

class DocOps : public test::DocFixture {
protected:
    // A contour of the lines with their directions, in the compartment.
    tcontour* Ring(std::string_view otdel, std::string_view pod, std::vector<std::pair<tline*, bool>> lines,
                   uint8_t orientation = 1) {
        tcontour* contour = nullptr;
        NewPodContour(contour);
        contour->Name = std::string(pod);
        for (auto [line, forward] : lines)
            contour->AddLine(line, forward);
        contour->Orientation = orientation;
        contour->CalcBounds();
        doc.InsertPodInOtdel(Otdel(otdel), contour);
        return contour;
    }
    ttext* Text(float x, float y) {
        auto* t = new ttext(0);
        t->X = x, t->Y = y;
        t->CalcBounds();
        EXPECT_TRUE(doc.InsertText(t, 0));
        return t;
    }
    tuz* Sign(float x, float y) {
        auto* s = new tuz(7);
        s->X = x, s->Y = y;
        s->CalcBounds();
        EXPECT_TRUE(doc.InsertUz(s, 7));
        return s;
    }
};

TEST_F(DocOps, LevelMasksBySidesAndCompartments) {
    tline* shared = Line({{0, 0}, {0, 100}});
    tline* between = Line({{100, 0}, {100, 100}});
    tline* single = Line({{200, 0}, {200, 100}});
    tline* free = Line({{300, 0}, {300, 100}});
    tline* star = Line({{400, 0}, {400, 100}});
    Ring("1", "a", {{shared, true}});
    Ring("1", "b", {{shared, false}});
    Ring("1", "c", {{between, true}});
    Ring("2", "d", {{between, false}});
    Ring("3", "e", {{single, true}});
    Ring("*1", "f", {{star, true}});
    Ring("*1", "g", {{star, false}});
    ASSERT_TRUE(DetermineLevels(doc, nullptr).ok());
    EXPECT_EQ(shared->Levels, 2);
    EXPECT_EQ(between->Levels, 2 + 4);
    EXPECT_EQ(single->Levels, 2 + 4 + 8);
    EXPECT_EQ(free->Levels, 1);
    EXPECT_EQ(star->Levels, 2 + 4 + 8);

    // A cut-out of its own compartment is no compartment border; a linear object neither.
    tline* cut = Line({{500, 0}, {500, 100}});
    tcontour* inner = Ring("4", "h", {{cut, true}});
    inner->CutLink = std::make_unique<tpodlink>();
    inner->CutLink->OtdelNo = inner->OtdelNo;
    tline* road = Line({{600, 0}, {600, 100}});
    Ring("5", "i", {{road, true}})->Linear = 1;
    ASSERT_TRUE(DetermineLevels(doc, nullptr).ok());
    EXPECT_EQ(cut->Levels, 2);
    EXPECT_EQ(road->Levels, 1);
}

TEST_F(DocOps, VisibilityFromLevelsAndTheAlwaysVisibleTypes) {
    auto& ranges = Engine().DefaultScaleRanges;
    for (int i = 0; i < 10; ++i)
        ranges[i] = {0, static_cast<uint8_t>(i + 1)};
    struct tcase {
        uint8_t type;
        uint16_t levels;
        uint8_t high; // entry + 1
    };
    const tcase cases[] = {{14, 1, 9}, {2, 8 + 4 + 2, 8}, {2, 4 + 2, 7}, {2, 2, 6}, {2, 1, 5}, {2, 0, 1}, {100, 0, 9}};
    std::vector<tline*> lines;
    for (const tcase& c : cases) {
        lines.push_back(Line({{0, 0}, {1, 1}}, c.type));
        lines.back()->Levels = c.levels;
    }
    ASSERT_TRUE(ApplyLineVisibility(doc, nullptr).ok());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i]->ScaleRange.High, cases[i].high) << i;
}

TEST_F(DocOps, NearestAnyLineSkipsTypeOneAndStyle12) {
    float fx = 0, fy = 0;
    int32_t segment = 0;
    tline* found = nullptr;
    Line({{0, 0}, {100, 0}}, 1);
    EXPECT_EQ(NearestAnyLine(doc, 50, 1, fx, fy, segment, found), 1e30f);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(segment, -1);
    Nom().LineTypes[9].Kind = 12;
    Line({{0, 2}, {100, 2}}, 9);
    EXPECT_EQ(found, nullptr);
    tline* far = Line({{0, 10}, {100, 10}}, 3);
    tline* tie = Line({{0, 10}, {100, 10}}, 4);
    EXPECT_FLOAT_EQ(NearestAnyLine(doc, 50, 1, fx, fy, segment, found), 9);
    EXPECT_EQ(found, far); // the line met first keeps a tie
    EXPECT_NE(found, tie);
    EXPECT_FLOAT_EQ(fx, 50);
    EXPECT_FLOAT_EQ(fy, 10);
}

// DeleteByContour on a square sub-compartment, another one far outside, a line crossing the
// border, texts inside, on the border and outside, and a sign.
class DeleteByContourTest : public DocOps {
protected:
    void Run(bool inside) {
        tcontour* square = Square("1", "a", 0, 0, 100);
        Square("2", "b", 300, 0, 50);
        Line({{50, 50}, {150, 50}});
        ttext* in = Text(50, 50);
        ttext* border = Text(0, 50);
        ttext* out = Text(200, 200);
        tuz* signIn = Sign(20, 20);
        doc.Undo->Add(new tundogroup(1));
        ASSERT_TRUE(DeleteByContour(doc, *square, inside, nullptr).ok());
        EXPECT_EQ(doc.Undo->Count(), 0);
        EXPECT_TRUE(doc.Holds(square));
        // Deleted elements are freed: look for them by address only.
        auto held = [](auto* head, const void* element) {
            for (; head; head = head->Next)
                if (head == element) return true;
            return false;
        };
        EXPECT_EQ(held(doc.TextChains[0], in), !inside);
        EXPECT_EQ(held(doc.TextChains[0], border), !inside); // the border counts as inside
        EXPECT_EQ(held(doc.TextChains[0], out), inside);
        EXPECT_EQ(held(doc.UzChains[7], signIn), !inside);
        // The crossing line was cut at the border: the piece on the kept side stays.
        int pieces = 0;
        for (tline* l = doc.LineChains[2].Head; l; l = l->Next)
            if (!LineInContour(*l, *square)) ++pieces;
        EXPECT_EQ(pieces, inside ? 2 : 1); // inside: the outer piece and compartment 2's square
        EXPECT_EQ(doc.OtdelCount(), inside ? 2 : 1);
    }
};

TEST_F(DeleteByContourTest, Inside) {
    Run(true);
}

TEST_F(DeleteByContourTest, Outside) {
    Run(false);
}

TEST_F(DocOps, DeletingTheLastCompartmentMakesTheNewLastCurrent) {
    Square("1", "a", 0, 0, 10);
    Square("2", "b", 100, 0, 10);
    tcontour* big = Square("0", "z", -5, -5, 50); // holds only compartment 1's square
    Square("3", "c", 200, 0, 10);
    ASSERT_TRUE(DeleteByContour(doc, *big, false, nullptr).ok());
    ASSERT_EQ(doc.OtdelCount(), 2);
    EXPECT_EQ(doc.CurOtdel, doc.Otdels->At(1));
}

// Levels and visibility stopped part way change no line, say where they stopped and leave
// the feedback ready for the next operation.
TEST_F(DocOps, StoppedLevelsAndVisibilityChangeNoLine) {
    std::vector<tline*> lines;
    for (int i = 0; i < 40; ++i) {
        tline* line = Line({{float(i * 10), 0}, {float(i * 10), 100}});
        line->Levels = 0x70;
        line->ScaleRange = {3, 3};
        lines.push_back(line);
        if (i % 2 == 0) Ring(std::to_string(i % 3), std::to_string(i), {{line, true}});
    }
    struct tcase {
        const char* name;
        std::function<Status(tfeedback*)> run;
        std::string caption;
    };
    const tcase cases[] = {
        {"levels", [&](tfeedback* f) { return DetermineLevels(doc, f); }, W1251("Четене на ")},
        {"visibility", [&](tfeedback* f) { return ApplyLineVisibility(doc, f); },
         W1251("Определяне на видимостите линии")},
    };
    const auto state = [&] {
        std::vector<std::pair<uint16_t, uint8_t>> list;
        for (const tline* line : lines)
            list.emplace_back(line->Levels, line->ScaleRange.High);
        return list;
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = state();
        for (int32_t at : {1, 2, 20, 40}) {
            test::tstopafter stop(at);
            const Status status = c.run(&stop);
            EXPECT_EQ(status.code(), StoppedCode);
            EXPECT_EQ(status.message().rfind(c.caption, 0), 0u) << status.message();
            EXPECT_NE(status.message().find(W1251("прекъснато при ") + std::to_string(at) + W1251(" от 40")),
                      std::string::npos)
                << status.message();
            EXPECT_FALSE(stop.Stopped());
            EXPECT_EQ(state(), before);
        }
        // Left to its end, the run changes every line.
        test::tstopafter whole;
        EXPECT_TRUE(c.run(&whole).ok());
        EXPECT_EQ(whole.Calls, 40); // a step per line
    }
    EXPECT_EQ(lines[1]->Levels, 1);
    EXPECT_EQ(lines[0]->Levels, 2 + 4 + 8);
}

// A document for the stopped deletions: a 6 x 6 grid of small square sub-compartments in
// six compartments, texts and signs in a row across it, and a square contour over its
// middle (returned), which cuts the squares it crosses.
tcontour* BuildGrid(tafile& d) {
    auto square = [&d](const std::string& otdelNo, const std::string& pod, float left, float bottom, float size) {
        tline* line = nullptr;
        NewLine(line, d.Points.get());
        const float r = left + size, t = bottom + size;
        line->First = d.Points->Count();
        const std::pair<float, float> corners[] = {{left, bottom}, {r, bottom}, {r, t}, {left, t}, {left, bottom}};
        for (auto [x, y] : corners)
            d.Points->AddPoint(x, y);
        line->Last = d.Points->Count() - 1;
        line->CalcBounds();
        d.InsertLine(line, 2);
        tcontour* contour = nullptr;
        NewPodContour(contour);
        contour->Name = pod;
        contour->AddLine(line, true);
        contour->CalcBounds();
        totdel* otdel = nullptr;
        if (!d.FindOtdel(otdelNo, otdel)) otdel = d.NewOtdel(otdelNo);
        d.InsertPodInOtdel(otdel, contour);
        return contour;
    };
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            square(std::to_string(i + 1), std::to_string(j + 1), float(i * 40 - 115), float(j * 40 - 115), 30);
    for (int i = 0; i < 10; ++i) {
        auto* t = new ttext(0);
        t->X = float(i * 30 - 140), t->Y = 15;
        t->CalcBounds();
        EXPECT_TRUE(d.InsertText(t, 0));
        auto* s = new tuz(uint16_t(7 + i % 2));
        s->X = float(i * 30 - 140), s->Y = -15;
        s->CalcBounds();
        EXPECT_TRUE(d.InsertUz(s, 7 + i % 2));
    }
    return square("0", "z", -50, -50, 100);
}

// DeleteByContour stopped all along its run (cutting, lines, texts, signs): what went went
// whole, with every contour built on a deleted line, and the rest holds together.
TEST_F(DocOps, DeleteByContourStoppedAnywhereLeavesTheDocumentWhole) {
    int32_t total = 0;
    size_t linesLeft = 0, textsLeft = 0, signsLeft = 0;
    {
        tafile whole(nullptr);
        tcontour* contour = BuildGrid(whole);
        test::tstopafter count;
        ASSERT_TRUE(DeleteByContour(whole, *contour, true, &count).ok());
        total = count.Calls;
        linesLeft = size_t(whole.LineCount());
        textsLeft = size_t(TextCount(whole));
        signsLeft = size_t(SignCount(whole));
        test::ExpectWhole(whole);
    }
    ASSERT_GT(total, 100);
    int32_t previousLines = -1;
    for (int32_t at : {1, 10, 36, 40, 60, 75, 80, 85, total / 2, total - 1}) {
        SCOPED_TRACE(at);
        tafile d(nullptr);
        tcontour* contour = BuildGrid(d);
        const int32_t lines = d.LineCount(), texts = TextCount(d), signs = SignCount(d);
        test::tstopafter stop(at);
        const Status status = DeleteByContour(d, *contour, true, &stop);
        EXPECT_EQ(status.code(), StoppedCode);
        EXPECT_EQ(status.message().rfind(W1251("Изтриване: прекъснато при ") + std::to_string(at) + W1251(" от "), 0),
                  0u)
            << status.message();
        EXPECT_FALSE(stop.Stopped());
        EXPECT_EQ(stop.Calls, at); // no step after the stop
        test::ExpectWhole(d);
        EXPECT_TRUE(d.Holds(contour));
        EXPECT_EQ(d.Saved, 0);
        // Nothing is deleted while lines are cut; later, less is left than before and more
        // than after a whole run.
        if (at <= lines) {
            EXPECT_GE(d.LineCount(), lines);
        }
        EXPECT_GE(size_t(d.LineCount()), linesLeft);
        EXPECT_LE(TextCount(d), texts);
        EXPECT_GE(size_t(TextCount(d)), textsLeft);
        EXPECT_LE(SignCount(d), signs);
        EXPECT_GE(size_t(SignCount(d)), signsLeft);
        if (previousLines >= 0 && at > lines) {
            EXPECT_LE(d.LineCount(), previousLines);
        }
        previousLines = d.LineCount();
    }
}

TEST_F(DocOps, SelectInRectByMethod) {
    const tsinglerect rect{0, 0, 100, 100};
    struct tcase {
        int method;
        bool inside, crossing, outside, touching;
    };
    const tcase cases[] = {{0, true, false, false, false},
                           {1, false, false, true, false},
                           {2, true, true, false, true},
                           {3, false, true, true, true}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.method);
        tline* inside = Line({{10, 10}, {20, 20}});
        tline* crossing = Line({{50, 50}, {150, 50}});
        tline* outside = Line({{200, 200}, {300, 300}});
        tline* touching = Line({{100, 100}, {120, 130}});
        SelectInRect(doc, rect, c.method, true);
        EXPECT_EQ(inside->Selected != 0, c.inside);
        EXPECT_EQ(crossing->Selected != 0, c.crossing);
        EXPECT_EQ(outside->Selected != 0, c.outside);
        EXPECT_EQ(touching->Selected != 0, c.touching);
        // Nothing is deselected without deselect-first.
        inside->Selected = 1;
        SelectInRect(doc, rect, 1, false);
        EXPECT_EQ(inside->Selected, 1);
    }
}

TEST_F(DocOps, CountsAndRecalcAllSpreadsASelectedContour) {
    tcontour* square = Square("1", "a", 0, 0, 100);
    ttext* border = Text(100, 50);
    ttext* away = Text(500, 50);
    Sign(10, 10);
    Sign(600, 10);
    EXPECT_EQ(TextCount(doc), 2);
    EXPECT_EQ(SignCount(doc), 2);
    square->Selected = 1;
    doc.RecalcAll();
    EXPECT_EQ(square->Lines->Line->Selected, 1);
    EXPECT_EQ(border->Selected, 1);
    EXPECT_EQ(away->Selected, 0);
}

using test::tmemgrid;

TEST_F(DocOps, PodPointsToGridAndDeletePodAreas) {
    doc.Origin = {8500000, 4700000};
    Square("1", "a", 0, 0, 100);
    Square("1", "a", 200, 0, 10); // a second part of the same sub-compartment
    tcontour* other = Square("1", "b", 400, 0, 10);
    tmemgrid grid;
    PodPointsToGrid(doc, "1", "a", false, grid);
    EXPECT_EQ(grid.cols, 4);
    EXPECT_EQ(grid.Cell(3, 0), "      Y");
    EXPECT_EQ(grid.rows, 5); // the header and the square's four corners
    EXPECT_EQ(grid.Cell(2, 1), "4700000.00");
    EXPECT_EQ(doc.CurPod->Name, "a");

    tmemgrid missing;
    missing.cells[{0, 1}] = "old";
    PodPointsToGrid(doc, "1", "zz", false, missing);
    EXPECT_EQ(missing.rows, 2);
    EXPECT_EQ(missing.Cell(0, 1), "");

    DeletePodAreas(doc, "1", " a ");
    EXPECT_EQ(doc.PodCount(), 1);
    EXPECT_EQ(doc.Otdels->At(0)->Pods, other);
    DeletePodAreas(doc, "9", "a"); // nothing
    EXPECT_EQ(doc.PodCount(), 1);
}

} // namespace
} // namespace qm
