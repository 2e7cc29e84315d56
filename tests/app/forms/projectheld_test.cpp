// The projects register of a second program on the same program folder, offscreen: the
// demo project is open in another program (a process of its own holding the project's
// folder), so this one is refused the project, and with it the register's commands that
// would take the project or its cadastres out of the register under that program, accept it,
// copy it as a working project or read a cadastre for it. A command that goes ahead holds the project until it ends: a
// program that opens it while the command asks its question is refused. The register's
// tables are read by python3 with dbfread.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "cadastre/cadfile/cadimport.h"
#include "cadastre/forms/projcad.h"
#include "core/engine.h"
#include "db/codes/dmnom.h"
#include "map/forest/afile.h"
#include "platform/dbase/dbftable.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/peerprocess.h"
#include "tests/support/peers.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

class ProjectHeld : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) {
            ++fileDialogs;
            return chosen;
        };
        InstallCadImport();
    }
    fs::path DemoFolder() const { return dir.path / "data" / "demo"; }
    // Every row of the register's two tables, field by field.
    std::string Register() {
        const std::string script = "import dbfread,sys\n"
                                   "for t in sys.argv[1:]:\n"
                                   "  for r in dbfread.DBF(t,encoding='cp1251'): print(t[-11:],dict(r))\n";
        { std::ofstream(dir.path / "register.py") << script; }
        const fs::path program(Engine().ProgramFolder);
        return test::RunCapture("/usr/bin/python3 " + (dir.path / "register.py").string() + " " +
                                (program / "projects.dbf").string() + " " + (program / "cadloc.dbf").string());
    }
    // The demo project with a cadastre, saved; then its window closes: this program holds it
    // no longer, as a second program that was refused it. The project is a tested one (as
    // "Добави проект" registers it), which "Приемане на проект" takes.
    void SaveWithCadastreAndClose() {
        fs::create_directories(dir.path / "in");
        fs::copy_file(fs::path(QM_TEST_FIXTURES) / "cad" / "v400.cad", dir.path / "in" / "v400.cad");
        chosen = {QString::fromStdString((dir.path / "in" / "v400.cad").string())};
        dialogs.answers.assign(8, mrOk);
        Trigger("CAD кадастър");
        dialogs.answers.assign(8, mrYes);
        Trigger("Запис на файл");
        const QPointer<TMapWindow> closing(Window());
        Trigger("&Затваряне прозорец");
        ASSERT_TRUE(WaitFor([&] { return closing.isNull(); }));
        SetStatus(0);
    }
    // The demo project's status in the register (0 tested, 1 accepted).
    void SetStatus(int status) {
        DbfTable projects;
        ASSERT_TRUE(projects.Open(fs::path(Engine().ProgramFolder) / "projects.dbf").ok());
        projects.First();
        ASSERT_TRUE(projects.Edit().ok());
        ASSERT_TRUE(projects.SetValue(projects.FieldIndex("STATUS"), double(status)).ok());
        ASSERT_TRUE(projects.Post().ok());
    }
    // What a second program that tries to open the demo project now learns: "held" when it
    // has it, "refused" when this one holds it.
    std::string TakenElsewhere() {
        test::tpeerprocess other({QM_DBF_PEER, "hold", DemoFolder().string()});
        const std::string said = other.ReadLine();
        other.Say("done");
        other.Wait();
        return said;
    }
    // The register opened from the menu on the demo project; act works in it, and it closes.
    void InRegister(const std::function<void(Tfprojcad&)>& act) {
        const auto seen = OnceOnDialog<Tfprojcad>([act](Tfprojcad& shown) {
            if (_dmNom->tProjects.Locate("GS", {std::string("MT")}))
                act(shown);
            else
                ADD_FAILURE() << "the demo project is not in the register";
            shown.reject();
        });
        form->Action(QStringLiteral("Проекти"))->trigger();
        ASSERT_TRUE(WaitFor([&] { return *seen; }));
    }

    QStringList chosen; // what the file dialogs answer
    int fileDialogs = 0;
};

TEST_F(ProjectHeld, TheRegisterOfASecondProgramNeitherDeletesNorReadsForAProjectTheFirstHolds) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    ASSERT_NO_FATAL_FAILURE(SaveWithCadastreAndClose());
    const std::string before = Register();
    ASSERT_NE(before.find("demo\\\\v400.a"), std::string::npos) << before;

    test::tpeerprocess first({QM_DBF_PEER, "hold", DemoFolder().string()});
    ASSERT_EQ(first.ReadLine(), "held");
    const fs::path source = dir.path / "elsewhere" / "new.cad";
    fs::create_directories(source.parent_path());
    fs::copy_file(fs::path(QM_TEST_FIXTURES) / "cad" / "v400.cad", source);
    chosen = {QString::fromStdString(source.string())};
    dialogs.asked.clear();
    dialogs.answers.assign(8, mrYes); // were anything asked, the answer would go through
    fileDialogs = 0;
    InRegister([](Tfprojcad& shown) {
        shown.DeleteProjectButton->click();
        shown.DeleteCadastreButton->click();
        shown.AddCadastreMenu->actions().at(1)->trigger(); // "от CAD"
        EXPECT_TRUE(shown.AcceptButton->isEnabled());
        shown.AcceptButton->click();
    });
    ASSERT_NO_FATAL_FAILURE(SetStatus(1)); // an accepted project, of which a working copy is made
    InRegister([](Tfprojcad& shown) {
        EXPECT_TRUE(shown.WorkingButton->isEnabled());
        shown.WorkingButton->click();
    });
    ASSERT_NO_FATAL_FAILURE(SetStatus(0));
    const std::string held = "Проектът в папката " + DemoFolder().string() + " е отворен от друга програма.";
    EXPECT_EQ(test::DialogTexts(dialogs),
              (std::vector<std::string>{
                  held + " Проектът не е изтрит: изтрийте го, след като другата програма затвори проекта.",
                  held + " Кадастърът не е изтрит: изтрийте го, след като другата програма затвори проекта.",
                  held + " Кадастърът не е добавен: добавете го, след като другата програма затвори проекта.",
                  held + " Проектът не е приет: приемете го, след като другата програма затвори проекта.",
                  held + " Работният проект не е създаден: създайте го, след като другата програма затвори проекта."}));
    EXPECT_EQ(Register(), before);
    EXPECT_EQ(fileDialogs, 0);
    EXPECT_FALSE(fs::exists(source.parent_path() / "new.a")) << "nothing read beside the file";
    EXPECT_FALSE(fs::exists(dir.path / "data" / "demo_RAB")) << "no working copy";
    EXPECT_TRUE(form->MapWindows().isEmpty());

    // Once the first program has let go, the project is this one's to delete.
    first.Say("done");
    EXPECT_EQ(first.Wait(), 0);
    dialogs.asked.clear();
    InRegister([](Tfprojcad& shown) { shown.DeleteProjectButton->click(); });
    ASSERT_FALSE(test::DialogTexts(dialogs).empty());
    EXPECT_EQ(test::DialogTexts(dialogs)[0].rfind("Наистина ли желаете да изтриете информацията за проекта на ", 0),
              0u);
    const std::string after = Register();
    EXPECT_EQ(after.find("MT2025"), std::string::npos) << after;
    EXPECT_EQ(after.find("v400.a"), std::string::npos) << after;
}

// The register's commands hold the project from their check to their end: a second program
// that opens the project while "Сигурни ли сте…" or "Наистина ли…" is up is refused it, and
// the command's rows go in only under this program. Once the command has ended, the project
// is anyone's to open again.
TEST_F(ProjectHeld, ACommandHoldsTheProjectWhileItAsksAndWrites) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    ASSERT_NO_FATAL_FAILURE(SaveWithCadastreAndClose());
    ASSERT_EQ(TakenElsewhere(), "held");
    // Each question, as it is asked, and what a second program opening the project then learns.
    struct tasking : ScriptedDialogs {
        std::function<std::string()> take;
        std::vector<std::string> seen;
        int32_t Show(const DialogRequest& request) override {
            if (request.type == mtConfirmation) seen.push_back(Win1251ToUtf8(request.text) + " " + take());
            return ScriptedDialogs::Show(request);
        }
    } asking;
    asking.take = [this] { return TakenElsewhere(); };
    const DialogsScope askingScope(asking);
    asking.answers.assign(8, mrYes);
    InRegister([](Tfprojcad& shown) { shown.AcceptButton->click(); });
    const std::string accepted = Register();
    EXPECT_NE(accepted.find("'STATUS': 1, 'TESTDATE': None, 'APPRIN': datetime.date("), std::string::npos) << accepted;
    EXPECT_EQ(TakenElsewhere(), "held");
    InRegister([](Tfprojcad& shown) { shown.DeleteProjectButton->click(); });
    EXPECT_EQ(TakenElsewhere(), "held");
    ASSERT_EQ(asking.seen.size(), 2u) << ::testing::PrintToString(asking.seen);
    EXPECT_EQ(asking.seen[0], "Сигурни ли сте, че искате да приемете проекта? refused");
    EXPECT_TRUE(asking.seen[1].starts_with("Наистина ли желаете да изтриете информацията за проекта на MT "))
        << asking.seen[1];
    EXPECT_TRUE(asking.seen[1].ends_with(" refused")) << asking.seen[1];
    const std::string deleted = Register();
    EXPECT_EQ(deleted.find("MT2025"), std::string::npos) << deleted;
    EXPECT_EQ(deleted.find("v400.a"), std::string::npos) << deleted;
}

} // namespace
} // namespace qm
