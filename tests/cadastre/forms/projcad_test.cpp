// The projects register offscreen: a program folder with a register built in code, and a
// forest document standing in for the active map window.
#include "cadastre/forms/projcad.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "db/codes/dmnom.h"
#include "db/projects/projects.h"
#include "db/tables/dbfcache.h"
#include "map/forest/afile.h"
#include "platform/dbase/dbfpath.h"
#include "platform/dbase/dbreport.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"
#include "tests/support/immutable.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace qm;
namespace fs = std::filesystem;

namespace {

class Projects : public ::testing::Test {
protected:
    void SetUp() override {
        Engine().ProgramFolder = dir.Folder();
        Engine().DataFolder = dir.Folder();
        Engine().Today = [] { return std::chrono::year_month_day{std::chrono::year{2024} / 3 / 5}; };
        MakeDbfCache();
        SetDbReportHook(test::CollectDbReports(reports));
        scope.emplace(dialogs);
        ProjectFilterState() = tprojectfilterstate{};
        MakeProjectTables(dir.Folder());
        for (int status = 0; status < 3; ++status) {
            tproject p;
            const std::string path = "GS0" + std::to_string(status) + "\\MAP.A";
            p.Init(0, "A" + std::to_string(status), 2000 + status, "", path);
            p.status = status;
            ProjectsTable->PutProject(p.gs, path, p);
            ids.push_back(p.projid);
        }
        for (const char* eknm : {"11111", "22222"}) {
            tcadloc c;
            c.Init(ids[1], eknm, std::string("GS01\\C") + eknm + ".A");
            CadlocTable->PutCadloc(ids[1], eknm, c);
        }
        FreeProjectTables();
        nom = std::make_unique<T_dmNom>();
        nom->FormCreate(dir.Folder());
        // The nomenclature lists the folder lacks were reported; only the register matters.
        dialogs.asked.clear();
        windows.ActiveDocument = [this] { return active; };
        windows.OpenFile = [this](const std::string& path) { opened.push_back(path); };
    }
    void TearDown() override {
        nom.reset();
        scope.reset();
        FreeDbfCache();
        SetDbReportHook(nullptr);
    }
    // The register read anew from the program folder, as the program starts.
    void ReadRegister() {
        nom = std::make_unique<T_dmNom>();
        nom->FormCreate(dir.Folder());
        dialogs.asked.clear();
    }
    // The map of the project A1, showing its two territories, as the active map.
    void ShowProjectMap(tafile& forest) {
        forest.SetFileName((dir.path / "GS01" / "MAP.A").string());
        ASSERT_NE(forest.AttachCadFile("GS01\\C11111.A", true), nullptr);
        ASSERT_NE(forest.AttachCadFile("GS01\\C22222.A", true), nullptr);
        active = &forest;
    }
    // Selects the project of the enterprise code.
    void Select(const char* gs) {
        ttable& t = nom->tProjects;
        ASSERT_TRUE(t.Locate("GS", {std::string(gs)})) << gs;
    }
    int CadRows() {
        ttable& c = nom->tCadLoc;
        c.SetMaster(nullptr, {});
        const int n = c.RecordCount();
        c.SetMaster(&nom->tProjects, "PROJID");
        return n;
    }

    test::EngineReset reset;
    test::TempDir dir;
    std::vector<std::string> reports;
    ScriptedDialogs dialogs;
    std::optional<DialogsScope> scope;
    std::vector<int32_t> ids;
    std::unique_ptr<T_dmNom> nom;
    tprojectwindows windows;
    tafile* active = nullptr;
    std::vector<std::string> opened;
};

TEST_F(Projects, StatusFilterAndTheCommandsOfEachStatus) {
    Tfprojcad form(nullptr, *nom, windows);
    EXPECT_EQ(nom->tProjects.RecordCount(), 3);
    for (QCheckBox* box : {form.CheckBox1, form.CheckBox2, form.CheckBox3})
        box->click();
    EXPECT_EQ(nom->tProjects.Filter(), "STATUS>3");
    EXPECT_EQ(nom->tProjects.RecordCount(), 0);
    form.CheckBox2->click();
    form.CheckBox3->click();
    EXPECT_EQ(nom->tProjects.Filter(), "STATUS=1 or STATUS=2");
    EXPECT_EQ(nom->tProjects.RecordCount(), 2);
    form.CheckBox1->click();
    struct Case {
        const char* gs;
        bool accept, working;
    };
    for (const Case c : {Case{"A0", true, false}, Case{"A1", false, true}, Case{"A2", false, false}}) {
        Select(c.gs);
        form.UpdateActions();
        EXPECT_EQ(form.AcceptButton->isEnabled(), c.accept) << c.gs;
        EXPECT_EQ(form.WorkingButton->isEnabled(), c.working) << c.gs;
    }
}

// The register is shared by every program that uses the program folder: the form shows it as
// its file is now, also when no map window is open, so that a project another program
// registered (its new register renamed into place) is listed, and its territories with it.
TEST_F(Projects, TheRegisterShowsWhatAnotherProgramWroteWithoutAMapWindow) {
    const std::optional<fs::path> projects = FindTableFile(dir.path / "projects.dbf");
    const std::optional<fs::path> cadloc = FindTableFile(dir.path / "cadloc.dbf");
    ASSERT_TRUE(projects && cadloc);
    test::AppendByAnotherProgram(
        *projects,
        {{"PROJID", 99.0}, {"GS", std::string("B5")}, {"GOD", 2005.0}, {"PATH", std::string("GS05\\MAP.A")}});
    test::AppendByAnotherProgram(
        *cadloc, {{"PROJID", 99.0}, {"EKNM", std::string("33333")}, {"SOURCE", std::string("GS05\\C.A")}});

    Tfprojcad form(nullptr, *nom, windows);
    EXPECT_EQ(form.ProjectsGrid->model()->rowCount(), 4);
    Select("B5");
    EXPECT_EQ(form.CadGrid->model()->rowCount(), 1);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Projects, TheListsCarryTheirColumnTitles) {
    Tfprojcad form(nullptr, *nom, windows);
    auto titles = [](QTableView* view) {
        QStringList list;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            list << view->model()->headerData(c, Qt::Horizontal).toString();
        return list;
    };
    EXPECT_EQ(titles(form.ProjectsGrid),
              (QStringList{"Код", "Име", "Година", "Директория на проекта", "Статус", "Дата на тест",
                           "Дата на приемане", "Фирма", "Координатна система"}));
    EXPECT_EQ(titles(form.CadGrid), (QStringList{"ЕКАТТЕ", "Име на землище", "Източник", "Видим", "Дата на приемане"}));
}

TEST_F(Projects, DeletingAProjectDeletesBothCadastresAndTakesThemOffTheMap) {
    fs::create_directories(dir.path / "GS01");
    tafile forest(nullptr);
    forest.SetFileName((dir.path / "GS01" / "MAP.A").string());
    ASSERT_NE(forest.AttachCadFile("GS01\\C11111.A", true), nullptr);
    ASSERT_NE(forest.AttachCadFile("GS01\\C22222.A", true), nullptr);
    active = &forest;
    Tfprojcad form(nullptr, *nom, windows);
    Select("A1");
    EXPECT_EQ(nom->tCadLoc.RecordCount(), 2);
    dialogs.answers.push_back(mrYes);
    form.DeleteProject();
    EXPECT_EQ(test::DialogTexts(dialogs)[0].rfind("Наистина ли желаете да изтриете информацията за проекта на A1", 0),
              0u);
    EXPECT_EQ(CadRows(), 0);
    EXPECT_FALSE(nom->tProjects.Locate("GS", {std::string("A1")}));
    EXPECT_EQ(forest.FindCadFile(dir.Folder() + "GS01/C11111.A"), nullptr);
    EXPECT_EQ(forest.FindCadFile(dir.Folder() + "GS01/C22222.A"), nullptr);
}

// A register table that cannot be written (another program holds it read-only): deleting the
// project, or one of its cadastres, leaves both tables and the map's cadastres as they were,
// so that no project stays registered without its territories; the refusal is told.
TEST_F(Projects, ARegisterTableThatCannotBeWrittenLeavesTheProjectAndItsMapAsTheyWere) {
    fs::create_directories(dir.path / "GS01");
    // Each case starts from the register as it is now, whatever the one before wrote.
    std::vector<std::pair<fs::path, std::string>> files;
    for (const auto& entry : fs::directory_iterator(dir.path))
        if (entry.is_regular_file()) files.emplace_back(entry.path(), test::ReadBytes(entry.path()));
    struct Case {
        const char* table;
        bool wholeProject;
        const char* told; // the start of the last message
    };
    for (const Case c : {Case{"projects.dbf", true,
                              "Таблица projects.dbf не може да бъде записвана: няма права за достъп (Permission "
                              "denied). Проектът не е изтрит."},
                         Case{"cadloc.dbf", true,
                              "Таблица cadloc.dbf не може да бъде записвана: няма права за достъп (Permission "
                              "denied). Проектът не е изтрит."},
                         Case{"cadloc.dbf", false, "Грешка "}}) {
        SCOPED_TRACE(std::string(c.table) + (c.wholeProject ? ", the project" : ", a cadastre"));
        const std::optional<fs::path> file = FindTableFile(dir.path / c.table);
        ASSERT_TRUE(file);
        test::AsOrdinaryUser(dir.path, [&] {
            fs::permissions(*file, fs::perms::owner_read);
            ReadRegister();
            tafile forest(nullptr);
            ShowProjectMap(forest);
            const std::vector<std::pair<std::string, bool>> shown = forest.CadFileList();
            Tfprojcad form(nullptr, *nom, windows);
            Select("A1");
            dialogs.answers.push_back(mrYes);
            if (c.wholeProject)
                form.DeleteProject();
            else
                form.DeleteCadastre();
            EXPECT_EQ(CadRows(), 2);
            EXPECT_TRUE(nom->tProjects.Locate("GS", {std::string("A1")}));
            EXPECT_EQ(forest.CadFileList(), shown);
            const std::vector<std::string> texts = test::DialogTexts(dialogs);
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_EQ(texts[1].rfind(c.told, 0), 0u) << texts[1];
        });
        fs::permissions(*file, fs::perms::owner_read | fs::perms::owner_write);
        for (const auto& [path, bytes] : files)
            test::WriteBytes(path, bytes);
    }
}

// A register table made unwritable while the register holds it open for writing (the
// administrator made it immutable, or another program read-only): "Изтрий проект" finds it
// out before the first row goes, keeps both tables (as an independent reader reads them) and
// the map's cadastres, and says which table and why.
TEST_F(Projects, ATableMadeUnwritableWhileHeldOpenKeepsTheWholeProject) {
    fs::create_directories(dir.path / "GS01");
    const bool python = test::HavePythonModule("dbfread");
    const std::string digest =
        "/usr/bin/python3 " + (fs::path(QM_TEST_FIXTURES).parent_path() / "support" / "dbfdigest.py").string() + " ";
    std::vector<std::pair<fs::path, std::string>> files;
    for (const auto& entry : fs::directory_iterator(dir.path))
        if (entry.is_regular_file()) files.emplace_back(entry.path(), test::ReadBytes(entry.path()));
    struct Case {
        const char* table;
        bool immutable; // else read-only, for an ordinary user (root writes any file)
        const char* told;
    };
    for (const Case c :
         {Case{"projects.dbf", true, "Таблица projects.dbf не може да бъде записвана: няма права за достъп"},
          Case{"cadloc.dbf", true, "Таблица cadloc.dbf не може да бъде записвана: няма права за достъп"},
          Case{"projects.dbf", false, "Таблица projects.dbf не може да бъде записвана: няма права за достъп"}}) {
        SCOPED_TRACE(std::string(c.table) + (c.immutable ? " immutable" : " read-only"));
        const std::optional<fs::path> file = FindTableFile(dir.path / c.table);
        ASSERT_TRUE(file);
        bool unsupported = false;
        const auto body = [&] {
            ReadRegister();
            ASSERT_TRUE(nom->tProjects.CanModify() && nom->tCadLoc.CanModify()) << "held open for writing";
            tafile forest(nullptr);
            ShowProjectMap(forest);
            const std::vector<std::pair<std::string, bool>> shown = forest.CadFileList();
            Tfprojcad form(nullptr, *nom, windows);
            Select("A1");
            const std::string before = python ? test::RunCapture(digest + dir.Folder()) : std::string();
            test::tfrozenfile frozen(*file);
            if (c.immutable) {
                if (!frozen.Set()) {
                    unsupported = true;
                    return;
                }
            } else {
                fs::permissions(*file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            }
            dialogs.answers.push_back(mrYes);
            form.DeleteProject();
            frozen.Clear();
            EXPECT_EQ(CadRows(), 2);
            EXPECT_TRUE(nom->tProjects.Locate("GS", {std::string("A1")}));
            EXPECT_EQ(forest.CadFileList(), shown);
            if (python) {
                EXPECT_EQ(test::RunCapture(digest + dir.Folder()), before) << "both tables as they were";
            }
            const std::vector<std::string> texts = test::DialogTexts(dialogs);
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_EQ(texts[1].rfind(c.told, 0), 0u) << texts[1];
            EXPECT_TRUE(texts[1].ends_with("Проектът не е изтрит.")) << texts[1];
            active = nullptr;
        };
        if (c.immutable)
            body(); // needs root, and a file system that keeps the flag
        else
            test::AsOrdinaryUser(dir.path, body);
        if (unsupported) std::printf("skipped: %s cannot be made immutable here (root on ext4 or the like)\n", c.table);
        fs::permissions(*file, fs::perms::owner_read | fs::perms::owner_write);
        for (const auto& [path, bytes] : files)
            test::WriteBytes(path, bytes);
    }
}

// The active map is another project's, showing the map of one of the selected project's
// territories: the register's commands change the selected project's rows only, and the other
// map keeps what it shows (and would save).
TEST_F(Projects, TheRegisterLeavesAnotherProjectsMapAsItIs) {
    fs::create_directories(dir.path / "GS02");
    tafile other(nullptr);
    other.SetFileName((dir.path / "GS02" / "MAP.A").string());
    ASSERT_NE(other.AttachCadFile("GS01\\C11111.A", true), nullptr);
    active = &other;
    Tfprojcad form(nullptr, *nom, windows);
    Select("A1");
    ASSERT_TRUE(nom->tCadLoc.Locate("EKNM", {std::string("11111")}));
    const std::vector<std::pair<std::string, bool>> shown = other.CadFileList();
    const std::vector<std::string> notLoaded{"Моля първо заредете лесоустройствен проект."};

    const bool before = nom->tCadLoc.FieldByName("VISIBLE").AsBoolean();
    form.ToggleVisible();
    EXPECT_EQ(nom->tCadLoc.FieldByName("VISIBLE").AsBoolean(), !before);
    EXPECT_EQ(test::DialogTexts(dialogs), notLoaded);
    EXPECT_EQ(other.CadFileList(), shown);

    dialogs.asked.clear();
    form.DeleteCadastre();
    EXPECT_EQ(test::DialogTexts(dialogs), notLoaded) << "as without a map: the selected project is not loaded";
    EXPECT_EQ(CadRows(), 2);
    EXPECT_EQ(other.CadFileList(), shown);

    dialogs.asked.clear();
    dialogs.answers.push_back(mrYes);
    form.DeleteProject();
    EXPECT_EQ(CadRows(), 0);
    EXPECT_EQ(other.CadFileList(), shown);
}

// The selected project's own map is in another window than the active one (another
// project's map, showing a territory of both): the register's removals take the territory
// off the project's map wherever it is, and never off the other project's.
TEST_F(Projects, RemovalsReachTheProjectsMapInEveryWindow) {
    fs::create_directories(dir.path / "GS01");
    fs::create_directories(dir.path / "GS02");
    struct tcase {
        const char* what;
        void (Tfprojcad::*command)();
        size_t kept; // the one of the two maps the project's own map keeps
    };
    // The territory 11111 goes first; the project then lists 22222 alone.
    for (const tcase& c : {tcase{"Изтрий кадастър", &Tfprojcad::DeleteCadastre, 1},
                           tcase{"Изтрий проект", &Tfprojcad::DeleteProject, 0}}) {
        SCOPED_TRACE(c.what);
        tafile own(nullptr), other(nullptr);
        own.SetFileName((dir.path / "GS01" / "MAP.A").string());
        other.SetFileName((dir.path / "GS02" / "MAP.A").string());
        for (tafile* doc : {&own, &other}) {
            ASSERT_NE(doc->AttachCadFile("GS01\\C11111.A", true), nullptr);
            ASSERT_NE(doc->AttachCadFile("GS01\\C22222.A", true), nullptr);
        }
        const std::vector<std::pair<std::string, bool>> shown = other.CadFileList();
        active = &other;
        windows.AllDocuments = [&] { return std::vector<tafile*>{&other, &own}; };
        Tfprojcad form(nullptr, *nom, windows);
        Select("A1");
        (void)nom->tCadLoc.Locate("EKNM", {std::string("11111")});
        dialogs.answers.push_back(mrYes);
        (form.*c.command)();
        EXPECT_EQ(own.CadFileList(), (std::vector<std::pair<std::string, bool>>{shown[c.kept]}));
        EXPECT_EQ(other.CadFileList(), shown);
        windows.AllDocuments = nullptr;
    }
}

TEST_F(Projects, VisibleWithoutAMapWindowChangesTheRowAndSaysSo) {
    Tfprojcad form(nullptr, *nom, windows);
    Select("A1");
    const bool before = nom->tCadLoc.FieldByName("VISIBLE").AsBoolean();
    form.ToggleVisible();
    EXPECT_EQ(nom->tCadLoc.FieldByName("VISIBLE").AsBoolean(), !before);
    EXPECT_EQ(test::DialogTexts(dialogs), (std::vector<std::string>{"Моля първо заредете лесоустройствен проект."}));
}

TEST_F(Projects, AWorkingFolderWithoutTheMapMakesNoCopyAndSaysSo) {
    fs::create_directories(dir.path / "GS01");
    std::ofstream(dir.path / "GS01" / "MAP.A") << "map";
    std::ofstream(dir.path / "GS01" / "ABPO.DBF") << "table";
    fs::create_directories(dir.path / "GS01_RAB");
    tafile forest(nullptr);
    forest.SetFileName((dir.path / "GS01" / "MAP.A").string());
    active = &forest;
    Tfprojcad form(nullptr, *nom, windows);
    Select("A1");
    dialogs.answers.push_back(mrYes);
    EXPECT_FALSE(form.WorkingProject());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], dir.Folder() + "GS01/MAP.A");
    EXPECT_FALSE(fs::exists(dir.path / "GS01_RAB" / "ABPO.DBF"));
    EXPECT_EQ(forest.FileName, (dir.path / "GS01" / "MAP.A").string());
    EXPECT_EQ(nom->tProjects.FieldByName("STATUS").AsInteger(), 1);
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(test::DialogTexts(dialogs).back(), "Работната папка " + (dir.path / "GS01_RAB").string() +
                                                     " не съдържа картата MAP.A. Работният проект не е създаден.");
}

TEST_F(Projects, AMissingMapFileIsNamed) {
    Tfprojcad form(nullptr, *nom, windows);
    Select("A0");
    EXPECT_FALSE(form.OpenSelected());
    EXPECT_EQ(test::DialogTexts(dialogs), (std::vector<std::string>{"Файлът GS00\\MAP.A не е намерен."}));
    EXPECT_TRUE(opened.empty());

    // The register keeps the path upper-cased; the folder and file on disk are found
    // whatever their case.
    fs::create_directories(dir.path / "gs00");
    std::ofstream(dir.path / "gs00" / "Map.a") << "x";
    dialogs.asked.clear();
    EXPECT_TRUE(form.OpenSelected());
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(opened, std::vector<std::string>{dir.Folder() + "gs00/Map.a"});
}

} // namespace
