#include "mapio/textimport/textimport.h"

#include "tests/mapio/textimport/textimportfixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/killedchild.h"
#include "tests/support/unprivileged.h"

#include "geo/coordtrans.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>

namespace qm::test {
namespace {

TEST_F(TextImportTest, InventoryLinesAsTheTableOfCasesSays) {
    tafile doc(nullptr);
    OpenProject(doc);
    // The forest units the lines give are the project's.
    doc.Gs->tu->PutName(3, Ansi("Бор"));
    doc.Gs->tu->PutName(7, Ansi("Ела"));
    // The existing row 12/1 carries flags that a short line must keep.
    tpodrec old;
    old.Clear("12", "1");
    old.naturab = true;
    old.mestoob = 150;
    old.larea = 3.5;
    old.preds[0] = 7;
    doc.Gs->po->PutPod("12", "1", false, old);
    tdvrec keep;
    keep.Init("12", 2, "1");
    keep.dv = 21;
    doc.Gs->dv->PutRow("12", "1", keep, 2);
    torec o;
    o.Clear("12");
    o.sl = 4;
    doc.Gs->PutOtdel("12", o);

    const std::string text = "12,1\r\n" // only the keys
                             "\r\n"     // no keys: skipped
                             + PodLine({{1, "13"},
                                        {2, Mik("а")},
                                        {3, "2.5"},
                                        {4, "3"},
                                        {9, "129"},
                                        {10, "91"},
                                        {11, "5"},
                                        {12, "110"},
                                        {49, "0"},
                                        {66, "287"},
                                        {67, "2"},
                                        {68, "8"},
                                        {329, "21"},
                                        {330, "6"},
                                        {355, "2"}}) +
                             "\r\n" + PodLine({{1, "14"}, {2, "1"}, {4, "7"}, {10, "92"}, {13, "128"}}) + "\n" +
                             PodLine({{1, "15"}, {2, "1"}, {10, "90"}}) + "\n";
    ASSERT_TRUE(ImportPodTxt(doc, File("pod.txt", text), nullptr).ok());

    const tpodrec a = Pod(doc, "12", "1");
    EXPECT_EQ(a.larea, 0);
    EXPECT_EQ(a.vs, 2); // the recoded empty PRED2
    for (int32_t p : a.preds)
        EXPECT_EQ(p, 0);
    EXPECT_TRUE(a.naturab);
    EXPECT_FALSE(a.naturah);
    EXPECT_EQ(a.mestoob, 150);
    tdvrec kept;
    EXPECT_TRUE(doc.Gs->dv->FindRow("12", "1", kept, 2));
    EXPECT_EQ(kept.dv, 21); // an empty group deletes nothing
    torec o12;
    doc.Gs->GetOtdel("12", o12);
    EXPECT_EQ(o12.tu, 0);
    EXPECT_EQ(o12.sl, 4); // the compartment's other values stay

    const tpodrec b = Pod(doc, "13", Ansi("а"));
    EXPECT_EQ(b.larea, 2.5);
    EXPECT_EQ(b.vs, 4);
    EXPECT_TRUE(b.naturab && b.naturah);
    EXPECT_EQ(b.preds[0], 0);
    EXPECT_EQ(b.preds[1], 5); // PRED3 moved down
    EXPECT_EQ(b.preds[2], 0); // PRED4 (110, a habitat) moved down and cleared
    EXPECT_EQ(b.mestoob, 110);
    EXPECT_EQ(b.pasha, 2);
    tdvrec species;
    EXPECT_FALSE(doc.Gs->dv->FindRow("13", Ansi("а"), species, 1));
    ASSERT_TRUE(doc.Gs->dv->FindRow("13", Ansi("а"), species, 2));
    EXPECT_EQ(species.dv, 287);
    EXPECT_EQ(species.et, 2);
    EXPECT_EQ(species.u, 8);
    tcorec future;
    ASSERT_TRUE(doc.Gs->co->FindRow("13", Ansi("а"), future, 1));
    EXPECT_EQ(future.dv, 21);
    EXPECT_EQ(future.u, 6);
    torec o13;
    doc.Gs->GetOtdel("13", o13);
    EXPECT_EQ(o13.tu, 3);

    const tpodrec c = Pod(doc, "14", "1");
    EXPECT_EQ(c.vs, 5);
    EXPECT_TRUE(c.naturah);
    EXPECT_FALSE(c.naturab);
    torec o14;
    doc.Gs->GetOtdel("14", o14);
    EXPECT_EQ(o14.tu, 7);
    EXPECT_EQ(Pod(doc, "15", "1").vs, 2);

    // Rows with empty keys were not written.
    tpodrec empty;
    EXPECT_FALSE(doc.Gs->po->FindPod("", "", false, empty));
}

// A line whose keys cannot key a row writes none: a compartment that is no number, a key
// longer than its field (it would be cut into another one), control characters. A file of
// only such lines is refused, naming them.
TEST_F(TextImportTest, ALineWithoutUsableKeysWritesNothing) {
    tafile doc(nullptr);
    OpenProject(doc);
    const Status s = ImportPodText(doc,
                                   "x,1,2.5,3\r\nab,2\r\n,3\r\n7,\r\n \t,4\r\n123456,1,2.5,3\r\n1,12345678,1\r\n"
                                   "2,a\x01\r\n",
                                   nullptr, [](const tlinecheck&) { return true; });
    ASSERT_FALSE(s.ok());
    EXPECT_NE(Win1251ToUtf8(s.message()).find("ред 8: номерът на подотдела (поле 2) липсва или е твърде дълъг"),
              std::string::npos)
        << Win1251ToUtf8(s.message());
    EXPECT_EQ(doc.Gs->po->RecordCount(), 0);
    EXPECT_EQ(doc.Gs->O->RecordCount(), 0);
}

TEST_F(TextImportTest, MissingFileOrEnterpriseDoesNothing) {
    tafile doc(nullptr);
    EXPECT_TRUE(ImportPodTxt(doc, File("p.txt", "1,1\n"), nullptr).ok()); // no enterprise code
    OpenProject(doc);
    EXPECT_TRUE(ImportPodTxt(doc, (dir.path / "none.txt").string(), nullptr).ok());
    EXPECT_TRUE(ImportZemlTxt(doc, (dir.path / "none.txt").string(), nullptr).ok());
    EXPECT_TRUE(ImportPointsTxt(doc, (dir.path / "none.txt").string(), nullptr).ok());
}

// A table of the enterprise that cannot be written (another program holds it read-only)
// stops the import before its first row: the other tables were written line by line and
// would keep species and compartments of sub-compartments the table never got. The result
// names the table, and nothing is written.
TEST_F(TextImportTest, ATableThatCannotBeWrittenStopsTheInventoryBeforeAnyRow) {
    const std::string lines = PodLine({{1, "13"}, {2, "1"}, {3, "2.5"}, {4, "3"}, {66, "287"}, {329, "21"}}) + "\n";
    for (const char* code : {"po", "dv", "co", "o"}) {
        SCOPED_TRACE(code);
        std::filesystem::remove_all(dir.path / "proj");
        {
            tafile made(nullptr);
            OpenProject(made);
            made.Gs->po->CheckOpen();
            made.Gs->dv->CheckOpen();
            made.Gs->co->CheckOpen();
            made.Gs->O->CheckOpen();
        }
        const std::string target = TableFile(code);
        ASSERT_FALSE(target.empty());
        test::AsOrdinaryUser(dir.path, [&] {
            std::filesystem::permissions(target, std::filesystem::perms::owner_read);
            tafile doc(nullptr);
            OpenProject(doc);
            const Status s = ImportPodText(doc, lines, nullptr);
            std::filesystem::permissions(target,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            EXPECT_FALSE(s.ok());
            EXPECT_NE(Win1251ToUtf8(s.message()).find("не може да бъде записвана"), std::string::npos)
                << Win1251ToUtf8(s.message());
            EXPECT_EQ(doc.Gs->po->LiveCount(), 0);
            EXPECT_EQ(doc.Gs->dv->LiveCount(), 0);
            EXPECT_EQ(doc.Gs->co->LiveCount(), 0);
            EXPECT_EQ(doc.Gs->O->LiveCount(), 0);
        });
    }
}

TEST_F(TextImportTest, TerritoriesTakeTheirNamesFromTheSettlementList) {
    tafile doc(nullptr);
    OpenProject(doc);
    // Territory 0 is no territory: the line is named, and left out once the user goes on.
    std::vector<std::vector<size_t>> asked;
    ASSERT_TRUE(ImportZemlTxt(doc, File("z.txt", "1,x,04279\n0,x,11111\n2,,04279,rest\n"), nullptr,
                              [&](const tlinecheck& check) {
                                  asked.emplace_back();
                                  for (const tbadline& bad : check.bad)
                                      asked.back().push_back(bad.line);
                                  return true;
                              })
                    .ok());
    EXPECT_EQ(asked, (std::vector<std::vector<size_t>>{{2}}));
    EXPECT_FALSE(GetZemlName("04279").empty()) << "the settlement list is read";
    std::string eknm, name;
    ASSERT_TRUE(doc.Gs->ze->GetZeml(1, eknm, name));
    EXPECT_EQ(eknm, "04279");
    EXPECT_EQ(name, GetZemlName("04279"));
    EXPECT_TRUE(doc.Gs->ze->GetZeml(2, eknm, name));
    EXPECT_FALSE(doc.Gs->ze->GetZeml(0, eknm, name));
}

TEST_F(TextImportTest, PointsFixTheirOffsetsOnTheFirstFullCoordinates) {
    struct Case {
        const char* name;
        const char* text;
        double originX, originY;                  // before
        std::vector<std::array<float, 3>> points; // x, y, number
        double refX, refY;                        // after
    } cases[] = {
        {"reference from the point", "1 4612345.10 8512345.20\n", 0, 0, {{12345.2f, 12345.1f, 1}}, 8500000, 4600000},
        {"small points first",
         "5 10 20\n1 4612345.10 8512345.20 rest\n",
         0,
         0,
         {{20, 10, 5}, {12345.2f, 12345.1f, 1}},
         8500000,
         4600000},
        {"reference kept", "2 4612345 8512345\n", 8510000, 4610000, {{2345, 2345, 2}}, 8510000, 4610000},
        {"99999 ends the list", "1 1 1\n99999 0 0\n3 5 5\n", 0, 0, {{1, 1, 1}, {0, 0, 99999}}, 0, 0},
        {"lines past the end are not checked",
         "1 1 1\n99999 0 0\nend of list\n",
         0,
         0,
         {{1, 1, 1}, {0, 0, 99999}},
         0,
         0},
        {"blank lines are passed over", "\r\n1 1 1\r\n \t\r\n", 0, 0, {{1, 1, 1}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tafile doc(nullptr);
        doc.Origin.X = c.originX;
        doc.Origin.Y = c.originY;
        const int32_t before = doc.Points->Count();
        ASSERT_TRUE(ImportPointsTxt(doc, File("pt.txt", c.text), nullptr).ok());
        ASSERT_EQ(doc.Points->Count() - before, static_cast<int32_t>(c.points.size()));
        for (size_t i = 0; i < c.points.size(); ++i) {
            const tpointrec& p = doc.Points->Rec(before + static_cast<int32_t>(i));
            EXPECT_FLOAT_EQ(p.x, c.points[i][0]);
            EXPECT_FLOAT_EQ(p.y, c.points[i][1]);
            EXPECT_EQ(p.data, static_cast<int32_t>(c.points[i][2]));
        }
        EXPECT_EQ(doc.Origin.X, c.refX);
        EXPECT_EQ(doc.Origin.Y, c.refY);
    }
}

// On a UTM map real coordinates are absolute although their easting is below 1 000 000;
// the import says how it took them.
TEST_F(TextImportTest, PointsInUtmAreAbsoluteByTheMapsSystem) {
    struct Case {
        const char* name;
        double originX, originY; // before
        const char* text;
        float x, y;        // of the first point
        double refX, refY; // after
        const char* taken;
    } cases[] = {
        {"absolute, with the map's reference point", 325000, 4610000, "1 4612345.10 325432.20\n2 4611000 326000\n",
         432.2f, 2345.1f, 325000, 4610000,
         "2 точки са приети в абсолютни координати в UTM 27(6) зона 35: от тях е извадена опорната точка на картата "
         "(Изток 325000.00, Север 4610000.00)."},
        {"absolute, on a map without reference point", 0, 0, "1 4612345.10 325432.20\n", 25432.2f, 12345.1f, 300000,
         4600000,
         "1 точка е приета в абсолютни координати в UTM 27(6) зона 35: от нея е извадена опорната точка на картата "
         "(Изток 300000.00, Север 4600000.00). Картата нямаше опорна точка и тя е поставена там."},
        {"absolute, ended by the end mark 0 0, which is no point", 325000, 4610000,
         "1 4612345.10 325432.20\n2 4611000 326000\n99999 0 0\n", 432.2f, 2345.1f, 325000, 4610000,
         "2 точки са приети в абсолютни координати в UTM 27(6) зона 35: от тях е извадена опорната точка на картата "
         "(Изток 325000.00, Север 4610000.00)."},
        {"offsets", 325000, 4610000, "1 2345.1 432.2\n2 -10 -20\n", 432.2f, 2345.1f, 325000, 4610000,
         "2 точки са приети за отмествания от опорната точка на картата."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tafile doc(nullptr);
        doc.CoordSystem = 9;
        doc.Origin.X = c.originX;
        doc.Origin.Y = c.originY;
        const int32_t before = doc.Points->Count();
        std::string taken;
        ASSERT_TRUE(ImportPointsTxt(doc, File("utm.txt", c.text), nullptr, &taken).ok());
        ASSERT_GT(doc.Points->Count(), before);
        EXPECT_FLOAT_EQ(doc.Points->Rec(before).x, c.x);
        EXPECT_FLOAT_EQ(doc.Points->Rec(before).y, c.y);
        EXPECT_EQ(doc.Origin.X, c.refX);
        EXPECT_EQ(doc.Origin.Y, c.refY);
        EXPECT_EQ(Win1251ToUtf8(taken), c.taken);
    }
}

// Survey points that two systems could hold, on a 1970 K9 map with a point beside control
// point 59134 (data/control-points): its 1950 zone 8 pair and one 100 m from it are read in
// the system the user chooses, every point of the file in it (the 1950 zone 8 pair lands
// where the K9 table puts the point); "Отказ" reads none.
TEST_F(TextImportTest, PointsTwoSystemsCouldHoldAreReadInTheSystemTheUserChooses) {
    ASSERT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName).ok());
    struct trestore {
        ~trestore() { (void)InitCoordSystems({}); }
    } restore;
    const std::string text = "59134 4608119.651 8573614.076\n2 4608219.651 8573614.076\n";
    for (int answer : {2, 0}) {
        SCOPED_TRACE(answer);
        tafile doc(nullptr);
        doc.CoordSystem = 3;
        doc.Origin = {8600000, 4400000};
        doc.FreePoints.push_back(doc.Points->AddPointData(28000, 83000, 1));
        const int32_t before = doc.Points->Count();
        std::vector<std::string> asked;
        std::string taken;
        const Status read = ImportPointsText(doc, text, nullptr, &taken,
                                             [&](std::string_view question, const std::vector<std::string>&, int) {
                                                 asked.push_back(Win1251ToUtf8(question));
                                                 return answer;
                                             });
        ASSERT_EQ(asked.size(), 1u) << "one question for the file";
        EXPECT_EQ(asked[0].rfind("Координатите на ред 1 може да са в система \"1950 24(3) зона 8 осн. меридиан 24\" "
                                 "или в \"1930 24(3) зона 8 осн. меридиан 24\"",
                                 0),
                  0u)
            << asked[0];
        if (answer == 2) {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(Win1251ToUtf8(read.message()), "Точките не са прочетени.");
            EXPECT_EQ(doc.Points->Count(), before);
            continue;
        }
        ASSERT_TRUE(read.ok()) << Win1251ToUtf8(read.message());
        ASSERT_EQ(doc.Points->Count() - before, 2);
        const tpointrec& p = doc.Points->Rec(before);
        EXPECT_NEAR(p.x + doc.Origin.X, 8628359.095, 0.2);
        EXPECT_NEAR(p.y + doc.Origin.Y, 4483128.257, 0.2);
        const tpointrec& q = doc.Points->Rec(before + 1);
        EXPECT_NEAR(std::hypot(q.x - p.x, q.y - p.y), 100, 0.5) << "converted from the 1950 zone as well";
        EXPECT_NE(Win1251ToUtf8(taken).find("в 1950 24(3) зона 8 осн. меридиан 24, преобразувани в 1970 зона K9"),
                  std::string::npos)
            << Win1251ToUtf8(taken);
    }
}

// Survey points of a UTM 35 map's own system that lie 25 km from its content are put to the
// user as those of another system are: once for the file, "Не" preselected; "Не" reads none,
// "Да" reads every point where it lies.
TEST_F(TextImportTest, PointsOfTheMapsOwnSystemFarFromItAreReadOnlyWhenTheUserSaysSo) {
    const std::string text = "1 4635000 326000\n2 4635100 326100\n";
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        tafile doc(nullptr);
        doc.CoordSystem = 9;
        doc.Origin = {325000, 4610000};
        doc.FreePoints.push_back(doc.Points->AddPointData(0, 0, 1));
        doc.FreePoints.push_back(doc.Points->AddPointData(1000, 500, 2));
        doc.RecalcBounds();
        const int32_t before = doc.Points->Count();
        std::vector<std::string> asked;
        int preselected = -2;
        std::string taken;
        const Status read = ImportPointsText(doc, text, nullptr, &taken,
                                             [&](std::string_view question, const std::vector<std::string>&, int pre) {
                                                 asked.push_back(Win1251ToUtf8(question));
                                                 preselected = pre;
                                                 return answer;
                                             });
        ASSERT_EQ(asked.size(), 1u) << "one question for the file";
        EXPECT_EQ(asked[0],
                  "Координатите на ред 1 приличат на координати в системата на картата \"UTM 27(6) зона 35\", "
                  "но лежат на 25 км от нея.\nДа бъдат ли приети въпреки това?");
        EXPECT_EQ(preselected, 1);
        if (answer == 1) {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(Win1251ToUtf8(read.message()), "Точките не са прочетени.");
            EXPECT_EQ(doc.Points->Count(), before);
            continue;
        }
        ASSERT_TRUE(read.ok()) << Win1251ToUtf8(read.message());
        ASSERT_EQ(doc.Points->Count() - before, 2);
        EXPECT_FLOAT_EQ(doc.Points->Rec(before).x, 1000);
        EXPECT_FLOAT_EQ(doc.Points->Rec(before).y, 25000);
    }
}

// A point the map file could not hold is refused with its line, the others are read, and
// the map then saves and opens again with the reference point the good points gave.
TEST_F(TextImportTest, PointsTheMapFileCannotHoldAreRefusedWithTheirLines) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<int32_t> numbers; // of the points read
        const char* lines;            // named in the message; none when empty
        double refX, refY;
    } cases[] = {
        {"a far easting as the first full point", "1 4650000.5 1e300\n2 4612345 8512345\n", {2}, "1", 8500000, 4600000},
        {"a far point after the reference",
         "1 4612345 8512345\n2 4612345 1e35\n3 1e31 5\n4 4612000 8512000\n",
         {1, 4},
         "2, 3",
         8500000,
         4600000},
        {"a small point far out", "1 5 -1e31\n", {}, "1", 0, 0},
        {"a refused end mark still ends the list", "1 1 1\n99999 1e40 0\n3 5 5\n", {1}, "2", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tafile doc(nullptr);
        const int32_t before = doc.Points->Count();
        const Status s = ImportPointsText(doc, c.text, nullptr);
        if (std::string(c.lines).empty()) {
            EXPECT_TRUE(s.ok());
        } else {
            ASSERT_FALSE(s.ok());
            EXPECT_NE(Win1251ToUtf8(s.message()).find(std::string(" ") + c.lines + " "), std::string::npos)
                << Win1251ToUtf8(s.message());
        }
        ASSERT_EQ(doc.Points->Count() - before, int32_t(c.numbers.size()));
        for (size_t i = 0; i < c.numbers.size(); ++i)
            EXPECT_EQ(doc.Points->Rec(before + int32_t(i)).data, c.numbers[i]);
        EXPECT_EQ(doc.Origin.X, c.refX);
        EXPECT_EQ(doc.Origin.Y, c.refY);

        const std::string path = (dir.path / "points.A").string();
        ASSERT_TRUE(SaveToFile(doc, path).ok());
        tafile again(nullptr);
        const Result<tmapfilereport> reopened = LoadForestMap(again, path, {});
        ASSERT_TRUE(reopened.ok()) << Win1251ToUtf8(reopened.status().message());
        EXPECT_EQ(again.Origin.X, c.refX);
    }
}

// A line with a number that names no number ("nan", "inf", past the range of a double)
// is named in the question before anything is read: read as far as it goes it would be a
// point or a value of 0 that the file never held. Once the user goes on, the other lines of
// the file are read and those are left out.
TEST_F(TextImportTest, LinesWithNumbersThatNameNoNumberAreLeftOutAndNamed) {
    tafile doc(nullptr);
    OpenProject(doc);
    std::vector<std::string> asked;
    const tbadlinesask goOn = [&](const tlinecheck& check) {
        asked.push_back(Win1251ToUtf8(BadLinesText(check)));
        return true;
    };
    const int32_t before = doc.Points->Count();
    const Status points = ImportPointsText(doc,
                                           "1 4612345 8512345\n2 nan 8512345\n3 4612345 -inf\n4 4612000 1e999\n"
                                           "5 4612001 8512001\n",
                                           nullptr, nullptr, {}, goOn, "p.txt");
    ASSERT_TRUE(points.ok()) << Win1251ToUtf8(points.message());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Редове на p.txt, които не отговарят на формата на файл с точки (номер, север, изток, "
                        "разделени с интервали):\nред 2: северът не е число\nред 3: изтокът не е число\n"
                        "ред 4: изтокът не е число");
    ASSERT_EQ(doc.Points->Count() - before, 2);
    EXPECT_EQ(doc.Points->Rec(before).data, 1);
    EXPECT_EQ(doc.Points->Rec(before + 1).data, 5);

    asked.clear();
    const Status inventory =
        ImportPodText(doc,
                      PodLine({{1, "12"}, {2, "1"}, {3, "2.5"}}) + "\r\n" + PodLine({{1, "13"}, {2, "1"}, {3, "NaN"}}) +
                          "\r\n" + PodLine({{1, "14"}, {2, "1"}, {3, "1"}, {60, "inf"}}),
                      nullptr, goOn);
    ASSERT_TRUE(inventory.ok()) << Win1251ToUtf8(inventory.message());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("ред 2: поле 3 (площ) не е число\nред 3: поле 60 не е цяло число"), std::string::npos)
        << asked[0];
    tpodrec r;
    EXPECT_TRUE(doc.Gs->po->FindPod("12", "1", false, r));
    EXPECT_FALSE(doc.Gs->po->FindPod("13", "1", false, r));
    EXPECT_FALSE(doc.Gs->po->FindPod("14", "1", false, r));
    EXPECT_EQ(doc.Gs->dv->RecordCount(), 0);

    Otdel(doc, "7", 0, 0);
    const int32_t otdelRows = doc.Gs->O->RecordCount();
    const Status areas = ReadAreaText(doc, "7,,nan\n", goOn, "les.Ar");
    ASSERT_FALSE(areas.ok());
    EXPECT_EQ(Win1251ToUtf8(areas.message()),
              "Файлът les.Ar не съдържа нито един ред във формата на файл с площи (отдел, подотдел, площ в хектари). "
              "Нищо не е прочетено.\nред 1: площта не е число");
    EXPECT_EQ(doc.Gs->O->RecordCount(), otdelRows);
}

// A file of 20 KB that is no text file.
std::string NoTextFile() {
    return test::RandomBytes(20 * 1024, 88);
}

// Files of each import with lines that do not fit their format, into the sample map: before
// anything is read the lines are named, with why; a file with no line that fits is refused
// naming the file, one with some asks once, and the map, its points and its tables (as
// dbfread reads them) stay as they were when the user does not go on. Going on reads the
// lines that fit and no other.
TEST_F(TextImportTest, FilesWithLinesThatDoNotFitTheirFormatChangeNothingUnlessTheUserGoesOn) {
    QM_NEED_TOOL(HavePythonModule("dbfread"), "python3 with dbfread");
    enum tkind { Inventory, Territories, Points, Areas };
    struct Case {
        const char* name;
        tkind kind;
        std::string text;
        std::vector<size_t> bad; // lines named; none for a random file
        const char* why;         // of the first line named, as the message gives it
        bool refused;            // no line fits
    } cases[] = {
        {"a negative area", Areas, "1,2,-5\n", {1}, "площта е отрицателна", true},
        {"an area that is no number", Areas, "1,2,x\n", {1}, "площта не е число", true},
        {"an area line without its area", Areas, "1,2\n", {1}, "няма площ", true},
        {"an area line without its compartment", Areas, ",2,1.5\n", {1}, "няма номер на отдел", true},
        {"a negative area among good lines", Areas, "1,2,0.75\r\n1,3,-5\r\n", {2}, "площта е отрицателна", false},
        {"a random area file", Areas, NoTextFile(), {}, "", true},
        {"an area its sub-compartment's row cannot hold",
         Areas,
         "1,2,123456789.5\n",
         {1},
         "числото 123456789.50 не се побира в колоната LAREA (10 знака, 2 след точката)",
         true},
        {"an area its compartment's row cannot hold among good lines",
         Areas,
         "1,2,0.75\n1,,12345678.5\n",
         {2},
         "числото 12345678.5 не се побира в колоната XA (9 знака, 1 след точката)",
         false},
        {"a territory with a code that is no settlement's",
         Territories,
         "1,2,3,4,5\n",
         {1},
         "кодът по ЕКАТТЕ (поле 3) „3“ не е в списъка на населените места",
         true},
        {"a territory without its code", Territories, "1,x\n", {1}, "няма код по ЕКАТТЕ (поле 3)", true},
        {"a territory number that is no number",
         Territories,
         "x,x,04279\n2,,04279\n",
         {1},
         "номерът на землището (поле 1) не е цяло число над 0",
         false},
        {"a random territory file", Territories, NoTextFile(), {}, "", true},
        {"an empty point file", Points, "", {}, "", true},
        {"a point file of blank lines", Points, "\r\n \r\n", {}, "", true},
        {"coordinates read as far as they go", Points, "7 12abc x\n", {1}, "северът не е число", true},
        {"a point line of two fields",
         Points,
         "1 4612345\n2 50 50\n",
         {1},
         "няма три полета: номер, север и изток",
         false},
        {"a random point file", Points, NoTextFile(), {}, "", true},
        {"an inventory area below 0",
         Inventory,
         PodLine({{1, "12"}, {2, "1"}, {3, "-2.5"}}),
         {1},
         "поле 3 (площ) е отрицателно",
         true},
        {"an inventory integer that is no integer",
         Inventory,
         PodLine({{1, "12"}, {2, "1"}, {3, "2.5"}}) + "\n" + PodLine({{1, "12"}, {2, "2"}, {4, "3.5"}}),
         {2},
         "поле 4 не е цяло число",
         false},
        {"a random inventory file", Inventory, NoTextFile(), {}, "", true},
        {"a value a column of the sub-compartment's row cannot hold",
         Inventory,
         PodLine({{1, "12"}, {2, "1"}, {3, "2.5"}}) + "\n" + PodLine({{1, "12"}, {2, "2"}, {21, "129"}}),
         {2},
         "числото 129 не се побира в колоната NAKLON (2 знака)",
         false},
        {"a forest unit the project lacks",
         Inventory,
         "1,2,3,4,5\n",
         {1},
         "горскостопански участък 4 (поле 4) няма в проекта",
         true},
        {"a territory the project lacks", Inventory, "1,2,3,1,5\n", {1}, "землище 5 (поле 5) няма в проекта", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path / "proj");
        tafile doc(nullptr);
        BuildSample(doc);
        const auto import = [&](const tbadlinesask& goOn) {
            switch (c.kind) {
            case Inventory:
                return ImportPodText(doc, c.text, nullptr, goOn, "f.txt");
            case Territories:
                return ImportZemlText(doc, c.text, nullptr, goOn, "f.txt");
            case Points:
                return ImportPointsText(doc, c.text, nullptr, nullptr, {}, goOn, "f.txt");
            case Areas:
                return ReadAreaText(doc, c.text, goOn, "f.txt");
            }
            return Status();
        };
        const auto tables = TableDigests(dir.path / "proj");
        ASSERT_FALSE(tables.empty());
        const int32_t points = doc.Points->Count();
        tcontour* pod = nullptr;
        ASSERT_TRUE(doc.FindPodTrimmed("1", "2", pod));
        const float podArea = pod->Area;
        const auto unchanged = [&] {
            EXPECT_EQ(Unlike(tables, TableDigests(dir.path / "proj")), "");
            EXPECT_EQ(doc.Points->Count(), points);
            EXPECT_EQ(doc.Origin.X, 9500000);
            EXPECT_EQ(pod->Area, podArea);
        };

        std::vector<tlinecheck> asked;
        const Status declined = import([&](const tlinecheck& check) {
            asked.push_back(check);
            return false;
        });
        unchanged();
        if (c.refused) {
            ASSERT_FALSE(declined.ok());
            EXPECT_TRUE(asked.empty()) << "a file with no line that fits is refused, not asked about";
            const std::string message = Win1251ToUtf8(declined.message());
            EXPECT_EQ(message.rfind("Файлът f.txt не съдържа нито един ред във формата на файл с", 0), 0u) << message;
            if (!c.bad.empty()) {
                EXPECT_NE(message.find("ред " + std::to_string(c.bad[0]) + ": " + c.why), std::string::npos) << message;
            }
        } else {
            ASSERT_TRUE(declined.ok()) << Win1251ToUtf8(declined.message());
            ASSERT_EQ(asked.size(), 1u);
            std::vector<size_t> lines;
            for (const tbadline& bad : asked[0].bad)
                lines.push_back(bad.line);
            EXPECT_EQ(lines, c.bad);
            EXPECT_EQ(Win1251ToUtf8(asked[0].bad[0].why), c.why);
            EXPECT_EQ(asked[0].fitting, 1u);
            // Going on reads the line that fits, and the tables or the map show it.
            ASSERT_TRUE(import([](const tlinecheck&) { return true; }).ok());
            if (c.kind == Points)
                EXPECT_EQ(doc.Points->Count(), points + 1);
            else
                EXPECT_NE(Unlike(tables, TableDigests(dir.path / "proj")), "");
        }
    }
}

TEST_F(TextImportTest, AreaFileSetsCompartmentAndSubCompartmentAreas) {
    tafile doc(nullptr);
    BuildSample(doc);
    Otdel(doc, "7", 0, 0);
    Nom().PlotLeso = true;
    WriteBytes(dir.path / "proj" / "les.Ar", "7,,12.5\n1,2, 0.75 \n1,9,3\n99,1,1\n");
    const Status read = ReadAreaFile(doc, doc.FileName);
    EXPECT_EQ(Win1251ToUtf8(read.message()), "От les.Ar са прочетени 2 реда; редовете, чийто отдел или подотдел го "
                                             "няма на картата, не са прочетени:\nред 3: подотдел „1/9“\nред 4: "
                                             "отдел „99“");
    totdel* seven = nullptr;
    ASSERT_TRUE(doc.FindOtdelTrimmed("7", seven));
    EXPECT_EQ(seven->Area, 125000);
    torec o7;
    doc.Gs->GetOtdel("7", o7);
    EXPECT_DOUBLE_EQ(o7.xa, 12.5);
    tcontour* pod = nullptr;
    ASSERT_TRUE(doc.FindPodTrimmed("1", "2", pod));
    EXPECT_EQ(pod->Area, 7500);
    EXPECT_DOUBLE_EQ(Pod(doc, "1", "2").larea, 0.75);
    EXPECT_FALSE(Nom().PlotLeso);
}

// Lines of stands the map does not have change nothing, beside a line it has as alone, and
// are named; an area file of only such lines is no file of this map, and the user is told so.
TEST_F(TextImportTest, AnAreaFileOfStandsTheMapDoesNotHaveSaysSo) {
    tafile doc(nullptr);
    BuildSample(doc);
    tcontour* pod = nullptr;
    ASSERT_TRUE(doc.FindPodTrimmed("1", "2", pod));
    const float podArea = pod->Area;
    const double larea = Pod(doc, "1", "2").larea;
    const int32_t pods = doc.Gs->po->LiveCount(), otdels = doc.Gs->O->LiveCount();
    const Status none = ReadAreaText(doc, "99,1,1\n1,9,3\n", {}, "les.Ar");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(Win1251ToUtf8(none.message()),
              "Файлът les.Ar не назовава нито един отдел или подотдел на картата. Нищо не е прочетено.\n"
              "ред 1: отдел „99“\nред 2: подотдел „1/9“");
    EXPECT_EQ(pod->Area, podArea);
    EXPECT_EQ(Pod(doc, "1", "2").larea, larea);
    EXPECT_EQ(doc.Gs->po->LiveCount(), pods);
    EXPECT_EQ(doc.Gs->O->LiveCount(), otdels);

    const Status some = ReadAreaText(doc, "99,1,1\n1,2,0.5\n", {}, "les.Ar");
    EXPECT_EQ(Win1251ToUtf8(some.message()), "От les.Ar е прочетен 1 ред; редовете, чийто отдел или подотдел го "
                                             "няма на картата, не са прочетени:\nред 1: отдел „99“");
    EXPECT_EQ(pod->Area, 5000);
    EXPECT_DOUBLE_EQ(Pod(doc, "1", "2").larea, 0.5);
}

// The same for the areas of the ".Ar" file: the compartment rows were written before a
// sub-compartment table that cannot be, and the map took areas its tables never got.
TEST_F(TextImportTest, AreaFileIntoATableThatCannotBeWrittenChangesNothing) {
    tafile doc(nullptr);
    BuildSample(doc);
    Otdel(doc, "7", 0, 0);
    WriteBytes(dir.path / "proj" / "les.Ar", "7,,12.5\n1,2, 0.75 \n");
    doc.Gs->po->CheckOpen();
    doc.Gs->O->CheckOpen();
    doc.Gs->po->Close();
    doc.Gs->O->Close();
    const std::string target = TableFile("po");
    ASSERT_FALSE(target.empty());
    totdel* seven = nullptr;
    ASSERT_TRUE(doc.FindOtdelTrimmed("7", seven));
    tcontour* pod = nullptr;
    ASSERT_TRUE(doc.FindPodTrimmed("1", "2", pod));
    const float sevenArea = seven->Area, podArea = pod->Area;
    test::AsOrdinaryUser(dir.path, [&] {
        std::filesystem::permissions(target, std::filesystem::perms::owner_read);
        const Status s = ReadAreaFile(doc, doc.FileName);
        std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_FALSE(s.ok());
        EXPECT_NE(Win1251ToUtf8(s.message()).find("не може да бъде записвана"), std::string::npos)
            << Win1251ToUtf8(s.message());
        EXPECT_EQ(seven->Area, sevenArea);
        EXPECT_EQ(pod->Area, podArea);
        torec o7;
        doc.Gs->GetOtdel("7", o7);
        EXPECT_NE(o7.xa, 12.5);
    });
}

} // namespace
} // namespace qm::test
