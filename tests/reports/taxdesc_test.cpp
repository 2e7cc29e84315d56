// The taxation description of a sub-compartment as the data module stands on it: the head
// block, the species table with its totals and usage share, the closing blocks (on a new
// page when a long table has passed their place), and the PDF as pdftotext reads it.
#include "reports/runreport.h"
#include "reports/taxdesc.h"

#include "db/codes/dmnom.h"
#include "db/forest/dmdata.h"
#include "platform/report/ndrfile.h"

#include "core/messagedialogs.h"
#include "tests/reports/reportfixture.h"
#include "tests/support/officereaders.h"
#include "tests/support/peers.h"

#include <regex>

namespace qm {
namespace {

namespace fs = std::filesystem;

// Builds a small project with one sub-compartment, runs report 11 on it and checks the previewed
// pages, the messages or the exported document. SetUp writes the name lists and the AB tables; the
// species table is left to the tests, which write it with WriteSpecies. Position then opens the
// data module on the sub-compartment and publishes it through the global _DMData. WriteSpecies has
// to come before Position, because Position opens a query on ABdv.dbf. The key texts "   12" and "
// 1  " join the tables, so they must stay the same, blanks included, wherever they appear.
class TaxDescription : public test::ReportFixture {
protected:
    void SetUp() override {
        test::ReportFixture::SetUp();
        scope = std::make_unique<DialogsScope>(dialogs);
        using F = DbfFieldDef;
        // Writes one name list into the program folder: a numeric key column and a 30-character
        // NAME in Windows-1251. The codes passed below match those in the project tables, so a
        // code changed on one side alone no longer finds its name.
        auto list = [&](const char* file, const char* key, std::vector<std::pair<double, const char*>> rows) {
            std::vector<std::vector<DbfValue>> values;
            for (const auto& [code, name] : rows)
                values.push_back({code, W1251(name)});
            test::MakeDbf(programPath / file, {F{key, 'N', 4}, F{"NAME", 'C', 30}}, values);
        };
        list("NKLAS.DBF", "KLAS", {{1, "Иглолистен"}});
        list("NDV.dbf", "DV", {{1, "Бял бор"}, {2, "Бук"}});
        list("NETAJDV.DBF", "ETAJ", {{1, "I ет."}, {2, "II ет."}});
        list("NPROIZ.DBF", "PROIZ", {{1, "култура"}});
        list("NPRED.dbf", "PRED", {{3, "Защитна"}});
        list("NSECH.DBF", "SECH", {{4, "Санитарна"}});
        list("NCELZA.dbf", "CEL", {{2, "Залесяване с бор"}});
        list("NSTROEJ.DBF", "STROEJ", {{1, "Едноетажно"}});
        list("NSAST.DBF", "SAST", {{2, "добро"}});
        list("NMESTO.dbf", "MESTORASTE", {{5, "Свежо"}});
        // Damages are looked up by the letter in CKOD, a column the two-column helper above cannot
        // write.
        test::MakeDbf(programPath / "NPOVREDI.dbf", {F{"POVREDI", 'N', 3}, F{"CKOD", 'C', 1}, F{"NAME", 'C', 25}},
                      {{1.0, W1251("к"), W1251("корояди")}});
        fs::remove(projectPath / "ABpo.dbf");
        // The values follow the field order. PRED1 is 0 and PRED3 is 3, hence the ", Защитна" with
        // its leading comma in the expected texts; STROEJ 1 and STATUS 2 give "Едноетажно, добро
        // състояние", and SECH1 4 gives "Санитарна".
        test::MakeDbf(projectPath / "ABpo.dbf",
                      {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"LAREA", 'N', 10, 2}, F{"XA", 'N', 7, 1},
                       F{"VP", 'N', 3}, F{"KLAS", 'N', 3}, F{"ZEML", 'N', 3}, F{"VG", 'N', 2}, F{"VS", 'N', 2},
                       F{"STROEJ", 'N', 2}, F{"STATUS", 'N', 2}, F{"MESTORASTE", 'N', 3}, F{"PRED1", 'N', 3},
                       F{"PRED3", 'N', 3}, F{"SECH1", 'N', 3}, F{"NASOKA", 'N', 3}},
                      {{W1251("   12"), W1251("     1  "), 4.35, 4.4, 1.0, 1.0, 2.0, 9.0, 2.0, 1.0, 2.0, 5.0, 0.0, 3.0,
                        4.0, 2.0}});
        // Compartment 12 leads to TU 3 here, and TU 3 leads to the name in ABtu: together the "3
        // ГСУ - Родопи" of the heading.
        test::MakeDbf(projectPath / "ABo.dbf", {F{"OTDEL", 'C', 5}, F{"TU", 'N', 3}, F{"SL", 'N', 3}},
                      {{W1251("   12"), 3.0, 1.0}});
        test::MakeDbf(projectPath / "ABtu.dbf", {F{"TU", 'N', 3}, F{"NAME", 'C', 30}}, {{3.0, W1251("Родопи")}});
        // This single row shows up twice in the description, as "Бял бор 10, 2 бонитет" and, with
        // its area, as "Бял бор 4,4 ха".
        test::MakeDbf(projectPath / "ABco.dbf",
                      {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"NUMBER", 'N', 2}, F{"DV", 'N', 3}, F{"U", 'N', 2},
                       F{"B", 'N', 2}, F{"AR", 'N', 6, 1}},
                      {{W1251("   12"), W1251("     1  "), 1.0, 1.0, 10.0, 2.0, 4.4}});
    }
    // The global is cleared before the module it points to is destroyed, and dm goes before nom
    // because it was constructed from *nom.
    void TearDown() override {
        _DMData = nullptr;
        dm.reset();
        nom.reset();
        scope.reset();
    }

    // One species row as the tests spell it. The storey stands before the species here, while
    // ABdv.dbf has DV before ET; WriteSpecies puts them in the table's order.
    struct tdvrow {
        int et, dv, u;
        const char* damage;
        double hoard, usage;
    };
    // NUMBER counts from 1 in the order of the rows, and qDV sorts by it, so the page keeps the
    // order of the test. HOARDH is the stock per hectare over the 4.35 ha of LAREA: 150 becomes
    // 34.5 in a column with one decimal. An empty list still writes the table, without records.
    void WriteSpecies(const std::vector<tdvrow>& rows) {
        using F = DbfFieldDef;
        std::vector<std::vector<DbfValue>> values;
        int number = 0;
        for (const tdvrow& r : rows)
            values.push_back({W1251("   12"), W1251("     1  "), double(++number), double(r.dv), double(r.et),
                              double(r.u), 1.0, 60.0, 7.0, 18.0, 2.0, 24.0, r.hoard, r.hoard / 4.35, r.usage,
                              W1251(r.damage)});
        fs::remove(projectPath / "ABdv.dbf");
        test::MakeDbf(projectPath / "ABdv.dbf",
                      {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"NUMBER", 'N', 3}, F{"DV", 'N', 3}, F{"ET", 'N', 1},
                       F{"U", 'N', 2}, F{"PR", 'N', 2}, F{"W", 'N', 3}, F{"P", 'N', 2}, F{"H", 'N', 3}, F{"B", 'N', 2},
                       F{"D", 'N', 3}, F{"HOARD", 'N', 8, 1}, F{"HOARDH", 'N', 8, 1}, F{"USAGE", 'N', 8, 1},
                       F{"DAMRANGE", 'C', 5}},
                      values);
    }
    // The data module as the sub-compartment form leaves it.
    void Position() {
        nom = std::make_unique<T_dmNom>();
        nom->FormCreate(Engine().ProgramFolder);
        dm = std::make_unique<T_DMData>(*nom, projectPath.string() + "/", "AB");
        // RunReport is given no data module, so the report can reach this one only through the
        // global.
        _DMData = dm.get();
        // A failed ASSERT in a helper leaves the helper and not the test that called it, so the
        // test would go on with a module that stands on no record.
        ASSERT_TRUE(dm->tpo.Locate("OTDEL;POD", {W1251("   12"), W1251("     1  ")}));
        // Both queries are tied to the same key as the located record; without this the species
        // and composition could belong to another sub-compartment.
        for (tquery* q : {&dm->qDV, &dm->qCO}) {
            q->Close();
            q->SetSQL(std::string("select * from '") + (q == &dm->qDV ? "ABdv.dbf" : "ABco.dbf") +
                      "' where OTDEL=:o and POD=:p order by NUMBER");
            q->SetParam("o", W1251("   12"));
            q->SetParam("p", W1251("     1  "));
            ASSERT_TRUE(q->Open().ok());
        }
        // Drops whatever was asked while the module was being opened, so that later entries come
        // from the report.
        dialogs.asked.clear();
    }
    // The last "-" sends the text to standard output, and -layout keeps a table row on one line,
    // which the search for the totals row relies on. The caller takes an empty result as a sign
    // that pdftotext is missing.
    std::string PdfText(const tpagestream& pages) {
        const std::string pdf = (projectPath / "opis.pdf").string();
        EXPECT_TRUE(WritePdfFile(pages, pdf).ok());
        return test::RunCommand("pdftotext -layout " + pdf + " -");
    }
    // Gives the 1-based page of the first text item that equals textUtf8, or 0 when no page has
    // it. It compares whole items, so a label must be passed with its trailing blank, as in "Вид
    // сеч: ".
    static int PageOf(const tpagestream& pages, const std::string& textUtf8) {
        for (size_t i = 0; i < pages.pages.size(); ++i)
            for (const treportitem& it : pages.pages[i].items)
                if (it.kind == titemkind::Text && Win1251ToUtf8(it.text) == textUtf8) return int(i) + 1;
        return 0;
    }

    // Members are destroyed in reverse order: dm before nom, and the scope before the dialogs it
    // refers to.
    ScriptedDialogs dialogs;
    std::unique_ptr<DialogsScope> scope;
    std::unique_ptr<T_dmNom> nom;
    std::unique_ptr<T_DMData> dm;
};

// The first argument is the stock and the second the usage; the share in per cent goes to the
// nearest multiple of 5.
TEST(TaxDescriptionRules, UsageShareAndValueRule) {
    // A half of the step goes away from zero, as every printed figure rounds.
    EXPECT_EQ(UsageShareText(200, 25), "15"); // 12.5 per cent
    // 27 of 200 is 13.5 per cent, nearer to 15 than to 10; the 24 further down is 12 per cent and
    // drops to 10.
    EXPECT_EQ(UsageShareText(200, 27), "15");
    EXPECT_EQ(UsageShareText(200, 35), "20"); // 17.5 per cent
    EXPECT_EQ(UsageShareText(200, 24), "10");
    // Without stock there is nothing to divide by, so the share is a dash.
    EXPECT_EQ(UsageShareText(0, 27), "-");
    // The unit behind the number is cut off, and a zero or an empty text turns into a dash.
    EXPECT_EQ(SpeciesValueText("60 г."), "60");
    EXPECT_EQ(SpeciesValueText("0 м"), "-");
    EXPECT_EQ(SpeciesValueText(""), "-");
    EXPECT_EQ(SpeciesValueText("0,7"), "0,7");
}

// A column's total is the exact sum of its cells as they print, with the decimals of the
// most precise one: ten rows of 0,1 total 1,0, not the 0,9999… of their doubles.
TEST(TaxDescriptionRules, ColumnTotalsAddTheCellsAsPrinted) {
    test::EngineReset engine;
    Engine().DecimalSeparator = ',';
    struct tcase {
        std::vector<std::string> cells;
        const char* total;
    };
    // 0,05 and 1,2 total 1,25 because the finest cell has two decimals. A dash or an empty cell
    // adds nothing, and a column of nothing else totals "0", not a dash.
    const tcase cases[] = {
        {{"44,2", "19"}, "63,2"},   {{"203,6", "42,6"}, "246,2"},
        {{"99", "53", "-"}, "152"}, {std::vector<std::string>(10, "0,1"), "1,0"},
        {{"0,05", "1,2"}, "1,25"},  {{"-", ""}, "0"},
        {{"-1,5", "2"}, "0,5"},
    };
    for (const tcase& c : cases)
        EXPECT_EQ(PrintedSumText(SumAsPrinted(c.cells)), c.total) << ::testing::PrintToString(c.cells);
    // The 6 is a width: 63,2 has four characters and gets two blanks in front.
    EXPECT_EQ(PrintedSumText(SumAsPrinted({"44.2", "19"}), 6), "  63,2"); // a cell with a point reads the same
}

// Stock 150 + 50 + 0 and usage 20 + 5 + 0 make the totals 200 and 25 checked below. Code л10
// stands on two rows, and " к" has a leading blank.
TEST_F(TaxDescription, TheDescriptionShowsItsTextsAndSums) {
    WriteSpecies({{1, 1, 7, "л10", 150, 20}, {2, 2, 3, " к", 50, 5}, {2, 2, 0, "л10", 0, 0}});
    Position();
    RunReport(11, doc.get(), "", 0, context, ui);
    // The text after << is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_EQ(ui.previews.size(), 1u);
    const tpagestream& pages = ui.previews[0];
    EXPECT_EQ(pages.PageCount(), 1);
    const std::string text = PdfText(pages);
    QM_NEED_TOOL(!text.empty(), "pdftotext");
    // These are plain substring searches: they show that a text is on the page, not where it
    // stands.
    for (const char* expected : {"Таксационно описание",
                                 "Подотдел: 12 1",
                                 "ДГС Тестово 2024г., 3 ГСУ - Родопи",
                                 "Гора",
                                 "4,4 xa",
                                 "Стопански клас:",
                                 "Иглолистен",
                                 "Землище: Град",
                                 "Вид гори:",
                                 "Държавна собственост",
                                 "Едноетажно, добро състояние",
                                 "Свежо",
                                 ", Защитна",
                                 "Бял бор 10, 2 бонитет",
                                 "Сегашен състав",
                                 "I ет.",
                                 "Бял бор",
                                 "Бук",
                                 "култура",
                                 "Всичко",
                                 "л10 = леко повредени, 100%",
                                 "Санитарна",
                                 "Бял бор 4,4 ха",
                                 "Залесяване с бор",
                                 "вършина",
                                 "почвоподготов",
                                 "Система: Quillmarsh V1.00",
                                 "Дата: 05.03.2024г."})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // Stock 200, usage 25: a share of 12.5 per cent, 15 in steps of 5 (a half away from zero).
    EXPECT_TRUE(std::regex_search(text, std::regex("Всичко.* 200 +15 +25"))) << text;
    // "I ет." is also a part of "II ет.", so the search above proves storey 1 only together with
    // this one.
    EXPECT_EQ(text.find("II ет."), std::string::npos); // storey 2 is not named
}

// An empty species table must still give a page with its totals row. PageOf returns 0 for the
// damages label because it is absent, and the cuttings stay on page 1.
TEST_F(TaxDescription, WithoutSpeciesTheTableIsEmptyAndTheDamagesAreLeftOut) {
    WriteSpecies({});
    Position();
    RunReport(11, doc.get(), "", 0, context, ui);
    ASSERT_EQ(ui.previews.size(), 1u);
    const tpagestream& pages = ui.previews[0];
    EXPECT_EQ(PageOf(pages, "Всичко"), 1);
    EXPECT_EQ(PageOf(pages, "повреди: "), 0);
    EXPECT_EQ(PageOf(pages, "Вид сеч: "), 1);
}

// Forty rows with one shared damage code keep the closing blocks short, so it is the length of the
// table that moves them. The expression 1 + i % 2 alternates species 1 and 2, both of which are in
// NDV.dbf.
TEST_F(TaxDescription, ALongSpeciesTableSendsTheClosingBlocksToTheNextPage) {
    std::vector<tdvrow> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({2, 1 + i % 2, 1, "с5", 10, 1});
    WriteSpecies(rows);
    Position();
    RunReport(11, doc.get(), "", 0, context, ui);
    ASSERT_EQ(ui.previews.size(), 1u);
    const tpagestream& pages = ui.previews[0];
    EXPECT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(PageOf(pages, "Всичко"), 1);
    EXPECT_EQ(PageOf(pages, "повреди: "), 2);
    EXPECT_EQ(PageOf(pages, "Вид сеч: "), 2);
    EXPECT_EQ(PageOf(pages, "Система: Quillmarsh V1.00"), 2);
    // Nothing of page 1 lies below the last table row.
    double lowest = 0;
    // A text is placed by its y, while for the other items y2 is taken as the lower end.
    for (const treportitem& it : pages.pages[0].items)
        lowest = std::max(lowest, it.kind == titemkind::Text ? it.y : it.y2);
    EXPECT_LT(lowest, pages.height - 1.0);
}

// Position is left out on purpose, so no module is published and the report must answer with its
// message. TearDown still works, since resetting an empty pointer does nothing.
TEST_F(TaxDescription, WithoutASubCompartmentNothingIsPrinted) {
    WriteSpecies({});
    RunReport(11, doc.get(), "", 0, context, ui);
    EXPECT_TRUE(ui.previews.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Няма избран подотдел.");
}

// "към WORD": the six tables with the same texts and sums, as LibreOffice reads them.
TEST_F(TaxDescription, TheWordExportHoldsTheTextsAndTotals) {
    QM_NEED_TOOL(test::HaveSoffice(), "soffice");
    // Stands in for the user who chooses the export in the output dialog. Returning false ends the
    // dialog without a print-out; a context without an exporter goes to the scripted answer of the
    // base class.
    class twordui : public test::tscriptedreportui {
    public:
        std::string file;
        Status result;
        bool OutputSetup(treportcontext& c, treportsetup& s) override {
            if (!c.WordExport) return tscriptedreportui::OutputSetup(c, s);
            result = c.WordExport(file);
            return false;
        }
    } w;
    w.file = (dir.path / "TaksOpis.rtf").string();
    // The same stock and usage sums as in the printed test, 200 and 25, but without the third row
    // that adds nothing to them.
    WriteSpecies({{1, 1, 7, "л10", 150, 20}, {2, 2, 3, " к", 50, 5}});
    Position();
    RunReport(11, doc.get(), "", 0, context, w);
    ASSERT_TRUE(w.result.ok()) << Win1251ToUtf8(w.result.message());
    const auto odt = test::SofficeConvert(w.file, "odt", dir.path);
    ASSERT_FALSE(odt.empty());
    const std::string xml = test::OdfContent(odt);
    for (const char* expected : {"Подотдел: 12", "3 ГСУ - Родопи", "Държавна собственост", "Санитарна",
                                 "Залесяване с бор", "л10 = леко повредени", "Бук", "Всичко:", "200", "25"})
        EXPECT_NE(xml.find(expected), std::string::npos) << expected;
}

} // namespace
} // namespace qm
