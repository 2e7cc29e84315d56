// The save dialogs of the exports: a cancelled question writes nothing, a chosen file is
// written and handed to its program (here none: the message, and the file stays).
#include "reports/forms/gridexportdialogs.h"

#include "platform/dataset/datasettable.h"
#include "platform/shell/launcher.h"

#include "map/stringgrid.h"

#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"
#include "tests/support/messages.h"
#include "tests/support/tempdir.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Runs the save dialogs of the exports with the file question and the program launch replaced, so
// no window opens and no program starts. The fixture swaps in a runner whose Start fails and an
// AskExportFile hook that records the filter and suggested name, then returns the answer member.
// Tests first export with an empty answer, which counts as cancelled, then set a path and export
// again.
class tnolauncher : public tcommandrunner {
public:
    tcommandresult Run(const std::vector<std::string>&) override { return {}; }
    bool Start(const std::vector<std::string>&) override { return false; }
};

class ExportDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        old = SetCommandRunner(&runner);
        oldAsk = AskExportFile;
        // The hook reads answer at each call, so a test switches from cancelling to choosing just
        // by assigning it. It captures this, so TearDown must put the old function back before the
        // fixture is destroyed.
        AskExportFile = [this](QWidget*, const QString& filter, const QString&, const QString& suggested) {
            filters.push_back(filter.toStdString());
            suggestions.push_back(suggested.toStdString());
            return QString::fromStdString(answer);
        };
    }
    void TearDown() override {
        SetCommandRunner(old);
        AskExportFile = oldAsk;
    }
    test::EngineReset engine;
    test::TempDir dir;
    tnolauncher runner;
    tcommandrunner* old = nullptr;
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> oldAsk;
    std::string answer;
    std::vector<std::string> filters, suggestions;
    ScriptedDialogs dialogs;
    // Declared after dialogs because it holds on to them: members are built in order and destroyed
    // in reverse.
    DialogsScope scope{dialogs};
};

TEST_F(ExportDialogs, ADataSetGoesToTheChosenRtfFile) {
    using F = DbfFieldDef;
    test::MakeDbf(dir.path / "NVS.DBF", {F{"VS", 'N', 2}, F{"NAME", 'C', 20}}, {{1.0, W1251("Държавна")}});
    ttable t("tNom");
    t.SetDatabaseName(dir.Folder());
    t.SetTableName("NVS.DBF");
    ASSERT_TRUE(t.Open().ok());
    const std::string doc = (dir.path / "AB2024.A").string();
    EXPECT_FALSE(DataSetToWordDialog(nullptr, t, true, "T", "NVS", doc, {}));
    EXPECT_EQ(suggestions.at(0), dir.Folder() + "NVS");
    EXPECT_EQ(filters.at(0), "MS Word (Rich Text Format) (*.rtf)");
    answer = (dir.path / "NVS.rtf").string();
    EXPECT_TRUE(DataSetToWordDialog(nullptr, t, true, "T", "NVS", doc, {}));
    EXPECT_TRUE(std::filesystem::exists(answer));
    // Comparing the whole list also proves that the cancelled call before it showed no message.
    EXPECT_EQ(test::DialogTexts(dialogs),
              std::vector<std::string>{"MSWord не е инсталиран\r\nФайлът е записан: " + answer});
}

TEST_F(ExportDialogs, ACancelledExcelOrTextExportWritesNothing) {
    class tone : public tstringgrid {
    public:
        void SetRowCount(int32_t) override {}
        void SetColWidth(int32_t, int32_t) override {}
        std::string Cell(int32_t, int32_t) const override { return "1"; }
        void SetCell(int32_t, int32_t, std::string_view) override {}
        void SetRowObject(int32_t, int32_t) override {}
        int32_t TextWidth(std::string_view) const override { return 1; }
    } grid;
    const tgridview view{&grid, 2, 2, {}};
    const std::string doc = (dir.path / "AB2024.A").string();
    EXPECT_FALSE(ExportGridToExcelLeDialog(nullptr, view, doc, "H", "pod.xls", 0, "AB", "N"));
    EXPECT_FALSE(StringGridToTextFileDialog(doc, "pod_coo.txt", view, {1}, "T"));
    // Checked before the third export, which would add another filter: two entries mean each
    // cancelled call asked exactly once.
    EXPECT_EQ(filters, (std::vector<std::string>{"MS Excel (Microsoft Excel) (*.xls)", "TXT (*.txt)"}));
    answer = (dir.path / "pod_coo.txt").string();
    EXPECT_TRUE(StringGridToTextFileDialog(doc, "pod_coo.txt", view, {1}, "T"));
    // Title 1 byte, line end 2, padded cell 2, line end 2: 7 in all. A bare \n would give 5.
    EXPECT_EQ(std::filesystem::file_size(answer), 7u); // "T\r\n 1\r\n"
    EXPECT_TRUE(dialogs.asked.empty());
}

} // namespace
} // namespace qm
