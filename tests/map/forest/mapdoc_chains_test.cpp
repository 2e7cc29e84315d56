// Element chains of a forest map document: what each chain takes, the selection, the bulk
// retypes and deletions with their undo groups, and clipping at a rectangle.
#include "core/feedback.h"
#include "map/cadastre/cadmaps.h"
#include "tests/map/forest/mapdocfixture.h"
#include "tests/map/forest/mapdump.h"

namespace qm {
namespace {

using namespace doctest;

class MapChains : public DocWorld {
public:
    template <class T> static int ChainLength(const T* head) {
        int n = 0;
        for (; head; head = head->Next)
            ++n;
        return n;
    }
};

TEST_F(MapChains, DuplicatesAndTypesOutsideTheTablesAreRefused) {
    struct tcase {
        const char* name;
        float dx, dy;
        int kept; // elements in the chain afterwards
    };
    const tcase signs[] = {{"0.3 apart", 0.3f, 0.3f, 1}, {"0.5 across", 0.5f, 0, 2}, {"0.5 up", 0, 0.5f, 2}};
    for (const tcase& k : signs) {
        SCOPED_TRACE(k.name);
        doc = std::make_unique<tafile>(nullptr);
        AddUz(100, 100);
        AddUz(100 + k.dx, 100 + k.dy);
        EXPECT_EQ(ChainLength(doc->UzChains[7]), k.kept);
    }
    tuz beyond(7);
    EXPECT_FALSE(doc->InsertUz(&beyond, 1511));

    AddDrob("1", "2", 50, 50);
    EXPECT_EQ(AddDrob("1", "2", 50.4f, 50.4f), nullptr);
    EXPECT_NE(AddDrob("1", "3", 50, 50), nullptr); // another denominator
    tdrob eleven(3);
    EXPECT_FALSE(doc->InsertDrob(&eleven, 11));
    EXPECT_EQ(ChainLength(doc->DrobChains[3]), 2);

    AddPhoto(1, 10, 10);
    EXPECT_EQ(AddPhoto(2, 10.05f, 10.05f), nullptr);
    EXPECT_NE(AddPhoto(3, 10.1f, 10), nullptr);
    EXPECT_EQ(AddPhoto(4, 0, 0, 11), nullptr);

    ttext text(5);
    EXPECT_FALSE(doc->InsertText(&text, 251));
    EXPECT_EQ(doc->Holds(&text), false);
}

TEST_F(MapChains, APhotoNumberIsFoundInAnyKind) {
    AddPhoto(8, 0, 0, 0);
    tphoto* last = AddPhoto(8, 5, 5, 6);
    tphoto* photo = nullptr;
    ASSERT_TRUE(doc->FindPhoto(8, photo));
    EXPECT_EQ(photo, last); // the last match in kind order
    doc->UnlinkPhoto(last);
    EXPECT_EQ(last->Tree, nullptr);
    ASSERT_TRUE(doc->FindPhoto(8, photo));
    EXPECT_EQ(photo->Kind, 0);
    delete last;
}

TEST_F(MapChains, WhatTheSelectionOperationsReach) {
    tcontour* pod = AddSquarePod("1", "1", 0, 0);
    tline* line = AddLine({{500, 500}, {600, 600}});
    tuz* sign = AddUz(300, 300);
    ttext* text = AddText("T", 400, 400);
    tdrob* fraction = AddDrob("1", "2", 50, 50);
    tphoto* photo = AddPhoto(1, 10, 10);
    totdel* otdel = Otdel("1");

    // AnySelected counts lines, signs, texts and contours only.
    for (tmapobject* counted : std::initializer_list<tmapobject*>{pod, line, sign, text}) {
        counted->Selected = 1;
        EXPECT_TRUE(doc->AnySelected());
        counted->Selected = 0;
    }
    for (tmapobject* ignored : std::initializer_list<tmapobject*>{fraction, photo, otdel})
        ignored->Selected = 1;
    EXPECT_FALSE(doc->AnySelected());

    doc->SetSelection(false); // fraction labels and photo points keep their flags
    EXPECT_EQ(otdel->Selected, 0);
    EXPECT_EQ(fraction->Selected, 1);
    EXPECT_EQ(photo->Selected, 1);
    doc->InvertSelection(); // flips fraction labels, not compartments or photo points
    EXPECT_EQ(fraction->Selected, 0);
    EXPECT_EQ(otdel->Selected, 0);
    EXPECT_EQ(photo->Selected, 1);
    EXPECT_EQ(pod->Selected + line->Selected + sign->Selected + text->Selected, 4);
    doc->SelectAll();
    EXPECT_EQ(otdel->Selected, 1);
}

TEST_F(MapChains, BulkEditsFileOneGroupOrNone) {
    AddLine({{0, 0}, {10, 10}}, 2);
    AddLine({{0, 10}, {10, 20}}, 2);
    AddUz(100, 100, 7);
    AddUz(200, 200, 7);
    AddUz(100.2f, 100.2f, 9); // type 9 already has a sign where the first one stands
    AddText("T", 0, 0, 5);

    doc->ChangeLineType(2, 2, nullptr);
    doc->ChangeLineType(40, 3, nullptr);
    doc->ChangeTextType(5, 251, nullptr); // no chain takes that type
    doc->DeleteFreeLinesOfType(40, nullptr);
    doc->DeleteSelected();
    EXPECT_EQ(doc->Undo->Count(), 0);
    EXPECT_EQ(ChainLength(doc->TextChains[5]), 1);

    doc->ChangeUzType(7, 9, nullptr);
    ASSERT_EQ(doc->Undo->Count(), 1);
    EXPECT_EQ(ChainLength(doc->UzChains[7]), 1); // the refused sign keeps its type and chain
    EXPECT_EQ(doc->UzChains[7]->X, 100);
    EXPECT_EQ(ChainLength(doc->UzChains[9]), 2);
    const auto* group = static_cast<const tundogroup*>(doc->Undo->ActionAt(0));
    EXPECT_EQ(group->Members().Count(), 1);

    // With the caller's group the records go there and nothing is filed.
    tundogroup mine(4);
    doc->ChangeLineType(2, 3, &mine);
    doc->DeleteTextsOfType(5, &mine);
    EXPECT_EQ(mine.Members().Count(), 3);
    EXPECT_EQ(doc->Undo->Count(), 1);
    EXPECT_EQ(ChainLength(doc->LineChains[3].Head), 2);
    EXPECT_EQ(doc->TextChains[5], nullptr);
    mine.Undo();
    EXPECT_EQ(ChainLength(doc->LineChains[2].Head), 2);
    EXPECT_EQ(ChainLength(doc->TextChains[5]), 1);
}

TEST_F(MapChains, DeleteSelectedKeepsWhatContoursStillUse) {
    tcontour* pod = AddSquarePod("1", "1", 0, 0);
    tline* used = pod->Lines->Line;
    tdrob* fraction = AddDrob("1", "2", 500, 500);
    used->Selected = 1;
    fraction->Selected = 1;
    doc->DeleteSelected();
    EXPECT_TRUE(doc->Holds(used));
    EXPECT_EQ(used->Selected, 0);
    EXPECT_TRUE(doc->Holds(fraction)); // fraction labels are not deleted with the selection
    EXPECT_EQ(fraction->Selected, 1);
    EXPECT_EQ(doc->Undo->Count(), 0);

    // A selected compartment goes as one recorded element, and the document forgets it.
    totdel* otdel = Otdel("1");
    otdel->Selected = 1;
    doc->CurOtdel = otdel;
    doc->CurPod = pod;
    doc->FoundElement = pod;
    doc->DeleteSelected();
    EXPECT_EQ(doc->Otdels->Count(), 0);
    EXPECT_EQ(doc->CurOtdel, nullptr);
    EXPECT_EQ(doc->CurPod, nullptr);
    EXPECT_EQ(doc->FoundElement, nullptr);
    EXPECT_EQ(used->Contours, nullptr); // its line no longer names the contour
    doc->Undo->Undo();
    EXPECT_EQ(doc->Otdels->Count(), 1);
    EXPECT_TRUE(used->HasContour(pod));
}

TEST_F(MapChains, ClippingCutsLinesAndDeletesOneSide) {
    // Within the rectangle (100, 0)-(300, 300): a line across its left edge, a line of type
    // 0, a sub-compartment, a sign, a text and a fraction label; outside it a sign.
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "inside" : "outside");
        doc = std::make_unique<tafile>(nullptr);
        tline* across = AddLine({{0, 50}, {200, 50}});
        tline* zero = AddLine({{150, 150}, {500, 500}}, 0);
        tcontour* pod = AddSquarePod("1", "1", 120, 120, 40);
        AddUz(150, 150);
        AddUz(500, 500);
        AddText("T", 130, 130);
        AddDrob("1", "2", 170, 170);
        doc->CurPod = pod;
        doc->CurOtdel = Otdel("1");
        doc->FoundElement = pod;
        doc->FoundUz = doc->UzChains[7]->Next; // the sign inside
        doc->Undo->Add(new tundogroup(1));
        tfeedback progress;
        doc->ClipToRect({100, 0, 300, 300}, inside, &progress);

        EXPECT_EQ(progress.GetMax(), 2 * 3);
        EXPECT_EQ(doc->Undo->Count(), 0); // nothing of it can be undone
        EXPECT_FALSE(doc->Saved);
        EXPECT_NE(test::DumpLine(*zero).find(" at (150,150) (500,500) "), std::string::npos); // never cut
        EXPECT_EQ(ChainLength(doc->LineChains[2].Head), inside ? 1 : 2);
        EXPECT_EQ(ChainLength(doc->UzChains[7]), 1);
        if (inside) {
            ASSERT_TRUE(doc->Holds(across));
            EXPECT_NE(test::DumpLine(*across).find(" at (0,50) (100,50) "), std::string::npos);
            EXPECT_EQ(doc->UzChains[7]->X, 500);
            EXPECT_EQ(doc->Otdels->Count(), 0);
            EXPECT_EQ(doc->CurPod, nullptr);
            EXPECT_EQ(doc->CurOtdel, nullptr);
            EXPECT_EQ(doc->FoundElement, nullptr);
            EXPECT_EQ(doc->FoundUz, nullptr);
            EXPECT_EQ(doc->TextChains[5], nullptr);
            EXPECT_EQ(doc->DrobChains[3], nullptr);
        } else {
            // The part before the edge went with the line; the part inside stays.
            bool kept = false;
            for (const tline* l = doc->LineChains[2].Head; l; l = l->Next)
                kept = kept || test::DumpLine(*l).find(" at (100,50) (200,50) ") != std::string::npos;
            EXPECT_TRUE(kept);
            EXPECT_EQ(doc->UzChains[7]->X, 150);
            EXPECT_EQ(doc->CurPod, pod);
            EXPECT_EQ(ChainLength(doc->TextChains[5]), 1);
            EXPECT_EQ(ChainLength(doc->DrobChains[3]), 1);
        }
    }
}

TEST_F(MapChains, AContourThatLeavesTheDocumentIsNoOnesHole) {
    // Sub-compartment 1/1 with the cut-out 2/1 inside it, listed as its hole as the
    // cadastral fills list them.
    InitCadMaps();
    CadMaps().Item(0)->Active = 1;
    auto rings = [](tcontour& contour) {
        tcollection* list = nullptr;
        if (!contour.GetPolygons(list)) return 0;
        const int n = list->Count();
        delete list;
        return n;
    };
    auto build = [&](tcontour*& outer, tcontour*& hole) {
        doc = std::make_unique<tafile>(nullptr);
        outer = AddSquarePod("1", "1", 0, 0, 100);
        hole = AddSquarePod("2", "1", 40, 40, 20);
        NewPodLink(hole->CutLink);
        hole->CutLink->OtdelNo = "1";
        hole->CutLink->PodName = "1";
        doc->RebuildInnerPods();
        ASSERT_EQ(rings(*outer), 2);
    };
    tcontour *outer = nullptr, *hole = nullptr;

    // Deleted with the selection, brought back by undo, deleted again and freed with the
    // history (as clipping clears it).
    build(outer, hole);
    hole->Selected = 1;
    doc->DeleteSelected();
    EXPECT_EQ(rings(*outer), 1);
    doc->Undo->Undo();
    EXPECT_EQ(rings(*outer), 2);
    doc->Undo->Redo();
    doc->Undo->Clear();
    EXPECT_EQ(rings(*outer), 1);

    // Its compartment taken out and freed by the caller.
    build(outer, hole);
    doc->DeleteOtdel("2").reset();
    EXPECT_EQ(rings(*outer), 1);

    // The enclosing one deleted while its hole's compartment goes for good: back from the
    // undo history it lists no freed hole.
    build(outer, hole);
    outer->Selected = 1;
    doc->DeleteSelected();
    doc->DeleteOtdel("2").reset();
    doc->Undo->Undo();
    ASSERT_TRUE(doc->Holds(outer));
    EXPECT_EQ(rings(*outer), 1);
    CadMaps().FreeAll();
}

TEST_F(MapChains, ContoursGoOnlyIntoCompartmentsOfTheDocument) {
    tcontour* pod = AddSquarePod("1", "1", 0, 0);
    ASSERT_TRUE(doc->RemoveElement(pod));
    EXPECT_FALSE(pod->Lines->Line->HasContour(pod));
    totdel* otdel = Otdel("1");
    ASSERT_TRUE(doc->RemoveElement(otdel));
    EXPECT_FALSE(doc->InsertElement(pod)); // its compartment is no longer the document's
    EXPECT_TRUE(doc->InsertElement(otdel));
    EXPECT_TRUE(doc->InsertElement(pod));
    EXPECT_TRUE(pod->Lines->Line->HasContour(pod));
    EXPECT_EQ(otdel->Pods, pod);

    tphoto* photo = AddPhoto(1, 0, 0);
    EXPECT_FALSE(doc->RemoveElement(photo)); // photo points are not removed this way
    EXPECT_TRUE(doc->Holds(photo));
}

} // namespace
} // namespace qm
