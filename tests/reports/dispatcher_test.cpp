// The dispatcher: numbers without a report print nothing, numbers above 18 only re-point,
// the protocol without the error table of a data test gives its message, a cancelled
// output dialog or status window leaves no file, and the catalogue's working files go.
#include "reports/runreport.h"
#include "reports/rvrpts.h"
#include "tests/reports/reportfixture.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class Dispatcher : public test::ReportFixture {};

TEST_F(Dispatcher, NumbersWithoutAReportPrintNothing) {
    const std::vector<std::string> before = test::Files(programPath);
    for (uint8_t number : std::initializer_list<uint8_t>{0, 2, 7, 19, 200}) {
        RunReport(number, doc.get(), "", 0, context, ui);
        EXPECT_EQ(ui.setups, 0) << int(number);
        EXPECT_TRUE(ui.messages.empty()) << int(number);
        EXPECT_TRUE(ui.previews.empty()) << int(number);
    }
    // Only the catalogue's numbers publish the run.
    RunReport(7, doc.get(), "", 0, context, ui);
    EXPECT_EQ(context.CurrentReportNumber, 7);
    context.CurrentReportNumber = 0;
    RunReport(19, doc.get(), "", 0, context, ui);
    EXPECT_EQ(context.CurrentReportNumber, 0);
    EXPECT_EQ(test::Files(programPath), before);
    RunReport(3, nullptr, "", 0, context, ui);
    EXPECT_EQ(ui.setups, 0);
    // The compartment sketch (12) asks its output dialog first; Cancel ends it.
    ui.setupOk = false;
    RunReport(12, doc.get(), "12", 0, context, ui);
    EXPECT_EQ(ui.setups, 1);
    EXPECT_EQ(context.CurrentReportNumber, 12);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Dispatcher, TheProtocolNeedsTheErrorTableOfTheLastDataTest) {
    RunReport(1, doc.get(), "", 0, context, ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.front(), "Липсва файлът с грешки от теста на \"ZEM\" файла, пуснете нов тест.");
    // The table is named after the tested file's name up to its first ".".
    doc->ZemFile = "/elsewhere/AB2024.v2.zem";
    test::MakeDbf(projectPath / "AB2024er.dbf", {DbfFieldDef{"COD", 'N', 3}}, {});
    test::MakeDbf(projectPath / "ABo.dbf", {DbfFieldDef{"OTDEL", 'C', 5}}, {});
    ui.messages.clear();
    RunReport(1, doc.get(), "", 0, context, ui);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Dispatcher, CancelLeavesNoFileBehind) {
    // Enough rows for three pages.
    std::vector<test::tpodrow> rows;
    for (int i = 1; i <= 140; ++i) {
        std::string otdel = std::to_string(i);
        otdel.insert(0, 5 - otdel.size(), ' ');
        rows.push_back({otdel, "     1  ", 1, 1, 1, 1, 1, 1.0});
    }
    WritePods(rows);
    const std::vector<std::string> before = test::Files(projectPath);
    ui.dest = rdFile;
    for (bool native : {false, true}) {
        ui.native = native;
        ui.fileName = (projectPath / (native ? "list.prn" : "list.ndr")).string();
        // "Не" in the output dialog: no data, no pages, no file.
        ui.setupOk = false;
        const int shown = ui.statusShown;
        RunReport(3, doc.get(), "", 0, context, ui);
        EXPECT_EQ(ui.statusShown, shown);
        // "Отказ" in the status window on the second page.
        ui.setupOk = true;
        ui.cancelAtPage = 2;
        ui.statusPages.clear();
        RunReport(3, doc.get(), "", 0, context, ui);
        EXPECT_EQ(ui.statusPages, (std::vector<int>{1, 2}));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(test::Files(projectPath), before);
    }
    EXPECT_EQ(ui.statusShown, ui.statusHidden);
    EXPECT_EQ(test::Files(programPath).size(), 5u) << "no working file is left in the program folder";
}

TEST_F(Dispatcher, QueryFileNamesAreUnusedAndTheirFilesGoWithTheCatalogue) {
    std::string first, second;
    {
        TfRVRPTS catalogue(0, *doc, context, ui, Engine().ProgramFolder);
        first = catalogue.randomfilename();
        second = catalogue.randomfilename();
        EXPECT_NE(first, second);
        for (const std::string& name : {first, second}) {
            EXPECT_EQ(name.rfind("sql", 0), 0u);
            EXPECT_EQ(name.substr(name.size() - 4), ".sql");
            EXPECT_LT(std::stoll(name.substr(3, name.size() - 7)), 1110000000LL);
            ASSERT_TRUE(catalogue.createsqlfiles(Engine().ProgramFolder + name, "select * from 'ABpo.dbf'").ok());
        }
        EXPECT_TRUE(fs::exists(programPath / first));
        test::MakeDbf(programPath / "BalGF.dbf", {DbfFieldDef{"A", 'N', 3}}, {});
    }
    EXPECT_FALSE(fs::exists(programPath / first));
    EXPECT_FALSE(fs::exists(programPath / second));
    EXPECT_FALSE(fs::exists(programPath / "BalGF.dbf"));
}

TEST_F(Dispatcher, MenusNameTheirReportsAndTheWordExportTable) {
    EXPECT_EQ(ReportNumberOfMenu(W1251("Списък на подотделите")), 3);
    EXPECT_EQ(ReportNumberOfMenu(W1251("Списък по вид собственост")), 4);
    EXPECT_EQ(ReportNumberOfMenu(W1251("Списък по вид територия")), 5);
    EXPECT_EQ(ReportNumberOfMenu(W1251("Списък на ДГФ")), 6);
    EXPECT_EQ(ReportNumberOfMenu(W1251("ОГФ 1")), 9);
    EXPECT_EQ(ReportNumberOfMenu(W1251("Изход")), -1);
    std::vector<int> word;
    for (int n = 0; n <= 18; ++n)
        if (ReportHasWordExport(uint8_t(n))) word.push_back(n);
    EXPECT_EQ(word, (std::vector<int>{3, 6, 8, 9, 10, 11, 13, 14, 15, 16, 18}));
}

} // namespace
} // namespace qm
