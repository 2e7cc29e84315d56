// The vertex dots ("Подробни точки") of the demo after "Изтриване извън контур", chosen from
// the menu with the real sub-compartment picker, offscreen: the dots are the vertices of the
// lines that are left, none of the deleted ones, and the points a point file brings.
#include "app/forms/pickers.h"
#include "core/pointregistry.h"
#include "core/recordingdevice.h"
#include "map/elements/line.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/dotcanvas.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>
#include <fstream>
#include <set>
#include <utility>

namespace qm {
namespace {

class VertexDots : public test::DemoFormTest {
protected:
    tafile& Doc() { return *Window()->Child().CurFile(); }
    // The dots drawn on a view of the whole map as it was opened.
    std::set<std::pair<float, float>> Dots(const tsinglerect& world) {
        trecordingdevice device;
        test::tdotcanvas canvas(&device, world);
        bool stop = false;
        Doc().DrawPoints(stop, canvas);
        return canvas.Centres;
    }
    // The item of the menu bar, at any depth, with the caption.
    QAction* Item(const QString& caption) {
        QList<QAction*> pending = form->menuBar()->actions();
        while (!pending.isEmpty()) {
            QAction* a = pending.takeFirst();
            if (a->text() == caption && !a->menu()) return a;
            if (a->menu()) pending += a->menu()->actions();
        }
        return nullptr;
    }
    // Where the lines of the document have their vertices.
    std::set<std::pair<float, float>> LineVertices() {
        std::set<std::pair<float, float>> out;
        for (const auto& chain : Doc().LineChains)
            for (const tline* line = chain.Head; line; line = line->Next)
                for (int32_t n = line->First; n <= line->Last; ++n) {
                    const tsinglepoint p = line->Vertex(n);
                    out.insert({p.x, p.y});
                }
        return out;
    }
};

TEST_F(VertexDots, AfterDeletingOutsideAContourOnlyTheLinesLeftHaveDots) {
    tsinglerect world = Doc().Bounds;
    world.Left -= 10;
    world.Top -= 10;
    world.Right += 10;
    world.Bottom += 10;
    ASSERT_EQ(Dots(world), LineVertices());
    const size_t lines = LineVertices().size();
    QAction* item = Item(QStringLiteral("Изтриване извън контур"));
    ASSERT_NE(item, nullptr);
    const std::shared_ptr<bool> picked = OnceOnDialog<Tfchoosepod>([](Tfchoosepod& picker) {
        picker.Otdels->setCurrentRow(0);
        picker.Pods->setCurrentRow(0);
        picker.Confirm();
    });
    dialogs.answers = {mrYes};
    item->trigger();
    ASSERT_TRUE(WaitFor([&] { return *picked && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(WaitIdle());
    const std::set<std::pair<float, float>> left = LineVertices();
    ASSERT_LT(left.size(), lines / 2) << "most of the map lies outside one sub-compartment";
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(Dots(world), left);

    // A point file: one point where a line has a vertex, one of its own; both have dots.
    const tsinglepoint on = {left.begin()->first, left.begin()->second};
    const tsinglepoint own = {on.x + 1.5f, on.y + 2.5f};
    test::TempDir files;
    const std::string name = files.Folder() + "points.txt";
    {
        std::ofstream out(name);
        char row[100];
        std::snprintf(row, sizeof row, "1 %.9g %.9g\n2 %.9g %.9g\n", on.y, on.x, own.y, own.x);
        out << row;
    }
    form->OpenFilesHook = [&](const QString&, bool) { return QStringList{QString::fromStdString(name)}; };
    QAction* points = Item(QStringLiteral("Точки (*.txt)"));
    ASSERT_NE(points, nullptr);
    points->trigger();
    ASSERT_TRUE(WaitIdle());
    std::set<std::pair<float, float>> expected = left;
    expected.insert({own.x, own.y});
    EXPECT_EQ(Dots(world), expected);
}

} // namespace
} // namespace qm
