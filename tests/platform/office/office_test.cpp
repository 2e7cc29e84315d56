/*
 * Checks the formatting of written spreadsheets by an outside script. The failure tests swap in a
 * runner that answers with a fixed status and collect the dialogs shown, so no office suite is
 * needed. The last test runs the real script on a freshly written file and reads the result back
 * with xlrd. The command runner and the script path are global settings, so each test that changes
 * them has to put them back.
 */
#include "platform/office/office.h"

#include "platform/shell/launcher.h"
#include "platform/xls/xlswriter.h"

#include "tests/support/messages.h"
#include "tests/support/officereaders.h"
#include "tests/support/tempdir.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qm {
namespace {

TEST(Office, ColumnLettersOfTheFormattedRange) {
    // 50 is 26 + 24, hence "A" followed by the 24th letter, "X". Zero columns and anything from 51
    // up give an empty string.
    const std::pair<int, const char*> cases[] = {{0, ""},    {1, "A"},   {4, "D"}, {26, "Z"},
                                                 {27, "AA"}, {50, "AX"}, {51, ""}};
    for (const auto& [columns, letters] : cases)
        EXPECT_EQ(XlsColumnLetters(columns), letters) << columns;
}

// Answers every command with one result; records what ran.
class tfixedrunner : public tcommandrunner {
public:
    tcommandresult Answer;
    std::vector<std::vector<std::string>> Ran;
    tcommandresult Run(const std::vector<std::string>& argv) override {
        Ran.push_back(argv);
        return Answer;
    }
    bool Start(const std::vector<std::string>&) override { return false; }
};

// Puts a runner in place for one test and restores the previous one on leaving, also when an
// ASSERT returns early. It keeps no copy of the runner, so the runner must be declared before the
// Scope and outlive it.
struct Scope {
    tcommandrunner* old;
    explicit Scope(tcommandrunner& r) : old(SetCommandRunner(&r)) {}
    ~Scope() {
        SetCommandRunner(old);
        SetXlsFormatScript({});
    }
};

TEST(Office, WithoutTheOfficeSuiteTheMessageIsShownAndTheFileStays) {
    test::TempDir dir;
    const auto script = dir.path / "xlsformat.py";
    // The content does not matter, because the fixed runner never executes the script.
    std::ofstream(script) << "#";
    const auto file = dir.path / "a.xls";
    std::ofstream(file) << "unformatted";
    tfixedrunner runner;
    runner.Answer = {3, ""}; // the script's "no LibreOffice" status
    Scope scope(runner);
    SetXlsFormatScript(script.string());
    ScriptedDialogs dialogs;
    DialogsScope ds(dialogs);
    EXPECT_FALSE(FormatXlsByExcel(file.string(), 4, 27, false));
    ASSERT_EQ(runner.Ran.size(), 1u); // formatting ran, nothing was opened
    EXPECT_EQ(runner.Ran[0][0], "/usr/bin/python3");
    // The 27 columns reach the script as the letters of the last one, one past "Z".
    EXPECT_EQ(runner.Ran[0].back(), "AA");
    EXPECT_EQ(test::DialogTexts(dialogs),
              std::vector<std::string>{"MSExcel mоже би не е инсталиран\r\nФайлът е записан: " + file.string()});
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(Office, AFormattingFailureIsShownAsItsMessage) {
    test::TempDir dir;
    const auto script = dir.path / "xlsformat.py";
    std::ofstream(script) << "#";
    tfixedrunner runner;
    runner.Answer = {1, "Файлът не се отваря\n"};
    Scope scope(runner);
    SetXlsFormatScript(script.string());
    ScriptedDialogs dialogs;
    DialogsScope ds(dialogs);
    EXPECT_FALSE(FormatPointRegisterByExcel((dir.path / "b.xls").string(), 3, 2, W1251("ДГС")));
    // Status 1 shows the script's own output, without its closing line break, where status 3 gives
    // the fixed text about the missing suite.
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{"Файлът не се отваря"});
    EXPECT_EQ(runner.Ran[0].back(), "ДГС"); // the header goes to the script as UTF-8
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// A point register of layout 2 as the grid writer leaves it, formatted by the real script.
TEST(OfficeFormatting, ThePointRegisterGetsItsMergesBordersAndWrap) {
    QM_NEED_TOOL(test::HaveUno(), "python3-uno with LibreOffice");
    QM_NEED_TOOL(test::HaveXlrd(), "python3-xlrd");
    test::TempDir dir;
    const auto file = dir.path / "pod.xls";
    auto s = XlsCreate(file.string());
    ASSERT_TRUE(s);
    XlsWriteHeader(*s, "h");
    // Each cell holds its own row and column, so a cell moved by the formatting would show in the
    // text read back.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 14; ++c)
            XlsWriteLabel(*s, c, r + 1, kXlsGeneral, W1251("т") + std::to_string(r) + "/" + std::to_string(c));
    // The file has to be closed before the script can open it; the writer is handed over and not
    // used again.
    ASSERT_TRUE(XlsClose(std::move(s)).ok());
    SetXlsFormatScript(std::string(QM_TEST_FIXTURES) + "/../../data/xlsformat.py");
    const tformatresult r = FormatPointRegisterFile(file.string(), 6, 2, W1251("ДГС/ДЛС AB Тестово"));
    // Cleared before the assertions, since a failing ASSERT leaves the test at once and the path
    // would stay set for the next ones.
    SetXlsFormatScript({});
    ASSERT_EQ(r.outcome, tformatoutcome::Formatted) << Win1251ToUtf8(r.message);
    int status = 0;
    // xlrd fills in merged cells and cell formats only with formatting_info=True. A merge is first
    // row, end row, first column, end column, with both ends exclusive: (0, 1, 3, 7) is row 0,
    // columns 3 to 6.
    const std::string out =
        test::RunPython("import sys, xlrd\n"
                        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                        "s = b.sheet_by_index(0)\n"
                        "print(sorted(s.merged_cells)[:4])\n"
                        "print(s.cell_value(0, 3), s.cell_value(0, 7), s.cell_value(3, 13))\n"
                        "xf = b.xf_list[s.cell_xf_index(5, 13)]\n"
                        "print(xf.alignment.text_wrapped, xf.alignment.vert_align, xf.border.top_line_style > 0,\n"
                        "      xf.border.right_line_style > 0)\n",
                        file, &status);
    ASSERT_EQ(status, 0) << out;
    // "т2/13" was written to row 3, column 13, and is still there, so the headings moved no data.
    // The "1 0" means wrapped text aligned to the top.
    EXPECT_EQ(out, "[(0, 1, 3, 7), (0, 1, 7, 9), (0, 2, 0, 1), (0, 2, 1, 2)]\n"
                   "КООРДИНАТИ Надморска височина т2/13\n"
                   "1 0 True True\n");
}

} // namespace
} // namespace qm
