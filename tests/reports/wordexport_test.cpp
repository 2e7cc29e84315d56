// The Word exporters: the documents they build (cells, merges, totals, page set-up) and the
// files they write as LibreOffice reads them.
#include "reports/runreport.h"
#include "reports/taxdesc.h"
#include "reports/wordexport.h"
#include "reports/wordreports.h"

#include "platform/dataset/datasettable.h"

#include "tests/reports/reportfixture.h"
#include "tests/support/officereaders.h"

#include "core/shortdate.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qm {
namespace {

using test::TempDir;

// The cell texts of a table (UTF-8) row by row, merged-over cells left out.
std::vector<std::string> RowTexts(const trtftable& t) {
    std::vector<std::string> out;
    // For each grid column, the number of following rows still covered by a cell merged downwards
    // from above.
    std::vector<int> coveredBelow(t.widths.size(), 0);
    for (const trtfrow& r : t.rows) {
        std::string line;
        // The loop steps by the width of the cell, so it has no increment of its own.
        for (size_t c = 0; c < t.widths.size();) {
            // A covered position writes nothing, not even an empty text. A row whose first column
            // is covered therefore begins with "|", like "|1-20|21-40" in a table head.
            if (coveredBelow[c] > 0) {
                --coveredBelow[c];
                ++c;
                continue;
            }
            // Cells are indexed by grid column, and a row with fewer cells than the table has
            // columns reads as if it were filled up with empty ones.
            const trtfcell cell = c < r.cells.size() ? r.cells[c] : trtfcell{};
            line += (c ? "|" : "") + Win1251ToUtf8(cell.text);
            const int span = std::max(cell.colSpan, 1);
            // A cell that spans both ways covers the rows below in all its columns; the bound
            // keeps a span that runs past the table's edge inside the vector.
            for (int k = 0; k < span && c + static_cast<size_t>(k) < coveredBelow.size(); ++k)
                coveredBelow[c + static_cast<size_t>(k)] = cell.rowSpan - 1;
            c += static_cast<size_t>(span);
        }
        out.push_back(line);
    }
    return out;
}

// Counts tables alone, passing over paragraphs and gaps in the body, and throws when there are too
// few, which fails the test. The reference points into d, so d must outlive it.
const trtftable& TableAt(const trtfdocument& d, size_t n) {
    size_t k = 0;
    for (const trtfblock& b : d.body)
        if (const auto* t = std::get_if<trtftable>(&b))
            if (k++ == n) return *t;
    throw std::out_of_range("table");
}

// Uses at(), so a missing header paragraph throws instead of reading past the end.
std::string HeaderText(const trtfdocument& d, size_t i) {
    return Win1251ToUtf8(d.header.at(i).text);
}

// The enterprise data that the expected headers repeat: full and short kind, name, code, region
// and file name.
twordorg Org() {
    return {
        W1251("държавно горско стопанство"), W1251("ДГС"), W1251("Тестово"), "AB", W1251("Смолян"), W1251("AB2024.A")};
}

// ---- Report 3 through the output dialog's hook ------------------------------------------

// The output dialog answered by "към WORD" with a chosen file.
class twordui : public test::tscriptedreportui {
public:
    std::string wordFile;
    // Records whether the context held an exporter while the dialog was open; it cannot be asked
    // afterwards, since the hook is gone when RunReport returns.
    bool offered = false;
    Status result;
    // With an empty wordFile the user is taken not to want the export, and the scripted base class
    // answers. Otherwise the export runs here, and false keeps the report from being printed as
    // well. The dialog is counted by hand because the base class is not called on this path.
    bool OutputSetup(treportcontext& context, treportsetup& s) override {
        offered = static_cast<bool>(context.WordExport);
        if (!offered || wordFile.empty()) return tscriptedreportui::OutputSetup(context, s);
        ++setups;
        result = context.WordExport(wordFile);
        return false;
    }
};

class WordReports : public test::ReportFixture {};

TEST_F(WordReports, TheFullListGoesToWordWithItsTotalAndHeaders) {
    twordui wui;
    wui.wordFile = (dir.path / "Spis.rtf").string();
    RunReport(3, doc.get(), "", 0, context, wui);
    ASSERT_TRUE(wui.offered);
    ASSERT_TRUE(wui.result.ok()) << Win1251ToUtf8(wui.result.message());
    EXPECT_TRUE(wui.previews.empty()); // exported instead of printed
    EXPECT_FALSE(context.WordExport);  // disarmed when the dialog closed
    // \trhdr is the RTF mark of a row repeated at the top of each page, so this checks that the
    // headings are marked as such.
    const std::string rtf = test::ReadAll(dir.path / "Spis.rtf");
    EXPECT_NE(rtf.find("\\trhdr"), std::string::npos);

    // The checks above need no outside program, so they come before the tools are asked for.
    QM_NEED_TOOL(test::HaveSoffice(), "soffice");
    QM_NEED_TOOL(test::HavePoppler(), "pdftotext");
    const auto odt = test::SofficeConvert(dir.path / "Spis.rtf", "odt", dir.path);
    ASSERT_FALSE(odt.empty());
    const std::string xml = test::OdfContent(odt);
    // The heading, the six real sub-compartments, the totals row merged over all but the last column.
    EXPECT_NE(xml.find("Площ в ха."), std::string::npos);
    EXPECT_NE(xml.find("1а"), std::string::npos);
    EXPECT_EQ(xml.find("*1"), std::string::npos);
    // The label of the totals row spans six columns and leaves the seventh for the area.
    EXPECT_NE(xml.find("table:number-columns-spanned=\"6\""), std::string::npos);
    EXPECT_NE(xml.find("Всичко"), std::string::npos);
    const auto pdf = test::SofficeConvert(dir.path / "Spis.rtf", "pdf", dir.path);
    ASSERT_FALSE(pdf.empty());
    EXPECT_TRUE(test::PdfPortraitA4(test::PdfInfo(pdf)));
    // Runs of blanks are squeezed, so the searches below do not depend on how pdftotext spaces the
    // columns.
    const std::string text = test::Squeeze(test::PdfText(pdf));
    EXPECT_NE(text.find("Пълен списък на подотделите в Тестово"), std::string::npos) << text;
    EXPECT_NE(text.find("държавно горско стопанство Тестово РУГ: Смолян Дата: 05.03.2024 г. 1 "), std::string::npos)
        << text; // with the page number
    EXPECT_NE(text.find("Система: Quillmarsh v1.00 Дата: 05.03.2024 г."), std::string::npos);
    // 2.35 + 0.15 + 4.05 + 1.25 + 10.25 = 18.05: a half away from zero, as the printed list
    // totals it; the rows as the page prints them (4,05 as 4,1).
    EXPECT_NE(text.find("Всичко 18,1"), std::string::npos) << text;
    EXPECT_NE(text.find("Сечище Общинска Село 4,1"), std::string::npos) << text;
}

// Report 4 has no exporter, so offered must stay false; setupOk is false to let the scripted
// dialog decline and end the run. The remaining checks concern the names, messages and titles
// given by report number.
TEST_F(WordReports, OnlyReportsWithAnExporterAreOffered) {
    twordui wui;
    wui.setupOk = false;
    RunReport(4, doc.get(), "", 0, context, wui);
    EXPECT_FALSE(wui.offered);
    EXPECT_EQ(WordExportName(9), "BalOGf1");
    EXPECT_EQ(Win1251ToUtf8(WordExportMissingMessage(15)), "MSWord не е инсталиран");
    EXPECT_EQ(Win1251ToUtf8(WordExportMissingMessage(3)), "MSWord не е намерен");
    context.ManagementSheetNumber = 7;
    EXPECT_EQ(Win1251ToUtf8(WordExportTitle(13, context)), "Стопански лист №7\r");
}

// The folder "none" does not exist. The export has to return an error and must not create the
// folder to get its file written.
TEST_F(WordReports, AFolderThatCannotBeWrittenIsReportedAndNothingIsLeft) {
    twordui wui;
    wui.wordFile = (dir.path / "none" / "Spis.rtf").string();
    RunReport(3, doc.get(), "", 0, context, wui);
    EXPECT_FALSE(wui.result.ok());
    EXPECT_FALSE(std::filesystem::exists(dir.path / "none"));
}

// ---- Table reports by kind ---------------------------------------------------------------

treportvalue Num(double v) {
    // std::to_string writes six decimals, which is why the expected cells read "3.000000" and
    // "1.250000": the export takes the prepared text and does not format the number again.
    return {std::to_string(v), v, true, false};
}
treportvalue Text(const char* t) {
    return {W1251(t), 0, false, false};
}

TEST(TableReportWord, TotalsByKindAndAColumnWithoutField) {
    ttableprinter tp;
    // MISSING matches no name in table.columns, so its column has a heading but no data of its
    // own.
    tp.columns = {MakeColumn("A", W1251("Отдел"), 1.0), MakeColumn("MISSING", "x", 1.0),
                  MakeColumn("B", W1251("Дърво"), 1.0, treportjust::Right),
                  MakeColumn("C", W1251("Площ"), 1.0, treportjust::Right)};
    treporttable table;
    table.columns = {"A", "B", "C"};
    table.rows = {{Text("1"), Num(3), Num(1.25)}, {Text("2"), Num(4), Num(2.5)}};
    // The report holds pointers to tp and table, so both must outlive r, and the rows cleared
    // further down disappear from r too.
    twordtablereport r{"qStop", "T", true, &tp, &table};
    const trtfdocument d = TableReportToWord(r, Org());
    // The column without a field shows the one before it; qStop: whole and real totals.
    EXPECT_EQ(RowTexts(TableAt(d, 0)), (std::vector<std::string>{"Отдел|x|Дърво|Площ", "1|1|3.000000|1.250000",
                                                                 "2|2|4.000000|2.500000", "Всичко|3|       7,0|"}));
    EXPECT_TRUE(d.landscape);
    // The margins follow the orientation: 28 on the left in landscape, 72 in the upright page
    // below.
    EXPECT_EQ(d.marginLeft, 28);
    EXPECT_EQ(d.marginTop, 72);
    EXPECT_TRUE(TableAt(d, 0).rows[0].heading);

    r.kind = "qSpis";
    r.landscape = false;
    table.rows.clear();
    const trtfdocument empty = TableReportToWord(r, Org());
    // With no rows left the totals row is still written, with a zero padded to ten characters. The
    // two texts for four columns show that the label is merged over the first three.
    EXPECT_EQ(RowTexts(TableAt(empty, 0)).back(), "Всичко|       0,0");
    EXPECT_EQ(empty.marginLeft, 72);
    EXPECT_EQ(HeaderText(empty, 0), "T Тестово");
}

// ---- Any data set ------------------------------------------------------------------------

class DataSetWord : public ::testing::Test {
protected:
    void SetUp() override {
        using F = DbfFieldDef;
        // FILE is wide enough to run into the limit on column widths, and HID is there to be
        // hidden by Open.
        test::MakeDbf(
            dir.path / "ERR.DBF", {F{"FILE", 'C', 100}, F{"KIND", 'C', 10}, F{"CNT", 'N', 5}, F{"HID", 'C', 3}},
            {{W1251("а.A"), W1251("грешка"), 3.0, W1251("x")}, {W1251("б.A"), W1251("друга"), 4.0, W1251("y")}});
    }
    // FILE gets a display width of 10, the same number as the size of KIND; the widths 350 and 77
    // expected for them show that this setting does not decide FILE's column. HID is made
    // invisible and must not reach the document.
    void Open(ttable& t) {
        t.SetDatabaseName(dir.Folder());
        t.SetTableName("ERR.DBF");
        ASSERT_TRUE(t.Open().ok());
        t.FindField("FILE")->SetDisplayWidth(10);
        t.FindField("HID")->SetVisible(false);
    }
    test::EngineReset engine;
    TempDir dir;
};

TEST_F(DataSetWord, ErrorStatisticsEndWithTheMergedTotal) {
    Engine().DecimalSeparator = ',';
    ttable q("qerr");
    Open(q);
    // Moves to a known record first, so that the check after the export can tell whether the
    // position was restored.
    ASSERT_TRUE(q.MoveToRecNo(1));
    const trtfdocument d = DataSetToWord(q, true, "", Org());
    EXPECT_EQ(q.RecNo(), 1); // the data set stays where it was
    const trtftable& t = TableAt(d, 0);
    EXPECT_EQ(t.widths, (std::vector<int>{350, 77, 42})); // 100 × 4 cut to 350; 10 × 7 + 7; 5 × 7 + 7
    // The last row adds up CNT, 3 + 4 = 7, right-aligned in ten characters.
    EXPECT_EQ(RowTexts(t), (std::vector<std::string>{"FILE|KIND|CNT", "а.A|грешка|3", "б.A|друга|4",
                                                     "Общ брой грешки във файла|         7"}));
    // Three visible columns: the label takes two and the total the third.
    EXPECT_EQ(t.rows.back().cells[0].colSpan, 2);
    // The title was passed as an empty text, so this one comes from the exporter. The data set's
    // name matters: "qerr" gives the statistics, and "qerr1" in the next test gives the protocol.
    EXPECT_EQ(HeaderText(d, 0), "Статистика на грешките от тест на файл AB2024.A");
    EXPECT_EQ(HeaderText(d, 1), "за държавно горско стопанство:   Тестово, КОД:  AB, РУГ:  Смолян            ДАТА:" +
                                    Win1251ToUtf8(TodayText()));
    EXPECT_FALSE(d.landscape);
}

// The name of the data set again decides the form: "qAllSearch" gives landscape with the caller's
// title, "qerr1" an upright page whose first column is limited to 300 instead of 350.
TEST_F(DataSetWord, QueryResultsAreLandscapeAndTheProtocolNarrower) {
    ttable search("qAllSearch");
    Open(search);
    const trtfdocument d = DataSetToWord(search, false, W1251("Резултати"), Org());
    EXPECT_TRUE(d.landscape);
    EXPECT_EQ(HeaderText(d, 0), "Резултати");
    // rfind with position 0 can match only at the start, so this tests a prefix; the date behind
    // it changes from day to day.
    EXPECT_EQ(HeaderText(d, 1).rfind("ДАТА:", 0), 0u);
    ttable protocol("qerr1");
    Open(protocol);
    const trtfdocument p = DataSetToWord(protocol, true, "", Org());
    EXPECT_EQ(TableAt(p, 0).widths[0], 300);
    EXPECT_EQ(HeaderText(p, 0), "Протокол на грешките от тест на файл AB2024.A");
    EXPECT_FALSE(p.landscape);

    QM_NEED_TOOL(test::HaveSoffice(), "soffice");
    const auto file = dir.path / "osearch.rtf";
    ASSERT_TRUE(WriteWordDocument(file.string(), d).ok());
    const auto pdf = test::SofficeConvert(file, "pdf", dir.path);
    ASSERT_FALSE(pdf.empty());
    EXPECT_TRUE(test::PdfLandscapeA4(test::PdfInfo(pdf)));
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("грешка"), std::string::npos);
    // The hidden field must be missing from the finished page as well, heading included.
    EXPECT_EQ(text.find("HID"), std::string::npos);
}

// ---- ОГФ1 --------------------------------------------------------------------------------

togf1wordrow Ogf1Row(int vp, const char* name, double vg1, double vg6) {
    // Fills the first and sixth areas and makes total their sum, so that a row agrees with itself;
    // vg[5] shows in the fifth value column of the table. The other areas keep their defaults and
    // print as dashes.
    togf1wordrow r;
    r.vp = vp;
    r.vpname = W1251(name);
    r.vg[0] = vg1;
    r.vg[5] = vg6;
    r.total = vg1 + vg6;
    return r;
}

TEST(Ogf1Word, GroupsRunningTotalsAndShares) {
    test::EngineReset engine;
    Engine().DecimalSeparator = ',';
    // The areas add up to 70 + 10 + 9.96 + 10 + 0.04 = 100 ha, so each share in per cent equals
    // its area and can be checked by eye.
    const std::vector<togf1wordrow> rows = {Ogf1Row(1, "Иглолистни", 60, 10), Ogf1Row(2, "Смесени", 10, 0),
                                            Ogf1Row(7, "Голини", 9.96, 0), Ogf1Row(10, "Други", 10, 0),
                                            Ogf1Row(11, "Пътища", 0.04, 0)};
    const trtfdocument d = Ogf1ToWord(rows, Org());
    const std::vector<std::string> r = RowTexts(TableAt(d, 0));
    // Sums are taken from the exact areas and rounded for print: 9.96 shows as 10,0, and 10 + 0.04
    // also shows as 10,0. The wooded area is 80 + 9.96 = 89.96, printed as 90,0. The subtotal
    // after group 2 is written even though the group is empty and so repeats the line above.
    const std::vector<std::string> expected = {
        "Вид на земите|Иглолистни|Широкол. високостъб.|Рекон струкция|Превръ   щане|Нискостъб     лени|Всичко| % ",
        "ест. пр. 0.4-1.0|  60,0|-|-|-|  10,0|  70,0|70,0",
        "ест. пр. 0.1-0.3|  10,0|-|-|-|-|  10,0|10,0",
        "Всичко насаждения|  70,0|-|-|-|  10,0|  80,0|80,0",
        "Всичко зелесена площ|  70,0|-|-|-|  10,0|  80,0|80,0", // group 2 has no rows
        "Голини|  10,0|-|-|-|-|  10,0|10,0",
        "Всичко незал. площ|  10,0|-|-|-|-|  10,0|10,0",
        "Други|  10,0|-|-|-|-|  10,0|10,0", // land kind 10 with the non-wooded land
        "Пътища|-|-|-|-|-|-|-",             // 0.04 ha: below a tenth and 0.05 %
        "Всичко недървопр. площ|  10,0|-|-|-|-|  10,0|10,0",
        "Всичко устроена площ|  90,0|-|-|-|  10,0| 100,0|100,0",
        "в тч дървопр площ|  80,0|-|-|-|  10,0|  90,0|90,0"};
    EXPECT_EQ(r, expected); // every land kind is in a group: the total area is the whole
    // Set this variable to a folder to keep the document for a look by eye; without it nothing is
    // written.
    if (const char* keep = std::getenv("QM_KEEP_REPORTS")) {
        ASSERT_TRUE(WriteWordDocument(std::string(keep) + "/BalOGf1.rtf", d).ok());
    }
    EXPECT_EQ(d.marginLeft, 67);
    // The page number stands in the last header paragraph here, so there is no footer to hold it.
    EXPECT_TRUE(d.footer.empty());
    EXPECT_TRUE(d.header.back().pageNumber);

    // Without any area every share is "-" instead of a failed export.
    const trtfdocument zero = Ogf1ToWord({Ogf1Row(1, "Иглолистни", 0, 0)}, Org());
    EXPECT_EQ(RowTexts(TableAt(zero, 0))[1], "ест. пр. 0.4-1.0|-|-|-|-|-|-|-");
}

// ---- ОГФ2 and ОГФ3 -----------------------------------------------------------------------

TEST(OgfWord, FiftySevenRowsWithHeadsSeparatorsAndValues) {
    test::EngineReset engine;
    Engine().DecimalSeparator = ',';
    // 53 data rows and the four head rows make the 57 checked below.
    std::vector<togfwordrow> rows(53);
    // Ten values, of which form 15 shows nine and form 16 all. A 0 prints as a dash and -1 as an
    // empty cell, which keeps the two apart; 12.34 is 12,3 in form 15 and 12 in form 16.
    rows[0] = {W1251("Бял бор"), {12.34, 0, -1, 5, 0, 0, 0, 0, 0, 1234}};
    const trtfdocument d2 = OgfTablesToWord(15, rows, W1251("ОГФ 2\r\nЗаглавие"));
    const trtftable& t2 = TableAt(d2, 0);
    ASSERT_EQ(t2.rows.size(), 57u);
    EXPECT_EQ(t2.widths.size(), 10u);
    const std::vector<std::string> r2 = RowTexts(t2);
    EXPECT_EQ(r2[0], "|к л а с о в е  н а  в ъ з р а с т");
    EXPECT_EQ(r2[1], "Дървесни видове|общо|I|II|III|IV|V|VI|VII|VIII");
    EXPECT_EQ(r2[2], "|1-20|21-40|41-60|61-80|81-100|101-120|121-140|141-160");
    EXPECT_EQ(r2[3], "|х  е  к  т  а  р  и");
    EXPECT_EQ(r2[4], "Бял бор|12,3|-||5,0|-|-|-|-|-"); // ОГФ2 has nine values
    // The row numbers count from 1, hence the row - 1. These rows are separators, merged over all
    // ten columns.
    for (const int row : {16, 32, 34, 36, 45})
        EXPECT_EQ(t2.rows[static_cast<size_t>(row - 1)].cells[0].colSpan, 10) << row;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(t2.rows[i].heading);
    EXPECT_EQ(d2.marginTop, 15);
    EXPECT_EQ(d2.footerDistance, 15);
    EXPECT_EQ(HeaderText(d2, 0), "ОГФ 2\r\nЗаглавие");

    // The same rows as form 16: an eleventh column comes in for the last value, the head names
    // another unit, and the figures lose their decimals.
    const trtfdocument d3 = OgfTablesToWord(16, rows, "");
    const std::vector<std::string> r3 = RowTexts(TableAt(d3, 0));
    EXPECT_EQ(r3[1], "Дървесни видове|общо|I|II|III|IV|V|VI|VII|VIII|над-");
    EXPECT_EQ(r3[2], "|1-20|21-40|41-60|61-80|81-100|101-120|121-140|141-160|лесни");
    EXPECT_EQ(r3[3], "|к у б и ч е с к и  м е т р и");
    EXPECT_EQ(r3[4], "Бял бор|12|-||5|-|-|-|-|-|1234");
    EXPECT_EQ(HeaderText(d3, 0), ""); // no title: the header starts with the empty paragraph
    EXPECT_EQ(Win1251ToUtf8(d3.header[1].text).rfind("ДАТА:", 0), 0u);

    QM_NEED_TOOL(test::HaveSoffice(), "soffice");
    TempDir dir;
    const auto file = dir.path / "OGF3.rtf";
    ASSERT_TRUE(WriteWordDocument(file.string(), d3).ok());
    const auto odt = test::SofficeConvert(file, "odt", dir.path);
    ASSERT_FALSE(odt.empty());
    const std::string xml = test::OdfContent(odt);
    // The separators must grow with the table, from ten columns to eleven.
    EXPECT_NE(xml.find("table:number-columns-spanned=\"11\""), std::string::npos); // separators
    EXPECT_NE(xml.find("лесни"), std::string::npos);
    EXPECT_NE(xml.find("1234"), std::string::npos);
}

// ---- Taxation description ----------------------------------------------------------------

TEST(TaxationWord, TablesTotalsAndTexts) {
    test::EngineReset engine;
    Engine().DecimalSeparator = ',';
    // Codes 2 and 4 have fixed texts that ignore the name passed in and end with a line break;
    // code 5 takes the given name and has no break.
    EXPECT_EQ(Win1251ToUtf8(TaxOwnershipText(2, W1251("Друга"))), "Държавна собственост\n");
    EXPECT_EQ(Win1251ToUtf8(TaxOwnershipText(4, W1251("Друга"))), "Общинска собственост\n");
    EXPECT_EQ(Win1251ToUtf8(TaxOwnershipText(5, W1251("Частна"))), "Частна собственост");
    EXPECT_EQ(Win1251ToUtf8(TaxStructureText(W1251("Едноетажна"), W1251("Добро"))), "Едноетажна,  Добро състояние");
    // Without a structure name the comma and the blanks in front of the condition go too.
    EXPECT_EQ(Win1251ToUtf8(TaxStructureText("", W1251("Добро"))), "Добро състояние");
    // Usage comes first here and stock second, the reverse of UsageShareText. 23 per cent is
    // nearer to 25 than to 20.
    EXPECT_EQ(TaxUsagePercent(23, 100), "25");
    EXPECT_EQ(TaxUsagePercent(25, 200), UsageShareText(200, 25)); // the printed page's share
    EXPECT_EQ(TaxUsagePercent(5, 200), "5");                      // 2.5 per cent: half a step, away from zero
    // 4 of 200 is 2 per cent, which rounds to 0 and prints as a dash, as does a share of a stock
    // of 0.
    EXPECT_EQ(TaxUsagePercent(4, 200), "-");
    EXPECT_EQ(TaxUsagePercent(1, 100), "-");
    EXPECT_EQ(TaxUsagePercent(5, 0), "-");

    ttaxdescription x;
    x.otdel = "12";
    x.pod = W1251("а");
    x.area = 3.45;
    x.damages = W1251("Бб: повреди\nДб: гъби");
    const trtfdocument empty = TaxationToWord(x, Org());
    const trtftable& species = TableAt(empty, 2);
    ASSERT_EQ(species.rows.size(), 3u); // two head rows and the totals
    // Even without species the sums are written as zeros, six characters wide, while the share is
    // a dash because the stock is 0.
    EXPECT_EQ(RowTexts(species)[2], "|Всичко:|||||||||     0|     0|-|     0");
    EXPECT_EQ(RowTexts(TableAt(empty, 0))[0],
              "Подотдел: 12   а|ДГС Тестово, ||   3,5 ха"); // 3,45: a half away from zero, as on paper
    // Two damage lines: the empty lines before the forms, at most 20, are one fewer than with
    // one damage line, so that the forms keep their place on the page.
    const auto* gap = std::get_if<trtfspace>(&empty.body[6]);
    ASSERT_NE(gap, nullptr);
    EXPECT_LE(gap->lines, 20);
    EXPECT_GT(gap->lines, 5);
    // The same description with one damage line fewer: what the text gives up, the gap must take
    // over.
    ttaxdescription oneDamage = x;
    oneDamage.damages = W1251("Бб: повреди");
    const trtfdocument lessDamage = TaxationToWord(oneDamage, Org());
    const auto* longer = std::get_if<trtfspace>(&lessDamage.body[6]);
    ASSERT_NE(longer, nullptr);
    EXPECT_EQ(longer->lines, gap->lines + 1);

    ttaxspecies s;
    s.cells = {"", W1251("Бб"), "10", "", "", "60", "0.7", "18", "2", "24", "300", "1035", "-", "238"};
    // The totals of stock and usage use these numbers, so they must match the texts 1035 and 238
    // in the cells.
    s.hoard = 1035;
    s.usage = 238;
    x.species = {s};
    const trtfdocument one = TaxationToWord(x, Org());
    // The species' own share cell is a dash, yet the total shows 25: it is worked out from the
    // sums, 238 of 1035 being about 23 per cent.
    EXPECT_EQ(RowTexts(TableAt(one, 2)).back(), "|Всичко:|||||||||   300|  1035|25|   238");
    if (const char* keep = std::getenv("QM_KEEP_REPORTS")) {
        ASSERT_TRUE(WriteWordDocument(std::string(keep) + "/TaksOpis.rtf", one).ok());
    }
    EXPECT_EQ(HeaderText(one, 0), "Таксационно описание");
    // The heading carries no page number, and unlike the ОГФ1 document this one has a footer.
    EXPECT_FALSE(one.header[0].pageNumber);
    EXPECT_FALSE(one.footer.empty());
}

} // namespace
} // namespace qm
