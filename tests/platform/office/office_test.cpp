#include "platform/office/office.h"

#include "platform/shell/launcher.h"

#include "tests/support/messages.h"
#include "tests/support/tempdir.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qm {
namespace {

TEST(Office, ColumnLettersOfTheFormattedRange) {
    const std::pair<int, const char*> cases[] = {{0, ""}, {1, "A"}, {4, "D"}, {26, "Z"},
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
    EXPECT_EQ(runner.Ran[0].back(), "AA");
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{"MSExcel mоже би не е инсталиран"});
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
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{"Файлът не се отваря"});
    EXPECT_EQ(runner.Ran[0].back(), "ДГС"); // the header goes to the script as UTF-8
}

} // namespace
} // namespace qm
