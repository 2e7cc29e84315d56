// Commands that write a map under a name of their own choosing, on the demo project,
// offscreen: when another window holds a map of that name, the command says so and writes
// nothing. Two windows holding one file would each write over the other's work (the window
// that holds it draws and saves its own copy over the new map, which no longer matches the
// tables the new one filled).
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/forms/printmap.h"
#include "cadastre/cadfile/cadimport.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "mapio/zem/zemimport.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"

#include <QAction>

#include <filesystem>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

class HeldTargets : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
        form->ZemPromptsHook = &prompts;
        InstallCadImport();
    }
    // How many map windows hold the file.
    int Holders(const std::string& file) const {
        int n = 0;
        for (TMapWindow* w : form->MapWindows())
            n += w->Child().HasFile(file) ? 1 : 0;
        return n;
    }
    // "ZEM 2.10 / 2.11 тест" with the file as chosen in the file dialog.
    void ImportThroughMenu(const fs::path& file) {
        chosen = {QString::fromStdString(file.string())};
        form->Action(QStringLiteral("ZEM 2.10 / 2.11 тест"))->trigger();
        ASSERT_TRUE(WaitIdle());
    }
    static std::string Held(const std::string& map) {
        return "Картата " + map + " е отворена. Затворете я, преди да запишете друга карта на нейно място.";
    }

    QStringList chosen; // what the file dialogs answer
    tscriptedzemprompts prompts;
};

// A ZEM file read a second time while the project it made the first time is open: the
// import would empty the tables and save its map over the one the first window holds. It is
// refused before anything is asked, made or emptied; the first window keeps the map alone.
TEST_F(HeldTargets, AZemImportDoesNotWriteOverTheMapAnotherWindowHolds) {
    const fs::path file = dir.path / "in" / "LES.zem";
    fs::create_directories(file.parent_path());
    test::WriteBytes(file, test::ReadBytes(fs::path(QM_TEST_FIXTURES) / "zem" / "sample211.zem"));
    ImportThroughMenu(file);
    ASSERT_EQ(form->MapWindows().size(), 2u) << ::testing::PrintToString(test::DialogTexts(dialogs));
    const std::string map = (dir.path / "data" / "BL_2024" / "LES.A").string();
    ASSERT_EQ(Holders(map), 1);
    const auto written = fs::last_write_time(map);

    // Were it asked, the user would replace the project's data.
    prompts.Answers = {1};
    dialogs.answers = {mrYes};
    dialogs.asked.clear();
    ImportThroughMenu(file);
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{Held(map) + " Вносът не е започнат."});
    EXPECT_TRUE(prompts.Asked.empty());
    EXPECT_EQ(form->MapWindows().size(), 2u) << "the window made for the file goes again";
    EXPECT_EQ(Holders(map), 1);
    EXPECT_EQ(fs::last_write_time(map), written);
}

// An export or plot file from the menu onto a file the window holds: the map it is made
// from or a table of its project. The window would go on drawing and saving its own copy of the map, the
// project would read a table that is no longer one; the export says so and writes nothing.
TEST_F(HeldTargets, AnExportIsNotWrittenOverAFileTheWindowHolds) {
    const struct {
        const char* item;
        const char* file; // in the demo project's folder
    } cases[] = {
        {"KML", "MT2025.A"},
        {"KML", "MTpo.DBF"},
        {"Запиши екрана в JPG", "MT2025.A"},
        {"Принт в JPG", "MTdv.DBF"},
        {"Принт във файл", "MT2025.A"},
    };
    const fs::path folder = dir.path / "data" / "demo";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " -> " + c.file);
        const fs::path target = folder / c.file;
        const std::string before = test::ReadBytes(target);
        chosen = {QString::fromStdString(target.string())};
        SetPlotFileDialog([&](QWidget*, tplotfileask& ask) {
            ask.FileName = chosen.first();
            return true;
        });
        dialogs.answers = {mrYes};
        dialogs.asked.clear();
        QAction* item = form->Action(QString::fromUtf8(c.item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(test::DialogTexts(dialogs),
                  std::vector<std::string>{"Файлът " + target.string() +
                                           " е отворен в програмата и не може да бъде заменен. Нищо не е записано."});
        EXPECT_EQ(test::ReadBytes(target), before);
        EXPECT_FALSE(fs::exists(fs::path(target).replace_extension(".jpw")));
    }
    SetPlotFileDialog({});
}

} // namespace
} // namespace qm
