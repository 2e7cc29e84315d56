// The inventory interface of a document over the project's tables, and the checks and
// thematic maps reading and writing through it.
#include "core/codepage.h"
#include "core/textutil.h"
#include "db/checks/errtable.h"
#include "db/codes/lookups.h"
#include "db/forest/gs.h"
#include "db/tables/dbfcache.h"
#include "map/forest/gslinks.h"
#include "map/forest/ordinalmaps.h"
#include "platform/dbase/dbftable.h"
#include "platform/dbase/dbreport.h"
#include "platform/sql/sqlquery.h"
#include "tests/map/forest/docfixture.h"
#include "tests/support/errtablerows.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <tuple>

using namespace qm;

namespace {

class ProjectTables : public qm::test::DocFixture {
protected:
    ProjectTables() {
        Engine().ProgramFolder = dir.Folder();
        // The settlements the program folder ships, for the territory of every stand.
        std::filesystem::copy_file(std::string(QM_SHARE_DIR) + "/NZEML.DBF", dir.path / "NZEML.DBF");
        FreeLookupTables();
        MakeDbfCache();
        SetDbReportHook(test::CollectDbReports(reports, test::ReportText::Win1251));
        doc.SetFileName(dir.Folder() + "les.A");
        gs.Open("AB", doc.FileName);
        doc.PodTable = &table;
    }
    ~ProjectTables() override {
        doc.PodTable = nullptr;
        owned.reset(); // the tables close before the cache goes
        FreeLookupTables();
        FreeDbfCache();
        SetDbReportHook({});
    }

    void Row(std::string_view otdel, std::string_view pod, double larea) {
        tpodrec rec;
        rec.Clear(otdel, OemToAnsiStr(pod));
        rec.larea = larea;
        rec.vg = 3;
        rec.naturab = true;
        // Every value the exchange file requires of a stand.
        rec.vt = 2;
        rec.vp = 1;
        rec.preds[0] = 1;
        rec.vs = 1;
        rec.zeml = 1;
        std::string eknm, name;
        if (!gs.ze->GetZeml(1, eknm, name)) {
            EXPECT_TRUE(gs.ze->PutZeml(1, "02676", W1251("Банско")).ok());
        }
        gs.po->PutPod(otdel, pod, true, rec);
        torec o;
        o.Clear(otdel);
        o.tu = 1;
        gs.O->PutOtdel(otdel, o);
    }
    int RowCount() {
        std::vector<std::pair<std::string, std::string>> rows;
        table.ReadPodKeys(rows);
        return static_cast<int>(rows.size());
    }

    test::TempDir dir;
    std::unique_ptr<tgs> owned = std::make_unique<tgs>();
    tgs& gs = *owned;
    tgspodtable table{gs};
    std::vector<std::string> reports;
};

TEST_F(ProjectTables, RowsReadAndWrittenByTheMapsNumbers) {
    const std::string pod = Utf8ToMik("1а");
    Row("12", pod, 3.5);
    double value = 0;
    ASSERT_TRUE(table.ProjectArea("12", pod, value));
    EXPECT_DOUBLE_EQ(value, 3.5);
    EXPECT_FALSE(table.ProjectArea("12", "2", value));
    EXPECT_TRUE(table.HasEnterprise());

    EXPECT_TRUE(table.UpdatePodArea("12", pod, 35123));
    EXPECT_FALSE(table.UpdatePodArea("12", "2", 1000)); // no row made
    ASSERT_TRUE(table.StoredArea("12", pod, value));
    EXPECT_DOUBLE_EQ(value, 35123);
    EXPECT_EQ(RowCount(), 1);

    table.SetCutOrigin("12", pod, "11", W1251("3б"));
    std::string otdelOut, podOut;
    ASSERT_TRUE(table.CutOrigin("12", pod, otdelOut, podOut));
    EXPECT_EQ(otdelOut, "11");
    EXPECT_EQ(podOut, W1251("3б"));
    EXPECT_DOUBLE_EQ((table.ProjectArea("12", pod, value), value), 3.5); // the rest of the row kept

    int32_t n = 0;
    ASSERT_TRUE(table.PodInt("12", pod, "vg", n));
    EXPECT_EQ(n, 3);
    ASSERT_TRUE(table.PodInt("12", pod, "naturab", n));
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(table.PodInt("12", pod, "nosuch", n));

    table.StorePodArea("13", "1", 500); // appends the row
    EXPECT_EQ(RowCount(), 2);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ProjectTables, CompartmentsStockAndTerritories) {
    torec o;
    o.Clear("7");
    o.sl = 4;
    gs.PutOtdel("7", o);
    int32_t n = 0;
    ASSERT_TRUE(table.OtdelInt("7", "sl", n));
    EXPECT_EQ(n, 4);
    EXPECT_FALSE(table.OtdelInt("7", "xyz", n));

    for (int32_t number : {1, 2}) {
        tdvrec dv;
        dv.Init("7", number, "1");
        dv.dv = 10 + number;
        dv.hoardh = 100.0 * number;
        gs.dv->PutRow("7", "1", dv, number);
    }
    double stock = 0;
    ASSERT_TRUE(table.PodStock("7", "1", stock));
    EXPECT_DOUBLE_EQ(stock, 300);

    ASSERT_TRUE(gs.ze->PutZeml(3, "12345", W1251("Село")).ok());
    std::vector<std::pair<int32_t, std::string>> zemls;
    ASSERT_TRUE(table.ZemlNames(zemls));
    ASSERT_EQ(zemls.size(), 1u);
    EXPECT_EQ(zemls[0].first, 3);
    EXPECT_EQ(zemls[0].second, W1251("Село"));
}

TEST_F(ProjectTables, ChecksLeaveMapOnlySubCompartmentsOutOfTheTables) {
    Square("1", "1", 0, 0, 100);
    Square("1", "2", 200, 0, 100); // only on the map
    Square("5", "1", 400, 0, 100);
    Row("1", "1", 1);
    Row("1", "3", 1); // only in the tables
    Row("9", "1", 1); // a compartment the map lacks
    doc.CheckMap(nullptr);
    EXPECT_EQ(RowCount(), 3);
    double area = 0;
    ASSERT_TRUE(table.StoredArea("1", "1", area));
    EXPECT_DOUBLE_EQ(area, 10000);

    Terrdbfile errors;
    errors.Init(doc.FileName);
    std::vector<int32_t> codes;
    for (const terrrec& rec : test::ErrorRows(errors))
        codes.push_back(rec.code);
    std::sort(codes.begin(), codes.end());
    // 222 for 1/2 and 5/1 (no project area), 227 for 9, 228 for 1/3.
    EXPECT_EQ(codes, (std::vector<int32_t>{222, 222, 227, 228}));
}

// The data test writes the map's area into a row only when the map gives another one: a row
// the map still agrees with keeps the XA the equalisation gave it.
TEST_F(ProjectTables, ChecksKeepTheEqualisedTenthOfARowTheMapStillGives) {
    struct tcase {
        const char* otdel;
        double area, xa;           // the row before the check
        double areaAfter, xaAfter; // and after it; each map square gives 10000 m2
    };
    const tcase cases[] = {
        {"1", 10000, 0.9, 10000, 0.9}, // equalised one tenth down
        {"2", 10001, 1.1, 10001, 1.1}, // equalised, a square metre off the map
        {"3", 9000, 0.9, 10000, 1.0},  // the map's area changed
        {"4", 0, 0, 10000, 1.0},       // no area yet
    };
    float left = 0;
    for (const tcase& c : cases) {
        Square(c.otdel, "1", left, 0, 100);
        left += 200;
        tpodrec rec;
        rec.Clear(c.otdel, "1");
        rec.larea = 1;
        rec.area = c.area;
        rec.xa = c.xa;
        gs.po->PutPod(c.otdel, "1", true, rec);
    }
    doc.CheckMap(nullptr);
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.otdel);
        tpodrec rec;
        ASSERT_TRUE(gs.po->FindPod(c.otdel, "1", true, rec));
        EXPECT_NEAR(rec.area, c.areaAfter, 1e-6);
        EXPECT_NEAR(rec.xa, c.xaAfter, 1e-6);
    }
    EXPECT_TRUE(reports.empty());
}

// The data test finds the future-composition areas the exchange-file import would refuse:
// over the sub-compartment's area as the file writes both, to a tenth. Its own earlier rows
// go; what the import wrote (a line of the file) and other 213 rows stay.
TEST_F(ProjectTables, TheDataTestFindsCompositionAreasTheImportWouldRefuse) {
    struct tcase {
        const char* otdel;
        double larea;
        std::vector<std::tuple<int32_t, int32_t, double>> rows; // number, species, area
        bool found;
    };
    const tcase cases[] = {
        {"1", 0.96, {{1, 7, 1.0}}, false},                          // both written 1.0
        {"2", 0.94, {{1, 7, 0.6}, {2, 11, 1.0}}, true},             // 1.0 over 0.9
        {"3", 1.0, {{1, 7, 0.9}, {2, 0, 5.0}, {6, 7, 5.0}}, false}, // no species, no number 6
        {"4", 0.95, {{1, 7, 1.0}}, false},                          // 0.95 is written 1.0
    };
    float left = 0;
    for (const tcase& c : cases) {
        Square(c.otdel, "1", left, 0, 100);
        left += 200;
        Row(c.otdel, "1", c.larea);
        for (const auto& [number, species, area] : c.rows) {
            tcorec rec;
            rec.Clear(c.otdel, number, "1");
            rec.dv = species;
            rec.ar = area;
            gs.co->PutRow(c.otdel, "1", rec, number);
        }
    }
    tcorec orphan; // a sub-compartment without a row
    orphan.Clear("8", 1, "1");
    orphan.dv = 7;
    orphan.ar = 9.9;
    gs.co->PutRow("8", "1", orphan, 1);

    Terrdbfile errors;
    errors.Init(doc.FileName);
    errors.Add(terrrec(213, "    3", "       1", 0, 6, 1, 4.4, 8, {}, {}));  // an earlier test's, mended since
    errors.Add(terrrec(213, "    5", "       1", 40, 6, 0, 2.5, 8, {}, {})); // the import's
    errors.Add(terrrec(213, "    5", "       1", 0, 5, 0, 250, 8, {}, {}));  // another table's
    doc.CheckMap(nullptr);
    std::vector<std::string> rows;
    for (const terrrec& rec : test::ErrorRows(errors))
        rows.push_back(std::to_string(rec.code) + " " + rec.otdel + "/" + TrimSpaces(rec.pod) + " line " +
                       std::to_string(rec.line) + " table " + std::to_string(rec.table) + " field " +
                       std::to_string(rec.nom) + " number " + std::to_string(rec.ipara));
    EXPECT_EQ(rows, (std::vector<std::string>{"213     5/1 line 40 table 6 field 8 number 0",
                                              "213     5/1 line 0 table 5 field 8 number 0",
                                              "213     2/1 line 0 table 6 field 8 number 2"}));
    EXPECT_EQ(Win1251ToUtf8(terrrec(213, "", "", 0, 6, 0, 0, 8, {}, {}).MessageText()),
              "Грешна стойност за площ        ");
    EXPECT_TRUE(reports.empty());
}

// The values a ZEM import reports missing (221) are what the data test finds, by the
// import's own rule: with the table and field of the file, a "*" and land without a stand
// freeing what they free, the territory kind as the file writes it.
TEST_F(ProjectTables, TheDataTestFindsTheValuesTheImportWouldReportMissing) {
    struct tcase {
        const char* otdel;
        const char* pod;
        std::function<void(tpodrec&, torec&)> change;
        std::vector<std::string> found; // "table field"
    };
    const tcase cases[] = {
        {"1", "1", [](tpodrec&, torec&) {}, {}},
        {"2", "1", [](tpodrec& p, torec&) { p.vg = 0; }, {"3 6"}},
        {"3", "1", [](tpodrec& p, torec&) { p.vg = 0, p.vp = 9; }, {}}, // a glade has no forest kind
        {"4", "1", [](tpodrec& p, torec&) { p.vg = 0, p.vp = 103; }, {"3 6"}},
        {"5", "1", [](tpodrec& p, torec&) { p.preds[0] = 0; }, {"3 9", "4 56"}},
        {"6", "1", [](tpodrec& p, torec& o) { p.vt = 0, p.vs = 0, o.tu = 0; }, {"3 5", "4 6", "4 9"}},
        {"7", "*1", [](tpodrec& p, torec& o) { p.vt = p.vg = p.vp = p.preds[0] = p.vs = o.tu = 0; }, {}},
        {"5001", "1", [](tpodrec& p, torec&) { p.vt = 0; }, {}}, // written as 1
        {"8", "1", [](tpodrec& p, torec&) { p.vp = 0; }, {"3 7"}},
    };
    for (const tcase& c : cases) {
        Row(c.otdel, c.pod, 1);
        tpodrec pod;
        ASSERT_TRUE(gs.po->FindPod(c.otdel, c.pod, true, pod));
        torec o;
        o.Clear(c.otdel);
        gs.O->FindOtdel(c.otdel, o);
        c.change(pod, o);
        gs.po->PutPod(c.otdel, c.pod, true, pod);
        gs.O->PutOtdel(c.otdel, o);
    }
    Terrdbfile errors;
    errors.Init(doc.FileName);
    errors.Add(terrrec(221, "    9", "       1", 12, 3, 0, 0, 6, {}, {})); // the import's
    errors.Add(terrrec(221, "    9", "       2", 0, 3, 0, 0, 6, {}, {}));  // an earlier test's, mended since
    doc.CheckMap(nullptr);
    std::vector<std::string> rows;
    for (const terrrec& rec : test::ErrorRows(errors))
        if (rec.code == 221)
            rows.push_back(TrimSpaces(rec.otdel) + "/" + TrimSpaces(rec.pod) + " " + std::to_string(rec.table) + " " +
                           std::to_string(rec.nom) + " line " + std::to_string(rec.line));
    std::vector<std::string> expected = {"9/1 3 6 line 12"};
    for (const tcase& c : cases)
        for (const std::string& f : c.found)
            expected.push_back(std::string(c.otdel) + "/" + c.pod + " " + f + " line 0");
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(reports.empty());
}

// Another program puts a new sub-compartment table in place (its new file renamed over the
// old) while the map holds the table: whoever opens it next (a search's SQL, a form's table)
// or nobody, the next data test and the next drawing's labels read the new file, as an
// independent reader reads it; and a table put back as it was when the data test passed
// passes again without a drawing in between.
TEST_F(ProjectTables, ChecksAndLabelsReadATableAnotherProgramPutInPlace) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3-dbfread");
    const std::string po = dir.Folder() + "ABpo.DBF";
    const std::string script = (std::filesystem::path(QM_TEST_FIXTURES).parent_path() / "support" / "dbfreplace.py");
    // The other program: LAREA of every row set, and what an independent reader then reads.
    const auto replace = [&](const char* larea) {
        const std::string read = test::RunCapture("/usr/bin/python3 " + script + " '" + po + "' LAREA " + larea);
        return read.empty() ? -1.0 : std::stod(read);
    };
    const auto codes222 = [&] {
        doc.CheckMap(nullptr);
        Terrdbfile errors;
        errors.Init(doc.FileName);
        int n = 0;
        for (const terrrec& rec : test::ErrorRows(errors))
            n += rec.code == 222;
        return n;
    };
    const auto projectArea = [&] {
        double hectares = -1;
        return table.ProjectArea("1", "1", hectares) ? hectares : -1.0;
    };
    Square("1", "1", 0, 0, 100); // 1 ha on the map
    struct tcase {
        const char* opener;
        std::function<void()> open;
    };
    const tcase cases[] = {
        {"a search's SQL", [&] { ASSERT_TRUE(SqlScalar(dir.path, "SELECT COUNT(*) FROM 'ABpo.DBF'").ok()); }},
        {"a form's table",
         [&] {
             DbfTable form;
             ASSERT_TRUE(form.Open(po).ok());
         }},
        {"nobody", [] {}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.opener);
        Row("1", "1", 1.0);
        ASSERT_EQ(codes222(), 0) << "the map and the table agree";
        ASSERT_EQ(projectArea(), 1.0);

        const double newArea = replace("3.5");
        ASSERT_EQ(newArea, 3.5) << "the other program's table";
        c.open();
        EXPECT_EQ(codes222(), 1) << "the data test reads the new file";
        table.LookAtDisk(); // as every drawing does first
        EXPECT_EQ(projectArea(), newArea) << "the labels read the new file";

        ASSERT_EQ(replace("1.0"), 1.0) << "the table as it was when the test passed";
        EXPECT_EQ(codes222(), 0) << "without a drawing in between";
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(ProjectTables, ThematicMapReadsTheTables) {
    tcontour* c = Square("1", "1", 0, 0, 100);
    Row("1", "1", 1);
    auto natura = MakeOrdinalMap(31);
    EXPECT_EQ(natura->Classify(*c), 1);
    EXPECT_EQ(MakeOrdinalMap(1)->Classify(*c), 3);
}

} // namespace
