// What a cadastral map read again keeps of the earlier map added to it: the fixture's map
// stands for the file just read, and elements added after it for the earlier map.
#include "tests/map/cadastre/cadfixture.h"

#include "map/cadastre/cadmerge.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qm::test {
namespace {

using CadMerge = CadWorld;

TEST_F(CadMerge, TheMapJustReadTakesThePlaceOfWhatItHoldsAndKeepsTheRest) {
    Build(false);
    tline* const regulation = doc->LineChains[RegulationLine];
    ASSERT_NE(regulation, nullptr);
    const tcadheld fresh = HeldElements(*doc);

    // The earlier map: parcel 2 as it was, drawn by lines of its own the same as the new ones.
    tline* oldRest = AddLine(ParcelLine, {{300, 300}, {500, 300}, {500, 100}, {300, 100}});
    tline* oldShared = AddLine(ParcelLine, {{300, 300}, {300, 100}});
    AddContour(1, Parcel2, 400, 200, {{oldRest, false}, {oldShared, true}});
    // A parcel the new file leaves out, with a side the same as the new shared line but run the
    // other way and of another type, and a side of its own.
    tline* theirs = AddLine(OldLine, {{300, 300}, {300, 100}});
    tline* own = AddLine(ParcelLine, {{300, 100}, {250, 200}, {300, 300}});
    tcontour* left = AddContour(1, 12034700, 280, 200, {{theirs, true}, {own, true}});
    // A parcel's other floor is another contour.
    tline* floor = AddLine(ParcelLine, {{150, 150}, {200, 150}, {200, 200}, {150, 150}});
    tcontour* upper = AddContour(1, Parcel1, 170, 170, {{floor, true}});
    upper->Layer = 3;
    // Lines no contour uses: the regulation line again, and on its place one of another type.
    AddLine(RegulationLine, {{1000, 500}, {0, 500}});
    tline* fence = AddLine(OldLine, {{0, 500}, {1000, 500}});
    // The new text again, and one the new file does not have.
    for (const char* content : {"AB", "CD"}) {
        ttext* t = nullptr;
        NewText(t, TextType);
        t->Text = content;
        t->X = 600.001f;
        t->Y = 800;
        doc->InsertText(t, TextType);
    }

    const tcaddropped dropped = DropReplacedEarlier(*doc, fresh);
    EXPECT_EQ(dropped.Contours, 1);
    EXPECT_EQ(dropped.Lines, 4) << "parcel 2's two, the side the kept parcel now shares, the regulation line";
    EXPECT_EQ(dropped.Texts, 1);

    // Group 1: the new parcels and building, the left-out parcel and the other floor.
    tcadgroup& group = *doc->CurZeml->Group(1);
    ASSERT_EQ(group.Members->Count(), 5);
    tcontour* found = nullptr;
    ASSERT_TRUE(group.FindByNumber(std::to_string(Parcel2), 0, found));
    EXPECT_EQ(found, parcel2);
    for (int32_t i = 0; i < group.Members->Count(); ++i)
        EXPECT_EQ(GroupPosition(*group.Members->Member(i)), i);

    // The left-out parcel is drawn by the new shared line, turned, and measures as before.
    ASSERT_NE(left->Lines, nullptr);
    EXPECT_EQ(left->Lines->Line, shared);
    EXPECT_EQ(left->Lines->Forward, 0);
    EXPECT_TRUE(shared->HasContour(left));
    EXPECT_TRUE(shared->HasContour(parcel1));
    EXPECT_TRUE(shared->HasContour(parcel2));
    ASSERT_TRUE(left->CalcArea());
    EXPECT_NEAR(left->GrossArea, 5000, 0.01);

    // Lines: the six new ones, the left-out parcel's own side, the other floor's, the fence.
    EXPECT_EQ(doc->CountLines(), 9);
    bool fenceKept = false, ownKept = false;
    for (tline* line = doc->LineChains[OldLine]; line; line = line->Next)
        fenceKept = fenceKept || line == fence;
    for (tline* line = doc->LineChains[ParcelLine]; line; line = line->Next)
        ownKept = ownKept || line == own;
    EXPECT_TRUE(fenceKept);
    EXPECT_TRUE(ownKept);
    EXPECT_EQ(doc->LineChains[RegulationLine], regulation);
    EXPECT_EQ(regulation->Next, nullptr);

    // Texts: the new "AB" and the earlier "CD".
    std::vector<std::string> texts;
    for (ttext* t = doc->TextChains[TextType]; t; t = t->Next)
        texts.push_back(t->Text);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"AB", "CD"}));
    EXPECT_EQ(doc->CountTexts(), 2);
}

} // namespace
} // namespace qm::test
