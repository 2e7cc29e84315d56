// Area equalisation on small project tables read back after the run: the worked examples
// of a compartment, the sheet pass over compartments, the faults that leave a compartment
// as it was, keys with quotes, and the invariants on generated projects; the management
// sheet and the planimetry sheet as printed.
#include "reports/equalize.h"
#include "reports/runreport.h"

#include "db/codes/dmnom.h"
#include "db/forest/dmdata.h"
#include "platform/dbase/dbftable.h"
#include "platform/report/ndrfile.h"

#include "core/feedback.h"
#include "core/messagedialogs.h"
#include "tests/reports/reportfixture.h"
#include "tests/support/peers.h"
#include "tests/support/unprivileged.h"

#include <random>
#include <regex>

namespace qm {
namespace {

namespace fs = std::filesystem;

struct tpart {
    std::string otdel, pod; // UTF-8, as stored
    double area;            // m²
    double xa = 0;
    std::string otdelOut = {}, podOut = {};
};

struct tcompartment {
    std::string otdel;
    int sl;
    double area = 0;
    double xa = 0;
};

class Equalize : public test::ReportFixture {
protected:
    void SetUp() override {
        test::ReportFixture::SetUp();
        scope = std::make_unique<DialogsScope>(dialogs);
    }
    void TearDown() override { scope.reset(); }

    std::string Folder() const { return projectPath.string() + "/"; }

    void WriteParts(const std::vector<tpart>& parts) {
        using F = DbfFieldDef;
        std::vector<std::vector<DbfValue>> rows;
        for (const tpart& p : parts)
            rows.push_back({W1251(p.otdel), W1251(p.pod), std::isnan(p.area) ? DbfValue{} : DbfValue(p.area), p.xa,
                            W1251(p.otdelOut), W1251(p.podOut), 1.0});
        fs::remove(projectPath / "ABpo.dbf");
        test::MakeDbf(projectPath / "ABpo.dbf",
                      {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"AREA", 'N', 14, 2}, F{"XA", 'N', 7, 1},
                       F{"OTDELOUT", 'C', 5}, F{"PODOUT", 'C', 8}, F{"VP", 'N', 3}},
                      rows);
    }
    void WriteCompartments(const std::vector<tcompartment>& list) {
        using F = DbfFieldDef;
        std::vector<std::vector<DbfValue>> rows;
        for (const tcompartment& c : list)
            rows.push_back({W1251(c.otdel), double(c.sl), c.area, c.xa});
        fs::remove(projectPath / "ABo.dbf");
        test::MakeDbf(projectPath / "ABo.dbf",
                      {F{"OTDEL", 'C', 5}, F{"SL", 'N', 3}, F{"AREA", 'N', 12}, F{"XA", 'N', 7, 1}}, rows);
    }
    // Column values of every row of a table, in record order.
    std::vector<double> Numbers(const char* table, const char* column) {
        std::vector<double> values;
        DbfTable t;
        EXPECT_TRUE(t.Open(projectPath / table).ok());
        const int c = t.FieldIndex(column);
        for (t.First(); !t.Eof(); t.Next())
            values.push_back(t.GetNumber(c).value);
        return values;
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<DialogsScope> scope;
};

std::string PadLeft(const std::string& s, size_t width) {
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

std::vector<double> Round1(std::vector<double> v) {
    for (double& x : v)
        x = std::round(x * 10) / 10;
    return v;
}

TEST_F(Equalize, TheWorkedExamplesOfACompartment) {
    struct tcase {
        const char* what;
        std::vector<double> areas;
        std::vector<double> xa;
        double ha;
    };
    const tcase cases[] = {
        {"one step off the largest", {14600, 24600, 34600}, {1.5, 2.5, 3.4}, 7.4},
        {"parts that add up", {12340, 23460, 35640}, {1.2, 2.3, 3.6}, 7.1},
        {"a tiny part keeps 0.1 ha", {400, 20000, 30000}, {0.1, 2.0, 2.9}, 5.0},
        {"a deficit of 0.2 ha, ties in record order",
         {14449, 14448, 14447, 14446, 14445},
         {1.5, 1.5, 1.4, 1.4, 1.4},
         7.2},
        {"a tie goes to the even tenth", {1500}, {0.2}, 0.2},
        {"2 500 m² is 0.2 ha", {2500}, {0.2}, 0.2},
        {"a blank area is none: 0.1 ha, taken back", {NAN, 14600}, {0.1, 1.4}, 1.5},
    };
    for (const tcase& c : cases) {
        std::vector<tpart> parts;
        for (size_t i = 0; i < c.areas.size(); ++i)
            parts.push_back({"    7", "     " + std::to_string(i + 1) + "  ", c.areas[i], 9.9});
        // Another compartment is not touched.
        parts.push_back({"    8", "     1  ", 14600, 9.9});
        WriteParts(parts);
        Result<tequalized> r = EqualizeCompartment(Folder(), "ABpo.dbf", "    7");
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_FALSE(r.value().fault) << c.what;
        EXPECT_DOUBLE_EQ(r.value().ha, c.ha) << c.what;
        double sum = 0;
        for (double a : c.areas)
            sum += std::isnan(a) ? 0 : a;
        EXPECT_EQ(r.value().squareMetres, int64_t(sum)) << c.what;
        std::vector<double> expected = c.xa;
        expected.push_back(9.9);
        EXPECT_EQ(Round1(Numbers("ABpo.dbf", "XA")), expected) << c.what;
    }
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(Equalize, ACompartmentWithoutRowsIsZeroAndTheSheetWritesIt) {
    WriteParts({{"    1", "     1  ", 14600, 0}, {"    1", "     2  ", 24600, 0}});
    WriteCompartments({{"    1", 1, 5, 5}, {"    2", 1, 777, 3.3}, {"    3", 2, 100, 0.1}});
    Result<tequalized> r = EqualizeCompartment(Folder(), "ABpo.dbf", "    2");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().ha, 0);
    EXPECT_EQ(r.value().squareMetres, 0);
    // Sheet 0 covers every compartment.
    tfeedback progress;
    ASSERT_TRUE(EqualizeSheet(Folder(), "ABo.dbf", "ABpo.dbf", 0, &progress).ok());
    EXPECT_EQ(Round1(Numbers("ABo.dbf", "XA")), (std::vector<double>{3.9, 0, 0}));
    EXPECT_EQ(Numbers("ABo.dbf", "AREA"), (std::vector<double>{39200, 0, 0}));
    EXPECT_EQ(Round1(Numbers("ABpo.dbf", "XA")), (std::vector<double>{1.5, 2.4}));
}

// A pass whose write fails part way (here a compartment's area too wide for its column, met
// after the rows before it and its own sub-compartments were written) used to leave those
// rows equalised and the compartment's parts adding up to another area than its row; now
// both tables are as they were, byte for byte, and the message says so after the failure.
TEST_F(Equalize, ASheetPassThatFailsPartWayLeavesBothTablesAsTheyWere) {
    using F = DbfFieldDef;
    WriteParts({{"    1", "     1  ", 14600, 0},
                {"    1", "     2  ", 24600, 0},
                {"    2", "     1  ", 64600, 0},
                {"    2", "     2  ", 54600, 0}});
    fs::remove(projectPath / "ABo.dbf");
    // XA holds up to 9,9 ha: compartment 2 has 11,9.
    test::MakeDbf(projectPath / "ABo.dbf",
                  {F{"OTDEL", 'C', 5}, F{"SL", 'N', 3}, F{"AREA", 'N', 12}, F{"XA", 'N', 3, 1}},
                  {{W1251("    1"), 1.0, 0.0, 0.0}, {W1251("    2"), 1.0, 0.0, 0.0}});
    const std::string o = test::ReadBytes(projectPath / "ABo.dbf"), po = test::ReadBytes(projectPath / "ABpo.dbf");
    const Status st = EqualizeSheet(Folder(), "ABo.dbf", "ABpo.dbf", 0, nullptr);
    ASSERT_FALSE(st.ok());
    EXPECT_NE(Win1251ToUtf8(st.message()).find("не се побира"), std::string::npos) << Win1251ToUtf8(st.message());
    EXPECT_TRUE(Win1251ToUtf8(st.message()).ends_with("\nТаблиците са оставени, както бяха преди командата."))
        << Win1251ToUtf8(st.message());
    EXPECT_TRUE(test::ReadBytes(projectPath / "ABo.dbf") == o);
    EXPECT_TRUE(test::ReadBytes(projectPath / "ABpo.dbf") == po);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(projectPath))
        if (entry.path().filename().string().find('~') != std::string::npos || entry.path().extension() == ".old" ||
            entry.path().extension() == ".jrn")
            left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(Equalize, TheSheetPassTakesItsStepsFromTheLargestCompartmentsOfItsSheet) {
    // Three compartments of 1.46 ha each round to 1.5, their 4.38 ha to 4.4: one step off the
    // largest. Sheet 2 is left alone.
    WriteParts({{"    1", "     1  ", 14600},
                {"    2", "     1  ", 14700},
                {"    3", "     1  ", 14650},
                {"    9", "     1  ", 14600}});
    WriteCompartments({{"    1", 1}, {"    2", 1}, {"    3", 1}, {"    9", 2, 1, 1.0}});
    ASSERT_TRUE(EqualizeSheet(Folder(), "ABo.dbf", "ABpo.dbf", 1, nullptr).ok());
    EXPECT_EQ(Round1(Numbers("ABo.dbf", "XA")), (std::vector<double>{1.5, 1.4, 1.5, 1.0}));
    EXPECT_EQ(Numbers("ABo.dbf", "AREA"), (std::vector<double>{14600, 14700, 14650, 1}));
    // The compartment that took the step has its part take it too: its parts add up to it.
    EXPECT_EQ(Round1(Numbers("ABpo.dbf", "XA")), (std::vector<double>{1.5, 1.4, 1.5, 0}));
}

TEST_F(Equalize, ACompartmentAloneKeepsTheStepOfItsSheetWhileItsAreasStay) {
    // One part of 14 700 m²: 1.5 ha on its own; the sheet above gave its compartment 1.4.
    struct tcase {
        const char* what;
        std::optional<tstoredarea> row;
        double xa;
    };
    const tcase cases[] = {
        {"the sheet's step stays", tstoredarea{14700, 14}, 1.4},
        {"a step up stays too", tstoredarea{14700, 16}, 1.6},
        {"the rounded area itself", tstoredarea{14700, 15}, 1.5},
        {"two steps are no sheet's step", tstoredarea{14700, 13}, 1.5},
        {"other square metres: the parts changed since", tstoredarea{14600, 14}, 1.5},
        {"a row without AREA", tstoredarea{0, 14}, 1.5},
        {"no row", std::nullopt, 1.5},
    };
    for (const tcase& c : cases) {
        WriteParts({{"    2", "     1  ", 14700, 9.9}});
        Result<tequalized> r = EqualizeCompartment(Folder(), "ABpo.dbf", "    2", c.row);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(r.value().tenths, std::llround(c.xa * 10)) << c.what;
        EXPECT_DOUBLE_EQ(r.value().ha, c.xa) << c.what;
        EXPECT_EQ(Round1(Numbers("ABpo.dbf", "XA")), std::vector<double>{c.xa}) << c.what;
    }

    // The row as the sheet's pass leaves it is what the compartment alone reads.
    WriteParts({{"    1", "     1  ", 14600}, {"    2", "     1  ", 14700}, {"    3", "     1  ", 14650}});
    WriteCompartments({{"    1", 1}, {"    2", 1}, {"    3", 1}});
    ASSERT_TRUE(EqualizeSheet(Folder(), "ABo.dbf", "ABpo.dbf", 0, nullptr).ok());
    Result<std::optional<tstoredarea>> row = StoredCompartmentArea(Folder(), "ABo.dbf", "    2");
    ASSERT_TRUE(row.ok() && row.value());
    EXPECT_EQ(row.value()->squareMetres, 14700);
    EXPECT_EQ(row.value()->tenths, 14);
    row = StoredCompartmentArea(Folder(), "ABo.dbf", "    4");
    ASSERT_TRUE(row.ok());
    EXPECT_FALSE(row.value());
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(Equalize, AFaultyCompartmentKeepsItsValuesAndIsNamed) {
    // A negative area would need more steps than the compartment has rows.
    WriteParts({{"   12", "     1  ", -50000, 4.4}, {"   12", "     2  ", 1000, 0.7}, {"   13", "     1  ", 20000, 0}});
    WriteCompartments({{"   12", 1, 123, 5.1}, {"   13", 1, 0, 0}});
    ASSERT_TRUE(EqualizeSheet(Folder(), "ABo.dbf", "ABpo.dbf", 0, nullptr).ok());
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(Win1251ToUtf8(dialogs.asked[0].text), "Имате грешка в данните (отдел 12)");
    EXPECT_EQ(dialogs.asked[0].style, DialogStyle::Plain);
    EXPECT_EQ(Round1(Numbers("ABpo.dbf", "XA")), (std::vector<double>{4.4, 0.7, 2.0}));
    // It stays out of the sheet pass too.
    EXPECT_EQ(Round1(Numbers("ABo.dbf", "XA")), (std::vector<double>{5.1, 2.0}));
    EXPECT_EQ(Numbers("ABo.dbf", "AREA"), (std::vector<double>{123, 20000}));
}

TEST_F(Equalize, KeysWithQuotesBlanksAndStarsAreKeysLikeAnyOther) {
    WriteParts({{"1'2", "   *1   ", 14600},
                {"1'2", "    2'  ", 24600},
                {"1'2", "     3  ", 34600},
                {"12", "     1  ", 1000},
                {"*", "1", 2000}});
    Result<tequalized> r = EqualizeCompartment(Folder(), "ABpo.dbf", "1'2");
    ASSERT_TRUE(r.ok()) << Win1251ToUtf8(r.status().message());
    EXPECT_DOUBLE_EQ(r.value().ha, 7.4);
    EXPECT_EQ(Round1(Numbers("ABpo.dbf", "XA")), (std::vector<double>{1.5, 2.5, 3.4, 0, 0}));
    Result<int64_t> n = CountSubCompartments("1'2", Folder(), "ABpo.dbf");
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n.value(), 3);
    n = CountSubCompartments("*", Folder(), "ABpo.dbf");
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n.value(), 1);
}

TEST_F(Equalize, GeneratedProjectsAddUpAtBothLevels) {
    std::mt19937 random(31);
    for (int project = 0; project < 5; ++project) {
        std::vector<tpart> parts;
        std::vector<tcompartment> compartments;
        for (int c = 1; c <= 25; ++c) {
            const std::string otdel = PadLeft(std::to_string(c), 5);
            compartments.push_back({otdel, 1 + c % 3});
            const int rows = int(random() % 12);
            for (int p = 1; p <= rows; ++p)
                parts.push_back({otdel, PadLeft(std::to_string(p), 6) + "  ", double(random() % 400000) / 10});
        }
        WriteParts(parts);
        WriteCompartments(compartments);
        const int32_t sheet = project % 2 == 0 ? 0 : 2;
        ASSERT_TRUE(EqualizeSheet(Folder(), "ABo.dbf", "ABpo.dbf", sheet, nullptr).ok());
        const std::vector<double> poXa = Numbers("ABpo.dbf", "XA"), oXa = Numbers("ABo.dbf", "XA"),
                                  oArea = Numbers("ABo.dbf", "AREA");
        std::map<std::string, int64_t> partTenths, partArea;
        std::map<std::string, std::vector<int64_t>> areas;
        for (size_t i = 0; i < parts.size(); ++i) {
            partTenths[parts[i].otdel] += std::llround(poXa[i] * 10);
            partArea[parts[i].otdel] += std::llround(parts[i].area);
            areas[parts[i].otdel].push_back(std::llround(parts[i].area));
        }
        int64_t sheetTenths = 0, sheetArea = 0;
        for (size_t i = 0; i < compartments.size(); ++i) {
            if (sheet != 0 && compartments[i].sl != sheet) continue;
            const std::string& otdel = compartments[i].otdel;
            // A compartment's parts add up to what its row holds, its rounded area (at least a
            // tenth for each part, which every part shows) or one step of the sheet off it.
            EXPECT_EQ(partTenths[otdel], std::llround(oXa[i] * 10)) << otdel;
            EXPECT_LE(std::llabs(partTenths[otdel] - WholeTenths(areas[otdel])), 1) << otdel;
            EXPECT_EQ(int64_t(oArea[i]), partArea[otdel]) << otdel;
            sheetTenths += std::llround(oXa[i] * 10);
            sheetArea += int64_t(oArea[i]);
        }
        EXPECT_EQ(sheetTenths, SquareMetresToTenths(sheetArea)) << project;
        // The compartments alone, as their planimetry sheets equalise them, change nothing.
        for (const tcompartment& c : compartments) {
            if (sheet != 0 && c.sl != sheet) continue;
            Result<std::optional<tstoredarea>> row = StoredCompartmentArea(Folder(), "ABo.dbf", c.otdel);
            ASSERT_TRUE(row.ok());
            ASSERT_TRUE(EqualizeCompartment(Folder(), "ABpo.dbf", c.otdel, row.value()).ok());
        }
        EXPECT_EQ(Numbers("ABpo.dbf", "XA"), poXa) << project;
    }
    EXPECT_TRUE(dialogs.asked.empty());
}

// --- The two sheets as printed ---------------------------------------------------------------

class Sheets : public Equalize {
protected:
    void SetUp() override {
        Equalize::SetUp();
        WriteParts({{"    1", "     1  ", 14600},
                    {"    1", "     2  ", 24600, 0, "   77", "    3  "},
                    {"    1", "    *3  ", 34600},
                    {"    2", "     1  ", 400},
                    {"    3", "     1  ", 10000}});
        WriteCompartments({{"    1", 4}, {"    2", 4}, {"    3", 5}});
    }
    std::string PdfText(const tpagestream& pages) {
        const std::string pdf = (projectPath / "sheet.pdf").string();
        EXPECT_TRUE(WritePdfFile(pages, pdf).ok());
        return test::RunCommand("pdftotext -layout " + pdf + " -");
    }
};

TEST_F(Sheets, TheManagementSheetEqualisesOnYesAndCountsEverySubCompartment) {
    context.ManagementSheetNumber = 4;
    dialogs.answers = {mrYes};
    RunReport(13, doc.get(), "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(Win1251ToUtf8(dialogs.asked[0].text),
              "Желаете ли да бъде извършено изравняване на площите по отдели и подотдели?");
    EXPECT_EQ(dialogs.asked[0].buttons, mbYesNo);
    ASSERT_EQ(ui.previews.size(), 1u);
    // Compartment 1: 7.5 -> 7.4 with the pseudo row counted; 2: its one part of 400 m² keeps
    // 0.1; the sheet 7.4 + 0.1 of 7.42 ha -> 7.4, the step off compartment 1.
    EXPECT_EQ(test::TableRows(ui.previews[0], 2.6), (std::vector<std::string>{"1|3|7,3", "2|1|0,1", "4|7,4"}));
    const std::string text = PdfText(ui.previews[0]);
    QM_NEED_TOOL(!text.empty(), "pdftotext");
    EXPECT_NE(text.find("Стопански лист №4"), std::string::npos) << text;
    EXPECT_NE(text.find("Брой подотдели"), std::string::npos);
    EXPECT_NE(text.find("Забележка"), std::string::npos);
}

TEST_F(Sheets, AnsweringNoChangesNoFile) {
    const auto before = test::ReadFileBytes(projectPath / "ABpo.dbf");
    const auto beforeO = test::ReadFileBytes(projectPath / "ABo.dbf");
    dialogs.answers = {mrNo};
    context.ManagementSheetNumber = 0;
    RunReport(13, doc.get(), "", 0, context, ui);
    ASSERT_EQ(ui.previews.size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(projectPath / "ABpo.dbf"), before);
    EXPECT_EQ(test::ReadFileBytes(projectPath / "ABo.dbf"), beforeO);
    // Sheet 0 lists every compartment; the areas as they are.
    EXPECT_EQ(test::TableRows(ui.previews[0], 2.6),
              (std::vector<std::string>{"1|3|0,0", "2|1|0,0", "3|1|0,0", "5|0,0"}));
}

TEST_F(Sheets, ThePlanimetrySheetEqualisesItsCompartmentAndCountsItsRows) {
    T_dmNom nom;
    T_DMData dm(nom, Folder(), "AB");
    _DMData = &dm;
    dialogs.asked.clear();
    ASSERT_TRUE(dm.tOtdeli.Active());
    ASSERT_TRUE(dm.tOtdeli.Locate("OTDEL", {W1251("    1")}));
    RunReport(14, doc.get(), "", 0, context, ui);
    _DMData = nullptr;
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(context.PlanVedCompartment, "1");
    ASSERT_EQ(ui.previews.size(), 1u);
    std::vector<std::string> rows = test::TableRows(ui.previews[0], 2.8);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "Подотдел|XA|Изваден е от отд / под");
    rows.erase(rows.begin());
    EXPECT_EQ(rows, (std::vector<std::string>{"1|1,5", "2|2,5|77/3", "*3|3,4", "Общо: 3 бр.|7,4"}));
    const std::string text = PdfText(ui.previews[0]);
    QM_NEED_TOOL(!text.empty(), "pdftotext");
    EXPECT_NE(text.find("Планиметражна ведомост за отдел №1"), std::string::npos) << text;
    EXPECT_NE(text.find("Изваден е от отд / под"), std::string::npos);
}

// A compartment table that cannot be written (another program holds it read-only): neither
// sheet equalises a sub-compartment before it finds that out, so the sub-compartments' areas
// never stop adding up to their compartment's; the failure is told.
TEST_F(Sheets, ACompartmentTableThatCannotBeWrittenLeavesTheSubCompartmentsAsTheyWere) {
    const fs::path oTable = projectPath / "ABo.dbf";
    const auto beforePo = test::ReadFileBytes(projectPath / "ABpo.dbf");
    const auto beforeO = test::ReadFileBytes(oTable);
    for (const uint8_t report : {uint8_t(13), uint8_t(14)}) {
        SCOPED_TRACE(int(report));
        ui.messages.clear();
        test::AsOrdinaryUser(projectPath, [&] {
            fs::permissions(oTable, fs::perms::owner_read);
            T_dmNom nom;
            T_DMData dm(nom, Folder(), "AB");
            _DMData = &dm;
            ASSERT_TRUE(dm.tOtdeli.Active());
            ASSERT_TRUE(dm.tOtdeli.Locate("OTDEL", {W1251("    1")}));
            context.ManagementSheetNumber = 4;
            dialogs.answers = {mrYes};
            RunReport(report, doc.get(), "", 0, context, ui);
            _DMData = nullptr;
            fs::permissions(oTable, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_FALSE(ui.messages.empty());
            EXPECT_EQ(test::ReadFileBytes(projectPath / "ABpo.dbf"), beforePo);
            EXPECT_EQ(test::ReadFileBytes(oTable), beforeO);
        });
    }
}

// The first item of the pages that a printer with these edges would cut, as text; empty
// when every box, line and text lies inside the printable part of the sheet.
std::string FirstCutItem(const tpagestream& pages, const tpageedges& e) {
    const double eps = 1e-6;
    const double right = pages.width - e.right, bottom = pages.height - e.bottom;
    for (size_t p = 0; p < pages.pages.size(); ++p)
        for (const treportitem& it : pages.pages[p].items) {
            double x1 = it.x, x2 = it.x2, y1 = it.y, y2 = it.y2;
            if (it.kind == titemkind::Text) {
                // From its baseline up by the font's ascent; along the line at least its
                // anchor.
                y1 = it.y - treportmetrics().Ascent(it.font);
                y2 = it.y;
                x1 = x2 = it.x;
            }
            if (std::min(x1, x2) < e.left - eps || std::max(x1, x2) > right + eps || std::min(y1, y2) < e.top - eps ||
                std::max(y1, y2) > bottom + eps) {
                char where[96];
                std::snprintf(where, sizeof where, "page %zu: %.2f,%.2f-%.2f,%.2f ", p + 1, x1, y1, x2, y2);
                return where + Win1251ToUtf8(it.kind == titemkind::Text ? it.text : std::string("(box/line)"));
            }
        }
    return {};
}

TEST_F(Sheets, PagesStartInsideThePrintersUnprintableEdges) {
    // A printer of 254 dpi (a pixel is 0.1 mm) that cannot print 2.5 cm at the left, 1.5 cm
    // at the top, 0.5 cm at the right and 2.5 cm at the bottom of an A4 sheet: more than
    // the sheets' margins except at the right.
    tprintermetrics m;
    m.DpiX = m.DpiY = 254;
    m.OffsetLeftPx = 250;
    m.OffsetTopPx = 150;
    m.PhysWidthPx = 2100;
    m.PhysHeightPx = 2970;
    m.PageWidthMm = 210 - 25 - 5;
    m.PageHeightMm = 297 - 15 - 25;
    tprinterinfo info;
    GetPrinterPageInfo(info, m);
    const tpageedges printer = PrinterEdges(info);
    ASSERT_NEAR(printer.bottom, 2.5, 1e-9);

    // Enough rows for two pages of each sheet.
    std::vector<tpart> parts;
    std::vector<tcompartment> compartments;
    for (int i = 1; i <= 70; ++i) {
        parts.push_back({"    1", PadLeft(std::to_string(i), 6) + "  ", 10000});
        compartments.push_back({PadLeft(std::to_string(i), 5), 4});
    }
    WriteParts(parts);
    WriteCompartments(compartments);
    T_dmNom nom;
    T_DMData dm(nom, Folder(), "AB");
    _DMData = &dm;
    const std::unique_ptr<T_DMData*, void (*)(T_DMData**)> unset(&_DMData, [](T_DMData** p) { *p = nullptr; });
    ASSERT_TRUE(dm.tOtdeli.Locate("OTDEL", {W1251("    1")}));

    const struct {
        uint8_t report;
        double tableTop;
        const char* last; // the totals row
    } cases[] = {{13, 2.6, "70|0,0"}, {14, 2.8, "Общо: 70 бр.|70,0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.report));
        // Without a printer edge the pages reach into this printer's edges: what the
        // edges change is what keeps them out.
        ui.previews.clear();
        ui.edges = {};
        if (c.report == 13) dialogs.answers = {mrNo};
        RunReport(c.report, doc.get(), "", 0, context, ui);
        ASSERT_EQ(ui.previews.size(), 1u);
        EXPECT_FALSE(FirstCutItem(ui.previews[0], printer).empty());

        ui.previews.clear();
        ui.edges = printer;
        if (c.report == 13) dialogs.answers = {mrNo};
        RunReport(c.report, doc.get(), "", 0, context, ui);
        ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
        ASSERT_EQ(ui.previews.size(), 1u);
        const tpagestream& pages = ui.previews[0];
        ASSERT_GE(pages.PageCount(), 2);
        EXPECT_EQ(FirstCutItem(pages, printer), "");
        // Every row is there once, the totals last.
        const std::vector<std::string> rows = test::TableRows(pages, c.tableTop);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), c.last);
        // The table starts at the raised left margin on every page; the page numbers keep
        // the right offset the printer allows.
        for (const treportpage& page : pages.pages) {
            double left = 1e9, pageNumber = 0;
            for (const treportitem& it : page.items) {
                if (it.kind == titemkind::Box) left = std::min(left, it.x);
                if (it.kind == titemkind::Text && Win1251ToUtf8(it.text).rfind("Стр: ", 0) == 0) pageNumber = it.x;
            }
            EXPECT_DOUBLE_EQ(left, 2.5);
            EXPECT_DOUBLE_EQ(pageNumber, 21 - 1.6);
        }
    }
}

} // namespace
} // namespace qm
