// Compartments of a document: chain order, lookups, renaming, removal and the areas.
#include "core/codepage.h"
#include "core/undo.h"
#include "map/cadastre/cadmaps.h"
#include "map/elements/contourgeom.h"
#include "map/elements/otdel.h"
#include "map/mdichild.h"
#include "tests/core/callcanvas.h"
#include "tests/map/forest/docfixture.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The cases share the document and inventory that DocFixture supplies. Square takes a compartment,
// a sub-compartment, a corner and a side in metres, so a side of 100 gives 10000 square metres, or
// 1 hectare in the inventory's LArea.
class Compartments : public qm::test::DocFixture {
protected:
    // Walks the chain from Pods through Next, so the result shows the stored order and repeats a
    // name for each contour that carries it. A compartment without contours gives an empty list.
    std::vector<std::string> Names(const totdel& otdel) {
        std::vector<std::string> names;
        for (const tcontour* c = otdel.Pods; c; c = c->Next)
            names.push_back(c->Name);
        return names;
    }
};

TEST_F(Compartments, ChainOrderedByRightAlignedNames) {
    const std::string a = Utf8ToMik("1а");
    tcontour* first2 = Square("1", "2", 0, 0, 10);
    Square("1", "10", 20, 0, 10);
    tcontour* second2 = Square("1", "2", 40, 0, 10);
    Square("1", a, 60, 0, 10);
    // Inserted as 2, 10, 2, 1a: a blank sorts before a digit, a digit before a letter.
    EXPECT_EQ(Names(*Otdel("1")), (std::vector<std::string>{"2", "2", "10", a}));
    // Contours with equal names keep the order they were added in, so the later "2" is linked
    // behind the first and not before it.
    EXPECT_EQ(first2->Next, second2);
    // Counts contours, not distinct names: the two parts named "2" count as two.
    EXPECT_EQ(doc.PodCount(), 4);
}

TEST_F(Compartments, NumbersAreKeyedRightAligned) {
    ASSERT_NE(doc.NewOtdel(" 12"), nullptr);
    EXPECT_EQ(doc.NewOtdel("12"), nullptr); // the same key, refused
    EXPECT_EQ(doc.OtdelCount(), 1);

    totdel* found = nullptr;
    // Cleared so that the checks below can tell which lookup makes its result the current
    // compartment.
    doc.CurOtdel = nullptr;
    EXPECT_FALSE(doc.FindOtdel("12 ", found));
    // NewOtdel treats "12" and " 12" as one key, but this lookup also wants the number spelt as it
    // is stored, so the bare form misses.
    EXPECT_FALSE(doc.FindOtdel("12", found));
    EXPECT_TRUE(doc.FindOtdelTrimmed("12", found));
    EXPECT_EQ(found->Number, " 12");
    EXPECT_EQ(doc.CurOtdel, nullptr); // the trimmed lookup leaves the current one
    EXPECT_TRUE(doc.FindOtdel(" 12", found));
    EXPECT_EQ(doc.CurOtdel, found);
}

// The trimmed lookup finds a number with blanks behind it, which sorts apart from the bare
// number, and of two that trim alike the first in order.
TEST_F(Compartments, TrimmedLookupSeesBlanksBehindTheNumber) {
    // Blanks behind a number are part of its key, so "12 " and "12" are both accepted as separate
    // compartments.
    for (const char* number : {"3  ", "12 ", "12", "5", "7 7"})
        ASSERT_NE(doc.NewOtdel(number), nullptr) << number;
    // Only the stored number is trimmed, not the key: "12 " and " 5" find nothing although 12 and
    // 5 exist. Blanks inside a number stay, so "7" does not match "7 7".
    const struct {
        const char* key;
        const char* found; // nullptr: none
    } cases[] = {{"3", "3  "}, {"12", "12"},   {"12 ", nullptr}, {" 5", nullptr},
                 {"5", "5"},   {"7 7", "7 7"}, {"7", nullptr},   {"", nullptr}};
    for (const auto& c : cases) {
        totdel* found = nullptr;
        EXPECT_EQ(doc.FindOtdelTrimmed(c.key, found), c.found != nullptr) << c.key;
        // A failed expectation above does not stop the loop, so the pointer is checked before it
        // is read.
        if (c.found && found) {
            EXPECT_EQ(found->Number, c.found) << c.key;
        }
    }
}

TEST_F(Compartments, PodLookups) {
    tcontour* pod = Square("7", "3", 0, 0, 10);
    tcontour* found = nullptr;
    // Blanks on either side of both arguments are ignored here.
    EXPECT_TRUE(doc.FindPod(" 7 ", " 3 ", found));
    EXPECT_EQ(found, pod);
    EXPECT_FALSE(doc.FindPod("7", "4", found));
    EXPECT_TRUE(doc.FindPodTrimmed("7", "3", found));
    EXPECT_EQ(doc.OtdelOfPod(pod), Otdel("7"));
}

TEST_F(Compartments, NumberValuesKindsAndNameSums) {
    totdel letters(Utf8ToMik("а12б"));
    EXPECT_EQ(letters.NumberValue(), 12);
    // NumberValue skips leading letters, while OtdelNumberValue reads digits from the first
    // character on: "34x" gives 34 in both, but a number that starts with a letter gives 0 here.
    EXPECT_EQ(OtdelNumberValue(letters), 0);
    EXPECT_EQ(totdel("34x").NumberValue(), 34);
    EXPECT_EQ(OtdelNumberValue(totdel("34x")), 34);
    EXPECT_EQ(totdel("").NumberValue(), 0);

    EXPECT_EQ(totdel("5*").KindCode(), 1);
    EXPECT_EQ(totdel(Utf8ToMik("ссф1")).KindCode(), 1);
    EXPECT_EQ(totdel("123").KindCode(), 2);

    tcontour* pod = Square("1", "ab", 0, 0, 10);
    EXPECT_EQ(PodNameSum(*pod), 'a' + 'b');
    pod->Name = "*ab";
    // A leading asterisk makes the whole sum 0; the letters after it no longer count.
    EXPECT_EQ(PodNameSum(*pod), 0);
}

TEST_F(Compartments, SumAreaCountsEachNameOnce) {
    Square("1", "1", 0, 0, 10);
    Square("1", "1", 20, 0, 10);
    Square("1", "2", 40, 0, 10);
    Square("1", "3*", 60, 0, 10);
    inventory.Row("1", "1").LArea = 1.5;
    inventory.Row("1", "2").LArea = 0.25;
    inventory.Row("1", "3*").LArea = 9;
    totdel* otdel = Otdel("1");
    otdel->SumArea();
    // 1.5 + 0.25 hectares make 17500 square metres. The second contour named "1" adds nothing, as
    // its row already covers both parts, and the 9 hectares of "3*" are left out.
    EXPECT_FLOAT_EQ(otdel->Area, 17500);
    inventory.Row("1", "2").LArea = 5;
    otdel->SumArea(); // already summed
    EXPECT_FLOAT_EQ(otdel->Area, 17500);
}

TEST_F(Compartments, RenameMovesContoursAndLinksToTheNewNumber) {
    tcontour* a = Square("5", "1", 0, 0, 100);
    tcontour* cut = Square("6", "1", 10, 10, 10);
    // Links hold the number and name of their target as text, not a pointer, so a rename has to
    // find and rewrite each link that names the old number, in other compartments and on lines
    // too.
    NewPodLink(cut->CutLink);
    cut->CutLink->OtdelNo = "5";
    cut->CutLink->PodName = "1";
    tline* road = Line({{0, 0}, {50, 0}}, 30);
    NewLineLink(road->PodLink);
    road->PodLink->OtdelNo = "5";
    road->PodLink->PodName = "1";

    ASSERT_TRUE(doc.RenameOtdel("5", " 9 "));
    totdel* otdel = nullptr;
    ASSERT_TRUE(doc.FindOtdel("9", otdel));
    EXPECT_EQ(doc.Otdels->At(doc.OtdelCount() - 1), otdel); // re-sorted after 6
    EXPECT_EQ(a->OtdelNo, "9");
    EXPECT_EQ(cut->CutLink->OtdelNo, "9");
    EXPECT_EQ(road->PodLink->OtdelNo, "9");
    // Areas are read under the new number.
    inventory.Row("9", "1").LArea = 2;
    otdel->SumArea();
    EXPECT_FLOAT_EQ(otdel->Area, 20000);

    // A number another compartment has keeps both as they are.
    EXPECT_FALSE(doc.RenameOtdel("9", "6"));
    EXPECT_EQ(doc.OtdelCount(), 2);
    EXPECT_EQ(a->OtdelNo, "9");
    // No compartment 77 exists, so there is nothing to rename.
    EXPECT_FALSE(doc.RenameOtdel("77", "78"));
}

TEST_F(Compartments, DeletedElementsUndoneAfterARenameNameTheNewNumber) {
    Square("5", "1", 0, 0, 100);
    tcontour* cut = Square("6", "1", 10, 10, 10);
    // Compartment 6 keeps this contour when cut is deleted, whereas 7 goes as a whole.
    Square("6", "2", 40, 40, 10);
    tcontour* wholeCut = Square("7", "1", 60, 60, 10);
    tline* road = Line({{0, 0}, {50, 0}}, 30);
    for (tcontour* c : {cut, wholeCut}) {
        NewPodLink(c->CutLink);
        c->CutLink->OtdelNo = "5";
        c->CutLink->PodName = "1";
    }
    NewLineLink(road->PodLink);
    road->PodLink->OtdelNo = "5";
    road->PodLink->PodName = "1";
    // The deletion takes three kinds of element: a single contour, a line and a whole compartment.
    // Each carries a link to 5 into the undo data.
    cut->Selected = road->Selected = Otdel("7")->Selected = 1;
    doc.DeleteSelected();

    // The linked elements are off the map at this point, so the rename must reach the deleted ones
    // as well, or the undo would bring back links to a number that is gone.
    ASSERT_TRUE(doc.RenameOtdel("5", "9"));
    ASSERT_TRUE(doc.Undo->Undo());
    EXPECT_EQ(cut->CutLink->OtdelNo, "9");
    EXPECT_EQ(wholeCut->CutLink->OtdelNo, "9");
    EXPECT_EQ(road->PodLink->OtdelNo, "9");
}

TEST_F(Compartments, RenamePodRelinksInOrder) {
    Square("1", "2", 0, 0, 10);
    tcontour* moved = Square("1", "3", 20, 0, 10);
    // The third argument is the new name and is trimmed before it is stored. The contour stays in
    // compartment 1, although the fourth argument is "4".
    ASSERT_TRUE(doc.RenamePod("1", "3", " 1 ", "4"));
    EXPECT_EQ(moved->Name, "1");
    // "1" sorts before "2", so the contour moves from the end of the chain to its head.
    EXPECT_EQ(Otdel("1")->Pods, moved);
    EXPECT_EQ(moved->OtdelNo, "1");
}

TEST_F(Compartments, DeleteOtdelLeavesNothingPointingIntoIt) {
    tcontour* pod = Square("4", "1", 0, 0, 10);
    // Taken before the deletion, because the line stays in the document and is checked afterwards
    // for a reference back to the contour.
    tline* boundary = pod->Lines->Line;
    Square("8", "1", 20, 0, 10);
    doc.CurPod = pod;
    doc.FoundElement = pod;

    // The caller receives ownership, so pod stays valid for the checks below as long as removed
    // holds the compartment.
    std::unique_ptr<totdel> removed = doc.DeleteOtdel(" 4 ");
    ASSERT_TRUE(removed);
    EXPECT_EQ(doc.OtdelCount(), 1);
    EXPECT_EQ(doc.CurOtdel, nullptr);
    EXPECT_EQ(doc.CurPod, nullptr);
    EXPECT_EQ(doc.FoundElement, nullptr);
    EXPECT_FALSE(boundary->HasContour(pod));
    EXPECT_FALSE(doc.DeleteOtdel("4"));

    // Put back, the contours are on their lines again.
    ASSERT_TRUE(doc.RestoreOtdel(removed));
    EXPECT_EQ(doc.OtdelCount(), 2);
    EXPECT_TRUE(boundary->HasContour(pod));

    // A deletion of one of its sub-compartments, undone before the compartment goes and is
    // freed, cannot be redone on the freed contour.
    pod->Selected = 1;
    doc.DeleteSelected();
    ASSERT_TRUE(doc.Undo->Undo());
    ASSERT_TRUE(doc.Undo->CanRedo());
    removed = doc.DeleteOtdel("4");
    ASSERT_TRUE(removed);
    removed.reset();
    EXPECT_FALSE(doc.Undo->Redo());
    EXPECT_FALSE(doc.Undo->CanUndo());
}

TEST_F(Compartments, CalcAreasTakesCutOutsAndRoadsOff) {
    tcontour* outer = Square("1", "1", 0, 0, 100);
    tcontour* cut = Square("1", "2", 10, 10, 20);
    NewPodLink(cut->CutLink);
    cut->CutLink->OtdelNo = "1";
    cut->CutLink->PodName = "1";
    tline* road = Line({{0, 50}, {100, 50}}, 30);
    // The road is 100 long and 4 wide, so it takes 400 square metres, as much as the 20 by 20
    // cut-out does.
    road->Value = 4;
    NewLineLink(road->PodLink);
    road->PodLink->OtdelNo = "1";
    road->PodLink->PodName = "1";
    doc.CalcContourShapes();

    inventory.Enterprise = false;
    doc.CalcAreas(true);
    // GrossArea keeps the full contour, while Area is what remains after both deductions: 9200.
    EXPECT_FLOAT_EQ(outer->GrossArea, 10000);
    EXPECT_FLOAT_EQ(outer->Area, 10000 - 400 - 400);
    EXPECT_FLOAT_EQ(cut->Area, 400);
    EXPECT_TRUE(inventory.Rows.empty()); // no enterprise code: nothing written

    inventory.Enterprise = true;
    // The sums are written before the roads are taken off.
    inventory.Row("1", "1").Area = 9600.5; // within 1 square metre: kept
    doc.CalcAreas(true);
    // The sum at the time of writing is 10000 - 400 = 9600, only 0.5 from the stored value. With
    // the road already taken off it would be 9200, and the row would be overwritten.
    EXPECT_DOUBLE_EQ(inventory.Find("1", "1")->Area, 9600.5);
    EXPECT_DOUBLE_EQ(inventory.Find("1", "2")->Area, 400);
    // The row of a cut-out also receives the target of its link, so the tables know which
    // sub-compartment it was cut from.
    EXPECT_EQ(inventory.Find("1", "2")->OtdelOut, "1");
    EXPECT_EQ(inventory.Find("1", "2")->PodOut, "1");
}

TEST_F(Compartments, CutOutGoesToThePartThatHoldsIt) {
    tcontour* part1 = Square("1", "1", 0, 0, 100);
    tcontour* part2 = Square("1", "1", 200, 0, 100);
    // The link names "1/1", which both parts are called, so only position can decide: x from 210
    // to 220 lies in the second part, which spans 200 to 300.
    tcontour* cut = Square("1", "2", 210, 10, 10);
    NewPodLink(cut->CutLink);
    cut->CutLink->OtdelNo = "1";
    cut->CutLink->PodName = "1";
    doc.CalcContourShapes();
    doc.CalcAreas(false);
    EXPECT_FLOAT_EQ(part1->Area, 10000);
    EXPECT_FLOAT_EQ(part2->Area, 9900);

    doc.LinkInnerPods(); // no cadastral thematic map active: nothing to link for
    EXPECT_FALSE(part1->InnerContours);
    InitCadMaps();
    CadMaps().Item(0)->Active = 1;
    doc.LinkInnerPods();
    doc.LinkInnerPods();
    // The cadastral maps are not owned by the document, so they are freed here, ahead of the
    // ASSERT below that could leave the test early.
    CadMaps().FreeAll();
    ASSERT_TRUE(part1->InnerContours);
    EXPECT_EQ(part1->InnerContours->Count(), 1); // the link names the first part; added once
}

TEST_F(Compartments, CutOutsAreTakenOffBeforeAnyShapeIsComputed) {
    // Contours as a map file leaves them: areas computed, bounds and inner points not yet.
    tcontour* part1 = Square("1", "1", 0, 0, 100);
    tcontour* part2 = Square("1", "1", 200, 0, 100);
    // The sides differ, 10 in the first part and 20 in the second, so a cut-out taken off the
    // wrong part would show in the areas.
    tcontour* cuts[] = {Square("1", "2", 10, 10, 10), Square("1", "3", 210, 10, 20)};
    for (tcontour* cut : cuts) {
        NewPodLink(cut->CutLink);
        cut->CutLink->OtdelNo = "1";
        cut->CutLink->PodName = "1";
    }
    // Undoes whatever shapes the contours already have. CalcContourShapes is deliberately not
    // called afterwards, so CalcAreas has to manage from the dirty flag alone when it looks for
    // the part that holds each cut-out.
    for (tcontour* c : {part1, part2, cuts[0], cuts[1]}) {
        c->Bounds = {};
        c->InnerX = c->InnerY = 0;
        c->BoundsDirty = 1;
    }
    doc.CalcAreas(false);
    EXPECT_FLOAT_EQ(part1->Area, 10000 - 100);
    EXPECT_FLOAT_EQ(part2->Area, 10000 - 400);
}

} // namespace

namespace {

// A window that records the map model's requests.
class trecordingwindow : public tmapwindow {
public:
    qm::testing::tcallcanvas Canvas;
    int Redraws = 0;
    // One entry for each ShowOtdelPod call, in call order, as "compartment/sub-compartment" with
    // "!" added when the call was forced.
    std::vector<std::string> Shown;

    trealcanvas& WorldCanvas() override { return Canvas; }
    tcanvasdevice* BackBuffer() override { return nullptr; }
    uint32_t FormColor() const override { return 0xFFFFFF; }
    void Redraw() override { ++Redraws; }
    void ShowOtdelPod(std::string_view otdel, std::string_view pod, bool force) override {
        Shown.push_back(std::string(otdel) + "/" + std::string(pod) + (force ? "!" : ""));
    }
    void ShowCurCadContour(bool) override {}
    void ForgetElement(const tmapobject*) override {}
};

class WindowedCompartments : public Compartments {
protected:
    WindowedCompartments() { doc.Owner = &window; }
    // The window is a member of this class and is destroyed before the base that holds the
    // document, so the document must let go of the pointer first.
    ~WindowedCompartments() override { doc.Owner = nullptr; }
    trecordingwindow window;
};

TEST_F(WindowedCompartments, GotoMakesCurrentAndShows) {
    tcontour* pod = Square("3", "2", 0, 0, 10);
    doc.CurOtdel = nullptr;
    doc.GotoOtdelPod(" 3", "2 ", true);
    EXPECT_EQ(doc.CurPod, pod);
    EXPECT_EQ(doc.CurOtdel, Otdel("3"));
    // An empty sub-compartment shows the compartment alone, recorded as "3/".
    doc.GotoOtdelPod("3", "", false);
    doc.GotoOtdelPod("3", "9", false); // no such sub-compartment: nothing shown
    EXPECT_EQ(doc.CurPod, nullptr);
    EXPECT_EQ(window.Shown, (std::vector<std::string>{"3/2!", "3/"}));
}

TEST_F(WindowedCompartments, RenamesRepaintTheWindow) {
    Square("3", "2", 0, 0, 10);
    ASSERT_TRUE(doc.RenameOtdel("3", "4"));
    ASSERT_TRUE(doc.RenamePod("4", "2", "5", "4"));
    // Sub-compartment 2 is already called 5, so this rename fails, and a failed rename must not
    // repaint: the count stays at the two that succeeded.
    EXPECT_FALSE(doc.RenamePod("4", "2", "6", "4"));
    EXPECT_EQ(window.Redraws, 2);
}

} // namespace
