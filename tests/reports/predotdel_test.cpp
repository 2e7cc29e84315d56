// The pre-compartment sheet: the real sub-compartments of the compartment shown last with
// their kind, area and stock, the totals, a compartment key with quotes and blanks, the
// query file gone afterwards, and the PDF as pdftotext reads it.
#include "reports/runreport.h"

#include "platform/report/ndrfile.h"

#include "tests/reports/reportfixture.h"
#include "tests/support/peers.h"

#include <regex>

namespace qm {
namespace {

namespace fs = std::filesystem;

class POList : public test::ReportFixture {
protected:
    void SetUp() override {
        test::ReportFixture::SetUp();
        WritePods({{"   12", "     2  ", 1, 2, 1, 1, 1, 1.25},
                   {"   12", "     1  ", 1, 1, 1, 1, 1, 4.05},
                   {"   12", "    *3  ", 1, 1, 1, 1, 1, 100.0},
                   {"   12", "     4  ", 1, 9, 1, 1, 1, 0.5},
                   {"   13", "     1  ", 1, 1, 1, 1, 1, 7.0},
                   {"1'2 *", "     1  ", 1, 3, 1, 1, 1, 2.0},
                   {"   14", "    *1  ", 1, 1, 1, 1, 1, 9.0}});
        using F = DbfFieldDef;
        test::MakeDbf(projectPath / "ABdv.dbf", {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"HOARD", 'N', 8, 1}},
                      {{W1251("   12"), W1251("     1  "), 120.0},
                       {W1251("   12"), W1251("     1  "), 30.5},
                       {W1251("   12"), W1251("    *3  "), 999.0},
                       {W1251("   12"), W1251("     4  "), 0.0},
                       {W1251("   13"), W1251("     1  "), 50.0},
                       {W1251("1'2 *"), W1251("     1  "), 10.0}});
    }
    std::vector<std::string> Rows() {
        EXPECT_EQ(ui.previews.size(), 1u);
        if (ui.previews.empty()) return {};
        std::vector<std::string> rows = test::TableRows(ui.previews[0], 2.7);
        if (!rows.empty()) rows.erase(rows.begin()); // the headings
        return rows;
    }
};

TEST_F(POList, TheSheetListsTheRealSubCompartmentsWithTheirStock) {
    Engine().CurrentOtdelNumber = W1251("   12");
    const std::vector<std::string> before = test::Files(programPath);
    RunReport(10, doc.get(), "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    // Without species rows (and with a stock of 0) the stock is "-"; the pseudo row is left out.
    // The total is the compartment's area rounded once, as everywhere else: 4,05 + 1,25 + 0,5
    // make 5,8, though the rows print 4,1 and 1,3 (a half away from zero).
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"1|Гора|4,1|150,5", "2|Поляна|1,3|-", "4|0,5|-", "ВСИЧКО В ОТДЕЛА|5,8|150,5"}));
    // The query file is gone.
    EXPECT_EQ(test::Files(programPath), before);

    const std::string pdf = (projectPath / "po.pdf").string();
    ASSERT_TRUE(WritePdfFile(ui.previews[0], pdf).ok());
    const std::string text = test::RunCommand("pdftotext -layout " + pdf + " -");
    QM_NEED_TOOL(!text.empty(), "pdftotext");
    EXPECT_NE(text.find("ПРЕДОТДЕЛЕН ЛИСТ"), std::string::npos) << text;
    EXPECT_NE(text.find("държавно горско стопанство Тестово, отдел 12"), std::string::npos) << text;
    EXPECT_NE(text.find("Вид на подотдела"), std::string::npos);
    EXPECT_NE(text.find("Система: Quillmarsh V1.00"), std::string::npos);
    EXPECT_NE(text.find("Дата: 05.03.2024г."), std::string::npos);
    EXPECT_EQ(text.find("Стр:"), std::string::npos);
}

TEST_F(POList, KeysWithQuotesAndCompartmentsWithoutRealRows) {
    Engine().CurrentOtdelNumber = W1251("1'2 *");
    RunReport(10, doc.get(), "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1|Сечище|2,0|10,0", "ВСИЧКО В ОТДЕЛА|2,0|10,0"}));
    ui.previews.clear();
    Engine().CurrentOtdelNumber = W1251("   14");
    RunReport(10, doc.get(), "", 0, context, ui);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"ВСИЧКО В ОТДЕЛА|0,0|0,0"}));
}

TEST_F(POList, WithoutACompartmentNothingIsPrinted) {
    Engine().CurrentOtdelNumber.clear();
    RunReport(10, doc.get(), "", 0, context, ui);
    EXPECT_TRUE(ui.previews.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Няма избран отдел.");
}

} // namespace
} // namespace qm
