// The exports of the sub-compartment form's vertex list and the nomenclature browser's
// "Печат", offscreen on the fixture project, with the save question answered in place.
#include "forest/forms/podotdeli.h"
#include "forest/forms/searchedit.h"
#include "forest/nomlists.h"
#include "platform/shell/launcher.h"
#include "reports/forms/gridexportdialogs.h"
#include "tests/forest/forms/formfixture.h"
#include "tests/support/officereaders.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qm;
using namespace qm::test;

namespace {

// No office program here: nothing is started.
class tnolauncher : public tcommandrunner {
public:
    tcommandresult Run(const std::vector<std::string>&) override { return {}; }
    bool Start(const std::vector<std::string>&) override { return false; }
};

// Replaces two program-wide hooks for the length of a test: the command runner, so that no office
// program is started, and the save question, so that no file dialog blocks the click. Each export
// therefore runs to its end inside the click or call that starts it, and its file can be checked
// on the next line.
class GridExports : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        // The call hands back the runner it replaces, which TearDown needs to put back.
        oldRunner = SetCommandRunner(&runner);
        oldAsk = AskExportFile;
        // The suggested name is only recorded. The answer depends on the suffix alone, so the
        // workbook, the text and the Word file land in out.xls, out.txt and out.rtf without
        // overwriting one another.
        AskExportFile = [this](QWidget*, const QString&, const QString& suffix, const QString& suggested) {
            suggestions.push_back(suggested.toStdString());
            return QString::fromStdString(folder + "out." + suffix.toStdString());
        };
    }
    // The hooks point into this fixture, the question through its captured this and the runner as
    // a member, so they must be gone before the fixture is.
    void TearDown() override {
        AskExportFile = oldAsk;
        SetCommandRunner(oldRunner);
        FormFixture::TearDown();
    }
    // Binary mode keeps the line ends as written, which the check for "\r\n" relies on.
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    tnolauncher runner;
    tcommandrunner* oldRunner = nullptr;
    decltype(AskExportFile) oldAsk;
    std::vector<std::string> suggestions;
};

TEST_F(GridExports, SubCompartmentVertexListGoesToWorkbookTextAndWord) {
    Module();
    TfPodotdeli f(nullptr, U("б"), "12", doc);
    f.show();
    // The form was given "12" and reports the padded keys: five characters for the compartment,
    // eight for the sub-compartment.
    ASSERT_EQ(Win1251ToUtf8(f.LastOtdel() + "/" + f.LastPod()), "   12/       б");
    ASSERT_GT(f.vertices->rowCount(), 1);
    QAction* excel = nullptr;
    QAction* text = nullptr;
    // The menu entries have no members to reach them by, so they are found by their exact text,
    // including the two blanks before EXCEL.
    for (QAction* a : f.vertices->findChild<QMenu*>()->actions()) {
        if (a->text() == QStringLiteral("Експорт към  EXCEL")) excel = a;
        if (a->text() == QStringLiteral("Експорт в *.txt")) text = a;
    }
    // Stops the test before a missing entry would be dereferenced below.
    ASSERT_TRUE(excel && text);
    EXPECT_TRUE(excel->isEnabled() && text->isEnabled() && f.bExcel->isEnabled() && f.bWord->isEnabled());

    f.bExcel->click();
    ASSERT_EQ(suggestions.size(), 1u);
    // Organisation code, trimmed compartment and sub-compartment, beside the map file.
    EXPECT_EQ(suggestions[0], folder + "ABo12pбcoor");
    EXPECT_TRUE(std::filesystem::exists(folder + "out.xls"));

    text->trigger();
    ASSERT_EQ(suggestions.size(), 2u);
    EXPECT_EQ(suggestions[1], folder + "pod_coo.txt");
    const std::string written = Read(folder + "out.txt");
    const std::string title = W1251("Координати на точки за отдел 12 подотдел номер б");
    // The title is compared as Windows-1251 bytes, the encoding of the file, so its size is also
    // its length in the file; the two extra bytes are the line end.
    EXPECT_EQ(written.substr(0, title.size() + 2), title + "\r\n");

    const std::string rtf = f.ExportWord();
    ASSERT_FALSE(rtf.empty());
    EXPECT_TRUE(std::filesystem::exists(rtf));
    // Neither office program here: the workbook stays unformatted, the document unopened.
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"MSExcel mоже би не е инсталиран\r\nФайлът е записан: " + folder + "out.xls",
                                        "MSWord mоже би не е инсталиран\r\nФайлът е записан: " + rtf}));
    std::filesystem::remove(rtf);
}

// "Word" of the vertex list writes the table into the file the user names beside the map,
// as the other word-processor exports do, and hands it over; here no program opens it,
// which is said, and the file stays for LibreOffice to read.
TEST_F(GridExports, TheVertexListGoesToWordIntoTheFileTheUserNames) {
    Module();
    TfPodotdeli f(nullptr, U("б"), "12", doc);
    f.show();
    ASSERT_GT(f.vertices->rowCount(), 1);
    f.bWord->click();
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_EQ(suggestions[0], folder + "pod_coo.rtf");
    const std::string rtf = folder + "out.rtf";
    ASSERT_TRUE(std::filesystem::exists(rtf));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"MSWord mоже би не е инсталиран\r\nФайлът е записан: " + rtf}));

    // The tools are asked for only at this point, so the checks of the name, the file and the
    // message above run without them.
    QM_NEED_TOOL(HaveSoffice() && HavePoppler(), "soffice and poppler-utils");
    const std::filesystem::path pdf = SofficeConvert(rtf, "pdf", folder + "lo");
    ASSERT_FALSE(pdf.empty());
    // Both the page text and the cell texts go through Squeeze, so that differences in spacing
    // between the table and the page do not matter.
    const std::string text = Squeeze(PdfText(pdf));
    EXPECT_NE(text.find("Координати на точки за отдел 12 подотдел номер б"), std::string::npos) << text;
    // Row 0 and column 0 are left out. Every other cell that shows text must be found on the page;
    // a cell without an item counts as empty and is passed over.
    for (int r = 1; r < f.vertices->rowCount(); ++r)
        for (int c = 1; c < f.vertices->columnCount(); ++c) {
            const QTableWidgetItem* cell = f.vertices->item(r, c);
            const std::string shown = cell ? Squeeze(cell->text().trimmed().toStdString()) : std::string();
            if (!shown.empty()) {
                EXPECT_NE(text.find(shown), std::string::npos) << "row " << r << ": " << shown;
            }
        }

    // A cancelled question writes nothing.
    std::filesystem::remove(rtf);
    // An empty name is how the question reports a cancel. The earlier file was removed first, so a
    // file found afterwards could only come from this call. TearDown replaces this answer too.
    AskExportFile = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    EXPECT_TRUE(f.ExportWord().empty());
    EXPECT_FALSE(std::filesystem::exists(rtf));
}

TEST_F(GridExports, NomenclaturePrintWritesTheListAndKeepsTheRow) {
    Module();
    TfSearchEdit d(nullptr, 2, &doc, "", true);
    ASSERT_NE(d.DataSet(), nullptr);
    ASSERT_TRUE(d.bPrint->isEnabled());
    // The list is put on its last row so that an export which walks the rows and does not return
    // would show up in the RecNo check at the end.
    d.DataSet()->Last();
    const int row = d.DataSet()->RecNo();
    d.bPrint->click();
    ASSERT_EQ(suggestions.size(), 1u);
    // The suggested name comes from the list's own entry in the table of nomenclatures, not from
    // the browser.
    EXPECT_EQ(suggestions[0], folder + NomList(2)->templ);
    EXPECT_TRUE(std::filesystem::exists(folder + "out.rtf"));
    EXPECT_GT(std::filesystem::file_size(folder + "out.rtf"), 0u);
    EXPECT_EQ(d.DataSet()->RecNo(), row);
}

} // namespace
