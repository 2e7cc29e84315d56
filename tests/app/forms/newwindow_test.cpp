// A window made by "Нов прозорец" on the demo project, offscreen: its empty document takes
// the first map opened, added or imported into it, so that the map keeps its own reference
// point and the window shares it with the maps read after it.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/expectrect.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>
#include <fstream>
#include <string>

namespace qm {
namespace {

namespace fs = std::filesystem;

class NewWindow : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
    }
    TMDIChild& Active() { return form->ActiveMapWindow()->Child(); }
    // The demo map with its tables in a folder of its own under the data folder.
    std::string DemoCopy(const std::string& folder) {
        const fs::path target = dir.path / "data" / folder;
        fs::copy(dir.path / "data" / "demo", target, fs::copy_options::recursive);
        return (target / "MT2025.A").string();
    }

    QStringList chosen; // what the file dialogs answer
};

TEST_F(NewWindow, TheFirstMapOpenedAddedOrReadIntoItKeepsItsPlace) {
    const tafile& demo = *Window()->Child().CurFile();
    const tsinglerect demoBounds = demo.Bounds;
    const std::string points = dir.Folder() + "points.txt";
    { std::ofstream(points) << "1 4612345.10 8512345.20\n"; }
    struct Case {
        const char* name;
        const char* item;
        std::string file;
        bool map; // a forest map: it lies where the demo lies
    };
    const Case cases[] = {
        {"opened", "Отваряне на файл", DemoCopy("opened"), true},
        {"added", "Добавяне на файл", DemoCopy("added"), true},
        {"points", "Точки (*.txt)", points, false},
    };
    int windows = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trigger("&Нов прозорец");
        ASSERT_EQ(form->MapWindows().size(), ++windows);
        chosen = {QString::fromStdString(c.file)};
        Trigger(c.item);
        TMDIChild& child = Active();
        ASSERT_EQ(child.Files().Count(), 1) << "the window's empty document took the file";
        const tafile& doc = *child.CurFile();
        EXPECT_EQ(child.RefX(), doc.Origin.X) << "the window shares the map's reference point";
        EXPECT_EQ(child.RefY(), doc.Origin.Y);
        if (!c.map) {
            EXPECT_EQ(doc.Origin.X, 8500000);
            EXPECT_EQ(doc.Origin.Y, 4600000);
            continue;
        }
        EXPECT_EQ(doc.Origin.X, demo.Origin.X);
        EXPECT_EQ(doc.Origin.Y, demo.Origin.Y);
        // Within a metre: the extent of a merged map is that of its elements.
        test::ExpectRect(doc.Bounds, demoBounds.Left, demoBounds.Top, demoBounds.Right, demoBounds.Bottom, 1);
        // "Цял" shows the map, not a dot of it.
        Trigger("&Цял");
        const tsinglerect view = child.WorldCanvas().WorldRect;
        EXPECT_LT(view.Right - view.Left, 3 * (demoBounds.Right - demoBounds.Left));
        // A second map of the window is read onto the same reference point.
        chosen = {QString::fromStdString(DemoCopy(std::string(c.name) + "2"))};
        Trigger("Отваряне на файл");
        ASSERT_EQ(child.Files().Count(), 2);
        const tafile& second = *child.CurFile();
        EXPECT_EQ(second.Origin.X, demo.Origin.X);
        test::ExpectRect(second.Bounds, demoBounds.Left, demoBounds.Top, demoBounds.Right, demoBounds.Bottom, 1);
    }
}

// A map held by one window is not read into another by "Отваряне на файл" or a sheet list:
// two copies of one file, each saved in turn, would each write over the other's work. The
// window that holds it comes forward when nothing else was opened.
TEST_F(NewWindow, AMapHeldByAnotherWindowIsNotReadASecondTime) {
    TMapWindow* first = Window();
    const std::string demo = first->Child().CurFile()->FileName;
    const auto holders = [&] {
        int n = 0;
        for (TMapWindow* w : form->MapWindows())
            n += w->Child().HasFile(demo) ? 1 : 0;
        return n;
    };
    // Beside a map of its own: that one is opened, the held one skipped.
    Trigger("&Нов прозорец");
    TMapWindow* second = form->ActiveMapWindow();
    ASSERT_NE(second, first);
    const std::string other = DemoCopy("other");
    chosen = {QString::fromStdString(demo), QString::fromStdString(other)};
    Trigger("Отваряне на файл");
    EXPECT_EQ(holders(), 1);
    EXPECT_EQ(form->ActiveMapWindow(), second);
    ASSERT_EQ(second->Child().Files().Count(), 1);
    EXPECT_EQ(second->Child().CurFile()->FileName, other);
    // Alone: the window that holds it comes forward.
    chosen = {QString::fromStdString(demo)};
    Trigger("Отваряне на файл");
    EXPECT_EQ(holders(), 1);
    EXPECT_EQ(form->ActiveMapWindow(), first);
    EXPECT_EQ(second->Child().Files().Count(), 1);
    // A sheet list naming it and another sheet: only the other is read.
    const fs::path list = fs::path(demo).parent_path() / "SHEETS.STL";
    fs::copy_file(other, fs::path(demo).parent_path() / "SHEET2.A");
    { std::ofstream(list) << "MT2025\nSHEET2\n"; }
    Trigger("&Нов прозорец");
    TMapWindow* third = form->ActiveMapWindow();
    third->Child().FormOpenSTL(list.string());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(holders(), 1);
    ASSERT_EQ(third->Child().Files().Count(), 1);
    EXPECT_EQ(fs::path(third->Child().CurFile()->FileName).filename(), "SHEET2.A");
    // Nor is another map saved over one that is open: "Запис на файл като" onto the sheet
    // says so, and writes nothing.
    const std::string sheet = third->Child().CurFile()->FileName;
    const auto sheetTime = fs::last_write_time(sheet);
    form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    ASSERT_EQ(form->ActiveMapWindow(), second);
    dialogs.asked.clear();
    chosen = {QString::fromStdString(sheet)};
    Trigger("Запис на файл като");
    EXPECT_EQ(second->Child().CurFile()->FileName, other);
    EXPECT_EQ(fs::last_write_time(sheet), sheetTime);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(test::DialogTexts(dialogs)[0].find("SHEET2.A е отворена"), std::string::npos)
        << test::DialogTexts(dialogs)[0];
}

} // namespace
} // namespace qm
