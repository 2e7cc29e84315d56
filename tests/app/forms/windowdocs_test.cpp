// The documents of one map window on copies of the demo project, offscreen: a document
// renamed by "Запис на файл като", by a conversion into another coordinate system and by a
// ZEM import is still found by the window, and closing it afterwards leaves the others
// whole; the window's title follows the name.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "core/messagedialogs.h"
#include "georef/forms/transdialog.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "mapio/zem/zemimport.h"
#include "tests/app/forms/demoform.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

class WindowDocs : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
    }
    // A new window holding three maps of one project: MT.A, MT2.A and MT3.A, MT.A current.
    TMapWindow* ThreeMaps(const std::string& folder) {
        const fs::path target = dir.path / "data" / folder;
        fs::copy(dir.path / "data" / "demo", target, fs::copy_options::recursive);
        fs::rename(target / "MT2025.A", target / "MT.A");
        fs::copy_file(target / "MT.A", target / "MT2.A");
        fs::copy_file(target / "MT.A", target / "MT3.A");
        TMapWindow* w = form->NewMapWindow();
        TMDIChild& child = w->Child();
        for (const char* name : {"MT.A", "MT2.A", "MT3.A"}) {
            if (!child.HoldsNoMap()) child.NewDocument();
            EXPECT_TRUE(child.FormOpen((target / name).string())) << name;
            // A working project, so that everything may be done with it.
            child.CurFile()->ProjectFlag = 1;
        }
        EXPECT_EQ(child.Files().Count(), 3);
        child.SetCurFile(child.Files().Doc(0));
        form->UpdateMenuItems();
        EXPECT_EQ(fs::path(child.CurFile()->FileName).filename(), "MT.A");
        return w;
    }
    QString Title(TMapWindow* w) const { return qobject_cast<QMdiSubWindow*>(w->parentWidget())->windowTitle(); }

    QStringList chosen; // what the file dialogs answer
};

TEST_F(WindowDocs, ARenamedDocumentIsFoundAndClosesAlone) {
    tscriptedzemprompts prompts;
    struct Case {
        const char* name;
        std::function<void(TMapWindow&)> rename;
        std::vector<std::string> left; // the documents left after it closes
        bool titled;                   // the title names the renamed file
    };
    const Case cases[] = {
        {"Save as",
         [this](TMapWindow&) {
             chosen = {QString::fromStdString(dir.Folder() + "data/case0/ZZ.A")};
             form->Action(QStringLiteral("Запис на файл като"))->trigger();
         },
         {"MT2.A", "MT3.A"},
         true},
        {"conversion",
         [this](TMapWindow&) {
             // The demo's UTM zone 35 into zone 34, confirmed.
             QTimer poll;
             QObject::connect(&poll, &QTimer::timeout, [this] {
                 auto* dialog = qobject_cast<Tfedittrans*>(QApplication::activeModalWidget());
                 if (!dialog || dialog->property("seen").toBool()) return;
                 dialog->setProperty("seen", true);
                 dialog->SetPair(9, 8);
                 dialogs.answers = {mrYes, mrYes, mrYes};
                 dialog->RunClick();
                 if (dialog->isVisible()) dialog->done(TransResultRun);
             });
             poll.start(20);
             form->Action(QStringLiteral("Координатни системи"))->trigger();
         },
         {"MT2.A", "MT3.A"},
         true},
        {"ZEM import",
         [this, &prompts](TMapWindow& w) {
             chosen = {QString::fromStdString(dir.Folder() + "round.zem")};
             form->Action(QStringLiteral("ZEM 2.11"))->trigger();
             ASSERT_TRUE(fs::exists(dir.path / "round.zem"));
             prompts.Answers = {0, 0, 0, 0};
             prompts.Codes = {"MT", "MT"};
             w.Child().NewDocument();
             ASSERT_TRUE(w.Child().FormOpenZem(dir.Folder() + "round.zem", prompts));
         },
         {"MT.A", "MT2.A", "MT3.A"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMapWindow* w = ThreeMaps(std::string("case") + std::to_string(&c - cases));
        ASSERT_TRUE(WaitFor([&] { return !w->RedrawPending(); }));
        TMDIChild& child = w->Child();
        tafile* renamed = child.CurFile();
        const std::string before = renamed->FileName;
        c.rename(*w);
        ASSERT_TRUE(WaitFor([&] { return !w->RedrawPending(); }));
        renamed = child.CurFile();
        ASSERT_NE(renamed->FileName, before) << ::testing::PrintToString(test::DialogTexts(dialogs));
        ASSERT_EQ(form->ActiveMapWindow(), w);
        EXPECT_GE(child.Files().IndexOf(renamed), 0);
        if (c.titled) {
            EXPECT_EQ(Title(w).toStdString().rfind(renamed->FileName + "-", 0), 0u)
                << "the title names the file as it is now";
        }
        const int32_t count = child.Files().Count();
        // The document's changes are on disk; nothing is asked when it closes.
        renamed->Saved = 1;
        child.CloseCurrentFile();
        ASSERT_EQ(child.Files().Count(), count - 1);
        std::vector<std::string> left;
        for (int32_t i = 0; i < child.Files().Count(); ++i)
            left.push_back(fs::path(child.Files().Doc(i)->FileName).filename().string());
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(child.CurFile(), child.Files().Doc(0));
        if (c.titled) {
            form->UpdateMenuItems();
            EXPECT_EQ(Title(w).toStdString().rfind(child.CurFile()->FileName + "-", 0), 0u)
                << "the title names a document that is still there";
        }
        ASSERT_TRUE(WaitFor([&] { return !w->RedrawPending(); }));
        EXPECT_GT(w->CompletedDrawings(), 0);
        qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
        ASSERT_TRUE(WaitFor([&] { return !form->MapWindows().contains(w); }));
    }
}

} // namespace
} // namespace qm
