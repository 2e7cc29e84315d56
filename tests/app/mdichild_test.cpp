// The map window's controller without a window: point captures fed by a script, the view
// operations, the full drawing and its stop flags, the close questions, commands that pick,
// highlight and move elements with undo, and the map-sheet lists.
#include "app/commands.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "core/recordingdevice.h"
#include "core/undo.h"
#include "db/forest/gs.h"
#include "map/forest/afilecollection.h"
#include "map/tablelinks.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/map/forest/mapdocfixture.h"
#include "tests/support/messages.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace qm {
namespace {

using Step = std::function<void(TMDIChild&)>;

// A window that records what the controller asks and feeds point captures from a script.
class ScriptedHost : public tmapwindowhost {
public:
    tcanvasdevice* PictureDevice() override { return &picture; }
    void ScheduleRedraw() override { ++redraws; }
    void Refresh() override {}
    void ShowShifted(int32_t dx, int32_t dy) override { shift = {dx, dy}; }
    // Stands in for the event loop of a point capture: each wait runs one scripted step, which
    // clicks, presses a key or changes the command on the window.
    void WaitForPoint() override {
        ++waits;
        if (script.empty()) {
            // A capture the script did not foresee ends as if the window closed.
            child->Closing();
            return;
        }
        // The step leaves the queue before it runs, so a step that leads to another wait finds the
        // next one at the front and not itself.
        Step step = std::move(script.front());
        script.pop_front();
        step(*child);
    }
    // Most tests set no hook, and calling an empty std::function would throw into the drawing.
    void PumpDuringDrawing() override {
        if (onPump) onPump();
    }
    // The panel number indexes a three-element array, so it must be 0 to 2. The text is copied
    // because a view need not outlive the call.
    void ShowStatus(int32_t panel, std::string_view text) override { status[size_t(panel)] = std::string(text); }
    void CloseWindow() override { ++closes; }
    void RefPointAt(uint8_t command, float x, float y) override { refPicks.push_back({command, x, y}); }

    // Not owned. It must point at the window whose captures the script drives, so tests that open
    // a second window redirect it and put it back before that window goes out of scope.
    TMDIChild* child = nullptr;
    trecordingdevice picture;
    std::deque<Step> script;
    std::function<void()> onPump;
    std::array<std::string, 3> status;
    struct tpick {
        uint8_t command;
        float x, y;
    };
    std::vector<tpick> refPicks; // the reference-point commands' captured points
    std::pair<int32_t, int32_t> shift{0, 0};
    int redraws = 0;
    int waits = 0;
    int closes = 0;
};

// Throws from the middle of a drawing, to show that RenderFull() turns an exception into a false
// result and cleans up after itself.
class Rasters : public tmaprasters {
public:
    void Draw(bool&, trealcanvas&) override { throw std::runtime_error("damaged raster"); }
    void SaveIni(MemIniFile&) override {}
};

// Runs a TMDIChild on the scripted host with the document of DocWorld in place of the window's own
// empty one, so elements added by the fixture's helpers appear in the window.
class MapWindowTest : public doctest::DocWorld {
protected:
    void SetUp() override {
        DocWorld::SetUp();
        ResetShell();
        // Installed before the window is made and removed after it is destroyed, so messages shown
        // at either end still reach `answers`.
        dialogs = std::make_unique<DialogsScope>(answers);
        child = std::make_unique<TMDIChild>(host, 1000, 1000);
        host.child = child.get();
        // The fixture's document becomes the window's.
        tafile* empty = child->CurFile();
        // Delete only takes the document out of the collection, so the window's own empty one has
        // to be freed separately.
        child->Files().Delete(empty);
        delete empty;
        // The fixture keeps owning it; the window's collection gives it back at the end.
        doc->Owner = child.get();
        Doc = doc.get();
        child->Files().Insert(Doc);
        child->SetCurFile(Doc);
        // A window of 1000 by 1000 pixels shows 1000 by 1000 units, so a pixel is about one unit.
        // That is why clicked positions are compared with a tolerance of 1.
        child->WorldCanvas().ZoomToRect({0, 0, 1000, 1000});
    }
    void TearDown() override {
        // Comes before the window is destroyed: `doc` owns the document, and the window must no
        // longer hold it when it goes.
        child->Files().Delete(Doc);
        child.reset();
        doc->Owner = nullptr;
        dialogs.reset();
        ResetShell();
        DocWorld::TearDown();
    }

    // The pixel of a world point.
    tdevicepoint Px(float x, float y) { return child->WorldCanvas().ToDevice(x, y); }
    // The pixel is worked out when the step runs, not when the script is written, so the click
    // lands on the world point in whatever view is current by then.
    Step ClickAt(float x, float y, tmousebutton button = mbLeftButton) {
        return [this, x, y, button](TMDIChild& c) {
            const tdevicepoint p = Px(x, y);
            c.MouseDown(button, p.x, p.y, false);
        };
    }
    // Returns a copy, so a rectangle kept as `before` does not change with the view.
    tsinglerect View() { return child->WorldCanvas().WorldRect; }

    ScriptedHost host;
    ScriptedDialogs answers;
    std::unique_ptr<DialogsScope> dialogs;
    std::unique_ptr<TMDIChild> child;
    tafile* Doc = nullptr; // the window's document
};

// --- Point capture ----------------------------------------------------------------------

TEST_F(MapWindowTest, CaptureEndsWithoutAPointOnANewCommandARightClickOrClosing) {
    struct Case {
        const char* name;
        Step end;
        const char* dialog; // the message the step shows, or none
    };
    const Case cases[] = {
        {"a new command", [](TMDIChild& c) { c.SetCommand(cmPickOtdel); }, nullptr},
        {"a right click", ClickAt(500, 500, mbRightButton), nullptr},
        {"Esc", [](TMDIChild& c) { c.KeyPress(27); }, nullptr},
        // Closing is refused while a point is awaited, and the capture gets no point.
        {"closing", [](TMDIChild& c) { EXPECT_FALSE(c.CloseQuery()); },
         "Текущата команда е прекратена. Повторете затварянето, за да затворите."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages and the wait count would otherwise carry over from the case before.
        answers.asked.clear();
        host.waits = 0;
        const tsinglerect before = View();
        // The modal command that waits for its second corner (zoom to a rectangle) ends
        // without one and changes nothing.
        host.script = {ClickAt(100, 100), c.end};
        child->ZoomByRectangle();
        // One wait for the first corner and one for the step that ends the capture; a third would
        // mean that the command went on asking after its end.
        EXPECT_EQ(host.waits, 2);
        EXPECT_FALSE(child->WaitingForPoint());
        test::ExpectRect(View(), before.Left, before.Top, before.Right, before.Bottom);
        if (c.dialog) {
            ASSERT_FALSE(answers.asked.empty());
            // Message texts are in Windows-1251, while the literals here are UTF-8.
            EXPECT_EQ(Win1251ToUtf8(answers.asked.back().text), c.dialog);
        } else {
            EXPECT_TRUE(answers.asked.empty());
        }
    }
}

// The command changes from inside the wait. GetPoint() then returns false with the new command
// already current, and the interrupted one is kept as the previous command.
TEST_F(MapWindowTest, ANewCommandAbortsTheCaptureAndIsSelected) {
    child->SetCommand(cmPickPod);
    host.script = {[](TMDIChild& c) { c.SetCommand(cmZoomWindow); }};
    float x = 0, y = 0;
    EXPECT_FALSE(child->GetPoint(x, y, 2));
    EXPECT_EQ(child->Command(), cmZoomWindow);
    EXPECT_EQ(child->PreviousCommand(), cmPickPod);
    EXPECT_EQ(host.status[2], "Прозорец");
}

TEST_F(MapWindowTest, ReferencePointCommandsPickUntilTheirCaptureEndsAndThenEnd) {
    struct Case {
        const char* name;
        Step end;
        uint8_t after;      // the command once the loop has ended
        const char* dialog; // the message the way out shows, or none
    };
    const Case cases[] = {
        {"a right click", ClickAt(500, 500, mbRightButton), cmNone, nullptr},
        {"Esc", [](TMDIChild& c) { c.KeyPress(27); }, cmNone, nullptr},
        {"a new command", [](TMDIChild& c) { c.SetCommand(cmPickOtdel); }, cmPickOtdel, nullptr},
        {"closing", [](TMDIChild& c) { EXPECT_FALSE(c.CloseQuery()); }, cmNone,
         "Текущата команда е прекратена. Повторете затварянето, за да затворите."},
    };
    // Both commands go through the same four ways out, since each must leave its loop by any of
    // them.
    for (const uint8_t command : {cmRefPointEdit, cmRefPointMove})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in command " + std::to_string(command));
            // The case before may have left cmPickOtdel selected; each run starts from no command.
            child->SetCommand(cmNone);
            answers.asked.clear();
            host.refPicks.clear();
            host.waits = 0;
            // The document counts as changed, so a refused close that marked it as saved would
            // show at the end of the loop body.
            Doc->Saved = 0;
            // Two points picked, then the way out; the loop never starts itself again.
            host.script = {ClickAt(100, 200), ClickAt(300, 400), c.end};
            // The whole picking loop runs inside this call. It returns only when the last step has
            // ended the capture, so the results can be checked straight away.
            child->SetCommand(command);
            EXPECT_EQ(host.waits, 3);
            // The two clicks are reported through RefPointAt(); the step that ends the capture
            // must not add a third point.
            ASSERT_EQ(host.refPicks.size(), 2u);
            EXPECT_EQ(host.refPicks[0].command, command);
            EXPECT_NEAR(host.refPicks[1].x, 300, 1);
            EXPECT_NEAR(host.refPicks[1].y, 400, 1);
            EXPECT_FALSE(child->WaitingForPoint());
            // A new command stays selected after the loop, while the other ways out leave no
            // command.
            EXPECT_EQ(child->Command(), c.after);
            if (c.dialog) {
                EXPECT_EQ(test::DialogTexts(answers), std::vector<std::string>{c.dialog});
            } else {
                EXPECT_TRUE(answers.asked.empty());
            }
            EXPECT_EQ(Doc->Saved, 0) << "unsaved changes stay";
        }
}

// The click at (210, 300) is about 8 units from the stored point (203, 304) and snaps to it. The
// method then falls back to pcCursor, so the click at (203, 600) is taken as it is. It has the
// same x as the first corner and would give a rectangle of no width, so a third click is needed.
TEST_F(MapWindowTest, ZoomByRectangleTakesTwoCornersAndPointMethodFourSnapsOnce) {
    Doc->Points->AddPoint(203, 304);
    Shell().PointMethod = pcNearOnce;
    // The first corner snaps to the stored point; the second, equal in x, is asked again.
    host.script = {ClickAt(210, 300), ClickAt(203, 600), ClickAt(600, 700)};
    child->ZoomByRectangle();
    EXPECT_EQ(Shell().PointMethod, pcCursor);
    EXPECT_NEAR(View().Left, 203, 0.01);
    EXPECT_NEAR(View().Top, 304, 0.01);
    EXPECT_EQ(host.waits, 3);
}

TEST_F(MapWindowTest, MiddleButtonPansAndGoesBackToTheCommandBefore) {
    child->SetCommand(cmPickPod);
    const tsinglerect before = View();
    // Both pixels are taken before the drag, because Px() depends on the view that the pan
    // changes.
    const tdevicepoint from = Px(500, 500), to = Px(600, 450);
    child->MouseDown(mbMiddleButton, from.x, from.y, false);
    EXPECT_EQ(child->Command(), cmPan);
    EXPECT_TRUE(child->Dragging());
    child->MouseMove(to.x, to.y);
    // The host gets the offset from the point where the button went down, in pixels, while the
    // view itself is left for the release.
    EXPECT_EQ(host.shift, std::make_pair(to.x - from.x, to.y - from.y));
    child->MouseUp(to.x, to.y);
    EXPECT_EQ(child->Command(), cmPickPod);
    // The map follows the pointer: the view moves the other way.
    EXPECT_NEAR(View().Left, before.Left - 100, 0.5);
    // The pointer went 50 units down in y, from 500 to 450, so the top of the view grows by 50.
    EXPECT_NEAR(View().Top, before.Top + 50, 0.5);
    // The whole drag counts as one step in the view history.
    EXPECT_TRUE(child->PreviousView());
    EXPECT_NEAR(View().Left, before.Left, 0.01);
}

// --- View -------------------------------------------------------------------------------

TEST_F(MapWindowTest, WheelKeepsThePointUnderThePointer) {
    for (const auto& [px, py, delta] : {std::tuple{300, 200, -120}, {810, 40, 120}, {0, 999, -120}}) {
        // The world point under the pointer is noted before the turn and must fall on the same
        // pixel after it, also near an edge as at (0, 999).
        double wx, wy;
        child->WorldCanvas().ToWorld(px, py, wx, wy);
        // Measured anew for each turn, since the turns build on one another: a width of 1000
        // becomes 1300 at -120 and goes back to 1000 at 120.
        const float width = View().Right - View().Left;
        child->Wheel(delta, px, py);
        const tdevicepoint after = child->WorldCanvas().ToDevice(wx, wy);
        EXPECT_NEAR(after.x, px, 1);
        EXPECT_NEAR(after.y, py, 1);
        EXPECT_NEAR((View().Right - View().Left) / width, delta < 0 ? 1.3 : 1 / 1.3, 0.01);
    }
}

TEST_F(MapWindowTest, ScrollViewMovesHalfAView) {
    // Signs of the shift for directions 0 to 7: four along the axes, then four diagonals.
    // Direction 4 takes the view from (0, 0) to (-500, 500), half of its 1000 units on each axis.
    const int dx[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
    const int dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    for (int direction = 0; direction < 8; ++direction) {
        SCOPED_TRACE(direction);
        // Each direction starts from the same view, so the shifts do not add up.
        child->WorldCanvas().ZoomToRect({0, 0, 1000, 1000});
        child->ScrollView(direction);
        EXPECT_NEAR(View().Left, 500 * dx[direction], 0.5);
        EXPECT_NEAR(View().Top, 500 * dy[direction], 0.5);
    }
}

TEST_F(MapWindowTest, SavedViewsZeroToNine) {
    EXPECT_EQ(child->SavedViewIndex(), 1);
    Doc->Bounds = {100, 100, 300, 300};
    // Puts the document's bounds in the saved views; slot 7, which is never saved to, gives them
    // back further down.
    child->ResetSavedViews();
    child->ZoomToRect({10, 20, 410, 420});
    const tsinglerect saved = View();
    child->SaveView(3);
    child->SaveView(10); // ignored
    // The zoom and the pan move the view away, so that restoring slot 3 has something to undo.
    child->ZoomByFactor(2);
    child->PanBy(50, 50);
    child->RestoreView(3);
    test::ExpectRect(View(), saved.Left, saved.Top, saved.Right, saved.Bottom);
    child->RestoreView(7); // never saved: the bounds of the last reset
    EXPECT_NEAR(View().Left, 100, 0.01);
    EXPECT_NEAR(View().Top, 100, 0.01);
    const tsinglerect before = View();
    // An index outside the slots must leave the view as it is.
    child->RestoreView(-1);
    test::ExpectRect(View(), before.Left, before.Top, before.Right, before.Bottom);
}

TEST_F(MapWindowTest, PositionTextIsLocalOrFull) {
    Doc->Origin = {8500000, 4600000};
    EXPECT_EQ(child->PositionText(1234.5f, -7.25f), "1 234,50,     -7,25");
    Shell().FullCoord = true;
    // Full coordinates add the origin: 8 500 000 + 1 234,50 gives 8 501 234,50 and 4 600 000 -
    // 7,25 gives 4 599 992,75.
    EXPECT_EQ(child->PositionText(1234.5f, -7.25f), "8 501 234,50,  4 599 992,75");
}

// --- Drawing ----------------------------------------------------------------------------

TEST_F(MapWindowTest, ADrawingThatFailsLeavesNoStopFlagAndTheCanvasOnThePicture) {
    AddSquarePod("1", "a", 100, 100);
    Doc->Rasters = std::make_unique<Rasters>();
    EXPECT_FALSE(child->RenderFull());
    EXPECT_EQ(child->RunningDrawings(), 0u);
    EXPECT_FALSE(child->Painting());
    // A canvas left on another device would send later drawing somewhere other than the window's
    // picture.
    EXPECT_EQ(child->WorldCanvas().Device, &host.picture);
    // Without the failing rasters the same window draws to the end, so the failure left nothing
    // behind that stops the next drawing.
    Doc->Rasters.reset();
    EXPECT_TRUE(child->RenderFull());
}

TEST_F(MapWindowTest, AStopDuringADrawingKeepsThePartialPicture) {
    // Forty squares of side 15 in four rows of ten, 20 units apart, give the drawing enough work
    // to pump before it ends. For i = 37 the square is pod 7 of otdel 4, at (140, 60).
    for (int i = 0; i < 40; ++i)
        AddSquarePod(std::to_string(i / 10 + 1), std::to_string(i % 10), float(20 * (i % 10)), float(20 * (i / 10)),
                     15);
    int pumps = 0;
    host.onPump = [&] {
        // Only the first pump asks for the stop; later ones are just counted.
        if (++pumps == 1) {
            // A click while the drawing runs only stops it.
            EXPECT_TRUE(child->Painting());
            EXPECT_EQ(child->RunningDrawings(), 1u);
            child->WorldCanvas().SetInter(true);
            child->StopPaints();
        }
    };
    // Emptied first, so that calls found afterwards come from the stopped drawing.
    host.picture.Calls.clear();
    EXPECT_FALSE(child->RenderFull());
    // If the drawing never pumped, the stop and the checks in the hook would not have run at all.
    EXPECT_GE(pumps, 1);
    EXPECT_FALSE(child->Painting());
    EXPECT_EQ(child->RunningDrawings(), 0u);
    EXPECT_FALSE(host.picture.Calls.empty());
}

// --- Commands on elements ---------------------------------------------------------------

TEST_F(MapWindowTest, PickingASubCompartmentSelectsAndHighlightsIt) {
    tcontour* a = AddSquarePod("1", "a", 100, 100);
    tcontour* b = AddSquarePod("1", "b", 300, 100);
    // Picking goes on to open the element's record, which is refused with a message while the
    // enterprise code is blank.
    Doc->Gs->code = "MT";
    child->SetCommand(cmPickPod);
    // Two units beside the label, to show that the click need not hit the label point exactly.
    const tdevicepoint p = Px(b->LabelX + 2, b->LabelY);
    child->MouseDown(mbLeftButton, p.x, p.y, false);
    EXPECT_EQ(child->HighlightedContour(), b);
    EXPECT_EQ(Doc->CurPod, b);
    EXPECT_NE(host.status[2].find("Подотдел"), std::string::npos);
    const tdevicepoint q = Px(a->LabelX, a->LabelY + 3);
    child->MouseDown(mbLeftButton, q.x, q.y, false);
    // The second pick moves the highlight from the first contour to this one.
    EXPECT_EQ(child->HighlightedContour(), a);
}

TEST_F(MapWindowTest, OpeningARecordStoresTheContoursAreaAsTheMapHasItNow) {
    // Takes the place of the document's table and notes each area stored under "otdel/pod". It
    // reports no project area.
    struct ttable : tpodtable {
        std::vector<std::pair<std::string, double>> stored;
        void StorePodArea(std::string_view otdel, std::string_view pod, double area) override {
            stored.emplace_back(std::string(otdel) + "/" + std::string(pod), area);
        }
        bool ProjectArea(std::string_view, std::string_view, double&) override { return false; }
    } table;
    tpodtable* own = Doc->PodTable;
    Doc->PodTable = &table;
    Doc->Gs->code = "MT";
    tcontour* a = AddSquarePod("1", "a", 100, 100);
    // The boundary was edited since the area was last computed.
    a->Area = 1;
    // The area is stored once whether or not the opening is forced. It is the 100 by 100 square
    // computed afresh, 10000, and not the stale 1.
    for (const bool force : {true, false}) {
        table.stored.clear();
        child->OpenContourRecord(a, force);
        ASSERT_EQ(table.stored.size(), 1u);
        EXPECT_EQ(table.stored[0].first, "1/a");
        EXPECT_DOUBLE_EQ(table.stored[0].second, 10000);
    }
    Doc->PodTable = own;
}

TEST_F(MapWindowTest, ABlankEnterpriseCodeOpensNoRecord) {
    tcontour* a = AddSquarePod("1", "a", 100, 100);
    // Even a forced opening stops at the blank code, before the contour is highlighted.
    child->OpenContourRecord(a, true);
    EXPECT_EQ(test::DialogTexts(answers), std::vector<std::string>{"Липса код на лесничейство"});
    EXPECT_EQ(child->HighlightedContour(), nullptr);
}

TEST_F(MapWindowTest, DataPodWithoutACompartmentDoesNothing) {
    child->OpenCurrentPodRecord();
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(Doc->CurPod, nullptr);
}

TEST_F(MapWindowTest, AMovedSignIsUndone) {
    tuz* sign = AddUz(400, 400);
    // Starts as saved, so that the 0 checked below can only come from the move.
    Doc->Saved = 1;
    child->SetCommand(cmUzMove);
    const tdevicepoint p = Px(401, 399), q = Px(600, 650);
    // The first click, one unit off the sign, picks it up; the second, after the pointer has
    // moved, puts it down. No button is held in between.
    child->MouseDown(mbLeftButton, p.x, p.y, false);
    ASSERT_TRUE(child->Dragging());
    child->MouseMove(q.x, q.y);
    child->MouseDown(mbLeftButton, q.x, q.y, false);
    EXPECT_FALSE(child->Dragging());
    float x, y;
    sign->GetPos(x, y);
    EXPECT_NEAR(x, 600, 1);
    EXPECT_NEAR(y, 650, 1);
    EXPECT_EQ(Doc->Saved, 0);
    // A single undo must bring the sign all the way back, not just part of the way.
    ASSERT_TRUE(Doc->Undo->Undo());
    sign->GetPos(x, y);
    EXPECT_NEAR(x, 400, 0.01);
    EXPECT_NEAR(y, 400, 0.01);
    // The command stays selected after a move, ready for the next sign.
    EXPECT_EQ(child->Command(), cmUzMove);
}

TEST_F(MapWindowTest, ARightClickDuringAMoveRestoresTheElement) {
    tuz* sign = AddUz(400, 400);
    child->SetCommand(cmUzMove);
    const tdevicepoint p = Px(400, 400), q = Px(700, 700);
    child->MouseDown(mbLeftButton, p.x, p.y, false);
    // Carries the sign away first, so that the right click has a position to restore.
    child->MouseMove(q.x, q.y);
    child->MouseDown(mbRightButton, q.x, q.y, false);
    float x, y;
    sign->GetPos(x, y);
    EXPECT_NEAR(x, 400, 0.01);
    EXPECT_EQ(child->Command(), cmNone);
    // A cancelled move must leave no undo entry, or a later undo would appear to do nothing.
    EXPECT_FALSE(Doc->Undo->CanUndo());
}

// --- Closing ----------------------------------------------------------------------------

TEST_F(MapWindowTest, CloseQuestionsAskAboutEveryChangedDocument) {
    test::TempDir dir;
    Doc->SetFileName((dir.path / "a.a").string());
    Doc->Saved = 0;
    // Cancel refuses the close and leaves the document marked as changed.
    answers.answers = {mrCancel};
    EXPECT_FALSE(child->CloseQuery());
    EXPECT_EQ(Doc->Saved, 0);
    EXPECT_EQ(test::DialogTexts(answers), std::vector<std::string>{"Желаете ли да запазите промените във файла " +
                                                                   (dir.path / "a.a").string() + "?"});
    answers.answers = {mrNo};
    EXPECT_TRUE(child->CloseQuery());
    // With No as the last answer the close goes through and the document counts as saved, so it is
    // not asked about again.
    EXPECT_EQ(Doc->Saved, 1);
}

TEST_F(MapWindowTest, ASaveThatFailsKeepsTheWindowOpen) {
    test::TempDir dir;
    // The folder "missing" does not exist, so the save that follows the Yes must fail.
    Doc->SetFileName((dir.path / "missing" / "a.a").string());
    Doc->Saved = 0;
    answers.answers = {mrYes};
    EXPECT_FALSE(child->CloseQuery());
    EXPECT_EQ(Doc->Saved, 0);
    EXPECT_EQ(answers.asked.size(), 2u); // the question, then the error
}

TEST_F(MapWindowTest, NoAtOneDocumentAndCancelAtTheNextKeepsBothChanged) {
    test::TempDir dir;
    Doc->SetFileName((dir.path / "a.a").string());
    Doc->Saved = 0;
    tafile* second = child->NewDocument();
    // The window's documents are sorted by name: a renamed one is filed again.
    child->Files().Delete(second);
    second->SetFileName((dir.path / "b.a").string());
    child->Files().Insert(second);
    second->Saved = 0;
    // The answers follow the order of the names: No for a.a, Cancel for b.a. The No may take
    // effect only once every question is answered; if a.a were marked as saved at once, the
    // cancelled close would leave its changes without a question next time.
    answers.answers = {mrNo, mrCancel};
    EXPECT_FALSE(child->CloseQuery());
    EXPECT_EQ(Doc->Saved, 0);
    EXPECT_EQ(second->Saved, 0);
}

TEST_F(MapWindowTest, ClosingOneDocumentAsksOnlyAboutIt) {
    test::TempDir dir;
    Doc->SetFileName((dir.path / "a.a").string());
    Doc->Saved = 0;
    child->Files().Delete(Doc);
    child->Files().Insert(Doc);
    tafile* second = child->NewDocument();
    // The window's documents are sorted by name: a renamed one is filed again.
    child->Files().Delete(second);
    second->SetFileName((dir.path / "b.a").string());
    child->Files().Insert(second);
    second->Saved = 0;
    // CloseCurrentFile() works on the current document, so the choice of b.a is made explicit.
    child->SetCurFile(second);
    answers.answers = {mrNo};
    child->CloseCurrentFile();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_NE(answers.asked[0].text.find("b.a"), std::string::npos);
    EXPECT_EQ(child->Files().Count(), 1);
    EXPECT_EQ(child->CurFile(), Doc);
    EXPECT_EQ(Doc->Saved, 0);
    // Another document is left, so the window must stay open.
    EXPECT_EQ(host.closes, 0);
    // The last document closes the window.
    answers.answers = {mrNo};
    child->CloseCurrentFile();
    EXPECT_EQ(host.closes, 1);
}

// --- Files ------------------------------------------------------------------------------

TEST_F(MapWindowTest, ARefusedMapFileLeavesNothingAndClosesTheEmptyWindow) {
    test::TempDir dir;
    const std::string bad = (dir.path / "bad.a").string();
    std::ofstream(bad) << "VOKAGRAPH V9.99 \nnonsense\n";
    TMDIChild fresh(host, 500, 500);
    // The new window shares the host, whose pointer has to follow it while it is in use.
    host.child = &fresh;
    EXPECT_FALSE(fresh.FormOpen(bad));
    // A window keeps at least one document: after the refusal only the empty "noname" one is
    // there, and the host is asked to close.
    EXPECT_EQ(fresh.Files().Count(), 1);
    EXPECT_EQ(std::filesystem::path(fresh.CurFile()->FileName).filename(), "noname");
    EXPECT_EQ(host.closes, 1);
    host.child = child.get();
}

TEST_F(MapWindowTest, SheetListOpensTheSheetsBesideIt) {
    test::TempDir dir;
    AddSquarePod("1", "a", 100, 100);
    for (const char* name : {"A.a", "B.a"})
        ASSERT_TRUE(SaveToFile(*Doc, (dir.path / name).string()).ok());
    // Each line tries one rule: the old folder, the .map ending and the trailing words are
    // dropped, leaving A.a; the blank line and the name without a file are skipped; B gets its
    // ending; the second A.a does not open the sheet twice. Two sheets remain.
    std::ofstream(dir.path / "list.stl") << "  c:\\old\\A.map  first sheet\r\n\r\nmissing\r\nB\r\nA.a\r\n";
    TMDIChild window(host, 500, 500);
    host.child = &window;
    window.FormOpenSTL((dir.path / "list.stl").string());
    ASSERT_EQ(window.Files().Count(), 2);
    EXPECT_TRUE(window.HasFile((dir.path / "A.a").string()));
    EXPECT_TRUE(window.HasFile((dir.path / "B.a").string()));
    EXPECT_EQ(host.closes, 0);
    // Saving writes bare file names, one to a line, so the old path, the remark and the entries
    // that led to no sheet are gone.
    ASSERT_TRUE(window.FormSAVESTL().ok());
    std::ifstream written(dir.path / "list.stl");
    const std::string text((std::istreambuf_iterator<char>(written)), {});
    EXPECT_EQ(text, "A.a\r\nB.a\r\n");
    // A list that names no existing sheet closes its window.
    std::ofstream(dir.path / "none.stl") << "x\r\ny\r\n";
    TMDIChild empty(host, 500, 500);
    empty.FormOpenSTL((dir.path / "none.stl").string());
    EXPECT_EQ(host.closes, 1);
    // An editor's byte-order mark before the first sheet, a DOS end-of-file byte after the
    // last: the first sheet is opened as in the list without them.
    std::ofstream(dir.path / "marked.stl") << "\xEF\xBB\xBF"
                                              "B\r\n\x1A";
    TMDIChild marked(host, 500, 500);
    host.child = &marked;
    marked.FormOpenSTL((dir.path / "marked.stl").string());
    ASSERT_EQ(marked.Files().Count(), 1);
    EXPECT_TRUE(marked.HasFile((dir.path / "B.a").string()));
    // Still the one close from the list before: this list has a sheet, so its window stays open.
    EXPECT_EQ(host.closes, 1);
    host.child = child.get();
}

// A sheet list that cannot replace its file (a folder of that name stands there) reports
// the failure and leaves nothing beside it.
TEST_F(MapWindowTest, AFailedSheetListSaveLeavesNoTemporaryBehind) {
    test::TempDir dir;
    AddSquarePod("1", "a", 100, 100);
    ASSERT_TRUE(SaveToFile(*Doc, (dir.path / "A.a").string()).ok());
    std::ofstream(dir.path / "list.stl") << "A.a\r\n";
    TMDIChild window(host, 500, 500);
    host.child = &window;
    window.FormOpenSTL((dir.path / "list.stl").string());
    ASSERT_EQ(window.Files().Count(), 1);
    std::filesystem::remove(dir.path / "list.stl");
    // A folder with something in it cannot be replaced by a file, nor removed by a plain remove,
    // so the last step of the save has to fail.
    std::filesystem::create_directories(dir.path / "list.stl" / "inside");
    EXPECT_FALSE(window.FormSAVESTL().ok());
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().filename().string().find("tmp"), std::string::npos) << entry.path();
    // The failed save must not have emptied the folder that stood in its way.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "list.stl" / "inside"));
    host.child = child.get();
}

TEST_F(MapWindowTest, MapsOfOneWindowShareTheFirstMapsOrigin) {
    test::TempDir dir;
    AddSquarePod("1", "a", 100, 100);
    Doc->Origin = {8500000, 4600000};
    ASSERT_TRUE(SaveToFile(*Doc, (dir.path / "A.a").string()).ok());
    // The second file is saved with an origin 1000 further in X and 500 further in Y, so the two
    // can be told apart after opening.
    Doc->Origin = {8501000, 4600500};
    ASSERT_TRUE(SaveToFile(*Doc, (dir.path / "B.a").string()).ok());
    TMDIChild window(host, 500, 500);
    host.child = &window;
    // An empty document added to a window that holds no map yet: the map is the only one.
    window.NewDocument();
    ASSERT_TRUE(window.FormOpen((dir.path / "A.a").string()));
    EXPECT_EQ(window.Files().Count(), 1);
    EXPECT_DOUBLE_EQ(window.CurFile()->Origin.X, 8500000);
    window.NewDocument();
    ASSERT_TRUE(window.FormOpen((dir.path / "B.a").string()));
    ASSERT_EQ(window.Files().Count(), 2);
    // B.a was saved with 8 501 000 and 4 600 500 but takes on the origin of the map that was there
    // first.
    EXPECT_DOUBLE_EQ(window.CurFile()->Origin.X, 8500000);
    EXPECT_DOUBLE_EQ(window.CurFile()->Origin.Y, 4600000);
    // A refused file added later leaves both maps and the window open.
    std::ofstream(dir.path / "bad.a") << "garbage\n";
    window.NewDocument();
    EXPECT_FALSE(window.FormOpen((dir.path / "bad.a").string()));
    // The empty document added for the refused file goes again, which takes the count from three
    // back to two. With two maps left, the window is not closed.
    EXPECT_EQ(window.Files().Count(), 2);
    EXPECT_EQ(host.closes, 0);
    host.child = child.get();
}

TEST_F(MapWindowTest, CadastreImportNeverReplacesAnOpenMapAndAsksBeforeOverwriting) {
    test::TempDir dir;
    const std::string map = (dir.path / "forest.a").string();
    // Only the existence of these files matters here, so their content is not a real map.
    std::ofstream(map) << "x";
    std::ofstream(dir.path / "old.a") << "x";
    // The import named like the open forest map: refused, nothing asked.
    EXPECT_FALSE(CadastreImportTarget(map, "/elsewhere/forest.zem", {map}).ok());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].type, mtError);
    // An existing file: the overwrite question.
    answers.asked.clear();
    // The two calls below use up one answer each: No refuses the target, Yes returns it.
    answers.answers = {mrNo, mrYes};
    EXPECT_FALSE(CadastreImportTarget(map, "/elsewhere/old.cad", {map}).ok());
    const Result<std::string> yes = CadastreImportTarget(map, "/elsewhere/old.cad", {map});
    ASSERT_TRUE(yes.ok());
    EXPECT_EQ(yes.value(), (dir.path / "old.a").string());
    EXPECT_EQ(Win1251ToUtf8(answers.asked[0].text), "Желаете ли да презапиша файла " + (dir.path / "old.a").string());
    // A new name: no question.
    answers.asked.clear();
    EXPECT_TRUE(CadastreImportTarget(map, "new.zem", {map}).ok());
    EXPECT_TRUE(answers.asked.empty());
    // The open map of that name is the territory's own, read again: it is a file that exists
    // as any other; another open map stays refused.
    const std::string held = (dir.path / "old.a").string();
    // The callback says whether an open map is the territory's own. If so, old.a gets the
    // overwrite question and the Yes accepts it; if not, an error is shown and the waiting Yes
    // changes nothing.
    for (const bool own : {false, true}) {
        answers.asked.clear();
        answers.answers = {mrYes};
        const Result<std::string> named = CadastreImportTarget(
            map, "/office/old.cad", {map, held}, [&](const std::string& open) { return own && open == held; });
        EXPECT_EQ(named.ok(), own);
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(answers.asked[0].type, own ? mtConfirmation : mtError);
    }
}

} // namespace
} // namespace qm
