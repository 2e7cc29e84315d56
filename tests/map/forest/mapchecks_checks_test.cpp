// The checks of a map against itself and its inventory, written into the map's error table.
#include "core/codepage.h"
#include "core/textutil.h"
#include "db/checks/errtable.h"
#include "db/forest/keys.h"
#include "db/tables/dbfcache.h"
#include "map/elements/contourgroup.h"
#include "map/forest/checkgeom.h"
#include "tests/map/forest/docfixture.h"
#include "tests/support/errtablerows.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qm;

namespace {

// Names the map in a temporary folder, where CheckMap's error table then lands. A test builds
// contours and inventory rows, calls Run and picks rows by code. Expected compartment numbers are
// padded to five places and sub-compartment names go through K, as the table returns them.
class Checks : public qm::test::DocFixture {
protected:
    Checks() {
        MakeDbfCache();
        doc.SetFileName(dir.Folder() + "forest.A");
    }
    // This body runs before dir and the base's document are destroyed, so the table cache is
    // released first.
    ~Checks() override { FreeDbfCache(); }

    // Runs every check and reads the error table back.
    std::vector<terrrec> Run() {
        doc.CheckMap(nullptr);
        Terrdbfile table;
        table.Init(doc.FileName);
        return test::ErrorRows(table);
    }
    static std::vector<terrrec> Code(const std::vector<terrrec>& rows, int32_t code) {
        std::vector<terrrec> out;
        for (const terrrec& r : rows)
            if (r.code == code) out.push_back(r);
        return out;
    }
    // A rectangle of one closed line.
    tcontour* Rect(std::string_view otdel, std::string_view pod, float l, float b, float r, float t) {
        return Pod(otdel, pod, {Line({{l, b}, {r, b}, {r, t}, {l, t}, {l, b}})});
    }
    // The key of a sub-compartment name as the error table reads it back.
    static std::string K(std::string_view name) { return RTrimSpaces(PodKeyOfMap(name)); }
    // Sets the link on the map's side only and leaves the inventory's OtdelOut and PodOut alone.
    // The sub-compartment named need not exist.
    static void CutFrom(tcontour* c, std::string_view otdel, std::string_view pod) {
        NewPodLink(c->CutLink);
        c->CutLink->OtdelNo = std::string(otdel);
        c->CutLink->PodName = std::string(pod);
    }

    test::TempDir dir;
};

TEST_F(Checks, ErrorTableNamedAfterTheMap) {
    Run();
    EXPECT_EQ(doc.ZemFile, "forest.A");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "forester.DBF"));
}

// The square 1/1 ends at x = 100, so 1/3, starting at 300, is wholly outside. 1/4 names
// compartment 2, which this map lacks, and its row still carries the number and name asked for.
TEST_F(Checks, CutOutsHeldByTheirSubCompartment) {
    Rect("1", "1", 0, 0, 100, 100);
    CutFrom(Rect("1", "2", 10, 10, 20, 20), "1", "1");  // inside: fine
    CutFrom(Rect("1", "3", 300, 0, 310, 10), "1", "1"); // outside: 117
    CutFrom(Rect("1", "4", 400, 0, 410, 10), "2", "1"); // no such sub-compartment: 118
    for (const auto& [otdel, pod] : {std::pair{"1", "1"}, {"1", "2"}, {"1", "3"}, {"1", "4"}})
        inventory.Row(otdel, pod);
    const std::vector<terrrec> rows = Run();
    const std::vector<terrrec> wrong = Code(rows, 117), missing = Code(rows, 118);
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_EQ(wrong[0].pod, K("3"));
    EXPECT_EQ(wrong[0].otdel1, "    1");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].pod, K("4"));
    EXPECT_EQ(missing[0].otdel1, "    2");
    EXPECT_EQ(missing[0].pod1, K("1"));
}

TEST_F(Checks, OpenContourReportedWithItsNumber) {
    Rect("1", "1", 0, 0, 10, 10);
    // a ends at (200, 100) and b starts at (180, 100). b ends where a begins, so the ring is open
    // in one place only.
    tline* a = Line({{100, 0}, {200, 0}, {200, 100}});
    tline* b = Line({{180, 100}, {100, 100}, {100, 0}}); // 20 m gap
    Pod("1", "2", {a, b});
    inventory.Row("1", "1");
    inventory.Row("1", "2");
    const std::vector<terrrec> open = Code(Run(), 112);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].otdel, "    1");
    EXPECT_EQ(open[0].pod, K("2"));
    EXPECT_EQ(open[0].ipara, 2);
}

TEST_F(Checks, MapAreaAgainstProjectArea) {
    Rect("1", "1", 0, 0, 1000, 123.4f);   // 12.34 ha
    Rect("1", "2", 0, 200, 1000, 323.4f); // 12.34 ha
    Rect("1", "3*", 0, 400, 100, 500);    // never compared
    inventory.Row("1", "1").LArea = 12.2; // 12.3 shown: within 0.11
    inventory.Row("1", "2").LArea = 12.1;
    inventory.Row("1", "3*").LArea = 50;
    const std::vector<terrrec> rows = Code(Run(), 222);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pod, K("2"));
    EXPECT_EQ(rows[0].ipara, 121);
    EXPECT_DOUBLE_EQ(rows[0].rpara, 12.3) << "the map area as compared and shown";
    // The inventory receives the area in square metres, not the 12.3 ha of the comparison.
    EXPECT_NEAR(inventory.Find("1", "2")->Area, 123400, 0.1);
}

// Both areas of 222 are rounded as their tables hold them, a half away from zero: the map's
// whole square metres (40.25 ha is 40.3, where the binary tie went to 40.2) and the project
// area (40.25 ha is 40.3, where 40.25 × 10 went to the even 402); the message shows the
// figures compared.
TEST_F(Checks, AreasAreComparedAndShownAsTheTablesHoldThem) {
    // Shown as 40.3, this is 0.2 from 40.1. Rounded to 40.2 it would be only 0.1 away and give no
    // row, so the count of two below also tests the rounding.
    Rect("1", "1", 0, 0, 1000, 402.5f);   // 40.25 ha
    Rect("1", "2", 0, 500, 1000, 904.5f); // 40.45 ha
    inventory.Row("1", "1").LArea = 40.1;
    inventory.Row("1", "2").LArea = 40.25;
    const std::vector<terrrec> rows = Code(Run(), 222);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].pod, K("1"));
    EXPECT_EQ(rows[0].ipara, 401);
    EXPECT_DOUBLE_EQ(rows[0].rpara, 40.3);
    EXPECT_EQ(Win1251ToUtf8(rows[0].MessageText()),
              "Разлика м/у площта по графика     40.3 ха. и площта от проекта -     40.1ха.");
    EXPECT_EQ(rows[1].pod, K("2"));
    EXPECT_EQ(rows[1].ipara, 403);
    EXPECT_EQ(Win1251ToUtf8(rows[1].MessageText()),
              "Разлика м/у площта по графика     40.5 ха. и площта от проекта -     40.3ха.");
}

// Both contours cover 1 ha on the map while the inventory says 31, so the size judged is the
// project area, which rpara repeats.
TEST_F(Checks, LargeLetteredSubCompartments) {
    const std::string lettered = Utf8ToMik("а");
    Rect("1", lettered, 0, 0, 100, 100);
    Rect("1", "2", 200, 0, 300, 100);
    inventory.Row("1", lettered).LArea = 31;
    inventory.Row("1", "2").LArea = 31; // a name starting with a digit is never too large
    const std::vector<terrrec> large = Code(Run(), 116);
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(large[0].pod, K(lettered));
    EXPECT_DOUBLE_EQ(large[0].rpara, 31);
}

// 1/1 receives 100 x 100 = 10000. Appends also shows that neither StorePodArea nor SetCutOrigin
// had to make a row.
TEST_F(Checks, AreasGoOnlyToRowsThatExist) {
    Rect("1", "1", 0, 0, 100, 100);
    Rect("1", "9", 200, 0, 300, 100); // only on the map
    inventory.Row("1", "1");
    Run();
    EXPECT_DOUBLE_EQ(inventory.Find("1", "1")->Area, 10000);
    EXPECT_EQ(inventory.Find("1", "9"), nullptr);
    EXPECT_EQ(inventory.Appends, 0);
}

// Rows stays empty: the list from ReadPodKeys is what the map is held against. 1/5 gives the one
// 228 and the name * gives none. Compartment 9 gives one 227 and no 228 for its rows.
TEST_F(Checks, InventoryRowsTheMapLacks) {
    Rect("1", "1", 0, 0, 100, 100);
    inventory.RowOrder = {{"    1", "  1"}, {"    1", "  5"}, {"    1", "  *"},
                          {"    9", "  1"}, {"    9", "  2"}, {"    9", "  3"}};
    const std::vector<terrrec> rows = Run();
    const std::vector<terrrec> otdels = Code(rows, 227), pods = Code(rows, 228);
    ASSERT_EQ(otdels.size(), 1u); // once, however many rows the compartment has
    EXPECT_EQ(otdels[0].otdel, "    9");
    ASSERT_EQ(pods.size(), 1u);
    EXPECT_EQ(pods[0].pod, K("5"));
}

// Two calls of Rect with one name make two parts. The distant pair gives two rows, each naming 1/1
// on both sides; the parts of 1/3* are 400 m apart and give none.
TEST_F(Checks, DistantPartsOfOneSubCompartment) {
    Rect("1", "1", 0, 0, 100, 100);
    Rect("1", "1", 250, 0, 350, 100); // 150 m apart
    Rect("1", "2", 0, 200, 100, 300);
    Rect("1", "2", 100, 200, 200, 300); // touching
    Rect("1", "3*", 0, 400, 100, 500);
    Rect("1", "3*", 500, 400, 600, 500); // never tested
    const std::vector<terrrec> distant = Code(Run(), 113);
    ASSERT_EQ(distant.size(), 2u);
    for (const terrrec& r : distant) {
        EXPECT_EQ(r.pod, K("1"));
        EXPECT_EQ(r.ipara, 1);
        EXPECT_EQ(r.pod1, K("1"));
    }
}

// Compartment 2 is made before 1, yet the row names 1 first. The second pair shares 90 square
// metres and gives no row.
TEST_F(Checks, OverlapsReportedOncePerPair) {
    Rect("2", "1", 0, 0, 100, 100);
    Rect("1", "1", 80, 80, 180, 180); // 400 square metres shared
    Rect("3", "1", 500, 0, 600, 100);
    Rect("3", "2", 591, 90, 700, 200); // 9 x 10: below MinCrossArea
    const std::vector<terrrec> cross = Code(Run(), 111);
    ASSERT_EQ(cross.size(), 1u);
    EXPECT_EQ(cross[0].otdel, "    1");
    EXPECT_EQ(cross[0].otdel1, "    2");
    EXPECT_NEAR(cross[0].rpara, 400, 1e-6);
}

// The shared 40 x 40 = 1600 square metres is four times the overlap reported in the test above, so
// it is the cut link that keeps this pair out.
TEST_F(Checks, CutOutsDoNotOverlapTheirSubCompartment) {
    Rect("1", "1", 0, 0, 100, 100);
    CutFrom(Rect("1", "2", 10, 10, 50, 50), "1", "1");
    EXPECT_TRUE(Code(Run(), 111).empty());
}

// Both runs write to the same table; if the first run's rows stayed, the second count would be 4.
TEST_F(Checks, RepeatedCheckReplacesItsOwnRows) {
    Rect("1", "1", 0, 0, 100, 100);
    Rect("1", "1", 250, 0, 350, 100);
    EXPECT_EQ(Code(Run(), 113).size(), 2u);
    EXPECT_EQ(Code(Run(), 113).size(), 2u);
}

} // namespace
