// The editing operations of the map window on documents built in code, driven by scripted
// clicks and dialog answers: new lines, lengthening, vertices, deleting, boundary signs,
// the element dialogs' undo, contours, measurements and the import's choice dialog.
#include "tests/app/editfixture.h"

#include "cadastre/cadfile/cadreader.h"
#include "core/codepage.h"
#include "core/pointregistry.h"
#include "core/undo.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/photo.h"
#include "map/elements/uz.h"
#include "map/forest/mapundo.h"
#include "tests/map/forest/mapdump.h"
#include "tests/support/tempdir.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace qm::edittest {
namespace {

using test::DialogTexts;

// Drives the map window's commands by number with scripted clicks and keys, then reads the
// document, the undo stack, the dialogs and the status text to see what they did. Steps run in the
// order given, and a command that asks for more points inside one click takes them from
// host.script, so the script has to be filled before that click. Dialog questions gather in
// answers, where the tests look at the count or the last text. The rubber tests add a recorder for
// what a pointer move draws, and the contour tests add a current compartment and a prepared
// contour number. Coordinates are round, so expected results can be worked out by hand.
class EditOpsTest : public EditWorld {};

// Compares each axis on its own with a strict limit of 0.01, enough to absorb single precision
// rounding but not a misplaced vertex: 200.005 passes for 200, 200.02 does not.
bool Same(tsinglepoint a, float x, float y) {
    return std::fabs(a.x - x) < 0.01f && std::fabs(a.y - y) < 0.01f;
}

Step Key(char32_t ch) {
    // The character is captured by value because the step runs long after Key has returned.
    return [ch](TMDIChild& c) { c.KeyPress(ch); };
}

// --- New lines --------------------------------------------------------------------------

TEST_F(EditOpsTest, NewLinesIgnoreTheSameSpotCloseWithAFourthVertexAndDropALoneVertex) {
    // The repeated click at (100, 100) adds nothing, so three vertices come from the clicks. The
    // key c then closes the ring by appending the first position again, which makes v[3] equal to
    // v[0] and the count 4.
    Run(cmLineNew, {At(100, 100), At(100, 100), At(200, 100), At(200, 200), Key(U'c'),
                    // the next line gets one vertex and is dropped
                    At(400, 400), Right()});
    const std::vector<tline*> lines = LinesOf(2);
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<tsinglepoint> v = Vertices(*lines[0]);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_TRUE(Same(v[0], 100, 100));
    EXPECT_TRUE(Same(v[1], 200, 100));
    EXPECT_TRUE(Same(v[2], 200, 200));
    EXPECT_TRUE(Same(v[3], 100, 100));
    EXPECT_EQ(Doc->Saved, 0);
    // One undo action per line: undoing takes it out again.
    EXPECT_TRUE(Doc->Undo->Undo());
    // One Undo is enough to empty the list, which also shows that the dropped line left no action
    // of its own. Had it left one, this call would have used it up and the closed line would still
    // be here.
    EXPECT_TRUE(LinesOf(2).empty());
}

TEST_F(EditOpsTest, LengtheningAtTheFirstEndLowersThePatternOffsetByTheAddedLength) {
    tline* line = AddLine({{100, 100}, {200, 100}});
    // The pick at x 110 is nearer to the first end than to the last, so the new point goes in
    // front of the old first vertex. The added piece runs from 50 to 100 and is 50 long, hence the
    // offset falls from 0 to -50. Undo has to restore the offset together with the points.
    Run(11, {At(110, 100), At(50, 100), Right()});
    const std::vector<tsinglepoint> v = Vertices(*line);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(Same(v[0], 50, 100));
    EXPECT_TRUE(Same(v[2], 200, 100));
    EXPECT_FLOAT_EQ(line->PatternStart, -50.0f);
    EXPECT_TRUE(Doc->Undo->Undo());
    EXPECT_EQ(Vertices(*line).size(), 2u);
    EXPECT_FLOAT_EQ(line->PatternStart, 0.0f);
}

TEST_F(EditOpsTest, ProlongingBehindTheEndFoldsBackAndLinesOfContoursAreRefused) {
    tline* line = AddLine({{100, 100}, {200, 100}});
    // The pick at x 190 selects the end at 200. The second point is projected on the line's
    // direction, so (150, 120) becomes (150, 100). That lies behind the end, and the line keeps
    // its vertex at 200 and turns back over itself for 50.
    Run(19, {At(190, 100), At(150, 120)});
    const std::vector<tsinglepoint> v = Vertices(*line);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(Same(v[1], 200, 100));
    EXPECT_TRUE(Same(v[2], 150, 100));

    AddSquarePod("1", "1", 500, 500);
    // The pick falls on the left side of the square, which belongs to a contour. The command must
    // stop with the message instead of pulling a boundary line out of its ring.
    Run(11, {At(500, 550), At(400, 550)});
    EXPECT_EQ(DialogTexts(answers).back(), "Линията е част от контур");
}

// The two clicks on the ends must leave neither a change nor an undo action, so CanUndo is checked
// before the click that does delete. That click is at x 151, one off the middle vertex at 150, and
// still finds it.
TEST_F(EditOpsTest, EndVerticesAreNeverDeleted) {
    tline* line = AddLine({{100, 100}, {150, 100}, {200, 100}});
    child->SetCommand(35);
    child->Click(100, 100);
    child->Click(200, 100);
    EXPECT_EQ(line->PointCount(), 3);
    EXPECT_FALSE(Doc->Undo->CanUndo());
    child->Click(151, 100);
    EXPECT_EQ(line->PointCount(), 2);
    EXPECT_TRUE(Doc->Undo->Undo());
    EXPECT_EQ(line->PointCount(), 3);
}

TEST_F(EditOpsTest, MovingASharedVertexMovesBothLinesAndUndoRestoresBoth) {
    tline* a = AddLine({{100, 100}, {200, 100}});
    tline* b = AddLine({{200, 100}, {200, 200}});
    // Line a ends where line b begins, and the pick at x 195 is 5 away from that shared point.
    // Both lines must take the new position in one action: a single Undo has to bring both back,
    // or the joint would come apart.
    Run(36, {At(195, 100), At(250, 150)});
    EXPECT_TRUE(Same(a->LastPoint(), 250, 150));
    EXPECT_TRUE(Same(b->FirstPoint(), 250, 150));
    EXPECT_TRUE(Doc->Undo->Undo());
    EXPECT_TRUE(Same(a->LastPoint(), 200, 100));
    EXPECT_TRUE(Same(b->FirstPoint(), 200, 100));
}

TEST_F(EditOpsTest, InsertingAVertexPutsItIntoThePickedSegment) {
    tline* line = AddLine({{100, 100}, {300, 100}, {300, 300}});
    // The first click chooses the segment from (100, 100) to (300, 100), the second gives the
    // position. The new vertex becomes v[1] and the old v[1] moves up to v[2], so the order along
    // the line is kept.
    Run(34, {At(200, 100), At(200, 50)});
    const std::vector<tsinglepoint> v = Vertices(*line);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_TRUE(Same(v[1], 200, 50));
    EXPECT_TRUE(Same(v[2], 300, 100));
}

// --- Deleting -------------------------------------------------------------------------------

TEST_F(EditOpsTest, ConfirmDelAsksForLinesOnlyWhenOnButAlwaysForContours) {
    AddLine({{100, 100}, {300, 100}});
    child->SetCommand(7);
    // One prepared answer serves one question. The refusal leaves the line in place and brings the
    // count of questions to 1, the figure that the next deletion, made with the setting off, must
    // not raise.
    answers.answers = {mrNo};
    child->Click(200, 100);
    EXPECT_EQ(LinesOf(2).size(), 1u);
    ASSERT_EQ(answers.asked.size(), 1u);

    Shell().ConfirmDel = false;
    child->Click(200, 100);
    EXPECT_TRUE(LinesOf(2).empty());
    EXPECT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(Doc->Undo->Undo());
    EXPECT_EQ(LinesOf(2).size(), 1u);

    tcontour* pod = AddSquarePod("1", "4", 500, 500);
    // ConfirmDel is still false here, yet the count of questions goes from 1 to 2, so the setting
    // has no effect on contours. The answer No keeps the contour in its compartment.
    child->SetCommand(50);
    answers.answers = {mrNo};
    child->Click(pod->LabelX, pod->LabelY);
    EXPECT_EQ(answers.asked.size(), 2u);
    EXPECT_NE(Otdel("1")->Pods, nullptr);
}

TEST_F(EditOpsTest, BoundarySignsTurnToTheClickedSideExceptTheFourAlongTheLine) {
    AddLine({{100, 100}, {300, 100}});
    Shell().ConfirmDel = false;
    struct Case {
        uint8_t command;
        float clickY;
        double angle;
    };
    // The line lies at y 100 and the clicks fall 10 to either side of it. Command 57 gives angle
    // pi for the click at y 90 and 0 for the one at y 110, while command 52 gives 0 on both sides
    // because its sign follows the line.
    const Case cases[] = {{57, 90, std::numbers::pi}, {57, 110, 0}, {52, 90, 0}, {52, 110, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.command) << " at y " << c.clickY);
        const int32_t type = BoundarySignType(c.command);
        child->SetCommand(c.command);
        child->Click(200, c.clickY);
        tuz* sign = Doc->UzChains[size_t(type)];
        ASSERT_NE(sign, nullptr);
        EXPECT_NEAR(sign->Angle, c.angle, 1e-5);
        // Each round takes its sign out again. Two rounds share a type, so a sign left behind
        // would still be in the chain when the next round reads its head.
        EXPECT_TRUE(Doc->Undo->Undo());
        EXPECT_EQ(Doc->UzChains[size_t(type)], nullptr);
    }
    EXPECT_EQ(BoundarySignType(57), 37);
    EXPECT_EQ(BoundarySignType(52), 139);
}

TEST_F(EditOpsTest, ANewSignFloatsUntilAClickPlacesItAndTheNextOneIsDroppedOnCancel) {
    EditState().CurUzType = 7;
    // Choosing the command starts the drag at once, without a first click. That is why the later
    // steps are called directly on the window here instead of going through Run.
    child->SetCommand(cmUzNew);
    EXPECT_TRUE(child->Dragging());
    At(300, 400)(*child);
    tuz* sign = Doc->UzChains[7];
    ASSERT_NE(sign, nullptr);
    EXPECT_FLOAT_EQ(sign->X, 300);
    EXPECT_FLOAT_EQ(sign->Y, 400);
    // The next sign floats at once; a right click drops it without placing it.
    EXPECT_TRUE(child->Dragging());
    Right()(*child);
    EXPECT_FALSE(child->Dragging());
    // The placed sign has no successor, so the one dropped by the right click did not stay in the
    // chain. The single Undo after it empties the chain, which shows that the dropped sign
    // recorded no action either.
    EXPECT_EQ(Doc->UzChains[7]->Next, nullptr);
    EXPECT_TRUE(Doc->Undo->Undo());
    EXPECT_EQ(Doc->UzChains[7], nullptr);
}

// --- Element dialogs --------------------------------------------------------------------

TEST_F(EditOpsTest, TheLineDialogAlwaysRecordsAnUndoAndNeverChangesLengthOrNumber) {
    tline* line = AddLine({{100, 100}, {300, 100}});
    const int32_t number = line->Number;
    // The dialog works on a copy of the line. The hook alters three things in it, but just Visible
    // may reach the real line: the number must survive, and so must the points, which keep the
    // length at 300 - 100 = 200.
    mapDialogs.onLine = [](tline& copy) {
        copy.Visible = 0;
        copy.Number = 999;
        copy.Last = copy.First;
    };
    child->SetCommand(8);
    child->Click(200, 100);
    EXPECT_EQ(line->Visible, 0);
    EXPECT_EQ(line->Number, number);
    EXPECT_DOUBLE_EQ(line->Length(), 200.0);
    EXPECT_TRUE(Doc->Undo->CanUndo());

    // A confirmed dialog without any change still counts.
    mapDialogs.onLine = nullptr;
    // The line has Visible 0 by now, and the second click still has to find it and open its
    // dialog. The count is compared with its value just before, so the action from the first
    // dialog does not matter.
    const int32_t before = Doc->Undo->Count();
    child->Click(200, 100);
    EXPECT_EQ(Doc->Undo->Count(), before + 1);
}

// --- Join, split, node ------------------------------------------------------------------------

TEST_F(EditOpsTest, JoiningTouchingLinesNeedsNoQuestionAndLaysTheJointOnce) {
    tline* a = AddLine({{100, 100}, {200, 100}});
    tline* b = AddLine({{300, 100}, {200, 100}});
    // Both lines have their last vertex at (200, 100), so b runs against a and has to be turned
    // round before it is appended. Two and two vertices with the joint counted once make 3, ending
    // at b's former start (300, 100). The result is kept in a, and b is no longer in the document,
    // so it must not be read after this call.
    Run(10, {At(150, 100), At(250, 100)});
    EXPECT_TRUE(answers.asked.empty());
    const std::vector<tline*> lines = LinesOf(2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], a);
    const std::vector<tsinglepoint> v = Vertices(*a);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(Same(v[2], 300, 100));
    (void)b;

    // Lines of different contours cannot be joined.
    tcontour* p = AddSquarePod("1", "1", 500, 500);
    tline* free = AddLine({{600, 500}, {700, 500}});
    // The free line starts exactly at the square's corner (600, 500), so the distance between the
    // ends is no obstacle. The refusal comes from one line being part of a contour and the other
    // not.
    Run(10, {At(550, 500), At(650, 500)});
    EXPECT_EQ(DialogTexts(answers).back(), "Линиите не могат да се обединят");
    (void)p;
    (void)free;
}

TEST_F(EditOpsTest, NodePointSplitsCrossingLinesAndExtendsANearMiss) {
    AddLine({{100, 100}, {300, 100}});
    AddLine({{200, 50}, {200, 300}});
    // The lines cross at (200, 100) and both are cut there, which turns 2 lines into 4. No undo is
    // offered after a node.
    Run(12, {At(150, 100), At(200, 200)});
    EXPECT_EQ(LinesOf(2).size(), 4u);
    EXPECT_FALSE(Doc->Undo->CanUndo());

    tline* across = AddLine({{100, 400}, {300, 400}});
    tline* near = AddLine({{200, 403}, {200, 600}}); // misses the first by 3 (Dopusk 5)
    // The foot of the near line's first point is (200, 400), 3 away and within the tolerance of 5,
    // so that point is moved onto the other line. The horizontal line is cut there and the
    // vertical one stays whole, which gives 4 + 2 + 1 = 7 lines.
    Run(12, {At(150, 400), At(200, 500)});
    EXPECT_TRUE(Same(near->FirstPoint(), 200, 400));
    EXPECT_TRUE(Same(across->LastPoint(), 200, 400));
    EXPECT_EQ(LinesOf(2).size(), 7u);

    AddLine({{500, 500}, {600, 500}});
    AddLine({{550, 550}, {550, 700}});
    // Here the vertical line starts 50 away from the horizontal one, ten times the tolerance, so
    // nothing is extended and the message appears.
    Run(12, {At(520, 500), At(550, 600)});
    EXPECT_EQ(DialogTexts(answers).back(), "Линиите не се пресичат");
}

TEST_F(EditOpsTest, DoubleLinesAskAgainForAPointOnTheLineAndTakeTheClickedSide) {
    tline* line = AddLine({{100, 100}, {300, 100}});
    // Through a point: the first point lies on the line and is asked again.
    child->SetCommand(15);
    // The point (200, 100) has distance 0 from the line and cannot define a parallel, so the next
    // one is taken. (200, 80) is 20 away, which puts the new line at y 80 and leaves 20 as the
    // remembered distance.
    host.script = {At(200, 100), At(200, 80)};
    child->Click(150, 100);
    std::vector<tline*> lines = LinesOf(2);
    ASSERT_EQ(lines.size(), 2u);
    // The order in which LinesOf returns the lines is not relied on: the new one is whichever is
    // not the original.
    tline* made = lines[0] == line ? lines[1] : lines[0];
    EXPECT_NEAR(made->FirstPoint().y, 80, 0.01);
    EXPECT_FLOAT_EQ(EditState().DoubleDistance, 20);
    // A typed distance: the side point must lie off the line.
    mapDialogs.number = 10;
    child->SetCommand(14);
    // With a typed distance of 10 the script points decide just the side. (250, 100) lies on the
    // line and has no side, so it is passed over. (250, 130) chooses the side of larger y, and the
    // line is made at y 110, not at 130.
    host.script = {At(250, 100), At(250, 130)};
    child->Click(150, 100);
    lines = LinesOf(2);
    ASSERT_EQ(lines.size(), 3u);
    bool above = false;
    for (tline* l : lines)
        above = above || std::fabs(l->FirstPoint().y - 110) < 0.01f;
    EXPECT_TRUE(above);
    EXPECT_TRUE(Doc->Undo->Undo());
    EXPECT_EQ(LinesOf(2).size(), 2u);
}

TEST_F(EditOpsTest, SplittingCutsTheLineAtTheFootAndClearsTheUndoHistory) {
    tline* line = AddLine({{100, 100}, {300, 100}});
    // An action is put on the stack beforehand so that the last check means something. Without it
    // CanUndo would be false even if splitting did not touch the history.
    Doc->Undo->Add(new tundolinepoints(Doc, line));
    Run(9, {At(180, 105)});
    const std::vector<tline*> lines = LinesOf(2);
    ASSERT_EQ(lines.size(), 2u);
    // The click at (180, 105) is projected on the line, giving the cut at (180, 100). The original
    // object keeps the part from its first vertex up to the cut, and the second line is the rest.
    EXPECT_TRUE(Same(line->LastPoint(), 180, 100));
    EXPECT_FALSE(Doc->Undo->CanUndo());
}

TEST_F(EditOpsTest, TheCloseItemIsEnabledFromTheThirdVertexOn) {
    std::vector<bool> states;
    // Each step notes the state before it acts. The notes are therefore taken with 1, 2 and 3
    // vertices, and then once more after the right click has finished the line and the command
    // waits for the next one. This gives false, false, true, false. AbortCapture in the last step
    // ends that waiting.
    auto note = [&](TMDIChild& c) { states.push_back(c.Edit().CloseEnabled()); };
    Run(cmLineNew, {At(100, 100),
                    [&](TMDIChild& c) {
                        note(c);
                        At(200, 100)(c);
                    },
                    [&](TMDIChild& c) {
                        note(c);
                        At(200, 200)(c);
                    },
                    [&](TMDIChild& c) {
                        note(c);
                        Right()(c);
                    },
                    [&](TMDIChild& c) {
                        note(c);
                        c.AbortCapture();
                    }});
    EXPECT_EQ(states, (std::vector<bool>{false, false, true, false}));
}

// --- Rubber figures ---------------------------------------------------------------------------

using Segment = std::array<int32_t, 4>; // device points: from x, y, to x, y

// The segments the picture received, from its recorded MoveTo / LineTo pairs.
std::vector<Segment> Segments(const std::vector<std::string>& calls) {
    std::vector<Segment> out;
    int32_t x = 0, y = 0;
    for (const std::string& call : calls) {
        int32_t a = 0, b = 0;
        if (std::sscanf(call.c_str(), "MoveTo %d %d", &a, &b) == 2) {
            x = a;
            y = b;
        } else if (std::sscanf(call.c_str(), "LineTo %d %d", &a, &b) == 2) {
            out.push_back({x, y, a, b});
            x = a;
            y = b;
        }
    }
    return out;
}

class RubberTest : public EditWorld {
protected:
    // Moves the pointer to (x, y) during a capture, keeps what the move drew and the status
    // it wrote, then clicks there.
    Step MoveNoteAndClick(float x, float y) {
        return [this, x, y](TMDIChild& c) {
            // The recorded calls are cleared just before the move, so drawn holds nothing but what
            // that move produced. Drawn and status are both read before the click, because the
            // click may draw and write a status of its own.
            host.picture.Calls.clear();
            const tdevicepoint p = c.WorldCanvas().ToDevice(x, y);
            c.MouseMove(p.x, p.y);
            drawn = Segments(host.picture.Calls);
            status = host.status[2];
            c.MouseDown(mbLeftButton, p.x, p.y, false);
        };
    }
    // Converts the expected figure with the same canvas the command drew on, so device points can
    // be compared exactly without a rounding margin. It must be called while the view is still the
    // one used for drawing.
    Segment Device(float x1, float y1, float x2, float y2) {
        const tdevicepoint a = child->WorldCanvas().ToDevice(x1, y1);
        const tdevicepoint b = child->WorldCanvas().ToDevice(x2, y2);
        return {a.x, a.y, b.x, b.y};
    }
    // Filled by the step from MoveNoteAndClick and read by the test after Run. The next such step
    // overwrites it, and status with it.
    std::vector<Segment> drawn;
    std::string status;
};

TEST_F(RubberTest, TheVertexAndLineCommandsDrawTheirFigureAtThePointer) {
    struct Case {
        const char* what;
        uint8_t command;
        std::vector<std::pair<float, float>> line;
        std::vector<std::pair<float, float>> picks; // clicks before the rubber
        std::pair<float, float> mouse;
        std::vector<std::array<float, 4>> figure; // world segments at the mouse
        const char* prompt;                       // the status the figure writes, if any
    };
    // In the last two cases the pointer (400, 650) is projected. The perpendicular from (320, 500)
    // keeps x 320 and ends at (320, 650), 150 long. The parallel through (320, 520) keeps y 520
    // and ends at (400, 520), 80 long. The direction of each segment counts as well, since start
    // and end are compared in order.
    const Case cases[] = {
        {"inserting a vertex hangs it between the segment's ends",
         34,
         {{100, 100}, {300, 100}, {300, 300}},
         {{200, 100}},
         {200, 50},
         {{200, 50, 100, 100}, {300, 100, 200, 50}},
         nullptr},
        {"moving a middle vertex ties it to both neighbours",
         36,
         {{100, 100}, {200, 100}, {200, 200}},
         {{195, 100}},
         {260, 160},
         {{260, 160, 100, 100}, {200, 200, 260, 160}},
         nullptr},
        {"moving an end vertex ties it to its one neighbour",
         36,
         {{100, 100}, {200, 100}, {200, 200}},
         {{105, 100}},
         {60, 40},
         {{60, 40, 200, 100}},
         nullptr},
        {"prolonging draws from the end to the pointer",
         19,
         {{100, 100}, {200, 100}},
         {{190, 100}},
         {260, 140},
         {{200, 100, 260, 140}},
         nullptr},
        {"the perpendicular ends at the pointer's projection",
         17,
         {{100, 500}, {500, 500}},
         {{300, 500}, {320, 500}},
         {400, 650},
         {{320, 500, 320, 650}},
         "Разстояние     150.00"},
        {"the parallel ends at the pointer's projection",
         18,
         {{100, 500}, {500, 500}},
         {{300, 500}, {320, 520}},
         {400, 650},
         {{320, 520, 400, 520}},
         "Разстояние      80.00"},
    };
    float offset = 0; // each case in a view of its own, away from the others' lines
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        offset += 2000;
        // The view is moved to a square of 1000 beginning at the case's offset, and the clip
        // follows it. The points, picks and figures of the case are shifted by the same offset in
        // x.
        child->WorldCanvas().ZoomToRect({offset, 0, offset + 1000, 1000});
        child->WorldCanvas().SetClipToView();
        std::vector<std::pair<float, float>> points;
        for (const auto& [x, y] : c.line)
            points.emplace_back(x + offset, y);
        AddLine(points);
        std::deque<Step> steps;
        for (const auto& [x, y] : c.picks)
            steps.push_back(At(x + offset, y));
        steps.push_back(MoveNoteAndClick(c.mouse.first + offset, c.mouse.second));
        steps.push_back(Right());
        Run(c.command, std::move(steps));
        // The move erased the figure at the last click and drew it at the pointer.
        ASSERT_EQ(drawn.size(), 2 * c.figure.size());
        for (size_t i = 0; i < c.figure.size(); ++i) {
            const auto& f = c.figure[i];
            // The first half of drawn is the erased figure, so the expected segments are looked up
            // in the second half. With a figure of two segments drawn has 4 entries, and entries 2
            // and 3 are compared.
            EXPECT_EQ(drawn[c.figure.size() + i], Device(f[0] + offset, f[1], f[2] + offset, f[3])) << i;
        }
        // The first four cases have no prompt, and what the status holds is not checked for them.
        if (c.prompt) {
            EXPECT_EQ(status, c.prompt);
        }
    }
}

TEST_F(EditOpsTest, ACloseRequestWhileLengtheningEndsTheLineAtThePointerAndClosesIt) {
    tline* line = AddLine({{100, 100}, {200, 100}});
    Run(11, {At(190, 100),
             [this](TMDIChild& c) {
                 const tdevicepoint p = c.WorldCanvas().ToDevice(250, 150);
                 // The key press carries no position, so the pointer has to be moved first. The
                 // key then adds the pointer's place (250, 150) as a vertex and closes the line
                 // with a copy of its first one: 2 + 1 + 1 = 4 vertices, all taken back by one
                 // Undo.
                 c.MouseMove(p.x, p.y);
                 c.KeyPress(U'c');
             },
             Right()});
    const std::vector<tsinglepoint> v = Vertices(*line);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_TRUE(Same(v[1], 200, 100));
    EXPECT_TRUE(Same(v[2], 250, 150));
    EXPECT_TRUE(Same(v[3], 100, 100));
    EXPECT_TRUE(Doc->Undo->Undo());
    EXPECT_EQ(Vertices(*line).size(), 2u);
}

// --- Contours ---------------------------------------------------------------------------------

class ContourTest : public EditWorld {
protected:
    // The base set-up comes first because Otdel needs the document it makes. With the compartment
    // current and 7 prepared as the dialog's answer, a contour command in these tests works on
    // compartment 1, contour 7, unless the test changes the answer.
    void SetUp() override {
        EditWorld::SetUp();
        otdel = Otdel("1");
        Doc->CurOtdel = otdel;
        mapDialogs.podNumber = "7";
    }
    // Searches the compartment's chain anew at each call and gives null when the name is missing,
    // so tests also use it to show that a contour was not made or has gone.
    tcontour* Pod(const std::string& name) {
        for (tcontour* c = otdel->Pods; c; c = c->Next)
            if (c->Name == name) return c;
        return nullptr;
    }
    // Returns the lines in the order of the contour's references, so comparing the result checks
    // the order of the ring too.
    std::vector<tline*> RefLines(const tcontour& c) {
        std::vector<tline*> v;
        for (tlineref* r = c.Lines; r; r = r->Next)
            v.push_back(r->Line);
        return v;
    }
    totdel* otdel = nullptr;
};

TEST_F(ContourTest, OneClosedLinePickedOnceMakesAContour) {
    tline* ring = AddLine({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}});
    child->SetCommand(cmContourAddLine);
    // The line is closed in itself, so the first pick completes the ring and the command asks for
    // the place of the number within the same click. The script answers with (150, 150), which
    // becomes the label position.
    host.script = {At(150, 150)};
    child->Click(150, 100);
    tcontour* c = Pod("7");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(RefLines(*c), std::vector<tline*>{ring});
    EXPECT_FLOAT_EQ(c->LabelX, 150);
    EXPECT_NEAR(c->GrossArea, 10000, 1);
    EXPECT_EQ(Doc->Saved, 0);
    // Once the contour is made, the picked lines and the pending number have to be forgotten, or
    // the next contour would start with them.
    EXPECT_EQ(child->Edit().PickedCount(), 0);
    EXPECT_TRUE(child->Edit().ContourNumber().empty());
}

TEST_F(ContourTest, TheNumberOfANewContourFollowsThePointerAsTheCurrentContourUntilPlaced) {
    AddLine({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}});
    tcontour* before = AddSquarePod("1", "3", 500, 500);
    Doc->CurPod = before;
    std::string floating;
    tsinglepoint followed{};
    int strokes = 0;
    child->SetCommand(cmContourAddLine);
    // This step runs while the number is floating, the one moment when the unfinished contour can
    // be observed as the current one. CurPod is tested for null so that a failure shows up in the
    // checks below and not as a crash inside the step.
    host.script = {[&](TMDIChild& c) {
        if (Doc->CurPod) floating = Doc->CurPod->Name;
        host.picture.Calls.clear();
        const tdevicepoint p = c.WorldCanvas().ToDevice(120, 130);
        c.MouseMove(p.x, p.y);
        for (const std::string& call : host.picture.Calls)
            strokes += call.rfind("LineTo", 0) == 0 || call.rfind("TextOut", 0) == 0;
        if (Doc->CurPod) followed = {Doc->CurPod->LabelX, Doc->CurPod->LabelY};
        c.MouseDown(mbLeftButton, p.x, p.y, false);
    }};
    child->Click(150, 100);
    EXPECT_EQ(floating, "7");
    EXPECT_GT(strokes, 0);
    EXPECT_TRUE(Same(followed, 120, 130));
    tcontour* c = Pod("7");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Same({c->LabelX, c->LabelY}, 120, 130));
    EXPECT_EQ(Doc->CurPod, c);

    // A placement given up leaves the current contour as it was.
    mapDialogs.podNumber = "8";
    AddLine({{300, 300}, {400, 300}, {400, 400}, {300, 400}, {300, 300}});
    // The first placement left contour 7 as the current one. The earlier contour is made current
    // again so that the check after the right click can tell a restored value from one that was
    // just left over.
    Doc->CurPod = before;
    child->SetCommand(cmContourAddLine);
    host.script = {Right()};
    child->Click(350, 300);
    EXPECT_EQ(Pod("8"), nullptr);
    EXPECT_EQ(Doc->CurPod, before);
}

TEST_F(ContourTest, EndsCloserThanTheToleranceAreLengthenedFartherOnesBreakTheChain) {
    tline* a = AddLine({{100, 100}, {200, 100}, {200, 200}});
    tline* b = AddLine({{198, 200}, {100, 200}, {100, 100}});
    child->SetCommand(cmContourAddLine);
    child->Click(150, 100);
    // The first pick cannot close the chain and needs no script. The second one does: a ends at
    // (200, 200) and b begins at (198, 200), a gap of 2 within the tolerance, and their other ends
    // meet at (100, 100). Line b is the one extended, so its first vertex becomes (200, 200).
    host.script = {At(150, 150)};
    child->Click(150, 200);
    tcontour* c = Pod("7");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(RefLines(*c), (std::vector<tline*>{a, b}));
    EXPECT_TRUE(Same(b->FirstPoint(), 200, 200));

    // A gap of 20 is not closed; a line away from the chain is dropped with a beep.
    mapDialogs.podNumber = "8";
    AddLine({{500, 100}, {600, 100}, {600, 200}});
    AddLine({{580, 200}, {500, 200}, {500, 100}});
    AddLine({{800, 800}, {900, 800}});
    child->SetCommand(cmContourAddLine);
    // These two lines share the end (500, 100), so the second pick still joins the chain and the
    // count is 2. Their other ends, (600, 200) and (580, 200), are 20 apart, so the ring stays
    // open and no contour 8 appears.
    child->Click(550, 100);
    child->Click(550, 200);
    EXPECT_EQ(child->Edit().PickedCount(), 2);
    EXPECT_EQ(Pod("8"), nullptr);
    const int beeps = answers.beeps;
    child->Click(850, 800);
    EXPECT_EQ(child->Edit().PickedCount(), 2);
    EXPECT_GT(answers.beeps, beeps);
}

// The status bar says what the next pick wants and why a pick was refused; a refused pick
// takes back what trying it cut.
TEST_F(ContourTest, TheStatusBarSaysWhyAPickIsRefusedAndARefusedPickCutsNothing) {
    AddLine({{100, 100}, {200, 100}}, 2);
    AddLine({{200, 100}, {200, 200}}, 3);
    AddLine({{150, 50}, {150, 150}}, 4); // crosses the first line, away from the chain's end
    AddLine({{100, 300}, {200, 300}}, 1);
    child->SetCommand(cmContourAddLine);
    EXPECT_EQ(host.status[2], "1/7: посочете линия от границата или „Авто“");
    // The pick is made at x 130 and not at 150, where the type 4 line crosses this one and the
    // click could find either of them.
    child->Click(130, 100);
    child->Click(200, 150);
    const std::string next = "посочете следващата линия от края на веригата (посочени 2)";
    EXPECT_EQ(host.status[2], "1/7: " + next);
    // The dump is taken after the two accepted picks. Comparing the whole document with it after
    // each refusal shows that any cut made while trying the crossing line at (150, 100) has been
    // undone.
    const std::string before = test::DumpDocument(*Doc);
    struct tcase {
        const char* name;
        tsinglepoint at;
        const char* why;
    };
    for (const tcase& c : {tcase{"nothing there", {700, 700}, "няма видима линия при точката"},
                           tcase{"the last line again", {200, 160}, "линията вече е посочена"},
                           tcase{"a line of type 1", {150, 300}, "линия от тип 1 не е граница"},
                           tcase{"a line crossing the first, off the chain",
                                 {150, 140},
                                 "линията не продължава от края на веригата (допуск 5 m)"}}) {
        SCOPED_TRACE(c.name);
        child->Click(c.at.x, c.at.y);
        // A refusal puts its reason in front of the unchanged request for the next line, so the
        // user sees both. The count in that request stays at 2.
        EXPECT_EQ(host.status[2], std::string("1/7: ") + c.why + "; " + next);
        EXPECT_EQ(child->Edit().PickedCount(), 2);
        EXPECT_EQ(test::DumpDocument(*Doc), before);
    }
}

TEST_F(ContourTest, CrossingPicksKeepThePickedHalves) {
    // Two lines crossing each other near both ends, picked where the ring lies.
    tline* a = AddLine({{90, 100}, {200, 100}, {200, 210}});
    tline* b = AddLine({{210, 200}, {100, 200}, {100, 90}});
    child->SetCommand(cmContourAddLine);
    // The lines cross at (200, 200) and (100, 100) and run 10 beyond each crossing. The picks fall
    // on the parts between the crossings, and those are the parts to keep. The bounds below allow
    // 0.1 for rounding, far less than the 10 of a tail.
    child->Click(150, 100);
    host.script = {At(150, 150)};
    child->Click(150, 200);
    tcontour* c = Pod("7");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(RefLines(*c).size(), 2u);
    for (tline* l : RefLines(*c)) {
        // None of the tails beyond the crossings is part of the ring.
        EXPECT_GE(l->Bounds.Left, 99.9f);
        EXPECT_GE(l->Bounds.Top, 99.9f);
        EXPECT_LE(l->Bounds.Right, 200.1f);
        EXPECT_LE(l->Bounds.Bottom, 200.1f);
    }
    EXPECT_NEAR(c->GrossArea, 10000, 1);
    (void)a;
    (void)b;
}

TEST_F(ContourTest, TheTraceInsideASquareTakesItsFourLinesInOrderAndAnOpenShapeBeeps) {
    // Types alternate, so that the last two are not joined into one line.
    tline* l1 = AddLine({{100, 100}, {200, 100}}, 2);
    tline* l2 = AddLine({{200, 100}, {200, 200}}, 3);
    tline* l3 = AddLine({{200, 200}, {100, 200}}, 2);
    tline* l4 = AddLine({{100, 200}, {100, 100}}, 3);
    AddLine({{200, 100}, {300, 50}});   // a line going off the corner
    AddLine({{0, 150}, {400, 150}}, 1); // type 1 is never followed
    child->SetCommand(cmContourAddLine);
    // The first point lies inside the square and starts the trace, the second places the number.
    // The top side l1 at y 100 is the side nearest to the first point, and the ring is expected to
    // begin with it and go on round the square.
    host.script = {At(150, 120), At(150, 130)};
    child->Edit().AutoContour();
    tcontour* c = Pod("7");
    ASSERT_NE(c, nullptr);
    const std::vector<tline*> ring = RefLines(*c);
    ASSERT_EQ(ring.size(), 4u);
    EXPECT_EQ(ring[0], l1);
    EXPECT_EQ(ring[1], l2);
    EXPECT_EQ(ring[2], l3);
    EXPECT_EQ(ring[3], l4);

    mapDialogs.podNumber = "9";
    // This line has three sides of a square and lacks the one from (500, 600) back to (500, 500).
    // The trace cannot return to its start, so no number is asked for and one script point is
    // enough.
    AddLine({{500, 500}, {600, 500}, {600, 600}, {500, 600}});
    const int beeps = answers.beeps;
    host.script = {At(550, 520)};
    child->Edit().AutoContour();
    EXPECT_EQ(Pod("9"), nullptr);
    EXPECT_GT(answers.beeps, beeps);
}

// While tracing, a line that begins on the traced line (lying along it, so that the two do
// not cross) cuts it there only when the traced line is in the view; where such a line
// ends, the traced line is always cut.
TEST_F(ContourTest, ALineBeginningOnTheTracedLineCutsItOnlyInTheView) {
    struct Case {
        const char* number;
        float x0;
        bool inView;
    };
    for (const Case& c : {Case{"7", 0, true}, Case{"8", 2000, false}}) {
        SCOPED_TRACE(c.number);
        mapDialogs.podNumber = c.number;
        const float o = c.x0;
        AddLine({{o + 100, 100}, {o + 200, 100}}, 2);
        AddLine({{o + 200, 100}, {o + 200, 200}}, 3);
        AddLine({{o + 200, 200}, {o + 100, 200}}, 2);
        AddLine({{o + 100, 200}, {o + 100, 100}}, 3);
        // It begins at x 150 and ends at x 160 on the first side, so the two possible cuts can be
        // told apart by their position.
        AddLine({{o + 150, 100}, {o + 160, 100}}, 4); // along the first side
        child->WorldCanvas().ZoomToRect(c.inView ? tsinglerect{o + 50, 50, o + 250, 250}
                                                 : tsinglerect{o + 5000, 5000, o + 5200, 5200});
        child->WorldCanvas().SetClipToView(); // as a drawing of that view leaves it
        child->SetCommand(cmContourAddLine);
        host.script = {At(o + 130, 140), At(o + 150, 150)};
        child->Edit().AutoContour();
        tcontour* pod = Pod(c.number);
        ASSERT_NE(pod, nullptr);
        EXPECT_NEAR(std::fabs(pod->GrossArea), 10000, 1);
        // LinesOf(2) leaves out the type 4 line that lies along the side. That line has ends at
        // 150 and 160 itself, so counting it would make both checks true without any cut in the
        // side.
        auto cutAt = [&](float x) {
            for (tline* l : LinesOf(2))
                if (Same(l->FirstPoint(), o + x, 100) || Same(l->LastPoint(), o + x, 100)) return true;
            return false;
        };
        EXPECT_TRUE(cutAt(160));
        EXPECT_EQ(cutAt(150), c.inView);
    }
}

TEST_F(ContourTest, MergingNeighboursGivesTheOuterRingNonNeighboursAreReported) {
    tline* shared = AddLine({{200, 100}, {200, 200}});
    tline* left = AddLine({{200, 200}, {100, 200}, {100, 100}, {200, 100}});
    tline* right = AddLine({{200, 100}, {300, 100}, {300, 200}, {200, 200}});
    AddPod("1", "1", {shared, left});
    auto* q = new tcontour;
    q->Name = "2";
    // The second contour is put together by hand because it shares a line with the first. Its ring
    // follows right from (200, 100) to (200, 200) and then has to run shared backwards to get
    // home, hence the false for that line. The test hands the new object to the compartment and
    // does not delete it.
    q->AddLine(right, true);
    q->AddLine(shared, false);
    q->CalcArea();
    q->CalcBounds();
    q->SetPos(q->InnerX, q->InnerY);
    Doc->InsertPodInOtdel(otdel, q);

    mapDialogs.podNumber = "12";
    // Two clicks name the contours and the third places the number of the merged one. The common
    // line drops out of the ring, leaving the two outer lines and an area of 10000 + 10000. The
    // line itself still exists, but no contour refers to it any more.
    host.script = {At(150, 150), At(250, 150), At(200, 150)};
    child->Edit().MergePods();
    ASSERT_EQ(Pod("1"), nullptr);
    ASSERT_EQ(Pod("2"), nullptr);
    tcontour* m = Pod("12");
    ASSERT_NE(m, nullptr);
    const std::vector<tline*> ring = RefLines(*m);
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_NE(std::find(ring.begin(), ring.end(), left), ring.end());
    EXPECT_NE(std::find(ring.begin(), ring.end(), right), ring.end());
    EXPECT_NEAR(m->GrossArea, 20000, 1);
    EXPECT_EQ(Doc->Saved, 0);
    EXPECT_FALSE(shared->Contours);

    AddSquarePod("1", "20", 500, 500);
    AddSquarePod("1", "21", 700, 500);
    // The squares span 500 to 600 and 700 to 800 in x and have no line in common. The command
    // stops after the two picks, so no place for a number is scripted.
    host.script = {At(550, 550), At(750, 550)};
    child->Edit().MergePods();
    EXPECT_EQ(DialogTexts(answers).back(), "Подотделите не са съседни.");
}

// --- Measurements ------------------------------------------------------------------------------

TEST_F(EditOpsTest, TwoLinesAt120DegreesMeasure60AndTheTextShowsTheAcuteAngle) {
    AddLine({{100, 500}, {300, 500}});
    const double c = std::cos(2 * std::numbers::pi / 3), s = std::sin(2 * std::numbers::pi / 3);
    AddLine({{200, 500}, {float(200 + 100 * c), float(500 + 100 * s)}});
    // Lines have no direction for this measurement, so the larger angle is replaced by its
    // supplement: 180 - 120 = 60 degrees. The margin is 1e-4 because the sine and cosine were
    // rounded to single precision for the vertices.
    Run(46, {At(120, 500), At(float(200 + 50 * c), float(500 + 50 * s))});
    EXPECT_NEAR(child->Edit().LastAngle(), std::numbers::pi / 3, 1e-4);

    // 135 degrees, exact in singles: the text names 45 degrees, in grads and degrees.
    AddLine({{500, 100}, {700, 100}});
    AddLine({{600, 100}, {500, 200}});
    Run(46, {At(520, 100), At(550, 150)});
    EXPECT_NEAR(child->Edit().LastAngle(), std::numbers::pi / 4, 1e-6);
    EXPECT_EQ(DialogTexts(answers).back(), "Ъгъл:   50g00c00cc   45°00'00\"");
    // Parallel lines measure 0.
    AddLine({{500, 800}, {700, 800}});
    AddLine({{700, 850}, {500, 850}});
    // The second line is drawn from right to left, so the two directions differ by half a turn,
    // and the result still has to be 0.
    Run(46, {At(600, 800), At(600, 850)});
    EXPECT_NEAR(child->Edit().LastAngle(), 0, 1e-6);
}

TEST_F(EditOpsTest, WestAndEastGiveTheSameDirection) {
    AddLine({{100, 300}, {300, 300}});
    AddLine({{300, 400}, {100, 400}});
    // The two lines are drawn in opposite directions, 200 grads apart, and both must read 100
    // grads. The direction is thus reduced to half a turn and does not depend on which end was
    // drawn first.
    Run(47, {At(200, 300), At(200, 400)});
    const std::vector<std::string> texts = DialogTexts(answers);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[0], "Посочен ъгъл: 100g00c00cc");
}

TEST_F(EditOpsTest, TheThreePointAngleShowsGradsWithTheOppositeSign) {
    // The first click is the corner, the other two give the arms, one along x and one along y. A
    // right angle is 90 degrees or 100 grads, and the status shows the grads negative next to
    // positive degrees.
    Run(48, {At(500, 500), At(600, 500), At(500, 600)});
    EXPECT_NEAR(child->Edit().LastAngle(), std::numbers::pi / 2, 1e-6);
    const std::string status = host.status[2];
    EXPECT_NE(status.find("-100g00c00cc"), std::string::npos) << status;
    EXPECT_NE(status.find("90°00'00\""), std::string::npos) << status;
}

TEST_F(EditOpsTest, CoordinatesAreLocalWithoutFullCoord) {
    Doc->Origin = {8000000, 4000000};
    child->SetCommand(cmCoordinates);
    // The same point is clicked twice with just the setting changed between. The first text gives
    // the bare map position, the second adds the document's origin: 8000000 + 123.40 to the east
    // and 4000000 + 56.70 to the north.
    child->Click(123.4f, 56.7f);
    Shell().FullCoord = true;
    child->Click(123.4f, 56.7f);
    const std::vector<std::string> texts = DialogTexts(answers);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Локални Координати Изток 123.40 м. Север 56.70 м.");
    EXPECT_EQ(texts[1], "Координати Изток 8000123.40 м. Север 4000056.70 м.");
}

TEST_F(EditOpsTest, TheDistanceMeasurementKeepsItsTotal) {
    // The legs are 50 long, from steps of 30 and 40, and then 60, so the total is 110 and the last
    // leg 60. The running distance reads 0.00 because the pointer still rests on the last point.
    Run(38, {At(100, 100), At(130, 140), At(130, 200)});
    EXPECT_DOUBLE_EQ(child->Edit().TotalDistance(), 110.0);
    EXPECT_DOUBLE_EQ(child->Edit().LastDistance(), 60.0);
    EXPECT_EQ(host.status[2], "разстояние       0.00 Общо:     110.00 последно:     60.00");
}

// --- Numbering --------------------------------------------------------------------------------

TEST_F(ContourTest, RenumberingACompartmentCarriesItsContoursAndMarksTheMapChanged) {
    AddSquarePod("1", "3", 100, 100);
    // Set to 1 beforehand so that the 0 at the end can come just from the renumbering and not from
    // building the contour.
    Doc->Saved = 1;
    Doc->CurOtdel = otdel;
    mapDialogs.otdelAnswer = "15";
    child->Edit().EditOtdelNumber();
    totdel* renamed = nullptr;
    ASSERT_TRUE(Doc->FindOtdelTrimmed("15", renamed));
    ASSERT_NE(renamed->Pods, nullptr);
    // The contour carries a copy of its compartment's number, which has to change with it. It is
    // compared with the stored Number and not with the typed text, so the form in which numbers
    // are kept does not matter.
    EXPECT_EQ(renamed->Pods->OtdelNo, renamed->Number);
    EXPECT_EQ(Doc->Saved, 0);
}

TEST_F(ContourTest, ANewCompartmentNeedsTheOrganisationCodeAndItsNumberFollowsThePointer) {
    // A code made of blanks counts as missing, so the command ends with the message before
    // anything is placed.
    Doc->Gs->code = "  ";
    child->Edit().NewOtdel();
    EXPECT_EQ(DialogTexts(answers).back(), "Липса код на лесничейство");
    Doc->Gs->code = "AB";
    child->Edit().NewOtdel();
    EXPECT_EQ(child->Command(), cmAnyMove);
    EXPECT_TRUE(child->Dragging());
    const tdevicepoint p = child->WorldCanvas().ToDevice(400, 300);
    child->MouseMove(p.x, p.y);
    At(400, 300)(*child);
    // The position is read from otdel, the compartment fetched in SetUp. The click at (400, 300)
    // ends the drag there.
    EXPECT_FLOAT_EQ(otdel->X, 400);
    EXPECT_FLOAT_EQ(otdel->Y, 300);
}

TEST_F(ContourTest, ClearingOneOuterNumberRemovesThePairAndMarksTheMapChanged) {
    tcontour* pod = AddSquarePod("1", "3", 100, 100);
    mapDialogs.otdelAnswer = "4";
    mapDialogs.podAnswer = "a";
    child->Edit().EditOuterNumbers(pod);
    ASSERT_TRUE(pod->CutLink);
    EXPECT_EQ(pod->CutLink->OtdelNo, "4");
    Doc->Saved = 1;
    // The compartment answer is still 4 and just the second half is blanked. An outer number is
    // valid as a pair, so the whole link has to go and not merely the cleared half.
    mapDialogs.podAnswer = " ";
    child->Edit().EditOuterNumbers(pod);
    EXPECT_FALSE(pod->CutLink);
    EXPECT_EQ(Doc->Saved, 0);
}

// --- Photos ------------------------------------------------------------------------------------

TEST_F(EditOpsTest, APhotoIsCopiedUnderAFreeNameAndPlacedOnlyWithItsRow) {
    test::TempDir dir;
    const std::filesystem::path pics = dir.path / "pics", source = dir.path / "camera";
    std::filesystem::create_directories(pics);
    std::filesystem::create_directories(source);
    // The temporary streams are closed at the end of their statements, so both files are complete
    // on disk before the command runs. The different contents show later which photo a file holds.
    std::ofstream(pics / "a.jpg") << "another photo";
    std::ofstream(source / "a.jpg") << "this photo";
    Nom().PictureFolder = pics.string();

    // Without a photo table nothing is placed, and the failure is told.
    mapDialogs.photos = {(source / "a.jpg").string()};
    Run(78, {At(100, 100)});
    EXPECT_EQ(Doc->PhotoChains[1].Head, nullptr);
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_EQ(DialogTexts(answers).back(), "Снимката a.jpg не е записана в таблицата на снимките.");
    // The copy is made before the row is written, so a failed row has to take the copy away again.
    EXPECT_FALSE(std::filesystem::exists(pics / "a_1.jpg"));

    Doc->Gs->Open("AB", (dir.path / "MAP.A").string());
    // The second file does not exist. Its failure is reported, but the first photo must still be
    // placed.
    mapDialogs.photos = {(source / "a.jpg").string(), (source / "missing.jpg").string()};
    Run(78, {At(100, 100)});
    std::ifstream kept(pics / "a.jpg");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "another photo");
    EXPECT_TRUE(std::filesystem::exists(pics / "a_1.jpg"));
    EXPECT_FALSE(std::filesystem::exists(pics / "a_2.jpg")); // the copy of the failed try was taken back
    ASSERT_NE(Doc->PhotoChains[1].Head, nullptr);
    // An id above 0 shows that the photo was recorded in the table now that one is open.
    EXPECT_GT(Doc->PhotoChains[1].Head->PhotoId, 0);
    EXPECT_EQ(DialogTexts(answers).back(), "Файлът missing.jpg не може да се прочете.");
    // The setting is cleared so that it does not keep pointing into this test's temporary
    // directory.
    Nom().PictureFolder.clear();
}

// --- The choice dialog for the imports ------------------------------------------------------

TEST_F(EditOpsTest, TheCadastralImportAsksThroughTheChoiceDialog) {
    // CadPrompts gives a reference to a shared pointer. The old value is kept here and put back at
    // the end, so that other tests do not ask through this one's dialogs.
    tcadprompts* before = CadPrompts();
    InstallCadPrompts();
    ASSERT_NE(CadPrompts(), nullptr);
    mapDialogs.answer = 1;
    EXPECT_EQ(CadPrompts()->GetAnswer("q", {"a", "b"}, 1), 1);
    ASSERT_EQ(mapDialogs.questions.size(), 1u);
    EXPECT_EQ(mapDialogs.questions[0], "q");
    CadPrompts() = before;
}

// --- Number labels dragged -------------------------------------------------------------

TEST_F(EditOpsTest, NumberLabelsAreDraggedWithUndoAndRedo) {
    tcontour* pod = AddSquarePod("1", "a", 100, 100);
    AddSquarePod("1", "b", 600, 600);
    totdel* otdel = Otdel("1");
    otdel->SetPos(420, 300);
    Doc->CurPod = pod;
    Doc->CurOtdel = otdel;
    struct Case {
        const char* name;
        uint8_t command;
        tmapobject* element;
        tsinglepoint click; // what picks it (none for the picker of command 77)
    };
    // The first two clicks are a few units off the label, yet the label must end within 1 of the
    // pointer's final place, so the distance from the grab point is not kept. The third click is
    // merely inside the contour. The last case has no click, since the picker names the contour
    // and the drag begins with the command.
    const Case cases[] = {
        {"sub-compartment number", cmContourMove, pod, {pod->LabelX + 3, pod->LabelY - 2}},
        {"compartment number", cmOtdelNumberMove, otdel, {422, 297}},
        {"number moved inside its contour", cmContourNumberAlong, pod, {120, 180}},
        {"number of the chosen sub-compartment", cmContourNumberLeader, pod, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc->Saved = 1;
        // Three of the cases move the same contour, so each must start from the original position.
        // Clear also removes the redo action that the previous case's final Undo left behind.
        while (Doc->Undo->CanUndo())
            Doc->Undo->Undo();
        Doc->Undo->Clear();
        float x0, y0;
        c.element->GetPos(x0, y0);
        child->SetCommand(c.command);
        if (c.command != cmContourNumberLeader) {
            const tdevicepoint p = child->WorldCanvas().ToDevice(c.click.x, c.click.y);
            child->MouseDown(mbLeftButton, p.x, p.y, false);
        }
        ASSERT_TRUE(child->Dragging());
        const tdevicepoint q = child->WorldCanvas().ToDevice(x0 + 250, y0 + 170);
        child->MouseMove(q.x, q.y);
        child->MouseDown(mbLeftButton, q.x, q.y, false);
        EXPECT_FALSE(child->Dragging());
        float x, y;
        c.element->GetPos(x, y);
        // The target goes through whole device points, so the position is allowed to be off by 1.
        // After Undo the margin is 0.01, because the stored position comes back and nothing is
        // converted.
        EXPECT_NEAR(x, x0 + 250, 1);
        EXPECT_NEAR(y, y0 + 170, 1);
        EXPECT_EQ(Doc->Saved, 0);
        ASSERT_TRUE(Doc->Undo->Undo());
        c.element->GetPos(x, y);
        EXPECT_NEAR(x, x0, 0.01);
        EXPECT_NEAR(y, y0, 0.01);
        ASSERT_TRUE(Doc->Undo->Redo());
        c.element->GetPos(x, y);
        EXPECT_NEAR(x, x0 + 250, 1);
        ASSERT_TRUE(Doc->Undo->Undo());
        child->SetCommand(cmNone);
    }

    // Command 49 takes only a sub-compartment: a line or a sign under the click is left alone.
    AddUz(900, 100);
    child->SetCommand(cmContourMove);
    const tdevicepoint p = child->WorldCanvas().ToDevice(901, 101);
    child->MouseDown(mbLeftButton, p.x, p.y, false);
    EXPECT_FALSE(child->Dragging());
    // The picker cancelled: nothing is dragged.
    mapDialogs.podNumber.clear();
    child->SetCommand(cmContourNumberLeader);
    EXPECT_FALSE(child->Dragging());
}

} // namespace
} // namespace qm::edittest
