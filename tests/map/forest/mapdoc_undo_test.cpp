// Undo records of map edits: every edit kind undone and redone restores the document
// exactly, ownership follows InDoc (freeing the history frees only what it owns), and an
// element that its chain refuses on the way back stays owned by someone.
#include "map/forest/mapundo.h"

#include "tests/map/forest/mapdocfixture.h"
#include "tests/map/forest/mapdump.h"

#include <functional>

namespace qm {
namespace {

using doctest::DocWorld;

class MapUndo : public DocWorld {
public:
    // Two compartments with three sub-compartments, a free line, signs, texts, fraction
    // labels and a photo point.
    void Build() {
        a = AddSquarePod("1", "1", 0, 0);
        b = AddSquarePod("1", "2", 100, 0);
        c = AddSquarePod("2", "1", 0, 100);
        free = AddLine({{300, 300}, {400, 300}, {400, 400}}, 4);
        sign = AddUz(50, 50);
        AddUz(150, 50, 9);
        text = AddText("A", 20, 20);
        AddText("B", 120, 20, 3);
        fraction = AddDrob("3", "4", 60, 160);
        AddPhoto(11, 500, 500);
    }
    void File(tundoaction* record) { doc->Undo->Add(record); }

    tcontour *a = nullptr, *b = nullptr, *c = nullptr;
    tline* free = nullptr;
    tuz* sign = nullptr;
    ttext* text = nullptr;
    tdrob* fraction = nullptr;
    ttext* own = nullptr;
};

TEST_F(MapUndo, EveryEditKindIsUndoneAndRedoneExactly) {
    struct tcase {
        const char* name;
        std::function<void(MapUndo&)> edit;
        std::function<void(MapUndo&)> setup = nullptr; // the state before the edit
    };
    const tcase cases[] = {
        {"sign added",
         [](MapUndo& t) {
             auto* s = new tuz(7);
             s->SetPos(700, 700);
             ASSERT_TRUE(t.doc->InsertUz(s, 7));
             t.File(new tundouzadd(t.doc.get(), s));
         }},
        {"sign deleted",
         [](MapUndo& t) {
             t.doc->UnlinkUz(t.sign);
             t.File(new tundouzdel(t.doc.get(), t.sign));
         }},
        {"sign moved",
         [](MapUndo& t) {
             t.sign->SetPos(55, 66);
             t.File(new tundouzmove(t.doc.get(), t.sign, 50, 50));
         }},
        {"sign rotated",
         [](MapUndo& t) {
             t.sign->Angle = 1;
             t.File(new tundouzangle(t.doc.get(), t.sign, 0));
         }},
        {"sign edited and retyped",
         [](MapUndo& t) {
             t.File(new tundouzedit(t.doc.get(), t.sign));
             t.sign->SetPos(51, 52);
             t.sign->Angle = 2;
             t.doc->UnlinkUz(t.sign);
             ASSERT_TRUE(t.doc->InsertUz(t.sign, 8));
         }},
        {"text added",
         [](MapUndo& t) {
             auto* x = new ttext(5);
             x->Text = "C";
             ASSERT_TRUE(t.doc->InsertText(x, 5));
             t.File(new tundotextadd(t.doc.get(), x));
         }},
        {"text moved",
         [](MapUndo& t) {
             t.text->SetPos(25, 26);
             t.File(new tundotextmove(t.doc.get(), t.text, 20, 20));
         }},
        {"text rotated",
         [](MapUndo& t) {
             t.text->Angle = 0.5f;
             t.File(new tundotextangle(t.doc.get(), t.text, 0));
         }},
        {"text edited and retyped",
         [](MapUndo& t) {
             t.File(new tundotextedit(t.doc.get(), t.text));
             t.text->Text = "AA";
             t.text->Spacing = 1;
             t.text->Style = 7;
             t.text->Angle = 0.25f;
             t.text->SetPos(30, 30);
             t.doc->UnlinkText(t.text);
             ASSERT_TRUE(t.doc->InsertText(t.text, 3));
         }},
        {"own-style text retyped",
         [](MapUndo& t) {
             t.File(new tundotextedit(t.doc.get(), t.own));
             t.doc->UnlinkText(t.own);
             ASSERT_TRUE(t.doc->InsertText(t.own, 5));
         },
         [](MapUndo& t) {
             t.own = new ttext(0);
             t.own->Text = "own";
             ASSERT_TRUE(t.doc->InsertText(t.own, 0));
         }},
        {"line added",
         [](MapUndo& t) {
             auto* l = new tline(t.doc->Points.get(), 6);
             l->Number = 99;
             l->First = t.doc->Points->AddPoint(0, 500);
             l->Last = t.doc->Points->AddPoint(90, 500);
             l->CalcBounds();
             t.doc->InsertLine(l, 6);
             t.File(new tundolineadd(t.doc.get(), l));
         }},
        {"line range replaced",
         [](MapUndo& t) {
             const int32_t first = t.free->First, last = t.free->Last;
             t.free->AppendPoint(500, 400);
             t.File(new tundolinerange(t.doc.get(), t.free, first, last));
         }},
        {"line geometry replaced",
         [](MapUndo& t) {
             t.File(new tundolinepoints(t.doc.get(), t.free));
             t.free->PrependPoint(250, 300);
             t.free->PatternStart = 3;
         }},
        {"line edited and retyped",
         [](MapUndo& t) {
             t.File(new tundolineedit(t.doc.get(), t.free));
             t.free->Value = 4;
             t.free->Visible = 0;
             t.free->DoubleRoad = 1;
             t.doc->UnlinkLine(t.free);
             t.doc->InsertLine(t.free, 9);
         }},
        {"vertex moved",
         [](MapUndo& t) {
             const int32_t point = t.free->First + 1;
             t.doc->Points->MovePoint(point, 410, 290);
             t.File(new tundovertex(t.doc.get(), t.free, point, 400, 300));
         }},
        {"vertex snapped onto a corner of a sub-compartment",
         [](MapUndo& t) {
             t.doc->Points->MovePoint(t.free->First, 100, 100);
             t.File(new tundovertex(t.doc.get(), t.free, t.free->First, 300, 300));
         }},
        {"fraction added",
         [](MapUndo& t) {
             auto* f = new tdrob(3);
             f->Numerator = "5";
             f->SetPos(600, 600);
             ASSERT_TRUE(t.doc->InsertDrob(f, 3));
             t.File(new tundodrobadd(t.doc.get(), f));
         }},
        {"fraction moved",
         [](MapUndo& t) {
             t.fraction->SetPos(61, 161);
             t.File(new tundodrobmove(t.doc.get(), t.fraction, 60, 160));
         }},
        {"fraction edited and retyped",
         [](MapUndo& t) {
             t.File(new tundodrobedit(t.doc.get(), t.fraction));
             t.fraction->Numerator = "7";
             t.fraction->Denominator = "";
             t.fraction->SetPos(62, 162);
             t.doc->UnlinkDrob(t.fraction);
             ASSERT_TRUE(t.doc->InsertDrob(t.fraction, 2));
         }},
        {"sub-compartment deleted",
         [](MapUndo& t) {
             ASSERT_TRUE(t.doc->UnlinkPod(t.b, true));
             t.File(new tundodelete(t.doc.get(), t.b));
         }},
        {"compartment deleted",
         [](MapUndo& t) {
             totdel* otdel = t.Otdel("2");
             ASSERT_TRUE(t.doc->RemoveElement(otdel));
             t.File(new tundodelete(t.doc.get(), otdel));
         }},
        {"text deleted",
         [](MapUndo& t) {
             ASSERT_TRUE(t.doc->RemoveElement(t.text));
             t.File(new tundodelete(t.doc.get(), t.text));
         }},
        {"label point moved",
         [](MapUndo& t) {
             const float x = t.a->LabelX, y = t.a->LabelY;
             t.a->SetPos(5, 5);
             t.File(new tundoobjmove(t.doc.get(), t.a, x, y));
         }},
        {"sign turned as any element",
         [](MapUndo& t) {
             t.sign->SetAngle(1.5f);
             t.File(new tundoobjangle(t.doc.get(), t.sign, 0));
         }},
        {"line type changed", [](MapUndo& t) { t.doc->ChangeLineType(2, 5, nullptr); }},
        {"text type changed", [](MapUndo& t) { t.doc->ChangeTextType(5, 4, nullptr); }},
        {"sign type changed", [](MapUndo& t) { t.doc->ChangeUzType(7, 9, nullptr); }},
        {"free lines deleted", [](MapUndo& t) { t.doc->DeleteFreeLinesOfType(4, nullptr); }},
        {"texts deleted", [](MapUndo& t) { t.doc->DeleteTextsOfType(5, nullptr); }},
        {"signs deleted", [](MapUndo& t) { t.doc->DeleteUzOfType(7, nullptr); }},
        {"selection deleted", [](MapUndo& t) { t.doc->DeleteSelected(); },
         [](MapUndo& t) {
             t.Otdel("2")->Selected = 1;
             t.free->Selected = 1;
             t.sign->Selected = 1;
             t.text->Selected = 1;
         }},
        {"selected sub-compartment deleted with what lies in it", [](MapUndo& t) { t.doc->DeleteSelected(); },
         [](MapUndo& t) {
             t.b->Selected = 1;
             // What the deletion selects with it; the lines of neighbouring sub-compartments
             // stay and end deselected.
             t.doc->RecalcAll();
             for (auto& chain : t.doc->LineChains)
                 for (tline* l = chain.Head; l; l = l->Next)
                     if (l != t.b->Lines->Line) l->Selected = 0;
         }},
    };
    for (const tcase& k : cases) {
        SCOPED_TRACE(k.name);
        doc = std::make_unique<tafile>(nullptr);
        Build();
        if (k.setup) k.setup(*this);
        ASSERT_FALSE(HasFatalFailure());
        doc->Undo->Clear();
        const std::string before = test::DumpDocument(*doc);
        k.edit(*this);
        ASSERT_FALSE(HasFatalFailure());
        const std::string after = test::DumpDocument(*doc);
        EXPECT_NE(before, after);
        ASSERT_TRUE(doc->Undo->CanUndo());
        for (int round = 0; round < 2; ++round) {
            doc->Undo->Undo();
            EXPECT_EQ(test::DumpDocument(*doc), before);
            doc->Undo->Redo();
            EXPECT_EQ(test::DumpDocument(*doc), after);
        }
        EXPECT_FALSE(doc->Undo->Redo());
    }
}

TEST_F(MapUndo, AFreedHistoryFreesOnlyWhatItOwns) {
    // A sign whose addition was undone belongs to the record and goes with the history; a
    // sign whose deletion was undone belongs to the document again.
    Build();
    auto* added = new tuz(7);
    added->SetPos(700, 700);
    ASSERT_TRUE(doc->InsertUz(added, 7));
    auto* addRecord = new tundouzadd(doc.get(), added);
    doc->Undo->Add(addRecord);
    doc->UnlinkUz(sign);
    auto* delRecord = new tundouzdel(doc.get(), sign);
    doc->Undo->Add(delRecord);

    doc->Undo->Undo(); // the deleted sign returns
    doc->Undo->Undo(); // the added sign goes
    EXPECT_TRUE(delRecord->InDoc);
    EXPECT_FALSE(addRecord->InDoc);
    EXPECT_TRUE(doc->Holds(sign));
    EXPECT_FALSE(doc->Holds(added));
    doc->Undo->Clear(); // frees the added sign (checked by the sanitizer build), not the other
    EXPECT_TRUE(doc->Holds(sign));
    EXPECT_EQ(sign->X, 50);
}

// A record that owns a line frees it with a plain delete, a document frees its chains: the
// counts of live lines and of their link records come back to where they were either way.
TEST_F(MapUndo, LiveCountsFollowLinesHoweverTheyAreFreed) {
    const int32_t linesBefore = Engine().LineSerial;
    const int32_t linkLinksBefore = LinkCounts().LineLinks;
    const int32_t podLinksBefore = LinkCounts().PodLinks;
    Build();
    NewPodLink(c->CutLink);
    auto* road = new tline(doc->Points.get(), 6);
    road->First = doc->Points->AddPoint(0, 500);
    road->Last = doc->Points->AddPoint(90, 500);
    road->CalcBounds();
    NewLineLink(road->PodLink);
    doc->InsertLine(road, 6);
    auto* record = new tundolineadd(doc.get(), road);
    File(record);
    const int32_t lines = Engine().LineSerial;
    EXPECT_EQ(LinkCounts().LineLinks, linkLinksBefore + 1);

    doc->Undo->Undo(); // the road leaves the document for the record
    ASSERT_FALSE(record->InDoc);
    EXPECT_EQ(Engine().LineSerial, lines);
    doc->Undo->Clear();
    EXPECT_EQ(Engine().LineSerial, lines - 1);
    EXPECT_EQ(LinkCounts().LineLinks, linkLinksBefore);

    doc.reset();
    EXPECT_EQ(Engine().LineSerial, linesBefore);
    EXPECT_EQ(LinkCounts().PodLinks, podLinksBefore);
}

TEST_F(MapUndo, AnElementItsChainRefusesStaysWithTheRecord) {
    Build();
    auto* added = new tuz(7);
    added->SetPos(700, 700);
    ASSERT_TRUE(doc->InsertUz(added, 7));
    auto* record = new tundouzadd(doc.get(), added);
    doc->Undo->Add(record);
    doc->Undo->Undo();
    // Meanwhile another sign of the type took the place: redo cannot link the first again.
    ASSERT_NE(AddUz(700.2f, 700.3f), nullptr);
    doc->Undo->Redo();
    EXPECT_FALSE(record->InDoc);
    EXPECT_FALSE(doc->Holds(added));
    doc->Undo->Undo(); // nothing to take out: it is still the record's
    EXPECT_FALSE(record->InDoc);

    // The same for a deleted fraction label brought back next to its twin.
    doc->UnlinkDrob(fraction);
    auto* deleted = new tundodelete(doc.get(), fraction);
    doc->Undo->Add(deleted);
    ASSERT_NE(AddDrob("3", "4", 60.1f, 160.1f), nullptr);
    doc->Undo->Undo();
    EXPECT_FALSE(deleted->InDoc);
    EXPECT_FALSE(doc->Holds(fraction));
    doc.reset(); // the history frees both refused elements exactly once
}

TEST_F(MapUndo, ARetypeTheOldChainRefusesKeepsTheElementWhereItIs) {
    Build();
    auto* record = new tundouzedit(doc.get(), sign); // keeps type 7 at (50, 50)
    doc->UnlinkUz(sign);
    ASSERT_TRUE(doc->InsertUz(sign, 8));
    doc->Undo->Add(record);
    ASSERT_NE(AddUz(50.2f, 50.2f, 7), nullptr); // type 7 now has a sign at that place

    doc->Undo->Undo();
    EXPECT_EQ(sign->Type, 8);
    EXPECT_TRUE(doc->Holds(sign));
    EXPECT_TRUE(record->InDoc);
    doc->Undo->Redo();
    doc->Undo->Undo();
    EXPECT_EQ(sign->Type, 8);
    EXPECT_TRUE(doc->Holds(sign));

    // A compartment brought back after another of its number was made stays with its record.
    totdel* two = Otdel("2");
    doc->RemoveElement(two);
    auto* deleted = new tundodelete(doc.get(), two);
    doc->Undo->Add(deleted);
    ASSERT_NE(doc->NewOtdel("2"), nullptr);
    doc->Undo->Undo();
    EXPECT_FALSE(deleted->InDoc);
    EXPECT_EQ(doc->Otdels->Count(), 2);
}

TEST_F(MapUndo, TextRetypesRestoreTheStyleRecordEachWay) {
    Build();
    auto* mine = new ttext(0);
    mine->Text = "own";
    ASSERT_TRUE(doc->InsertText(mine, 0));
    ttextstyle* ownStyle = mine->StyleRec;
    doc->ChangeTextType(0, 5, nullptr);
    EXPECT_EQ(mine->StyleRec, static_cast<ttextstyle*>(&Nom().TextTypes[5]));
    for (int round = 0; round < 2; ++round) {
        doc->Undo->Undo();
        EXPECT_EQ(mine->Type, 0);
        EXPECT_EQ(mine->StyleRec, ownStyle);
        doc->Undo->Redo();
        EXPECT_EQ(mine->Type, 5);
        EXPECT_EQ(mine->StyleRec, static_cast<ttextstyle*>(&Nom().TextTypes[5]));
    }
}

TEST_F(MapUndo, AVertexMovedBackOntoAStoredPointMergesWithIt) {
    Build();
    const int32_t point = free->First;
    float x, y;
    doc->Points->GetPoint(point, x, y);
    doc->Points->MovePoint(point, 1000, 1000);
    doc->Undo->Add(new tundovertex(doc.get(), free, point, 100, 100)); // a corner of sub-compartment 2
    doc->Undo->Undo();
    EXPECT_EQ(free->FirstPoint(), (tsinglepoint{100, 100}));
    doc->Points->MovePoint(point, 120, 130); // the merged point moves the corner too
    const tline& ring = *b->Lines->Line;
    EXPECT_EQ(ring.Vertex(ring.First + 3), (tsinglepoint{120, 130}));
}

// The records repaint the element they change on the owner window and its back buffer.
TEST_F(MapUndo, UndoErasesAndRedrawsTheElementOnTheWindowAndItsBuffer) {
    doctest::RecordingWindow window(*canvas);
    doc = std::make_unique<tafile>(&window);
    Build();
    sign->SetPos(70, 70);
    doc->Undo->Add(new tundouzmove(doc.get(), sign, 50, 50));
    device.Calls.clear();
    doc->Undo->Undo();
    // Each stroke with the colour it was drawn in: erased at the new place, drawn at the old.
    auto strokes = [](const std::vector<std::string>& calls) {
        std::vector<std::string> out;
        std::string colour, from;
        for (const std::string& call : calls) {
            if (call.starts_with("PenColor ")) colour = call.substr(9);
            if (call.starts_with("MoveTo ")) from = call.substr(7);
            if (call.starts_with("LineTo ")) out.push_back(colour + ": " + from + " - " + call.substr(7));
        }
        return out;
    };
    const std::vector<std::string> expected = {"15790320: 65 935 - 75 925",
                                               std::to_string(doctest::UzColour) + ": 45 955 - 55 945"};
    EXPECT_EQ(strokes(device.Calls), expected);
    EXPECT_EQ(strokes(window.buffer.Calls), expected);
    EXPECT_EQ(canvas->Device, &device); // the canvas draws on the window again
}

} // namespace
} // namespace qm
