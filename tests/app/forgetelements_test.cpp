// Every path that takes elements off a map while the window holds them (its highlight, the
// lines picked for a contour): the window lets go before they are freed, and draws on its
// picture afterwards without them. The picture is a recording device, so every highlight
// drawn in XOR really reads the element.
#include "app/commands.h"
#include "core/engine.h"
#include "core/undo.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/mapundo.h"
#include "mapio/wholemap/docops.h"
#include "tests/app/editfixture.h"

#include <functional>

namespace qm::edittest {
namespace {

class ForgetTest : public EditWorld {
protected:
    void SetUp() override {
        EditWorld::SetUp();
        a = AddSquarePod("1", "a", 100, 100);
        b = AddSquarePod("1", "b", 300, 100);
        c = AddSquarePod("2", "c", 600, 600);
        one = Otdel("1");
        two = Otdel("2");
    }
    // What the window holds, each still a live element of the document, or nothing.
    void ExpectHoldsOnlyLiveElements() {
        if (tcontour* held = child->HighlightedContour()) {
            EXPECT_NE(Doc->OtdelOfPod(held), nullptr);
        }
        if (totdel* held = child->HighlightedOtdel()) {
            EXPECT_GE(Doc->OtdelIndex(held), 0);
        }
        for (int32_t i = 0; i < child->Edit().PickedCount(); ++i)
            EXPECT_TRUE(Doc->Holds(child->Edit().Picked(i)));
    }

    tcontour *a = nullptr, *b = nullptr, *c = nullptr;
    totdel *one = nullptr, *two = nullptr;
};

TEST_F(ForgetTest, WhatADeleteTakesOffTheMapIsNoLongerHighlightedNorDrawn) {
    struct tcase {
        const char* path;
        std::function<void()> hold;
        std::function<void()> take;
    };
    auto highlightA = [this] { child->HighlightContour(a); };
    auto highlightOne = [this] { child->HighlightOtdel(one); };
    const tcase cases[] = {
        {"sub-compartment deleted with its map contour (its form, the search results)", highlightA,
         [this] { DeletePodAreas(*Doc, "1", "a"); }},
        {"compartment deleted with its map contours (its form, the search results)", highlightOne,
         [this] { (void)Doc->DeleteOtdel("1"); }},
        {"compartment deleted while one of its sub-compartments is highlighted", [this] { child->HighlightContour(b); },
         [this] { (void)Doc->DeleteOtdel("1"); }},
        {"compartment renumbered, shown again, then deleted", highlightOne,
         [this] {
             ASSERT_TRUE(Doc->RenameOtdel("1", "5"));
             child->ShowOtdelPod("5", "", false);
             ASSERT_EQ(child->HighlightedOtdel(), one);
             (void)Doc->DeleteOtdel("5");
         }},
        {"deleted inside a contour", highlightA,
         [this] {
             tcontour* around = AddSquarePod("2", "z", 50, 50, 200);
             ASSERT_TRUE(DeleteByContour(*Doc, *around, true, nullptr).ok());
         }},
        {"deleted inside a rectangle", highlightA,
         [this] {
             Doc->ClipToRect({50, 50, 250, 250}, true, nullptr);
         }},
        {"selection deleted, then the undo history cleared", highlightA,
         [this] {
             a->Selected = 1;
             Doc->DeleteSelected();
             Doc->Undo->Clear();
         }},
        {"compartment deleted by the delete command, then the undo history cleared", highlightOne,
         [this] {
             answers.answers = {mrYes};
             tmapobject* element = one;
             ASSERT_TRUE(child->Edit().DeleteElement(element));
             Doc->Undo->Clear();
         }},
    };
    for (const tcase& k : cases) {
        SCOPED_TRACE(k.path);
        TearDown();
        SetUp();
        k.hold();
        const int redraws = host.redraws;
        k.take();
        EXPECT_EQ(child->HighlightedContour(), nullptr);
        EXPECT_EQ(child->HighlightedOtdel(), nullptr);
        EXPECT_GT(host.redraws, redraws) << "the highlight on the picture goes with a new drawing";
        // What drew the freed element in XOR before: another highlight, and a full drawing.
        child->HighlightOtdel(two);
        child->HighlightContour(c);
        EXPECT_TRUE(child->RenderFull());
        ExpectHoldsOnlyLiveElements();
        EXPECT_EQ(child->HighlightedContour(), c);
    }
}

// A line picked for a contour that an undo takes off the map (and the history then frees)
// leaves the picks; the full drawing draws the picks that remain.
TEST_F(ForgetTest, APickedLineThatAnUndoTakesOffLeavesThePicks) {
    tline* first = AddLine({{700, 100}, {800, 100}});
    tline* second = AddLine({{800, 100}, {800, 200}});
    Doc->Undo->Add(new tundolineadd(Doc, second));
    child->SetCommand(cmContourAddLine);
    child->Click(750, 100);
    child->Click(800, 150);
    ASSERT_EQ(child->Edit().PickedCount(), 2);
    ASSERT_TRUE(Doc->Undo->Undo());
    Doc->Undo->Clear();
    ASSERT_EQ(child->Edit().PickedCount(), 1);
    EXPECT_EQ(child->Edit().Picked(0), first);
    EXPECT_TRUE(child->RenderFull());
    ExpectHoldsOnlyLiveElements();
}

// The hint shown for a sub-compartment goes with it, before the pointer moves again.
TEST_F(ForgetTest, TheHintOfADeletedSubCompartmentGoes) {
    Engine().ShowHintPara = true;
    const tdevicepoint label = child->WorldCanvas().ToDevice(a->LabelX, a->LabelY);
    child->MouseMove(label.x, label.y);
    ASSERT_NE(host.hint.find("a"), std::string::npos) << host.hint;
    DeletePodAreas(*Doc, "1", "a");
    EXPECT_EQ(host.hint, "");
}

} // namespace
} // namespace qm::edittest
