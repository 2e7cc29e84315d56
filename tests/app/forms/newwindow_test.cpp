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
    void Trigger(const char* caption) {
        QAction* a = form->Action(QString::fromUtf8(caption));
        ASSERT_NE(a, nullptr) << caption;
        a->trigger();
        ASSERT_TRUE(WaitIdle());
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

} // namespace
} // namespace qm
