// The text imports of the main window's menu ("Точки (*.txt)", "Лесоустройство", "Землища",
// "Площи (*.ar)") on the demo with files whose lines do not fit their format: the demo's
// tables, as python's dbfread reads them, and its map stay as they were unless the user
// goes on past the lines named.
#include "core/pointregistry.h"
#include "map/elements/contour.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/fixtures.h"
#include "tests/support/killedchild.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

// A file of 20 KB that is no text file.
std::string NoTextFile() {
    return test::RandomBytes(20 * 1024, 88);
}

class DemoTextImports : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return QStringList{QString::fromStdString(chosen)}; };
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }
    fs::path Tables() const { return dir.path / "data" / "demo"; }
    // The menu item with the file of that name and text chosen, once the window has drawn
    // again.
    void Import(const char* item, const std::string& name, const std::string& text) {
        chosen = (dir.path / name).string();
        test::WriteBytes(chosen, text);
        QAction* action = form->Action(QString::fromUtf8(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
        ASSERT_TRUE(WaitIdle());
    }
    float PodArea(const std::string& otdel, const std::string& pod) {
        tcontour* contour = nullptr;
        EXPECT_TRUE(Doc().FindPodTrimmed(otdel, pod, contour)) << otdel << "/" << pod;
        return contour ? contour->Area : -1;
    }
    // The menu item with a file that has lines that do not fit, the one question about them
    // answered so: its text. "Не" is its default, and no message follows it.
    std::string Answered(int32_t answer, const char* item, const std::string& name, const std::string& text) {
        dialogs.asked.clear();
        dialogs.answers = {answer};
        Import(item, name, text);
        EXPECT_EQ(dialogs.asked.size(), 1u) << "the question, and no message after it";
        if (dialogs.asked.empty()) return {};
        EXPECT_EQ(dialogs.asked[0].defaultButton, mbNo);
        EXPECT_EQ(dialogs.asked[0].buttons, mbYesNo);
        return Win1251ToUtf8(dialogs.asked[0].text);
    }
    // The territory table as dbfread reads it: "ZEML EKNM NAME" a row.
    std::string Territories() {
        return test::RunCapture("/usr/bin/python3 -c \"import dbfread,sys\n"
                                "for r in dbfread.DBF(sys.argv[1],encoding='cp1251'): "
                                "print(r['ZEML'],r['EKNM'],r['NAME'])\" '" +
                                (Tables() / "MTze.DBF").string() + "'");
    }
    // The sub-compartment's LAREA as dbfread reads it from the demo's table.
    std::string Larea(const std::string& otdel, const std::string& pod) {
        return test::RunCapture("/usr/bin/python3 -c \"import dbfread,sys\n"
                                "for r in dbfread.DBF(sys.argv[1],encoding='cp1251'):\n"
                                "  if r['OTDEL'].strip()==sys.argv[2] and r['POD'].strip()==sys.argv[3]: "
                                "print(r['LAREA'])\" '" +
                                (Tables() / "MTpo.DBF").string() + "' " + otdel + " " + pod);
    }

    std::string chosen;
};

// Each file is refused with one message that names it and, where it has them, its first
// lines and why they do not fit; nothing is asked, and the tables, the map's points and
// the areas of its stands stay.
TEST_F(DemoTextImports, FilesWithNoLineThatFitsAreRefusedNamingThemAndChangeNothing) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    struct Case {
        const char* item;
        const char* file;
        std::string text;
        const char* said; // in the message, after the file's name
    } cases[] = {
        {"Площи (*.ar)", "neg.ar", "2,2,-5\r\n", "\nред 1: площта е отрицателна"},
        {"Землища", "zeml.txt", "1,2,3,4,5\r\n",
         "\nред 1: кодът по ЕКАТТЕ (поле 3) „3“ не е в списъка на населените места"},
        {"Точки (*.txt)", "random.txt", NoTextFile(), " не съдържа нито един ред във формата на файл с точки"},
        {"Точки (*.txt)", "empty.txt", "", " не съдържа нито един ред във формата на файл с точки"},
        {"Лесоустройство", "random.txt", NoTextFile(),
         " не съдържа нито един ред във формата на файл с лесоустройствени данни"},
        {"Площи (*.ar)", "random.ar", NoTextFile(), " не съдържа нито един ред във формата на файл с площи"},
        {"Землища", "random.txt", NoTextFile(), " не съдържа нито един ред във формата на файл със землища"},
        {"Землища", "wide.txt", "1000,x,04279\r\n", "\nред 1: числото 1000 не се побира в колоната ZEML (3 знака)"},
        // A value wider than its column, a forest unit the demo lacks: named before a row is
        // written, not met row by row.
        {"Лесоустройство", "inventory.txt", test::ReadFixture("textimport/inventory.txt"),
         "\nред 1: числото 129 не се побира в колоната NAKLON (2 знака)\n"
         "ред 2: горскостопански участък 4 (поле 4) няма в проекта"},
        {"Лесоустройство", "units.txt", "1,2,3,4,5\r\n", "\nред 1: горскостопански участък 4 (поле 4) няма в проекта"},
        {"Площи (*.ar)", "wide.ar", "2,2,123456789.5\r\n",
         "\nред 1: числото 123456789.50 не се побира в колоната LAREA (10 знака, 2 след точката)"},
        {"Лесоустройство", "utf8.txt",
         "\xEF\xBB\xBF"
         "2,а,2.5\r\n",
         " е записан в UTF-8, а не в кодовата таблица на формата (MIK). Нищо не е прочетено."},
    };
    const auto tables = test::TableDigests(Tables());
    ASSERT_FALSE(tables.empty());
    const int32_t points = Doc().Points->Count();
    const float area = PodArea("2", "2");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.file);
        dialogs.asked.clear();
        Import(c.item, c.file, c.text);
        const std::vector<std::string> said = test::DialogTexts(dialogs);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].rfind(std::string("Файлът ") + c.file, 0), 0u) << said[0];
        EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
        EXPECT_EQ(test::Unlike(tables, test::TableDigests(Tables())), "");
        EXPECT_EQ(Doc().Points->Count(), points);
        EXPECT_EQ(PodArea("2", "2"), area);
    }
}

// An area file with a good line and "2,2,-5": the question names line 2 and why, with "Не"
// as its default; Enter reads nothing, "Да" reads the good line alone.
TEST_F(DemoTextImports, AnAreaFileWithABadLineIsReadOnlyWhenTheUserGoesOnWithoutIt) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const auto tables = test::TableDigests(Tables());
    ASSERT_EQ(Larea("2", "1"), "5.04\n");
    ASSERT_EQ(Larea("2", "2"), "4.13\n");
    const float area = PodArea("2", "2");
    const std::string text = "2,1,6.25\r\n2,2,-5\r\n";

    EXPECT_EQ(Answered(ScriptedDialogs::Enter, "Площи (*.ar)", "mixed.ar", text),
              "Редове на mixed.ar, които не отговарят на формата на файл с площи (отдел, подотдел, площ в хектари):\n"
              "ред 2: площта е отрицателна\n\nДа се прочете ли останалият 1 ред без тях?");
    EXPECT_EQ(test::Unlike(tables, test::TableDigests(Tables())), "");
    EXPECT_EQ(PodArea("2", "2"), area);

    Answered(mrYes, "Площи (*.ar)", "mixed.ar", text);
    EXPECT_EQ(Larea("2", "1"), "6.25\n");
    EXPECT_EQ(Larea("2", "2"), "4.13\n");
    EXPECT_FLOAT_EQ(PodArea("2", "1"), 62500);
    EXPECT_EQ(PodArea("2", "2"), area);
}

// An area file saved with a UTF-8 byte-order mark, with lines of stands the demo does not
// have: its first line is read all the same, and one message says how many lines were read
// and names the others.
TEST_F(DemoTextImports, AnAreaFileNamesTheLinesOfStandsTheMapLacksBesideThoseRead) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    ASSERT_EQ(Larea("2", "1"), "5.04\n");
    const float area = PodArea("2", "2");
    dialogs.asked.clear();
    Import("Площи (*.ar)", "bom.ar",
           "\xEF\xBB\xBF"
           "2,1,6.25\r\n99,1,1\r\n2 ,2,3\r\n");
    const std::vector<std::string> said = test::DialogTexts(dialogs);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "От bom.ar е прочетен 1 ред; редовете, чийто отдел или подотдел го няма на картата, не са "
                       "прочетени:\nред 2: отдел „99“\nред 3: отдел „2 “");
    EXPECT_EQ(Larea("2", "1"), "6.25\n");
    EXPECT_FLOAT_EQ(PodArea("2", "1"), 62500);
    EXPECT_EQ(PodArea("2", "2"), area);
}

// A territory number wider than the table's column ZEML (three digits) is a line that does
// not fit, named in the one question before a row is written: "Не" writes nothing, "Да" the
// lines that fit, and no message follows either.
TEST_F(DemoTextImports, ATerritoryNumberTheTableCannotHoldIsNamedBeforeAnyRowIsWritten) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const auto tables = test::TableDigests(Tables());
    const std::string demo = Territories();
    ASSERT_EQ(demo, "1 99901 Тихолес\n2 99902 Горно Тихолесие\n");
    const std::string text = "7,x,02676\r\n1000,x,04279\r\n8,x,07079\r\n1234567,x,04279\r\n";

    EXPECT_EQ(Answered(ScriptedDialogs::Enter, "Землища", "wide.txt", text),
              "Редове на wide.txt, които не отговарят на формата на файл със землища (номер, поле, код по ЕКАТТЕ):\n"
              "ред 2: числото 1000 не се побира в колоната ZEML (3 знака)\n"
              "ред 4: числото 1234567 не се побира в колоната ZEML (3 знака)\n\n"
              "Да се прочетат ли останалите 2 реда без тях?");
    EXPECT_EQ(test::Unlike(tables, test::TableDigests(Tables())), "");

    Answered(mrYes, "Землища", "wide.txt", text);
    EXPECT_EQ(Territories(), demo + "7 02676 гр.Банско\n8 07079 гр.Бургас\n");
}

// A file an older program ended with the DOS end-of-file byte reads as the same file without
// it: nothing is asked about a last line no editor shows, the same is said, and the file
// without the byte read after it changes nothing more in the tables (dbfread) and adds as
// many points.
TEST_F(DemoTextImports, AFileEndedByCtrlZReadsAsTheFileWithoutIt) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const struct {
        const char* item;
        const char* file;
        std::string text;
    } cases[] = {
        {"Землища", "zeml.txt", "7,x,02676\r\n8,x,07079\r\n"},
        {"Лесоустройство", "inventory.txt", "2,1,6.25\r\n"},
        {"Площи (*.ar)", "areas.ar", "2,1,6.5\r\n2,,52.5\r\n"},
        {"Точки (*.txt)", "points.txt", "1 10.5 20.25\r\n2 11 21\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const auto before = test::TableDigests(Tables());
        const int32_t points = Doc().Points->Count();
        dialogs.asked.clear();
        Import(c.item, c.file, c.text + "\x1A");
        const std::vector<std::string> ended = test::DialogTexts(dialogs);
        const auto read = test::TableDigests(Tables());
        const int32_t added = Doc().Points->Count() - points;
        EXPECT_TRUE(test::Unlike(before, read) != "" || added > 0) << "the file was read";

        dialogs.asked.clear();
        Import(c.item, c.file, c.text);
        EXPECT_EQ(test::DialogTexts(dialogs), ended);
        EXPECT_EQ(test::Unlike(read, test::TableDigests(Tables())), "");
        EXPECT_EQ(Doc().Points->Count() - points, 2 * added);
    }
}

// Dialogs that note, at each question or message, whether the reading's gauge stands
// behind it.
class GaugeWatch : public ScriptedDialogs {
public:
    int32_t Show(const DialogRequest& request) override {
        bool shown = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            shown = shown || (w->isVisible() && w->windowTitle().startsWith(QStringLiteral("Четене на ")));
        overGauge.push_back(shown);
        return ScriptedDialogs::Show(request);
    }
    std::vector<bool> overGauge;
};

// The question about the lines that do not fit, and the refusal of a file with none, stand
// alone: the empty gauge of the reading is not left open behind them.
TEST_F(DemoTextImports, QuestionsAndRefusalsStandWithoutTheReadingsGauge) {
    const struct {
        const char* file;
        const char* text;
    } cases[] = {{"mixed.ar", "2,1,6.25\r\n2,2,-5\r\n"}, {"neg.ar", "2,2,-5\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        GaugeWatch watch;
        watch.answers = {ScriptedDialogs::Enter};
        DialogsScope watched(watch);
        Import("Площи (*.ar)", c.file, c.text);
        ASSERT_EQ(watch.overGauge.size(), 1u);
        EXPECT_FALSE(watch.overGauge[0]);
    }
}

} // namespace
} // namespace qm
