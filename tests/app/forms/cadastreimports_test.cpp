// The cadastre imports of the main window's menu on the demo project, offscreen: the map
// scale they leave behind, where an import into a new window writes, a cadastral map that
// another window holds, a table that cannot be written, the rights of one holder, the
// sketch template of an attached cadastral map, and where a cadastre read is said to lie.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/forms/smalldialogs.h"
#include "cadastre/cadfile/cadimport.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/qt/progressform.h"
#include "core/textutil.h"
#include "forest/forms/forestforms.h"
#include "forest/forms/otdeli.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "reports/forms/bgsetupskica.h"
#include "reports/sketchsettings.h"
#include "tests/app/forms/cadreadings.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/peers.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

using test::Edited;

class CadastreImports : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
        // As the program starts: ".CAD" files open by their extension, and the sketch keeps
        // its current template.
        InstallCadImport();
        SkicaSettings();
    }
    void TearDown() override {
        SkicaSettings().Current = 0;
        SetNomenclatureScale(10000);
        test::DemoFormTest::TearDown();
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }
    bool Said(const std::string& text) const {
        for (const std::string& m : test::DialogTexts(dialogs))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    // A fixture of tests/fixtures/cad, edited, written under the name.
    std::string Fixture(const char* name, const fs::path& file,
                        const std::vector<std::pair<std::string, std::string>>& edits = {}) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << Edited(Bytes(fs::path(QM_TEST_FIXTURES) / "cad" / name), edits);
        return file.string();
    }
    // Answers each choice dialog of an existing territory with the answer of that caption,
    // until the timer it gives is deleted.
    QTimer* AnswerTerritory(const QString& answer) { return test::AnswerTerritory(form.get(), answer); }
    // The rights of the territory's table (python3 with dbfread): "EGN IDP1/IDP2 NOMDOK" per
    // row of the parcel, in row order.
    std::vector<std::string> Rights(const fs::path& table, const std::string& nomke) {
        const std::string script =
            "import dbfread,sys\n"
            "for r in dbfread.DBF(sys.argv[1],encoding='cp1251'):\n"
            "  if int(r['NOMKE'])==int(sys.argv[2]):\n"
            "    print(('%s %d/%g %s'%(r['EGN'].strip(),r['IDP1'],r['IDP2'],r['NOMDOK'].strip())).strip())\n";
        { std::ofstream(dir.path / "rights.py") << script; }
        std::istringstream rows(test::RunCapture("/usr/bin/python3 " + (dir.path / "rights.py").string() + " " +
                                                 table.string() + " " + nomke));
        std::vector<std::string> out;
        for (std::string line; std::getline(rows, line);)
            out.push_back(line);
        return out;
    }
    fs::path DemoFolder() const { return dir.path / "data" / "demo"; }
    // The register's rows of territory 12345 (python3 with dbfread): the maps it names, a line
    // each.
    std::string Registered() {
        const std::string script = "import dbfread,sys\n"
                                   "for r in dbfread.DBF(sys.argv[1],encoding='cp1251'):\n"
                                   "  if r['EKNM'].strip()=='12345': print(r['SOURCE'].strip())\n";
        { std::ofstream(dir.path / "cadloc.py") << script; }
        return test::RunCapture("/usr/bin/python3 " + (dir.path / "cadloc.py").string() + " " +
                                (fs::path(Engine().ProgramFolder) / "cadloc.dbf").string());
    }

    QStringList chosen; // what the file dialogs answer
};

TEST_F(CadastreImports, NoImportChangesTheProgramsMapScale) {
    struct Case {
        const char* name;
        const char* item;
        const char* fixture;
        std::vector<std::pair<std::string, std::string>> edits;
        bool read;
    };
    // Each in a territory of its own; a file without its territory is refused.
    const std::string zemScale = "VERSION 2.00\r\nSCALE 1:1000";
    const Case cases[] = {
        {"CAD 4.00 at 1:1000", "CAD кадастър", "v400.cad", {{"EKATTE 12345", "EKATTE 23451"}}, true},
        {"CAD 3.00 refused", "CAD кадастър", "v300.cad", {{"EKATTE 12345\r\n", ""}}, false},
        {"ZEM at 1:1000",
         "ZEM кадастър",
         "zem200.zem",
         {{"VERSION 2.00", zemScale}, {"EKNM 12345", "EKNM 23452"}},
         true},
        {"ZEM refused", "ZEM кадастър", "zem200.zem", {{"VERSION 2.00", zemScale}, {"EKNM 12345\r\n", ""}}, false},
        {".CAD by its extension", "*.a", "v400.cad", {{"EKATTE 12345", "EKATTE 23453"}}, true},
        {".CAD by its extension refused", "*.a", "v400.cad", {{"EKATTE 12345\r\n", ""}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t n = size_t(&c - cases);
        const std::string ext = fs::path(c.fixture).extension().string();
        const fs::path file = dir.path / "data" / ("in" + std::to_string(n)) / ("c" + std::to_string(n) + ext);
        chosen = {QString::fromStdString(Fixture(c.fixture, file, c.edits))};
        dialogs.answers.assign(8, mrOk);
        const int drawn = Window()->CompletedDrawings();
        Trigger(c.item);
        // A map attached by name is read on its first drawing.
        ASSERT_TRUE(WaitFor([&] { return Window()->CompletedDrawings() > drawn; }) && WaitIdle());
        EXPECT_EQ(Engine().CurrentScale, 10000);
        const fs::path map = std::string(c.item) == "*.a" ? fs::path(file).replace_extension(".a")
                                                          : DemoFolder() / ("c" + std::to_string(n) + ".a");
        EXPECT_EQ(fs::exists(map), c.read) << map;
        // The next case starts at the program's scale whatever this one did.
        SetNomenclatureScale(10000);
    }
    // The demo map is written at the scale it was made at.
    Trigger("Запис на файл");
    const std::string saved = Bytes(DemoFolder() / "MT2025.A");
    EXPECT_NE(saved.find(AnsiToOemStr(W1251("МАЩАБ=1:10000"))), std::string::npos);
}

TEST_F(CadastreImports, AnImportIntoANewWindowWritesBesideTheFileRead) {
    // The working folder stands for the program folder the program runs in.
    const fs::path program = dir.path / "program";
    fs::create_directories(program);
    const fs::path before = fs::current_path();
    fs::current_path(program);
    Trigger("&Нов прозорец");
    ASSERT_EQ(form->MapWindows().size(), 2);
    const fs::path in = dir.path / "in";
    chosen = {QString::fromStdString(Fixture("v400.cad", in / "v400.cad"))};
    Trigger("CAD кадастър");
    fs::current_path(before);
    EXPECT_TRUE(fs::exists(in / "v400.a"));
    EXPECT_TRUE(fs::exists(in / "v400.txt"));
    EXPECT_TRUE(fs::is_empty(program)) << "nothing lands where the program runs";
    tafile& doc = *form->ActiveMapWindow()->Child().CurFile();
    ASSERT_TRUE(doc.CadFiles);
    EXPECT_NE(doc.FindCadFile((in / "v400.a").string()), nullptr);
}

TEST_F(CadastreImports, AMapAnotherWindowHoldsIsNeverReplaced) {
    const fs::path in = dir.path / "in";
    chosen = {QString::fromStdString(Fixture("v400.cad", in / "v400.cad"))};
    Trigger("CAD кадастър");
    const fs::path held = DemoFolder() / "v400.a";
    ASSERT_NE(Doc().FindCadFile(held.string()), nullptr);
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(held, stamp);
    // A second window with another map of the demo's folder imports the same file.
    fs::copy_file(DemoFolder() / "MT2025.A", DemoFolder() / "MT2.A");
    Trigger("&Нов прозорец");
    chosen = {QString::fromStdString((DemoFolder() / "MT2.A").string())};
    Trigger("Отваряне на файл");
    TMapWindow* second = form->ActiveMapWindow();
    ASSERT_EQ(fs::path(second->Child().CurFile()->FileName).filename(), "MT2.A");
    dialogs.answers.assign(8, mrYes);
    AnswerTerritory(QStringLiteral("Заместваване"));
    chosen = {QString::fromStdString((in / "v400.cad").string())};
    Trigger("CAD кадастър");
    EXPECT_TRUE(Said("е отворен и не може да бъде заменен")) << ::testing::PrintToString(test::DialogTexts(dialogs));
    EXPECT_EQ(fs::last_write_time(held), stamp) << "the file the first window shows is as it was";
    EXPECT_EQ(second->Child().CurFile()->FindCadFile(held.string()), nullptr);
}

TEST_F(CadastreImports, ATableThatCannotBeWrittenEndsTheImportWithOneMessage) {
    // Many persons, so that their table outgrows what the disk may take.
    std::string persons;
    for (int i = 0; i < 400; ++i)
        persons += "D \"70010" + std::to_string(10000 + i) + "\",1,\"Person " + std::to_string(i) +
                   "\",\"BG\",0,\"\",\"\",\"\",0,\"\",\"\",,\r\n";
    // Read where it lies: beside the demo map, so that no copy is made.
    const std::string file = Fixture("v400.cad", DemoFolder() / "full.cad",
                                     {{"END_TABLE\r\nTABLE PRAVA", persons + "END_TABLE\r\nTABLE PRAVA"}});
    chosen = {QString::fromStdString(file)};
    dialogs.answers.assign(8, mrOk);
    {
        const test::tfilesizelimit disk(48 * 1024);
        Trigger("CAD кадастър");
    }
    // Of what the import shows, one message tells of the table.
    std::vector<std::string> shown;
    for (const std::string& text : test::DialogTexts(dialogs))
        if (text.find("12345so") != std::string::npos) shown.push_back(text);
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(test::DialogTexts(dialogs));
    EXPECT_EQ(shown[0].rfind("Четенето е прекратено на ред ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("таблица PERSONS: Таблица "), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("12345so.DBF: не може да се запише: "), std::string::npos) << shown[0];
    EXPECT_FALSE(fs::exists(DemoFolder() / "full.a")) << "no map from a half-read file";
    EXPECT_EQ(Doc().FindCadFile((DemoFolder() / "full.a").string()), nullptr);
    // The folder is left as it was: the message is the reading's whole account.
    EXPECT_FALSE(fs::exists(DemoFolder() / "full.txt")) << "no protocol of a reading that did not end well";
    EXPECT_FALSE(fs::exists(DemoFolder() / "full.ini")) << "no settings of a map never made";
    // The rights come after the persons in the file: none of them was written.
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    EXPECT_TRUE(Rights(DemoFolder() / "12345ot.DBF", "501000100").empty());
}

TEST_F(CadastreImports, EveryShareOfAHolderIsKeptAndAReplacedOneIsNamed) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    // The holder has two shares of parcel 501.1 on one document.
    const std::string first = "D \"501.1\",1,\"8001011234\",77,1,2.000,500.000,,1,,\"\",0,01.01.2000,,\r\n";
    const std::string second = "D \"501.1\",1,\"8001011234\",77,3,5.000,500.000,,1,,\"\",0,01.01.2000,,\r\n";
    chosen = {QString::fromStdString(Fixture("v400.cad", dir.path / "in" / "v400.cad", {{first, first + second}}))};
    Trigger("CAD кадастър");
    const fs::path table = DemoFolder() / "12345ot.DBF";
    EXPECT_EQ(Rights(table, "501000100"),
              (std::vector<std::string>{"8001011234 1/2 12", "8001011234 3/5 12", "ЧГ00001 1/2"}));
    // A later file of the territory, merged: the first share has changed.
    const std::string changed = "D \"501.1\",1,\"8001011234\",77,2,3.000,500.000,,1,,\"\",0,01.01.2000,,\r\n";
    chosen = {QString::fromStdString(Fixture("v400.cad", dir.path / "in" / "later.cad", {{first, changed + second}}))};
    AnswerTerritory(QStringLiteral("Смесване"));
    dialogs.answers.assign(8, mrYes);
    Trigger("CAD кадастър");
    EXPECT_EQ(Rights(table, "501000100"),
              (std::vector<std::string>{"8001011234 2/3 12", "8001011234 3/5 12", "ЧГ00001 1/2"}));
    const std::string protocol = Win1251ToUtf8(Bytes(DemoFolder() / "later.txt"));
    EXPECT_NE(protocol.find("Право на 8001011234 върху 501.1 с дял 1/2 по документ \"12\" е заменено с дял 2/3 по "
                            "документ \"12\""),
              std::string::npos)
        << protocol;
    EXPECT_EQ(protocol.find("с дял 3/5 по документ \"12\" е заменено"), std::string::npos) << "nothing lost there";
}

TEST_F(CadastreImports, TheSketchTemplateChosenWhileACadastralMapIsOpenIsTheOneItKeeps) {
    // The inventory's data module, as at start-up: the compartment form works on it.
    const ForestDataSession inventory;
    // The map is made while the sketch uses the second template, and takes it as its own.
    SkicaSettings().Current = 1;
    chosen = {QString::fromStdString(Fixture("v400.cad", dir.path / "in" / "v400.cad"))};
    Trigger("CAD кадастър");
    const fs::path map = DemoFolder() / "v400.a";
    ASSERT_TRUE(fs::exists(map));
    EXPECT_EQ(SkicaSettings().Current, 1);
    // The compartment's "Схема" runs the sketch with the first template.
    auto* timer = new QTimer(form.get());
    QObject::connect(timer, &QTimer::timeout, timer, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* sketch = qobject_cast<TfBGSetupskica*>(modal)) {
            sketch->reject();
        } else if (auto* otdel = qobject_cast<TfOtdeli*>(modal); otdel && !otdel->property("sketched").toBool()) {
            otdel->setProperty("sketched", true);
            // Clicked from the event loop, so that this timer goes on while the sketch's
            // own dialog is up.
            QTimer::singleShot(0, otdel->bSketch, &QPushButton::click);
        } else if (otdel) {
            QTimer::singleShot(0, otdel->bExit, &QPushButton::click);
        }
    });
    timer->start(20);
    dialogs.answers.assign(4, mrNo);
    Trigger("Отдел");
    timer->stop();
    EXPECT_EQ(SkicaSettings().Current, 0);
    // The window closes without saving; the map goes with it.
    const QPointer<TMapWindow> closing(Window());
    Trigger("&Затваряне прозорец");
    ASSERT_TRUE(WaitFor([&] { return closing.isNull(); }));
    // Reopened later, while the sketch uses another template, the map brings back its own.
    SkicaSettings().Current = 1;
    chosen = {QString::fromStdString((DemoFolder() / "MT2025.A").string())};
    Trigger("Отваряне на прозорец");
    ASSERT_EQ(form->MapWindows().size(), 1);
    chosen = {QString::fromStdString(map.string())};
    const int drawn = Window()->CompletedDrawings();
    Trigger("*.a");
    ASSERT_TRUE(WaitFor([&] { return Window()->CompletedDrawings() > drawn; }) && WaitIdle());
    EXPECT_EQ(SkicaSettings().Current, 0);
}

// The territory's tables and a map of it, by file name, with their bytes.
std::map<std::string, std::string> TerritoryFiles(const fs::path& folder, const std::string& map) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        std::string ext = entry.path().extension().string();
        for (char& c : ext)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if ((name.rfind("12345", 0) == 0 && ext == ".dbf") || name == map) files[name] = Bytes(entry.path());
    }
    return files;
}

TEST_F(CadastreImports, AReplacementThatCannotFinishLeavesTheTerritoryAndItsMapAsTheyWere) {
    // The territory as a first file left it, with its map attached to the demo.
    chosen = {QString::fromStdString(Fixture("v400.cad", dir.path / "in" / "v400.cad"))};
    Trigger("CAD кадастър");
    ASSERT_NE(Doc().FindCadFile((DemoFolder() / "v400.a").string()), nullptr);
    const auto attached = Doc().CadFileList();
    // A later file of the territory with many persons, read with "Заместваване" › "Да".
    std::string persons;
    for (int i = 0; i < 400; ++i)
        persons += "D \"70010" + std::to_string(10000 + i) + "\",1,\"Person " + std::to_string(i) +
                   "\",\"BG\",0,\"\",\"\",\"\",0,\"\",\"\",,\r\n";
    const std::string later = Fixture("v400.cad", dir.path / "in" / "later.cad",
                                      {{"END_TABLE\r\nTABLE PRAVA", persons + "END_TABLE\r\nTABLE PRAVA"}});
    const auto before = TerritoryFiles(DemoFolder(), "v400.a");
    ASSERT_EQ(before.size(), 19u);
    // Stops the reading by closing its progress window once half of the file is read.
    const auto stopHalfway = [this] {
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, timer, [timer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<Tformprogressbar*>(w);
                    p && p->isVisible() && p->Current() > p->GetMax() / 2) {
                    p->close();
                    timer->stop();
                }
        });
        timer->start(1);
        return timer;
    };
    struct tcase {
        const char* name;
        std::function<void()> import;
        const char* said; // in the one message
    };
    const tcase cases[] = {
        {"the disk fills midway",
         [this] {
             const test::tfilesizelimit disk(48 * 1024);
             Trigger("CAD кадастър");
         },
         "12345so.DBF: не може да се запише: "},
        {"stopped halfway",
         [&] {
             QTimer* timer = stopHalfway();
             Trigger("CAD кадастър");
             delete timer;
         },
         "Четене на later.cad: прекъснато при "},
        {"the map cannot be saved",
         [this] {
             // A folder in the map's place: the map is read whole, and then not saved.
             fs::create_directory(DemoFolder() / "later.a");
             Trigger("CAD кадастър");
             fs::remove(DemoFolder() / "later.a");
         },
         "later.a"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        chosen = {QString::fromStdString(later)};
        dialogs.asked.clear();
        dialogs.answers.assign(8, mrYes);
        AnswerTerritory(QStringLiteral("Заместваване"));
        c.import();
        // Of what is shown, the questions and the fixture's own text aside, one message.
        std::vector<std::string> told;
        for (const std::string& text : test::DialogTexts(dialogs))
            if (text != "Сигурни ли сте, че искате да изтриете старите данни?" &&
                text.rfind("Желаете ли да презапиша файла ", 0) != 0 && text.rfind("Грешно зададен теkст", 0) != 0)
                told.push_back(text);
        ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
        EXPECT_NE(told[0].find(c.said), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("Таблиците на землището са оставени, както бяха преди"), std::string::npos) << told[0];
        // Every table of the territory and its map are as they were, and nothing is attached.
        const auto after = TerritoryFiles(DemoFolder(), "v400.a");
        std::vector<std::string> changed;
        for (const auto& [name, bytes] : before)
            if (!after.count(name) || after.at(name) != bytes) changed.push_back(name);
        EXPECT_EQ(changed, std::vector<std::string>{}) << "not as they were";
        EXPECT_EQ(after.size(), before.size());
        EXPECT_FALSE(fs::exists(DemoFolder() / "later.a"));
        EXPECT_EQ(Doc().CadFileList(), attached);
        for (const auto& entry : fs::directory_iterator(DemoFolder()))
            EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
    }
    // The parcels of the territory, as dbfread reads them, are those of the first file.
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    EXPECT_EQ(Rights(DemoFolder() / "12345ot.DBF", "501000100"),
              (std::vector<std::string>{"8001011234 1/2 12", "ЧГ00001 1/2"}));
}

// The same territory read again under other names: a replaced or merged territory is drawn
// by one map, the one the register names. After each reading the view is on the cadastre, and a cadastre away from the
// forest map is said, with where it lies.
TEST_F(CadastreImports, AReplacedTerritoryHasOneMapAndTheViewGoesToTheCadastre) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const auto read = [&](const char* name, const QString& answer,
                          const std::vector<std::pair<std::string, std::string>>& edits = {}) {
        chosen = {QString::fromStdString(Fixture("v400.cad", dir.path / "in" / name, edits))};
        dialogs.asked.clear();
        dialogs.answers.assign(8, mrYes);
        QTimer* answering = answer.isEmpty() ? nullptr : AnswerTerritory(answer);
        Trigger("CAD кадастър");
        delete answering;
    };
    const auto attached = [&] {
        std::vector<std::string> names;
        for (const auto& [path, visible] : Doc().CadFileList())
            names.push_back(path);
        return names;
    };
    const tsinglerect forest = Doc().Bounds;
    // In the demo's system (UTM 35), but thousands of kilometres away: the view is on it, and
    // the message says how far it lies.
    read("a.cad", {}, {{"COORDTYPE 1970", "COORDTYPE UTM"}, {",K9\r\n", ",35\r\n"}});
    EXPECT_EQ(attached(), std::vector<std::string>{"demo\\a.a"});
    const tafilec* map = Doc().FindCadFile((DemoFolder() / "a.a").string());
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(Window()->Child().WorldCanvas().WorldRect.Overlaps(map->Bounds));
    EXPECT_FALSE(Window()->Child().WorldCanvas().WorldRect.Overlaps(forest));
    EXPECT_TRUE(Said("Кадастралната карта " + (DemoFolder() / "a.a").string() +
                     " (12345) е прочетена, но е извън горската карта, на около "))
        << ::testing::PrintToString(test::DialogTexts(dialogs));

    // In 1970 K9: the message names the systems, and the view is on the cadastre.
    read("b.cad", QStringLiteral("Заместваване"));
    EXPECT_EQ(attached(), std::vector<std::string>{"demo\\b.a"});
    EXPECT_EQ(Registered(), "demo\\b.a\n");
    EXPECT_TRUE(Said("Кадастърът b.cad е в координатна система 1970 зона K9, а картата е в UTM 27(6) зона 35: той не "
                     "се показва върху нея. Изгледът е преместен върху кадастъра"))
        << ::testing::PrintToString(test::DialogTexts(dialogs));
    map = Doc().FindCadFile((DemoFolder() / "b.a").string());
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(Window()->Child().WorldCanvas().WorldRect.Overlaps(map->Bounds));
    read("c.cad", QStringLiteral("Смесване"));
    EXPECT_EQ(attached(), std::vector<std::string>{"demo\\c.a"});
    EXPECT_EQ(Registered(), "demo\\c.a\n");
    read("d.cad", QStringLiteral("Заместваване"));
    EXPECT_EQ(attached(), std::vector<std::string>{"demo\\d.a"});
    EXPECT_EQ(Registered(), "demo\\d.a\n");
}

// Where a cadastre read on the demo lies, as the ".CAD" file and the demo map file give it
// (python3 over both files; the file's coordinates are offsets from its REFERENCE, the map's
// from its reference point): "over" when its box meets the forest map's, else the distance
// between the two boxes' centres in whole km; then its box in the world: west, south, east
// and north, a line each.
std::vector<std::string> WhereItLies(const fs::path& work, const fs::path& cad, const fs::path& forest) {
    const std::string script =
        "import re,sys\n"
        "t=open(sys.argv[2],encoding='latin-1').read().splitlines()\n"
        "ox,oy=[float(v) for v in re.search(r'K-\\d\\s+(\\S+)\\s+(\\S+)','\\n'.join(t)).groups()]\n"
        "l,b,r,u=[float(v) for v in t[t.index('ENDPARA')+1].split()]\n"
        "f=(l+ox,b+oy,r+ox,u+oy)\n"
        "lines=open(sys.argv[1],encoding='cp1251').read().splitlines()\n"
        "rn,re_=[float(v) for v in next(x for x in lines if x.startswith('REFERENCE ')).split()[1:3]]\n"
        "es,ns=[],[]\n"
        "for a,c in zip(lines,lines[1:]):\n"
        "  if a.startswith('L '):\n"
        "    for p in c.split(';'):\n"
        "      _,n,e=p.split(); es.append(float(e)+re_); ns.append(float(n)+rn)\n"
        "c=(min(es),min(ns),max(es),max(ns))\n"
        "over=c[0]<=f[2] and f[0]<=c[2] and c[1]<=f[3] and f[1]<=c[3]\n"
        "cx,cy=(c[0]+c[2])/2,(c[1]+c[3])/2\n"
        "d=((cx-(f[0]+f[2])/2)**2+(cy-(f[1]+f[3])/2)**2)**0.5/1000\n"
        "print('over' if over else '%.0f'%d)\n"
        "for v in c: print('%.2f'%v)\n";
    { std::ofstream(work / "where.py") << script; }
    std::istringstream out(test::RunCapture("/usr/bin/python3 " + (work / "where.py").string() + " " + cad.string() +
                                            " " + forest.string()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    return lines;
}

// A cadastre read in the demo's system is told to lie away from the forest map only when it
// does, with its distance in the world as the two files place them, and the view goes to
// where it lies. The nested fixture's coordinates are near the demo's stands, and its
// REFERENCE moves them: by nothing, past the map's edge, to another part of the zone, and
// by the fixture's own REFERENCE, which is as large again as its coordinates.
TEST_F(CadastreImports, AReadCadastreIsSaidToLieAsFarFromTheForestMapAsItDoes) {
    const struct {
        const char* file;
        const char* reference; // northing, easting
    } cases[] = {
        {"over.cad", "0.00 0.00"},
        {"east.cad", "0.00 9000.00"},
        {"south.cad", "-150000.00 -40000.00"},
        {"given.cad", "4611000.00 326000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = Fixture("nested.cad", dir.path / "in" / c.file,
                                      {{"REFERENCE 4611000.00 326000.00", std::string("REFERENCE ") + c.reference}});
        const std::vector<std::string> oracle = WhereItLies(dir.path, file, DemoFolder() / "MT2025.A");
        ASSERT_EQ(oracle.size(), 5u);
        dialogs.asked.clear();
        dialogs.answers.assign(8, mrYes);
        // The territory is read again from the second file on.
        QTimer* answering = AnswerTerritory(QStringLiteral("Заместваване"));
        chosen = {QString::fromStdString(file.string())};
        Trigger("CAD кадастър");
        delete answering;
        const fs::path map = DemoFolder() / fs::path(c.file).replace_extension(".a");
        ASSERT_NE(Doc().FindCadFile(map.string()), nullptr);
        if (oracle[0] == "over")
            EXPECT_FALSE(Said("на около")) << ::testing::PrintToString(test::DialogTexts(dialogs));
        else
            EXPECT_TRUE(Said("Кадастралната карта " + map.string() + " (23481") &&
                        Said("е прочетена, но е извън горската карта, на около " + oracle[0] + " km от нея."))
                << oracle[0] << ::testing::PrintToString(test::DialogTexts(dialogs));
        // The view shows the cadastre in the world (to a metre: far from the forest map's
        // reference point its edges are singles), and not the forest map's 5 km around it.
        const tsinglerect view = Window()->Child().WorldCanvas().WorldRect;
        const auto origin = Doc().Origin;
        EXPECT_LE(origin.X + view.Left, std::stod(oracle[1]) + 1);
        EXPECT_LE(origin.Y + std::min(view.Top, view.Bottom), std::stod(oracle[2]) + 1);
        EXPECT_GE(origin.X + view.Right, std::stod(oracle[3]) - 1);
        EXPECT_GE(origin.Y + std::max(view.Top, view.Bottom), std::stod(oracle[4]) - 1);
        EXPECT_LT(view.Right - view.Left, 1000.0f);
    }
}

// A territory read again in one window, replaced or merged, is drawn by the map just read in
// every window: a second window with the earlier map attached no longer draws it over the
// territory's rows, nor lists it in its forest map when it is saved.
TEST_F(CadastreImports, ATerritoryReadAgainLeavesNoWindowWithItsOldMap) {
    chosen = {QString::fromStdString(Fixture("v400.cad", dir.path / "in" / "a.cad"))};
    Trigger("CAD кадастър");
    ASSERT_NE(Doc().FindCadFile((DemoFolder() / "a.a").string()), nullptr);
    QMdiSubWindow* first = qobject_cast<QMdiSubWindow*>(Window()->parentWidget());
    // A second window with another map of the demo's folder.
    fs::copy_file(DemoFolder() / "MT2025.A", DemoFolder() / "MT2.A");
    Trigger("&Нов прозорец");
    chosen = {QString::fromStdString((DemoFolder() / "MT2.A").string())};
    Trigger("Отваряне на файл");
    TMapWindow* second = form->ActiveMapWindow();
    tafile& other = *second->Child().CurFile();
    ASSERT_EQ(fs::path(other.FileName).filename(), "MT2.A");

    const struct {
        const char* old;  // the territory's map both windows hold
        const char* file; // read again under another name
        const char* answer;
    } cases[] = {
        {"a.a", "b.cad", "Смесване"},
        {"b.a", "c.cad", "Заместваване"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const fs::path old = DemoFolder() / c.old;
        form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
        ASSERT_EQ(form->ActiveMapWindow(), second);
        if (!other.FindCadFile(old.string())) {
            chosen = {QString::fromStdString(old.string())};
            Trigger("*.a");
        }
        ASSERT_NE(other.FindCadFile(old.string()), nullptr);

        // The first window reads the territory again.
        form->mdiArea()->setActiveSubWindow(first);
        ASSERT_NE(form->ActiveMapWindow(), second);
        dialogs.answers.assign(8, mrYes);
        QTimer* answering = AnswerTerritory(QString::fromUtf8(c.answer));
        chosen = {QString::fromStdString(Fixture("v400.cad", dir.path / "in" / c.file))};
        Trigger("CAD кадастър");
        delete answering;
        const std::string made = "demo\\" + fs::path(c.file).replace_extension(".a").string();
        std::vector<std::string> listed;
        for (const auto& [path, visible] : Doc().CadFileList())
            listed.push_back(path);
        EXPECT_EQ(listed, std::vector<std::string>{made});
        EXPECT_EQ(other.FindCadFile(old.string()), nullptr) << "the second window drops the earlier map";
        const std::string reading = Doc().FileName;

        // Saved, each window's map names the new map alone.
        for (QMdiSubWindow* each : {first, qobject_cast<QMdiSubWindow*>(second->parentWidget())}) {
            form->mdiArea()->setActiveSubWindow(each);
            dialogs.answers.assign(8, mrYes);
            Trigger("Запис на файл");
            const std::string text = Bytes(form->ActiveMapWindow()->Child().CurFile()->FileName);
            EXPECT_EQ(text.find(std::string("demo\\") + c.old), std::string::npos) << text.substr(0, 600);
        }
        EXPECT_NE(Bytes(reading).find(made), std::string::npos) << Bytes(reading).substr(0, 600);
    }
}

// A row of 20 x 20 m parcels 1.<first> ... of territory 12345 in the demo's system, each
// with its parcel row, at the reference point given.
std::string ParcelRow(int first, int count, const char* reference) {
    std::string out = std::string("HEADER\r\nVERSION 4.00\r\nEKATTE 12345\r\nREFERENCE ") + reference +
                      "\r\nCOORDTYPE UTM,,35\r\nEND_HEADER\r\nLAYER CADASTER\r\n";
    char line[256];
    // Sides: bottom and top of each parcel, then the verticals.
    const auto side = [&](int number, double x1, double y1, double x2, double y2) {
        std::snprintf(line, sizeof line, "L 146 %d 0 0 0\r\n1 %.2f %.2f;2 %.2f %.2f\r\n", number, y1, x1, y2, x2);
        out += line;
    };
    for (int c = 0; c < count; ++c) {
        side(1 + c, c * 20.0, 0, (c + 1) * 20.0, 0);
        side(1 + count + c, c * 20.0, 20, (c + 1) * 20.0, 20);
    }
    for (int c = 0; c <= count; ++c)
        side(1 + 2 * count + c, c * 20.0, 0, c * 20.0, 20);
    for (int c = 0; c < count; ++c) {
        std::snprintf(line, sizeof line, "C 1 1.%d 10.00 %.2f 1\r\n%d %d %d %d\r\n", first + c, c * 20.0 + 10, 1 + c,
                      2 + 2 * count + c, 1 + count + c, 1 + 2 * count + c);
        out += line;
    }
    out += "END_LAYER\r\nTABLE POZEMLIMOTI\r\nF IDENT C 20 0\r\nF VIDT S 1 0\r\nF NTP S 4 0\r\n";
    for (int c = 0; c < count; ++c) {
        std::snprintf(line, sizeof line, "D \"1.%d\",2,1000\r\n", first + c);
        out += line;
    }
    return out + "END_TABLE\r\n";
}

// A territory read again under another name and merged: the one map that goes on drawing
// it (the one the register, the project's map and its saved file name) holds every parcel
// of both files where each file puts it, also once the project is saved and opened again,
// and when a file of its own name is merged over it later.
TEST_F(CadastreImports, AMergedTerritoryHasEveryParcelOfBothFilesInItsOneMap) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    // The second file lies 300 m away and is given from another reference point.
    const fs::path first = dir.path / "in" / "first.cad", second = dir.path / "in" / "second.cad";
    fs::create_directories(first.parent_path());
    std::ofstream(first, std::ios::binary) << ParcelRow(1, 3, "4700000.00 8500000.00");
    std::ofstream(second, std::ios::binary) << ParcelRow(11, 4, "4700300.00 8500100.00");
    // The parcels and the extent of the files, as an independent reader sees them.
    const fs::path oracle = fs::path(QM_TEST_FIXTURES).parent_path() / "support" / "cadgeometry.py";
    struct tseen {
        size_t parcels = 0;
        double west = 1e12, south = 1e12, east = -1e12, north = -1e12;
    };
    const auto seen = [&](const std::vector<fs::path>& files) {
        tseen out;
        for (const fs::path& file : files) {
            std::istringstream areas(
                test::RunCapture("/usr/bin/python3 " + oracle.string() + " areas " + file.string()));
            for (std::string line; std::getline(areas, line);)
                ++out.parcels;
            std::istringstream vertices(
                test::RunCapture("/usr/bin/python3 " + oracle.string() + " vertices " + file.string()));
            for (double x = 0, y = 0; vertices >> x >> y;) {
                out.west = std::min(out.west, x);
                out.east = std::max(out.east, x);
                out.south = std::min(out.south, y);
                out.north = std::max(out.north, y);
            }
        }
        return out;
    };
    const auto read = [&](const fs::path& file) {
        dialogs.answers.assign(8, mrYes);
        QTimer* answering = AnswerTerritory(QStringLiteral("Смесване"));
        chosen = {QString::fromStdString(file.string())};
        Trigger("CAD кадастър");
        delete answering;
    };
    const std::string kept = "demo\\second.a";
    // The one map attached, its parcels and its extent on the ground.
    const auto check = [&](const char* when, const tseen& want) {
        SCOPED_TRACE(when);
        std::vector<std::string> listed;
        for (const auto& [path, visible] : Doc().CadFileList())
            listed.push_back(path);
        EXPECT_EQ(listed, std::vector<std::string>{kept});
        EXPECT_EQ(Registered(), kept + "\n");
        tafilec* map = Doc().FindCadFile((DemoFolder() / "second.a").string());
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(tafilecs::LoadOnFirstUse(*map).ok());
        std::vector<std::string> drawn;
        map->ForEachGroup([&](tzeml& zeml, tcadgroup& group) {
            for (int32_t i = 0; i < group.Members->Count(); ++i)
                drawn.push_back(zeml.Code + " " + TrimSpaces(group.Members->Member(i)->Name));
        });
        EXPECT_EQ(drawn.size(), want.parcels) << ::testing::PrintToString(drawn);
        map->RecalcBounds();
        EXPECT_NEAR(map->Bounds.Left + map->OriginX, want.west, 0.01);
        EXPECT_NEAR(map->Bounds.Right + map->OriginX, want.east, 0.01);
        EXPECT_NEAR(std::min(map->Bounds.Top, map->Bounds.Bottom) + map->OriginY, want.south, 0.01);
        EXPECT_NEAR(std::max(map->Bounds.Top, map->Bounds.Bottom) + map->OriginY, want.north, 0.01);
    };

    chosen = {QString::fromStdString(first.string())};
    Trigger("CAD кадастър");
    ASSERT_NE(Doc().FindCadFile((DemoFolder() / "first.a").string()), nullptr);
    read(second);
    const tseen two = seen({first, second});
    ASSERT_EQ(two.parcels, 7u);
    check("read", two);
    dialogs.answers.assign(8, mrYes);
    Trigger("Запис на файл");
    const std::string saved = Bytes(DemoFolder() / "MT2025.A");
    EXPECT_NE(saved.find(kept), std::string::npos);
    EXPECT_EQ(saved.find("demo\\first.a"), std::string::npos);
    check("saved", two);
    const QPointer<TMapWindow> closing(Window());
    Trigger("&Затваряне прозорец");
    ASSERT_TRUE(WaitFor([&] { return closing.isNull(); }));
    chosen = {QString::fromStdString((DemoFolder() / "MT2025.A").string())};
    Trigger("Отваряне на прозорец");
    ASSERT_EQ(form->MapWindows().size(), 1);
    ASSERT_TRUE(WaitFor([&] { return Window()->CompletedDrawings() >= 1; }) && WaitIdle());
    check("opened again", two);

    // Taken off the project ("Изтрий кадастър" frees the map as below), its file stays; a
    // later file of that name merged into the territory is saved over it, and keeps what it
    // drew.
    Doc().RemoveCadFile((DemoFolder() / "second.a").string());
    const fs::path third = dir.path / "again" / "second.cad";
    fs::create_directories(third.parent_path());
    std::ofstream(third, std::ios::binary) << ParcelRow(21, 2, "4700600.00 8500200.00");
    read(third);
    check("read again under the name of its map", seen({first, second, third}));
}

// A ".CAD" whose place or contents the user would be misled about says so, naming the file:
// one with its HEADER alone makes no territory (no map, no table, nothing attached); one in
// a coordinate system the program does not know is attached, and the system is named as
// the file gives it instead of a distance measured as if it were in the map's.
TEST_F(CadastreImports, AFileWithNothingToReadOrInAnUnknownSystemSaysSo) {
    const struct {
        const char* file;
        std::vector<std::pair<std::string, std::string>> edits;
        const char* said;
        bool attached;
    } cases[] = {
        {"header.cad",
         {{"EKATTE 12345", "EKATTE 54321"}},
         "header.cad съдържа само заглавна част (HEADER), без слоеве (LAYER) и таблици (TABLE): в него няма данни "
         "за землище и не е прочетен.",
         false},
        {"local.cad",
         {{"COORDTYPE 1970", "COORDTYPE LOCAL"}, {",K9\r\n", ",X1\r\n"}},
         "Кадастърът local.cad е в координатна система \"LOCAL,Балтийска,X1\", която програмата не познава: не може "
         "да се каже къде лежи спрямо горската карта.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = Fixture("v400.cad", dir.path / "in" / c.file, c.edits);
        if (!c.attached) {
            // The HEADER alone: everything after it goes.
            std::string text = Bytes(path);
            text.resize(text.find("END_HEADER\r\n") + 12);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        }
        const auto before = Doc().CadFileList();
        dialogs.asked.clear();
        dialogs.answers.assign(8, mrOk);
        chosen = {QString::fromStdString(path)};
        Trigger("CAD кадастър");
        EXPECT_TRUE(Said(c.said)) << ::testing::PrintToString(test::DialogTexts(dialogs));
        EXPECT_FALSE(Said("на около")) << ::testing::PrintToString(test::DialogTexts(dialogs));
        const fs::path map = DemoFolder() / fs::path(c.file).replace_extension(".a");
        EXPECT_EQ(Doc().FindCadFile(map.string()) != nullptr, c.attached);
        EXPECT_EQ(fs::exists(map), c.attached);
        if (c.attached) continue;
        EXPECT_EQ(Doc().CadFileList(), before);
        for (const auto& entry : fs::directory_iterator(DemoFolder()))
            EXPECT_NE(entry.path().filename().string().rfind("54321", 0), 0u) << entry.path();
    }
}

// "CAD кадастър" of a file of territory 12345, which the project has read, with nothing to
// read: converted to UTF-8 (read, its names came out garbled and its files were added), or
// cut to its HEADER. Each is one message naming the file, before the territory's question
// or any other; nothing is attached, and the project's folder is as it was, file for file.
TEST_F(CadastreImports, AFileWithNothingToReadOfATerritoryTheProjectHasAsksNothing) {
    chosen = {QString::fromStdString(Fixture("v400.cad", dir.path / "in" / "v400.cad"))};
    dialogs.answers.assign(8, mrOk);
    Trigger("CAD кадастър");
    ASSERT_NE(Doc().FindCadFile((DemoFolder() / "v400.a").string()), nullptr)
        << ::testing::PrintToString(test::DialogTexts(dialogs));
    const auto folder = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(DemoFolder()))
            files[entry.path().filename().string()] = Bytes(entry.path());
        return files;
    };
    const std::map<std::string, std::string> before = folder();
    const auto maps = Doc().CadFileList();
    const std::string text = Bytes(fs::path(QM_TEST_FIXTURES) / "cad" / "v400.cad");
    const struct {
        const char* file;
        std::string bytes;
        const char* said; // after the file's path
    } cases[] = {
        {"utf8.cad", Win1251ToUtf8(text),
         ": Файлът е записан в UTF-8, а не в кодовата таблица на формата (Windows-1251 или DOS). Нищо не е "
         "прочетено."},
        {"header.cad", text.substr(0, text.find("END_HEADER\r\n") + 12),
         " съдържа само заглавна част (HEADER), без слоеве (LAYER) и таблици (TABLE): в него няма данни за землище "
         "и не е прочетен."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir.path / "in" / c.file;
        std::ofstream(file, std::ios::binary) << c.bytes;
        dialogs.asked.clear();
        dialogs.answers.assign(8, mrYes);
        const auto territory = OnceOnDialog<TFgetans>([](TFgetans& d) { d.reject(); });
        chosen = {QString::fromStdString(file.string())};
        Trigger("CAD кадастър");
        EXPECT_FALSE(*territory) << "no question about the territory";
        const std::vector<std::string> said = test::DialogTexts(dialogs);
        ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
        EXPECT_NE(said[0].find(file.string() + c.said), std::string::npos) << said[0];
        EXPECT_EQ(dialogs.asked[0].type, mtError);
        EXPECT_EQ(Doc().CadFileList(), maps);
        EXPECT_TRUE(folder() == before) << "the project's folder is as it was";
    }
}

TEST_F(CadastreImports, AMapThatCannotBeReadWholeIsNotAttachedAndMakesNothing) {
    // A sound map of territory 12345, made by an import.
    chosen = {QString::fromStdString(Fixture("v400.cad", dir.path / "in" / "v400.cad"))};
    Trigger("CAD кадастър");
    const std::string sound = Bytes(DemoFolder() / "v400.a");
    ASSERT_GT(sound.size(), 400u);
    std::string newer = sound;
    newer.replace(newer.find("V6.23"), 5, "V6.99");
    const struct {
        const char* name;
        std::string bytes;
        const char* said;
    } cases[] = {
        {"cut in the middle", sound.substr(0, sound.size() / 2), "Грешен формат на файла. "},
        {"cut after its territories", sound.substr(0, sound.size() - 16), "Грешен формат на файла. "},
        {"of a newer version", newer, "Грешна версия на фaйл V6.99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir.path / "attached" / c.name;
        fs::create_directories(folder);
        const fs::path map = folder / "other.a";
        std::ofstream(map, std::ios::binary) << c.bytes;
        dialogs.asked.clear();
        dialogs.answers.assign(4, mrOk);
        chosen = {QString::fromStdString(map.string())};
        Trigger("*.a");
        const std::vector<std::string> told = test::DialogTexts(dialogs);
        ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
        EXPECT_EQ(told[0].rfind("Картата " + map.string() + " не е добавена: ", 0), 0u) << told[0];
        EXPECT_NE(told[0].find(c.said), std::string::npos) << told[0];
        // Nothing beside the file: no table of its territory.
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, (std::vector<std::string>{"other.a"}));
        EXPECT_EQ(Doc().FindCadFile(map.string()), nullptr);
        EXPECT_EQ(Bytes(map), c.bytes);
    }
}

} // namespace
} // namespace qm
