// Files the program refuses, read through the main window's menus on the demo project,
// offscreen: a ".CAD" with its HEADER alone or converted to UTF-8 and a ZEM of a version not
// read (as a cadastre and as a project) are each one error box naming the file, with no
// progress window left standing over it; a forest map of a newer version is named in its message, the progress window
// aside.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "cadastre/cadfile/cadimport.h"
#include "core/qt/progressform.h"
#include "mapio/zem/zemimport.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/messages.h"

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

// Scripted dialogs that note, for every box, whether a progress window stood visible beside
// it (the progress window stays on top: the box would come under it).
class tgaugewatch : public ScriptedDialogs {
public:
    int32_t Show(const DialogRequest& request) override {
        bool gauge = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            gauge = gauge || (qobject_cast<Tformprogressbar*>(w) && w->isVisible());
        overGauge.push_back(gauge);
        return ScriptedDialogs::Show(request);
    }
    std::vector<bool> overGauge;
};

class RefusedFiles : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
        form->ZemPromptsHook = &prompts;
        InstallCadImport();
    }
    QStringList chosen;
    tscriptedzemprompts prompts;
};

TEST_F(RefusedFiles, ARefusedExchangeFileIsOneErrorBoxWithNoProgressWindowOverIt) {
    const fs::path in = dir.path / "in";
    fs::create_directories(in);
    const struct {
        const char* menu;
        const char* file;
        const char* bytes;
        const char* said; // %s: the file's path
    } cases[] = {
        {"CAD кадастър", "header.cad", "HEADER\r\nVERSION 4.00\r\nEKATTE 54321\r\nEND_HEADER\r\n",
         "Файлът %s съдържа само заглавна част (HEADER), без слоеве (LAYER) и таблици (TABLE): в него няма данни за "
         "землище и "
         "не е прочетен."},
        {"CAD кадастър", "utf8.cad",
         "HEADER\r\nVERSION 4.00\r\nEKATTE 54321\r\nEND_HEADER\r\nLAYER КАДАСТЪР\r\nEND_LAYER\r\n",
         "%s: Файлът е записан в UTF-8, а не в кодовата таблица на формата (Windows-1251 или DOS). Нищо не е "
         "прочетено."},
        {"ZEM кадастър", "cadastre.zem",
         "HEADER\r\nVERSION 9.99\r\nEKATTE 54321\r\nEND_HEADER\r\nLAYER CADASTER\r\nEND_LAYER\r\n",
         "Грешна версия 9.99 на файла %s"},
        {"ZEM 2.10 / 2.11 тест", "project.zem", "HEADER\r\nVERSION    9.99\r\nDATE       05.03.2024\r\nEND_HEADER\r\n",
         "Грешна версия 9.99 на файла %s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        const fs::path file = in / c.file;
        std::ofstream(file, std::ios::binary) << c.bytes;
        const int windows = int(form->MapWindows().size());
        const auto maps = Window()->Child().CurFile()->CadFileList();
        tgaugewatch shown;
        {
            DialogsScope watching(shown);
            chosen = {QString::fromStdString(file.string())};
            Trigger(c.menu);
        }
        std::string expected = c.said;
        expected.replace(expected.find("%s"), 2, file.string());
        ASSERT_EQ(test::DialogTexts(shown), std::vector<std::string>{expected});
        EXPECT_EQ(shown.asked[0].type, mtError);
        EXPECT_EQ(shown.overGauge, std::vector<bool>{false});
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<Tformprogressbar*>(w) && w->isVisible()) << "no progress window is left";
        EXPECT_EQ(int(form->MapWindows().size()), windows);
        EXPECT_EQ(Window()->Child().CurFile()->CadFileList(), maps) << "nothing is attached";
        EXPECT_TRUE(prompts.Asked.empty());
    }
}

TEST_F(RefusedFiles, AForestMapOfANewerVersionIsNamedInItsMessageWithTheGaugeAside) {
    const fs::path file = dir.path / "in" / "NEWER.A";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "VOKAGRAPH V9.99 01.01.2020 \xE3.\r\nx\r\n";
    chosen = {QString::fromStdString(file.string())};
    form->Action(QStringLiteral("&Нов прозорец"))->trigger();
    ASSERT_TRUE(WaitIdle());
    tgaugewatch shown;
    {
        DialogsScope watching(shown);
        Trigger("Отваряне на файл");
    }
    EXPECT_EQ(test::DialogTexts(shown), std::vector<std::string>{"Грешна версия V9.99 на файла " + file.string()});
    EXPECT_EQ(shown.overGauge, std::vector<bool>{false});
}

} // namespace
} // namespace qm
