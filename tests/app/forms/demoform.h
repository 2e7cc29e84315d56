// The main window on a copy of the program-folder seed with the demo project, offscreen: the
// engine, the database session and the map model are made as at start-up, the demo map is
// opened and its first drawing awaited. Tests prepare the form (hooks) in PrepareForm.
#pragma once

#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/strokefont.h"
#include "db/cadastre/cadnom.h"
#include "db/projects/dbstartup.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forest/mapstartup.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/cadmap/cadmap.h"
#include "tests/support/messages.h"
#include "tests/support/tempdir.h"
#include "tests/support/waituntil.h"

#include <QAction>
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace qm::test {

class DemoFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngine();
        ResetNomenclature();
        ResetShell();
        std::filesystem::copy(QM_SHARE_DIR, dir.path, std::filesystem::copy_options::recursive);
        Engine().ProgramFolder = dir.Folder();
        Engine().DataFolder = dir.Folder() + "data/";
        InitCodePages();
        database = std::make_unique<DatabaseSession>(Engine().ProgramFolder);
        ASSERT_TRUE(LoadStrokeFonts().ok());
        (void)InitMapModel();
        InstallCadMapFile();
        scope = std::make_unique<DialogsScope>(dialogs);
        form = std::make_unique<TMainForm>();
        form->resize(1200, 800);
        form->setStartFile(QString::fromStdString(dir.Folder() + "data/demo/MT2025.A"));
        PrepareForm();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(WaitFor([&] { return Window() && Window()->CompletedDrawings() >= 1; }));
        ASSERT_TRUE(WaitIdle());
    }
    void TearDown() override {
        if (form) {
            // Nothing is asked when the windows close.
            for (TMapWindow* w : form->MapWindows())
                for (int32_t i = 0; i < w->Child().Files().Count(); ++i)
                    w->Child().Files().Doc(i)->Saved = 1;
            form->close();
            form.reset();
        }
        scope.reset();
        database.reset();
        // The code tables behind the labels were made with this test's program folder.
        FreeCadNomLookups();
        ResetShell();
        ResetNomenclature();
        ResetEngine();
    }
    // Called when the form is made, before it is shown and opens the demo map.
    virtual void PrepareForm() {}

    static bool WaitFor(const std::function<bool()>& done, int ms = 20000) { return test::WaitUntil(done, ms); }
    bool WaitIdle() {
        return WaitFor([&] { return !Window() || !Window()->RedrawPending(); });
    }
    // The main window's menu item of that caption, once the window has drawn again.
    void Trigger(const char* caption) {
        QAction* a = form->Action(QString::fromUtf8(caption));
        ASSERT_NE(a, nullptr) << caption;
        a->trigger();
        ASSERT_TRUE(WaitIdle());
    }
    // Runs act once, on the first modal dialog of class T that comes up; act closes it. The
    // flag returned tells whether that happened.
    template <class T> std::shared_ptr<bool> OnceOnDialog(std::function<void(T&)> act) {
        auto seen = std::make_shared<bool>(false);
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, timer, [act, timer, seen] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || *seen) return;
            *seen = true;
            timer->stop();
            act(*dialog);
        });
        timer->start(20);
        return seen;
    }
    // The map window the test works in.
    virtual TMapWindow* Window() const { return form->ActiveMapWindow(); }
    // "&Нов прозорец", then "Отваряне на файл" with the map, which the test's file dialog answers
    // from chosen: the new window once it has drawn (its attached maps read).
    TMapWindow* OpenInNewWindow(QStringList& chosen, const std::filesystem::path& map) {
        form->Action(QStringLiteral("&Нов прозорец"))->trigger();
        EXPECT_TRUE(WaitIdle());
        chosen = {QString::fromStdString(map.string())};
        form->Action(QStringLiteral("Отваряне на файл"))->trigger();
        TMapWindow* window = form->ActiveMapWindow();
        EXPECT_TRUE(WaitFor([&] { return window->CompletedDrawings() >= 1; }) && WaitIdle());
        return window;
    }

    TempDir dir;
    std::unique_ptr<DatabaseSession> database;
    ScriptedDialogs dialogs;
    std::unique_ptr<DialogsScope> scope;
    std::unique_ptr<TMainForm> form;
};

} // namespace qm::test
