// The vertex-list exports of the parcel and building cards: the buttons and the grid's menu
// write the workbook, the text file and the word-processor document of the shown record.
#include "cadastre/forms/imoti.h"
#include "cadastre/forms/sgradi.h"
#include "cadastre/forms/vertexgrid.h"
#include "core/codepage.h"
#include "platform/shell/launcher.h"
#include "reports/forms/gridexportdialogs.h"
#include "tests/cadastre/forms/cardworld.h"
#include "tests/support/messages.h"
#include "tests/support/nolauncher.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qm;

namespace {

// No office program here: nothing is started.
using test::tnolauncher;

// Runs the vertex exports of both cards from the click to the bytes on disk, with the two outward
// steps replaced for the length of a test. SetUp puts in a command runner that starts nothing and
// an answer to the file question that records the proposed name in suggestions and returns "out."
// plus the suffix in the test's folder. The tests then compare suggestions with the expected
// proposal and read the "out" file for the result. Both replacements point into the fixture, so
// TearDown puts the old ones back before the territory goes.
class CardExports : public test::CardWorld {
protected:
    void SetUp() override {
        test::CardWorld::SetUp();
        oldRunner = SetCommandRunner(&runner);
        oldAsk = AskExportFile;
        AskExportFile = [this](QWidget*, const QString&, const QString& suffix, const QString& suggested) {
            suggestions.push_back(suggested.toStdString());
            return QString::fromStdString(dir.Folder() + "out." + suffix.toStdString());
        };
    }
    void TearDown() override {
        AskExportFile = oldAsk;
        SetCommandRunner(oldRunner);
        test::CardWorld::TearDown();
    }
    static QAction* MenuItem(TCadCard& card, const QString& text) {
        // The text must match to the letter, including the double space in the EXCEL and WORD
        // items; nullptr means no such item.
        for (QAction* a : card.VertexMenu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    static std::string Read(const std::string& file) {
        // Binary mode keeps each "\r\n" as two bytes, which the title and line checks count on.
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

TEST_F(CardExports, ParcelWorkbookAndTextFileOfTheShownParcel) {
    TfImoti card(nullptr, "12034500", *doc, *data);
    // The grid has one row besides the vertices, so more than one row means there is something to
    // export.
    ASSERT_GT(card.VertexGrid->RowCount(), 1);
    ASSERT_TRUE(card.ExcelButton->isEnabled());
    card.ExcelButton->click();
    ASSERT_EQ(suggestions.size(), 1u);
    // Beside the cadastral map, named after the territory and the parcel.
    EXPECT_EQ(suggestions[0], dir.Folder() + "44149." + card.NumberEdit->text().toStdString() + "coor");
    EXPECT_TRUE(std::filesystem::exists(dir.Folder() + "out.xls"));

    QAction* txt = MenuItem(card, QStringLiteral("Експорт в *.txt"));
    ASSERT_NE(txt, nullptr);
    ASSERT_TRUE(txt->isEnabled());
    txt->trigger();
    ASSERT_EQ(suggestions.size(), 2u);
    EXPECT_EQ(suggestions[1], dir.Folder() + card.NumberEdit->text().toStdString() + "_coo.txt");
    const std::string written = Read(dir.Folder() + "out.txt");
    const std::string title = W1251("Координати на точки за имот номер ") + card.NumberEdit->text().toStdString();
    // The two extra characters take in the line end, so a title followed by more text on the same
    // line would fail.
    EXPECT_EQ(written.substr(0, title.size() + 2), title + "\r\n");
    // One line per vertex under the title.
    size_t lines = 0;
    // Stepping by 2 passes the pair just found: "T\r\na\r\n" matches at 1 and 4 and gives 2. The
    // title line stands against the grid's extra row, so the two totals agree.
    for (size_t at = 0; (at = written.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    EXPECT_EQ(static_cast<int>(lines), card.VertexGrid->RowCount());

    // A cancelled question writes nothing.
    std::filesystem::remove(dir.Folder() + "out.xls");
    // An empty name stands for a cancelled question. The workbook of the first export was removed
    // above, so a file found afterwards could come from this call alone.
    AskExportFile = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    MenuItem(card, QStringLiteral("Експорт към  EXCEL"))->trigger();
    EXPECT_FALSE(std::filesystem::exists(dir.Folder() + "out.xls"));
}

TEST_F(CardExports, BuildingWordExportWritesTheDocumentAndSaysWithoutWordProcessor) {
    TfSgradi card(nullptr, "12034501", *doc, *data);
    ASSERT_TRUE(card.WordButton->isEnabled());
    ASSERT_TRUE(MenuItem(card, QStringLiteral("Експорт към  WORD"))->isEnabled());
    ASSERT_TRUE(MenuItem(card, QStringLiteral("експорт в TXT"))->isEnabled());
    card.WordButton->click();
    EXPECT_EQ(
        test::DialogTexts(dialogs),
        std::vector<std::string>{"MSWord mоже би не е инсталиран\r\nФайлът е записан: " + dir.Folder() + "out.rtf"});
    // Into the file the user names, proposed beside the map after the building's number.
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_EQ(suggestions[0], dir.Folder() + card.NumberEdit->text().toStdString() + "_coo.rtf");
    EXPECT_TRUE(std::filesystem::exists(dir.Folder() + "out.rtf"));
    // Called directly, the export returns the path of the file it wrote, and the content is read
    // from that path.
    const std::string file = card.ExportWord();
    ASSERT_FALSE(file.empty());
    const std::string rtf = Read(file);
    EXPECT_NE(rtf.find("\\rtf"), std::string::npos);
    std::filesystem::remove(file);
}

} // namespace
