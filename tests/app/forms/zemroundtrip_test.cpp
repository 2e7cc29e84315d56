// The demo project's round trip through ZEM 2.11 in the main window: "Запис като" › "ZEM
// 2.11", then "Проекти" › "Добави проект" reads the file into a new project, whose tables
// python's dbfread compares with the demo's column by column (zemroundtrip.py).
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "cadastre/forms/projcad.h"
#include "map/forest/afile.h"
#include "mapio/zem/zemimport.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/errtablerows.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <filesystem>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

class ZemRoundTrip : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
    }
    QStringList chosen;
};

TEST_F(ZemRoundTrip, TheDemoComesBackFromZem211WithEveryColumnTheFileCarries) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    fs::create_directories(dir.path / "out");
    const std::string zem = dir.Folder() + "out/MT2025.zem";
    chosen = {QString::fromStdString(zem)};
    form->Action(QStringLiteral("ZEM 2.11"))->trigger();
    ASSERT_TRUE(fs::exists(zem));

    // "Проекти" › "Добави проект": the file becomes a project of its own, in a new window.
    tscriptedzemprompts prompts;
    form->ZemPromptsHook = &prompts;
    dialogs.asked.clear();
    const auto added = OnceOnDialog<Tfprojcad>([](Tfprojcad& register_) {
        register_.AddProjectButton->click();
        register_.reject();
    });
    form->Action(QStringLiteral("Проекти"))->trigger();
    ASSERT_TRUE(*added);
    ASSERT_EQ(form->MapWindows().size(), 2) << ::testing::PrintToString(test::DialogTexts(dialogs));
    ASSERT_TRUE(WaitIdle());
    const tafile& imported = *Window()->Child().CurFile();
    const fs::path project = fs::path(imported.FileName).parent_path();
    ASSERT_NE(project, dir.path / "data" / "demo");
    EXPECT_TRUE(prompts.Asked.empty()) << "a new project holds no data to replace";

    const std::string script =
        (fs::path(QM_TEST_FIXTURES).parent_path() / "app" / "forms" / "zemroundtrip.py").string();
    const std::string report =
        test::RunCapture("/usr/bin/python3 " + script + " MT " + dir.Folder() + "data/demo " + project.string());
    std::istringstream lines(report);
    std::vector<std::string> differences;
    std::string summary;
    for (std::string line; std::getline(lines, line);)
        (line.starts_with("compared ") ? summary : differences.emplace_back()) = line;
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences:\n" << report;
    EXPECT_TRUE(summary.starts_with("compared ")) << report;

    // No value of the file was refused: the error table holds none of the value checks.
    Terrdbfile errors;
    errors.Init(imported.FileName);
    for (const terrrec& row : test::ErrorRows(errors))
        EXPECT_TRUE(row.code != 210 && row.code != 213) << row.code << " " << row.otdel << "/" << row.pod;
}

} // namespace
} // namespace qm
