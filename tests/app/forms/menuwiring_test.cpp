// The main window's menus on the demo project, offscreen: the report items, the ZEM export
// and import, the KML items, the vector export and the Shapefile import, the transformation
// dialog's loop, and the files of the KML program removed when the program ends.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/strokefont.h"
#include "db/projects/dbstartup.h"
#include "forest/forms/allsearch.h"
#include "forest/forms/groupedit.h"
#include "forest/forms/searchdv.h"
#include "forest/querycatalogue.h"
#include "georef/forms/transdialog.h"
#include "georef/transform/maptrans.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forest/mapstartup.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/cadmap/cadmap.h"
#include "mapio/forms/mifexport.h"
#include "mapio/forms/shpread.h"
#include "mapio/zem/zemimport.h"
#include "platform/shell/launcher.h"
#include "platform/shell/runtemp.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/messages.h"
#include "tests/support/nolauncher.h"
#include "tests/support/tempdir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

// No KML program on the test machine: the launcher finds none and says so.
using test::tnolauncher;

// Fixture for the menu tests that would otherwise stop at a file dialog, a modal dialog or an
// outside program. The file dialogs answer from chosen, a timer works the modal dialogs, and
// runner stands in for the command runner. A test sets these up first and triggers the menu item
// after.
class MenuWiring : public test::DemoFormTest {
protected:
    // The previous runner is kept so that TearDown can put it back. The hook reads chosen at the
    // moment of the call, so a test may change the answer between two triggers; filters keeps what
    // each call offered, the latest last.
    void PrepareForm() override {
        oldRunner = SetCommandRunner(&runner);
        form->OpenFilesHook = [this](const QString& filter, bool) {
            filters << filter;
            return chosen;
        };
    }
    void TearDown() override {
        test::DemoFormTest::TearDown();
        SetCommandRunner(oldRunner);
    }
    // Follows the current window: after a new window or an import the same call gives another map.
    // Take the values to compare before that step.
    tafile& Doc() { return *Window()->Child().CurFile(); }
    void Trigger(const QString& caption) {
        QAction* action = form->Action(caption);
        // A failed ASSERT here leaves only this helper, not the test that called it, so the test
        // runs on after a missing caption.
        ASSERT_NE(action, nullptr) << caption.toStdString();
        action->trigger();
    }
    // Acts on each modal dialog of class T as it comes up, until the test ends or the
    // returned timer is deleted.
    template <class T> QTimer* OnDialog(std::function<void(T*)> act) {
        // Polling is needed because a modal dialog keeps the triggering call from returning: the
        // timer still fires in the dialog's own event loop. So OnDialog comes before the Trigger
        // that opens the dialog, and act has to close it. The form owns the timer.
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, timer, [act] {
            T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            // The mark sits on the dialog object, so each dialog is handled once even if act takes
            // longer than a tick. With two timers for the same class, whichever fires first takes
            // the dialog and the other passes it by.
            if (!dialog || dialog->property("seen").toBool()) return;
            dialog->setProperty("seen", true);
            act(dialog);
        });
        timer->start(20);
        return timer;
    }
    std::vector<std::string> Messages() const { return test::DialogTexts(dialogs); }
    // Searches all the texts gathered so far, not just the latest, so a message from an earlier
    // step of the same test also counts.
    bool Said(const std::string& text) const {
        for (const std::string& m : Messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }

    tnolauncher runner;
    tcommandrunner* oldRunner = nullptr;
    QStringList chosen; // what the file dialogs answer
    QStringList filters;
};

TEST_F(MenuWiring, ReportItemsRunTheirReportOnlyForAMapWithAnEnterprise) {
    std::vector<std::pair<int, tafile*>> runs;
    // The hook notes the report number and the map it was asked for, which is all this test
    // compares.
    form->ReportHook = [&](uint8_t number, tafile* document) { runs.emplace_back(number, document); };
    const std::pair<const char*, int> items[] = {
        {"Списък на подотделите", 3},
        {"Списък по вид територия", 5},
        {"Списък по вид собственост", 4},
        {"Списък на ДГФ", 6},
        {"Баланс на ГФ", 8},
        {"ОГФ1", 9},
        {"Стопански лист", 13},
        {"Справка за несъответствие в собствеността", 18},
        {"ОГФ 1", 9},
        {"ОГФ 2", 15},
        {"ОГФ 3", 16},
        {"ОГФ 6", 17},
        {"Протокол", 1},
    };
    // The list is emptied for each item, so exactly one entry proves that the item ran one report.
    // The size is asserted first because runs[0] needs an entry. Two captions may share a number:
    // "ОГФ1" and "ОГФ 1" both give 9.
    for (const auto& [caption, number] : items) {
        runs.clear();
        Trigger(QString::fromUtf8(caption));
        ASSERT_EQ(runs.size(), 1u) << caption;
        EXPECT_EQ(runs[0].first, number) << caption;
        EXPECT_EQ(runs[0].second, &Doc()) << caption;
    }
    // An empty window's map has no enterprise tables: nothing runs.
    runs.clear();
    Trigger(QStringLiteral("&Нов прозорец"));
    ASSERT_EQ(form->MapWindows().size(), 2);
    Trigger(QStringLiteral("Списък на подотделите"));
    EXPECT_TRUE(runs.empty());
}

TEST_F(MenuWiring, ZemExportWritesTheFileAndItsProtocolAndAsksBeforeReplacing) {
    // The name is chosen with another extension on purpose: out.A must come out as out.zem with
    // out.prt next to it, and no out.A may appear.
    chosen = {QString::fromStdString(dir.Folder() + "out.A")};
    Trigger(QStringLiteral("ZEM 2.11"));
    EXPECT_EQ(filters.last(), QStringLiteral("ZEM 2.11 (*.zem)"));
    const std::string zem = test::ReadBytes(dir.path / "out.zem");
    EXPECT_NE(zem.find("2.11"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path / "out.prt"));
    EXPECT_FALSE(fs::exists(dir.path / "out.A"));

    // No: the file stays as it was.
    { std::ofstream(dir.path / "out.zem", std::ios::trunc) << "old"; }
    dialogs.answers = {mrNo};
    // The count before the trigger is the index of the next question, so asked[asked] is the first
    // one this export puts. The texts are held in Windows-1251 and are converted before the
    // comparison.
    const size_t asked = dialogs.asked.size();
    Trigger(QStringLiteral("ZEM 2.00"));
    ASSERT_GT(dialogs.asked.size(), asked);
    EXPECT_NE(Win1251ToUtf8(dialogs.asked[asked].text).find("Желаете ли да презапиша файла"), std::string::npos);
    EXPECT_EQ(test::ReadBytes(dir.path / "out.zem"), "old");

    // A map without an enterprise exports nothing.
    Trigger(QStringLiteral("&Нов прозорец"));
    chosen = {QString::fromStdString(dir.Folder() + "empty.zem")};
    Trigger(QStringLiteral("ZEM 2.10"));
    EXPECT_TRUE(Said("Няма дефинирано държавно лесничейство"));
    EXPECT_FALSE(fs::exists(dir.path / "empty.zem"));
}

TEST_F(MenuWiring, ZemImportOpensTheImportedMapInANewWindow) {
    // The demo is exported first to get a valid file to import, so the test is a round trip: the
    // imported map must have as many compartments as the one it came from.
    chosen = {QString::fromStdString(dir.Folder() + "round.zem")};
    Trigger(QStringLiteral("ZEM 2.11"));
    ASSERT_TRUE(fs::exists(dir.path / "round.zem"));
    const int32_t otdels = Doc().OtdelCount();

    // The import's questions are answered from these lists. The form holds only a pointer to
    // prompts, so the object has to live through both imports below.
    tscriptedzemprompts prompts;
    prompts.Answers = {0, 0, 0, 0};
    prompts.Codes = {"MT", "MT"};
    form->ZemPromptsHook = &prompts;
    Trigger(QStringLiteral("ZEM 2.10 / 2.11 тест"));
    EXPECT_EQ(filters.last(), QStringLiteral("Zem файл (*.zem *.ZEM)"));
    ASSERT_EQ(form->MapWindows().size(), 2) << ::testing::PrintToString(Messages());
    ASSERT_TRUE(WaitIdle());
    TMapWindow* imported = Window();
    ASSERT_NE(imported, form->MapWindows().first());
    EXPECT_EQ(imported->Child().CurFile()->OtdelCount(), otdels);
    EXPECT_TRUE(fs::exists(imported->Child().CurFile()->FileName));
    EXPECT_EQ(form->RecentFiles().Items().front(), imported->Child().CurFile()->FileName);
    // The window names the map the import made, not the ZEM file.
    const QString caption = qobject_cast<QMdiSubWindow*>(imported->parentWidget())->windowTitle();
    EXPECT_TRUE(caption.startsWith(QString::fromStdString(imported->Child().CurFile()->FileName) + QLatin1Char('-')))
        << caption.toStdString();

    // A file that is no ZEM file: refused, and the window made for it goes again.
    { std::ofstream(dir.path / "bad.zem") << "nothing here\n"; }
    chosen = {QString::fromStdString(dir.Folder() + "bad.zem")};
    Trigger(QStringLiteral("ZEM 2.10 / 2.11 тест"));
    // The two windows are the demo's and the one from the first import; a third may not stay.
    EXPECT_TRUE(WaitFor([&] { return form->MapWindows().size() == 2; }));
}

TEST_F(MenuWiring, KmlItemsWriteTheMapOrTheSelectionAndTheViewerFilesGoAtTheEnd) {
    // Nothing selected: the item is off, and the operation itself only says so.
    ASSERT_FALSE(Doc().AnySelected());
    form->UpdateMenuItems();
    EXPECT_FALSE(form->Action(QStringLiteral("Избраните в KML преглед"))->isEnabled());
    // Called directly, since triggering a disabled action does nothing and the message would never
    // come.
    form->ViewSelectedInKml();
    EXPECT_TRUE(Said("Нямате избрани елементи."));

    chosen = {QString::fromStdString(dir.Folder() + "map.kml")};
    Trigger(QStringLiteral("KML"));
    EXPECT_EQ(filters.last(), QStringLiteral("KML (*.kml)"));
    const std::string kml = test::ReadBytes(dir.path / "map.kml");
    EXPECT_NE(kml.find("<kml"), std::string::npos);
    EXPECT_NE(kml.find("<Placemark"), std::string::npos);
    // No KML program here: the launcher's message, the file stays.
    EXPECT_TRUE(Said("Нямате програма за KML файлове."));

    Trigger(QStringLiteral("Избери всички"));
    ASSERT_TRUE(Doc().AnySelected());
    // The selection alone does not switch the item on here; the menu state is brought up to date
    // before it is triggered.
    form->UpdateMenuItems();
    const std::string folder = RunTempFolder();
    ASSERT_FALSE(folder.empty());
    // Counts the .kml files in the run's temporary folder. The export above may have left some
    // there, so the test compares with the count before and expects one more.
    const auto kmlFiles = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            n += entry.path().extension() == ".kml";
        return n;
    };
    const int before = kmlFiles();
    Trigger(QStringLiteral("Избраните в KML преглед"));
    EXPECT_EQ(kmlFiles(), before + 1);

    // Each map is marked as saved before the main window is closed, as the selection and the
    // exports are not what this close is testing.
    for (TMapWindow* w : form->MapWindows())
        w->Child().CurFile()->Saved = 1;
    ASSERT_TRUE(form->close());
    // Closing the main window has to remove the whole temporary folder, with the viewer files in
    // it.
    EXPECT_FALSE(fs::exists(folder));
    form.reset();
}

TEST_F(MenuWiring, VectorExportWritesShapefilesThatTheShpImportReadsBack) {
    // Ticks the one box, runs the export and then leaves the dialog, which lets the trigger below
    // return.
    OnDialog<TfMifExport>([](TfMifExport* dialog) {
        dialog->CheckBox1->setChecked(true);
        dialog->Button5->click();
        dialog->reject();
    });
    chosen = {QString::fromStdString(dir.Folder() + "stands.shp")};
    Trigger(QStringLiteral("MIF/MID && SHP"));
    bool any = false;
    for (const auto& entry : fs::directory_iterator(dir.path))
        any = any || entry.path().extension() == ".shp";
    ASSERT_TRUE(any) << ::testing::PrintToString(Messages());

    // The export picks its own file names, so the folder is searched. If there are several
    // shapefiles the last one listed is used; any of them will do.
    std::string shp;
    for (const auto& entry : fs::directory_iterator(dir.path))
        if (entry.path().extension() == ".shp") shp = entry.path().string();
    // The import's dialog opens on the chosen file; leaving it imports nothing.
    std::string shown;
    QTimer* cancel = OnDialog<TfShpRead>([&](TfShpRead* dialog) {
        shown = dialog->ShapefileName;
        dialog->Button2->click();
    });
    chosen = {QString::fromStdString(shp)};
    Trigger(QStringLiteral("SHP"));
    EXPECT_TRUE(WaitFor([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, shp);
    EXPECT_EQ(filters.last(), QStringLiteral("SHP (*.SHP *.shp)"));

    // Without this the cancelling timer could reach the next import dialog first, mark it as seen
    // and press Button2, and the import would never run.
    delete cancel;
    // "Вход" imports the polygons as lines of the map, which is drawn again.
    const int drawn = Window()->CompletedDrawings();
    bool imported = false;
    OnDialog<TfShpRead>([&](TfShpRead* dialog) {
        dialog->cbGeographic->setChecked(true);
        dialog->Button1->click();
        imported = true;
    });
    Trigger(QStringLiteral("SHP"));
    ASSERT_TRUE(WaitFor([&] { return imported; }));
    // Saved at 0 shows that the import changed the map, not just that the button was pressed.
    EXPECT_EQ(Doc().Saved, 0) << ::testing::PrintToString(Messages());
    EXPECT_TRUE(WaitFor([&] { return Window()->CompletedDrawings() > drawn; }));

    // The hidden item dumps the file beside it as text.
    QAction* dump = form->Action(QStringLiteral("Четене на shp"));
    ASSERT_NE(dump, nullptr);
    EXPECT_FALSE(dump->isVisible());
    dump->trigger();
    // The dump has the shapefile's name with another extension: a.shp gives a.txt in the same
    // folder.
    const std::string text = test::ReadBytes(fs::path(shp).replace_extension(".txt"));
    EXPECT_FALSE(text.empty());
}

TEST_F(MenuWiring, TransformationDialogOpensOnItsPageAndAddsAPointWhereTheUserPoints) {
    std::vector<int> pages;
    int shown = 0;
    // Each result sends the program round its loop once more with a new dialog, so this runs three
    // times: shown is 1, 2 and 3.
    OnDialog<Tfedittrans>([&](Tfedittrans* dialog) {
        pages.push_back(dialog->Pages()->currentIndex());
        ++shown;
        // First "Избор на опорна точка" (shown again), then "Указване на точка", then close.
        const int result = shown == 1 ? TransResultPickControl : shown == 2 ? TransResultPointAtMap : 2;
        if (shown == 2) {
            // The click comes once the window waits for the point, as a user's would.
            auto* user = new QTimer(form.get());
            // The click cannot be sent from here, as the dialog is still open and the map is not
            // yet waiting. This timer belongs to the form, so it outlives the dialog and tries
            // again every 10 ms until the window waits for a point and has no redraw pending.
            QObject::connect(user, &QTimer::timeout, form.get(), [this, user] {
                TMapWindow* w = Window();
                if (!w || !w->Child().WaitingForPoint() || w->RedrawPending()) return;
                // Stopped before the click, so that events handled during the click cannot send a
                // second one and add a second point.
                user->stop();
                user->deleteLater();
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
            });
            user->start(10);
        }
        dialog->done(result);
    });
    Trigger(QStringLiteral("Транслация"));
    ASSERT_TRUE(WaitFor([&] { return shown >= 3; }));
    ASSERT_TRUE(WaitIdle());
    // Only the first page matters: it shows that the menu item chose the page.
    EXPECT_EQ(pages.front(), int(tpTranslate));
    ASSERT_EQ(Window()->Trans().points.size(), 1u);
    const ttranspoint& p = Window()->Trans().points.front();
    EXPECT_EQ(p.name, "1");
    // A point taken from the map starts with the same old and new coordinates, that is, with no
    // shift yet.
    EXPECT_EQ(p.oldx, p.newx);
    EXPECT_EQ(p.oldy, p.newy);
}

TEST_F(MenuWiring, ParcelIntersectionRunsOnTheDemoWithoutComplaint) {
    Trigger(QStringLiteral("пресичане на подотдели и имоти"));
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    // A null override cursor means that any wait cursor set during the run was taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace qm

namespace qm {
namespace {

TEST_F(MenuWiring, InventorySearchItemsOpenTheirFormsForTheCurrentMap) {
    int seen = 0;
    QTimer* allSearch = OnDialog<TfAllSearch>([&](TfAllSearch* d) {
        ++seen;
        // The field is given by its number, looked up from the name VT, and not by the name
        // itself.
        d->SetConditions({{"", PodFieldNumber("VT"), "1", "9"}});
        d->Search();
        EXPECT_GT(d->qAllSearch.RecordCount(), 0) << "the demo's sub-compartments are found";
        // The form is modal, so the trigger below returns only after this.
        d->reject();
    });
    Trigger(QStringLiteral("търсене на подотдел и отдел"));
    delete allSearch;
    QTimer* species = OnDialog<TfSearchDV>([&](TfSearchDV* d) {
        ++seen;
        d->Search();
        EXPECT_TRUE(d->qSearchDV.Active());
        d->reject();
    });
    Trigger(QStringLiteral("Търсене по дървесен вид"));
    delete species;
    QTimer* group = OnDialog<Tfgreditpod>([&](Tfgreditpod* d) {
        ++seen;
        d->reject();
    });
    Trigger(QStringLiteral("Групова редакция на параметри за подотдел"));
    delete group;
    // One for each of the three forms: an item that opened nothing would leave the count short,
    // although its trigger returned normally.
    EXPECT_EQ(seen, 3);
    // With no file name on the map the error list has nothing to open and must say so. The text is
    // compared byte for byte, so it has to be spelled exactly as the program has it.
    Doc().ZemFile.clear();
    Trigger(QStringLiteral("Списък на грешките"));
    EXPECT_TRUE(Said("Липсва файл с грeшки"));
}

} // namespace
} // namespace qm
