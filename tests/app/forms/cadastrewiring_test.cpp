// The cadastre entries of the main window on the demo project, offscreen: the parcel search
// and the projects register with the main window's side of its commands, and an attached
// cadastral map that another program rewrites.
#include "app/forms/cadastrewiring.h"
#include "app/forms/mainform.h"
#include "app/forms/mapimports.h"
#include "app/forms/mapwindow.h"
#include "app/forms/palettes.h"
#include "app/mdichild.h"
#include "cadastre/forms/imoti.h"
#include "cadastre/forms/projcad.h"
#include "core/codepage.h"
#include "core/textutil.h"
#include "db/cadastre/caddata.h"
#include "db/codes/dmnom.h"
#include "db/forest/gs.h"
#include "db/projects/dbstartup.h"
#include "db/projects/projects.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/zeml.h"
#include "map/elements/cadid.h"
#include "map/elements/contour.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/cadmap/cadmap.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace qm {
namespace {

class CadastreWiring : public test::DemoFormTest {
protected:
    tafile& Doc() { return *Window()->Child().CurFile(); }
    void Trigger(const QString& caption) {
        QAction* action = form->Action(caption);
        ASSERT_NE(action, nullptr) << caption.toStdString();
        action->trigger();
    }
    // Acts on each modal dialog of class T as it comes up, until the test ends.
    template <class T> void OnDialog(std::function<void(T*)> act) {
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, timer, [act] {
            T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || dialog->property("seen").toBool()) return;
            dialog->setProperty("seen", true);
            act(dialog);
        });
        timer->start(20);
    }
    // The fixture exchange file read into a cadastral map attached to the demo map.
    tafilec* ImportV400() {
        namespace fs = std::filesystem;
        fs::create_directories(dir.path / "in");
        const std::string source = dir.Folder() + "in/v400.cad";
        fs::copy_file(fs::path(QM_TEST_FIXTURES) / "cad" / "v400.cad", source);
        const std::string target = (fs::path(Doc().FileName).parent_path() / "v400.a").string();
        if (!ImportCadastre(*Window(), QStringLiteral("CAD кадастър"), source, target)) return nullptr;
        tafilec* map = Doc().FindCadFile(fs::absolute(target).lexically_normal().string());
        if (map) (void)tafilecs::LoadOnFirstUse(*map);
        return map;
    }
    QColor PixelAt(double x, double y) {
        const tdevicepoint p = Window()->Child().WorldCanvas().ToDevice(x, y);
        return Window()->Picture().pixelColor(p.x, p.y);
    }
    bool Repainted(const std::function<void()>& change) {
        const int drawn = Window()->CompletedDrawings();
        change();
        return WaitFor([&] { return Window()->CompletedDrawings() > drawn; }) && WaitIdle();
    }
    bool Said(const std::string& text) const {
        for (const std::string& m : test::DialogTexts(dialogs))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(CadastreWiring, TheProgramKeepsOneCadastreModuleThatPointsNowhereAtStart) {
    ASSERT_NE(_dmCadData, nullptr);
    EXPECT_TRUE(_dmCadData->Ekatte().empty());
}

TEST_F(CadastreWiring, ParcelSearchOnTheDemoWithoutCadastreSaysSo) {
    Trigger(QStringLiteral("Търсене на имоти"));
    EXPECT_TRUE(Said("Нямате заредени данни от кадастъра"));
    EXPECT_TRUE(_dmCadData->Ekatte().empty());
}

TEST_F(CadastreWiring, ProjectsOpenTheRegisterOnTheActiveDocument) {
    bool shown = false;
    OnDialog<Tfprojcad>([&](Tfprojcad* dialog) {
        shown = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Файл на проекта"));
        dialog->reject();
    });
    Trigger(QStringLiteral("Проекти"));
    EXPECT_TRUE(shown);
}

TEST_F(CadastreWiring, TheRegisterReachesTheMainAndMapWindows) {
    const tprojectwindows w = ProjectWindows(*form);
    ASSERT_TRUE(w.ActiveDocument && w.OpenFile && w.ZoomToDocument && w.ZoomToCadastre && w.AddProject &&
                w.AddCadastre && w.CloseProject && w.FillComboFiles);
    EXPECT_EQ(w.ActiveDocument(), &Doc());

    // The documents list of the main window is refilled with the window's map.
    auto* palettes = form->findChild<tpalettes*>();
    ASSERT_TRUE(palettes && palettes->ComboBox3);
    palettes->ComboBox3->clear();
    w.FillComboFiles();
    ASSERT_EQ(palettes->ComboBox3->count(), 1);
    EXPECT_EQ(palettes->ComboBox3->itemText(0), QStringLiteral("MT2025.A"));

    // Zooming to the document repaints the window on the whole map.
    const int drawn = Window()->CompletedDrawings();
    Window()->Child().ZoomByFactor(0.25);
    w.ZoomToDocument();
    ASSERT_TRUE(WaitFor([&] { return Window()->CompletedDrawings() > drawn; }));
    ASSERT_TRUE(WaitIdle());

    // Opening the map that is shown brings no second window.
    const std::string path = Doc().FileName;
    w.OpenFile(path);
    EXPECT_EQ(form->MapWindows().size(), 1);

    // Closing the project closes the active map window.
    for (int32_t i = 0; i < Window()->Child().Files().Count(); ++i)
        Window()->Child().Files().Doc(i)->Saved = 1;
    w.CloseProject();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().isEmpty(); }));
    EXPECT_EQ(w.ActiveDocument(), nullptr);
}

TEST_F(CadastreWiring, AddingACadastreFromTheRegisterImportsAttachesAndListsIt) {
    namespace fs = std::filesystem;
    const std::string source = dir.Folder() + "in/v400.cad";
    fs::create_directories(dir.path / "in");
    fs::copy_file(fs::path(QM_TEST_FIXTURES) / "cad" / "v400.cad", source);
    std::vector<QString> filters;
    form->OpenFilesHook = [&](const QString& filter, bool) {
        filters.push_back(filter);
        return QStringList{QString::fromStdString(source)};
    };
    ASSERT_NE(Doc().Gs, nullptr);
    int listed = -1, projectRows = -1, kind = 1;
    OnDialog<Tfprojcad>([&](Tfprojcad* dialog) {
        projectRows = dialog->ProjectsGrid->model()->rowCount();
        // "Добави кадастър" → "от ZEM", "от CAD", "от .А" on the demo project, which the
        // register selected.
        dialog->AddCadastreMenu->actions().at(kind)->trigger();
        listed = dialog->CadGrid->model()->rowCount();
        dialog->reject();
    });
    Trigger(QStringLiteral("Проекти"));
    ASSERT_EQ(filters.size(), 1u) << "the file was asked for once";
    EXPECT_GE(projectRows, 1);

    // The exchange file was read beside the map into a cadastral map attached to the demo.
    auto* maps = dynamic_cast<tafilecs*>(Doc().CadFiles.get());
    ASSERT_TRUE(maps && maps->Count() == 1);
    tafilec& map = *maps->Item(0);
    const fs::path mapFolder = fs::path(Doc().FileName).parent_path();
    EXPECT_EQ(fs::path(map.FileName).lexically_normal(), (mapFolder / "v400.a").lexically_normal());
    EXPECT_TRUE(fs::exists(mapFolder / "v400.a"));
    (void)tafilecs::LoadOnFirstUse(map);
    ASSERT_NE(map.CurZeml, nullptr);

    // The project's register row names the territory and the map relative to the data folder,
    // and the register's list showed it at once.
    ASSERT_NE(CadlocTable, nullptr);
    tcadloc row;
    ASSERT_TRUE(CadlocTable->FindCadloc(Doc().ProjectId, map.CurZeml->Code, row));
    EXPECT_EQ(row.source, "demo\\v400.a");
    EXPECT_TRUE(row.visible);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(Doc().Saved, 0);
    // Only the reader's note on the fixture's text and that the fixture's system is not the
    // demo's, with where the view went: the project's map was found.
    EXPECT_EQ(test::DialogTexts(dialogs),
              (std::vector<std::string>{"Грешно зададен теkст ZZ на ред 53 на файла " + source,
                                        "Кадастърът v400.cad е в координатна система 1970 зона K9, а картата е в "
                                        "UTM 27(6) зона 35: той не се показва върху нея. Изгледът е преместен върху "
                                        "кадастъра; горската карта се показва отново с Прозорец › Лупа › Цял."}));

    // "от .А": a cadastral map file is attached as it is and read for its territory, whose
    // row now names that file.
    fs::create_directories(dir.path / "data" / "other");
    fs::copy_file(mapFolder / "v400.a", dir.path / "data" / "other" / "copy.a");
    form->OpenFilesHook = [&](const QString&, bool) {
        return QStringList{QString::fromStdString(dir.Folder() + "data/other/copy.a")};
    };
    kind = 2;
    Trigger(QStringLiteral("Проекти"));
    EXPECT_EQ(maps->Count(), 2);
    ASSERT_TRUE(CadlocTable->FindCadloc(Doc().ProjectId, "12345", row));
    EXPECT_EQ(row.source, "other\\copy.a");
    EXPECT_EQ(listed, 1);
}

TEST_F(CadastreWiring, AShownOrPointedParcelIsHighlightedUntilItsMapGoes) {
    tafilec* map = ImportV400();
    ASSERT_NE(map, nullptr);
    tcontour* parcel = NextCadRecord(*map, true);
    ASSERT_NE(parcel, nullptr);
    TMDIChild& child = Window()->Child();
    Doc().FoundCadFile = map;
    // Drawn at the cadastre's own scale, 1:1000, where the parcel's texts leave the pixel of
    // its label point to the highlight (the import leaves the program's scale as it was).
    SetNomenclatureScale(1000);

    // "Извеждане": the view goes to the contour, which is selected and highlighted.
    bool found = false;
    ASSERT_TRUE(Repainted([&] { found = map->ShowContour(1, true, 0, ContourCadNumber(*parcel)); }));
    ASSERT_TRUE(found);
    EXPECT_EQ(child.HighlightedContour(), parcel);
    EXPECT_EQ(map->FoundContour, parcel);
    EXPECT_EQ(parcel->Selected, 1);
    parcel->CalcBounds();
    const tsinglerect view = child.WorldCanvas().WorldRect;
    EXPECT_TRUE(view.Left <= parcel->Bounds.Left && parcel->Bounds.Right <= view.Right &&
                view.Top <= parcel->Bounds.Top && parcel->Bounds.Bottom <= view.Bottom);
    const double x = parcel->LabelX, y = parcel->LabelY;
    const QColor lit = PixelAt(x, y);
    ASSERT_TRUE(Repainted([&] {
        child.ForgetHighlight();
        child.Redraw();
    }));
    const QColor plain = PixelAt(x, y);
    EXPECT_NE(lit, plain);

    // Pointed in the map window, with the info panel (no card) and forced (its card opens):
    // highlighted again either way.
    int cards = 0;
    OnDialog<TfImoti>([&](TfImoti* card) {
        cards += card->Number() == ContourCadNumber(*parcel) ? 1 : 100;
        card->reject();
    });
    for (const bool force : {false, true}) {
        child.ForgetHighlight();
        ASSERT_TRUE(Repainted([&] { child.Redraw(); }));
        ASSERT_EQ(PixelAt(x, y), plain);
        map->FoundContour = nullptr;
        child.OpenCadRecord(*map, parcel, force, true);
        EXPECT_EQ(cards, force ? 1 : 0);
        EXPECT_EQ(child.HighlightedContour(), parcel) << force;
        EXPECT_EQ(map->FoundContour, parcel) << force;
        EXPECT_EQ(map->PickedContour, parcel) << force;
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(PixelAt(x, y), lit) << force;
    }

    // The map hidden, or taken off the document: the next drawing forgets its contour.
    const std::string name = map->FileName;
    ASSERT_TRUE(Repainted([&] { Doc().ShowCadFile(name, false); }));
    EXPECT_EQ(child.HighlightedContour(), nullptr);
    ASSERT_TRUE(Repainted([&] { Doc().ShowCadFile(name, true); }));
    child.HighlightCadContour(*map, parcel);
    ASSERT_EQ(child.HighlightedContour(), parcel);
    Doc().RemoveCadFile(name);
    EXPECT_EQ(child.HighlightedContour(), nullptr); // at once, before the repaint
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(child.HighlightedContour(), nullptr);
}

// "Изтрий проект" in the register while another project's window is the active one: the
// project's territories go from its own map in its window too (which would otherwise go on
// drawing them over rows that no longer list them, and write them back when saved), and the
// other project's map keeps them.
TEST_F(CadastreWiring, AProjectTakenOffTheRegisterLeavesItsMapInEveryWindow) {
    namespace fs = std::filesystem;
    tafilec* map = ImportV400();
    ASSERT_NE(map, nullptr);
    const std::string file = map->FileName;
    tafile& own = Doc();
    TMapWindow* ownWindow = Window();
    const std::string projectPath = own.ProjectPath();
    const fs::path folder = fs::path(own.FileName).parent_path();
    fs::copy_file(own.FileName, folder / "MT2.A");
    form->openfile(QString::fromStdString((folder / "MT2.A").string()));
    ASSERT_TRUE(WaitFor([&] { return form->ActiveMapWindow() && form->ActiveMapWindow() != ownWindow; }));
    tafile& other = *form->ActiveMapWindow()->Child().CurFile();
    ASSERT_EQ(fs::path(other.FileName).filename(), "MT2.A");
    ASSERT_NE(other.AttachCadFile("demo\\v400.a", true), nullptr);

    bool deleted = false;
    tcadloc row;
    OnDialog<Tfprojcad>([&](Tfprojcad* dialog) {
        ttable& projects = _dmNom->tProjects;
        for (projects.First(); !projects.Eof(); projects.Next())
            if (AnsiUpperCase(TrimSpaces(projects.FieldByName("PATH").AsString())) == AnsiUpperCase(projectPath)) break;
        if (!projects.Eof() && _dmNom->tCadLoc.RecordCount() == 1) {
            dialogs.answers.push_back(mrYes);
            dialog->DeleteProjectButton->click();
            deleted = CadlocTable && !CadlocTable->FindCadloc(own.ProjectId, "12345", row);
        }
        dialog->reject();
    });
    Trigger(QStringLiteral("Проекти"));
    ASSERT_TRUE(deleted) << "the demo project's territory row was deleted";
    EXPECT_EQ(own.FindCadFile(file), nullptr) << "the project's map in the other window drops it";
    EXPECT_NE(other.FindCadFile(file), nullptr) << "another project's map is never changed";

    // Saved, the project's map names the territory's map no more.
    form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(ownWindow->parentWidget()));
    ASSERT_EQ(form->ActiveMapWindow(), ownWindow);
    dialogs.answers.assign(8, mrYes);
    Trigger(QStringLiteral("Запис на файл"));
    std::ifstream in(own.FileName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(AnsiUpperCase(text).find("V400.A"), std::string::npos);
}

// Another program writes an attached map (here: moves it 1 km east, in a new file put in
// its place): the window's next drawing reads it again, and what looks parcels up in the
// window finds them where the file now has them.
TEST_F(CadastreWiring, AnAttachedMapAnotherProgramRewritesIsReadAgain) {
    namespace fs = std::filesystem;
    tafilec* map = ImportV400();
    ASSERT_NE(map, nullptr);
    const std::string file = map->FileName;
    tcontour* parcel = NextCadRecord(*map, true);
    ASSERT_NE(parcel, nullptr);
    const int64_t number = ContourCadNumber(*parcel);
    const float x = parcel->LabelX, y = parcel->LabelY;
    const tsinglerect bounds = map->Bounds;
    Doc().FoundCadFile = map;
    TMDIChild& child = Window()->Child();
    // The parcel's number where the window's view is around the point, as a click finds it.
    const auto parcelAt = [&](float px, float py) -> int64_t {
        EXPECT_TRUE(Repainted([&] { child.ZoomToRect({px - 50, py - 50, px + 50, py + 50}); }));
        tcontour* found = nullptr;
        if (!Doc().CadFiles->ContourAtPoint(child.WorldCanvas(), px, py, found) || !found) return -1;
        return ContourCadNumber(*found);
    };
    ASSERT_EQ(parcelAt(x, y), number);

    {
        tafilec other(nullptr, tsinglerect{0, 0, 1000, 1000});
        ASSERT_TRUE(ReadCadMapAlone(other, file).Ok);
        other.OriginX += 1000;
        const std::string written = dir.Folder() + "moved.a";
        ASSERT_TRUE(SaveCadMap(other, written, false).Ok);
        fs::rename(written, file);
    }
    EXPECT_EQ(parcelAt(x + 1000, y), number);
    tafilec* now = Doc().FindCadFile(file);
    ASSERT_NE(now, nullptr);
    EXPECT_NEAR(now->Bounds.Left, bounds.Left + 1000, 0.01);
    EXPECT_NEAR(now->Bounds.Right, bounds.Right + 1000, 0.01);
    EXPECT_EQ(Doc().FoundCadFile, now) << "the window's current cadastral map is the one read again";
    // Read once: the next drawings keep it.
    ASSERT_TRUE(Repainted([&] { child.Redraw(); }));
    EXPECT_EQ(Doc().FindCadFile(file), now);
}

} // namespace
} // namespace qm
