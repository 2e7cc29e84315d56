/*
 * Checks the searches of a cadastral document: the nearest sign, text, survey point or contour,
 * the contour around a point, contours by number, and the marking of contours from table rows.
 * Most tests call Build() first and then compare the result of a search with the objects it made,
 * such as parcel1, parcel2 and building. Searches by number and marking from rows also involve the
 * document's FoundContour, which the tests watch along with the row position of the table. The
 * last test does without Build() and makes its own forest document with a hand-linked chain.
 */
#include "tests/map/cadastre/cadfixture.h"

#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/forest/cadselect.h"
#include "map/stringgrid.h"
#include "platform/dataset/datasettable.h"
#include "tests/support/dataset_fixtures.h"
#include "tests/support/memgrid.h"

#include <cmath>
#include <map>
#include <random>

namespace qm::test {
namespace {

using CadSearch = CadWorld;

TEST_F(CadSearch, TextsHoldingThePointWinOverNearerSigns) {
    Build();
    // From (600, 800) the sign is 4 + 3 = 7 away. From (604, 802) it is 1 away, yet the text is
    // chosen there, because a point inside its box counts as distance 0.
    sign->SetPos(604, 803);
    tuz* s = nullptr;
    float d = 0;
    ASSERT_TRUE(doc->NearestSign(s, d, 600, 800));
    EXPECT_EQ(s, sign);
    EXPECT_FLOAT_EQ(d, 7) << "|dx| + |dy|";
    ttext* t = nullptr;
    ASSERT_TRUE(doc->NearestText(t, d, 604, 802));
    EXPECT_EQ(d, 0) << "inside the box of AB";
    tmapobject* element = nullptr;
    ASSERT_TRUE(doc->NearestElement(*canvas, element, d, 604, 802));
    EXPECT_EQ(element, text);
    // Outside every text box the sign at one unit is nearest.
    ASSERT_TRUE(doc->NearestElement(*canvas, element, d, 604, 804.5f));
    EXPECT_EQ(element, sign);
    // A text on another layer is not found.
    text->Layer = 3;
    // The same point lay inside the box a moment ago, so it is the layer alone that now rules the
    // text out.
    EXPECT_FALSE(TextBoxContains(*text, 604, 802));
    EXPECT_FALSE(doc->NearestText(t, d, 604, 802));
}

// Compares the document's search with a plain loop over the same points. The seed is fixed, so a
// failing query comes back on the next run.
TEST_F(CadSearch, TheNearestSurveyPointAgreesWithAFullScan) {
    Build();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    std::vector<tpnt*> all{point1, point2};
    for (int i = 0; i < 300; ++i) {
        const int kind = i % 5 == 0 ? 26 : 6;
        all.push_back(AddPoint(kind, coordinate(random), coordinate(random), std::to_string(i + 10), 0));
    }
    all.back()->Layer = 3; // not findable
    for (int q = 0; q < 50; ++q) {
        const float x = float(coordinate(random)), y = float(coordinate(random));
        tpnt* expected = nullptr;
        double best = 1e30;
        for (tpnt* p : all) {
            const double d = std::hypot(p->X - x, p->Y - y);
            // The scan has to apply the same layer rule as the search; otherwise it could expect
            // the last point, which was moved to layer 3.
            if (p->Layer == Nom().CurrentLayer && d < best) {
                best = d;
                expected = p;
            }
        }
        tpnt* found = nullptr;
        float distance = 0;
        ASSERT_TRUE(doc->NearestPoint(found, distance, x, y));
        EXPECT_EQ(found, expected) << x << " " << y;
        // The scan works in double and the search returns a float, hence the tolerance.
        EXPECT_NEAR(distance, best, 1e-3);
    }
}

TEST_F(CadSearch, ContoursArePickedByLabelAndByThePointTheyHold) {
    Build();
    tcontour* c = nullptr;
    float d = 0;
    const tsinglerect all{0, 0, 1000, 1000};
    ASSERT_TRUE(doc->NearestContour(all, c, d, 390, 200));
    EXPECT_EQ(c, parcel2);
    EXPECT_FLOAT_EQ(d, 10);
    // 0xFFF1 clears bits 1, 2 and 3 of the level mask; the full mask is put back below so that the
    // remaining searches run with the usual levels.
    Nom().CadLevels = 0xFFF1; // no labels of buildings, parcels or districts
    EXPECT_FALSE(doc->NearestContour(all, c, d, 390, 200)) << "group 1 is not searched on layer 127";
    Nom().CadLevels = 0xFFFF;

    struct row {
        float x, y;
        tcontour* expected;
    };
    // With y at 200, x = 290 gives parcel1 and x = 310 gives parcel2, while x = 300 between them
    // gives neither. The last row lies away from all three contours.
    for (const row& r : {row{120, 250, parcel1}, row{290, 200, parcel1}, row{310, 200, parcel2}, row{480, 120, parcel2},
                         row{175, 180, building}, row{300, 200, nullptr}, row{700, 400, nullptr}}) {
        int32_t group = 1;
        tcontour* found = nullptr;
        const bool ok = doc->ContourAtPointAll(found, group, r.x, r.y);
        // A failed search is turned into nullptr, so one comparison covers both the hits and the
        // misses.
        EXPECT_EQ(ok ? found : nullptr, r.expected) << r.x << " " << r.y;
        if (ok) {
            EXPECT_EQ(doc->FoundGroup, 1);
        }
    }
    tline* line = nullptr;
    int32_t group = 1;
    // The box limits which lines are looked at: the same point (120, 250) gave parcel1 in the
    // search over everything.
    EXPECT_FALSE(doc->ContourAtPoint({600, 600, 900, 900}, c, line, group, 120, 250)) << "no area line in the box";
}

using test::tmemgrid;

TEST_F(CadSearch, ContoursAreFoundByNumberShownAndListed) {
    Build();
    ASSERT_TRUE(doc->FindContourCached(1, "12034600", 0));
    EXPECT_EQ(doc->FoundContour, parcel2);
    EXPECT_FALSE(doc->FindContourCached(1, "12034600", 2)) << "no separate object 2";
    // 65536 would become 0 if cut to 16 bits, and object 0 of this number was found above, so the
    // number must be refused before it is narrowed.
    EXPECT_FALSE(doc->FindContourCached(1, "12034600", 65536)) << "no object number beyond what a contour holds";
    EXPECT_EQ(doc->FoundContour, nullptr);
    EXPECT_TRUE(doc->ShowContour(1, true, 0, Parcel1));
    EXPECT_FALSE(doc->ShowContour(1, true, 0, 99000000));
    // The failed call added no entry, so the window is told only about contours that were found.
    EXPECT_EQ(window.shown, std::vector<bool>{true});

    tmemgrid grid;
    doc->FillContourGrid(1, grid, true, 0, Parcel1);
    EXPECT_EQ(grid.cols, 4);
    EXPECT_EQ(grid.Cell(0, 0), W1251("№ по ред"));
    EXPECT_EQ(grid.Cell(2, 0), "      X");
    // One heading row and four vertices make five rows.
    EXPECT_EQ(grid.rows, 5) << "four corners";
    EXPECT_EQ(window.shown, (std::vector<bool>{true, false})) << "listed and shown, not selected";
    tmemgrid none;
    none.SetCell(0, 1, "old");
    doc->FillContourGrid(1, none, true, 0, 99000000);
    // A contour that is not found leaves the heading and one row, whose old text is wiped.
    EXPECT_EQ(none.rows, 2);
    EXPECT_EQ(none.Cell(0, 1), "");
}

TEST_F(CadSearch, RowsOfADataSetSelectTheirParcels) {
    Build();
    // The rows mix the dotted and the plain form of a number. Three of them match parcel1, parcel2
    // and the building; "99.1" and "1e300" match nothing and must be passed over without ending
    // the run.
    MakeDbf(dir.path / "FOUND.DBF", {{"ID", 'C', 20, 0}},
            {{std::string("12.345")},
             {std::string("12034600")},
             {std::string("99.1")},
             {std::string("12.345.1")},
             {std::string("1e300")}});
    ttable rows("found");
    rows.SetDatabaseName(dir.Folder());
    rows.SetTableName("FOUND");
    ASSERT_TRUE(rows.Open().ok());
    // A row in the middle is chosen so that a cursor left at the first or last row would be
    // noticed.
    rows.MoveToRecNo(2);
    doc->FoundContour = building;
    MarkCadObjectsFromDataSet(*doc, rows, 1, -1);
    EXPECT_EQ(parcel1->Selected + parcel2->Selected + building->Selected, 3);
    EXPECT_EQ(rows.RecNo(), 2) << "the grid keeps its row";
    EXPECT_EQ(doc->FoundContour, building) << "the remembered contour is kept";
    // With -1 for the selection parcel1 keeps the 1 from the call before, and only the upper scale
    // limit changes to 5.
    MarkCadObjectsFromDataSet(*doc, rows, -1, 5);
    EXPECT_EQ(parcel1->Selected, 1);
    EXPECT_EQ(parcel1->ScaleRange.High, 5);
    MarkCadObjectsFromDataSet(*doc, rows, 0, -1);
    EXPECT_EQ(parcel1->Selected + parcel2->Selected + building->Selected, 0);
}

// One row naming a sub-compartment selects its parts as long as they follow one another in the
// chain. Marking stops at the first other name, so the "а" behind "б" stays unselected.
TEST_F(CadSearch, RowsOfAQuerySelectWholeSubCompartments) {
    MakeDbf(dir.path / "PODS.DBF", {{"OTDEL", 'C', 5, 0}, {"POD", 'C', 8, 0}}, {{std::string("   12"), W1251("а")}});
    ttable rows("pods");
    rows.SetDatabaseName(dir.Folder());
    rows.SetTableName("PODS");
    ASSERT_TRUE(rows.Open().ok());
    tafile forest(nullptr);
    totdel* otdel = forest.NewOtdel("12");
    ASSERT_NE(otdel, nullptr);
    // The chain as a reader may leave it: three parts of "а", then "б", then a fourth "а".
    std::vector<tcontour*> chain;
    for (const char* name : {"а", "а", "а", "б", "а"}) {
        auto* c = new tcontour;
        c->Name = Utf8ToMik(name);
        // The number is copied from the compartment and not written as "12", so both hold it in
        // the same form.
        c->OtdelNo = otdel->Number;
        c->Owner = otdel;
        if (!chain.empty()) chain.back()->Next = c;
        chain.push_back(c);
    }
    otdel->Pods = chain.front();
    MarkPodsFromQuery(forest, rows, 1);
    std::vector<int> selected;
    for (tcontour* c : chain)
        selected.push_back(c->Selected);
    EXPECT_EQ(selected, (std::vector<int>{1, 1, 1, 0, 0}));
    MarkPodsFromQuery(forest, rows, 0);
    EXPECT_EQ(chain[0]->Selected + chain[1]->Selected + chain[2]->Selected, 0);
}

} // namespace
} // namespace qm::test
