// The program's windows on the demo project, offscreen: the first paint, zoom, pan and the
// views, a click that stops a long drawing, picking a sub-compartment, and the question
// asked when a changed map closes.
#include "app/commands.h"
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/forms/printmap.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "core/qt/progressform.h"
#include "core/recordingdevice.h"
#include "core/strokefont.h"
#include "db/projects/dbstartup.h"
#include "forest/forms/forestforms.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forest/mapstartup.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/cadmap/cadmap.h"
#include "platform/dbase/dbftable.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>

namespace qm {
namespace {

namespace fs = std::filesystem;

class DemoWindow : public test::DemoFormTest {
protected:
    // The first window: a test that opens more still works in the demo's.
    TMapWindow* Window() const override {
        const QList<TMapWindow*> windows = form->MapWindows();
        return windows.isEmpty() ? nullptr : windows.first();
    }
    TMDIChild& Child() { return Window()->Child(); }
    tafile& Doc() { return *Child().CurFile(); }
    tsinglerect View() { return Child().WorldCanvas().WorldRect; }
    QColor Background() const {
        const uint32_t c = Shell().BackgroundColor;
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }
    // Whether some pixel within two of the world point differs from the background.
    bool DrawnNear(double x, double y) {
        const tdevicepoint p = Child().WorldCanvas().ToDevice(x, y);
        const QImage& picture = Window()->Picture();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint q(p.x + dx, p.y + dy);
                if (picture.rect().contains(q) && picture.pixelColor(q) != Background()) return true;
            }
        return false;
    }
    // Whether some pixel of the window's picture (every fourth in each direction) differs
    // from the background.
    bool PictureHoldsSomething() const {
        const QImage& picture = Window()->Picture();
        for (int py = 0; py < picture.height(); py += 4)
            for (int px = 0; px < picture.width(); px += 4)
                if (picture.pixelColor(px, py) != Background()) return true;
        return false;
    }
    // The middle of the first segment of the first boundary line (type 2) of the map.
    std::pair<double, double> ABoundaryPoint() {
        tline* line = Doc().LineChains[2].Head;
        EXPECT_NE(line, nullptr);
        if (!line) return {0, 0};
        float x1, y1, x2, y2;
        Doc().Points->GetPoint(line->First, x1, y1);
        Doc().Points->GetPoint(line->First + 1, x2, y2);
        return {(x1 + x2) / 2.0, (y1 + y2) / 2.0};
    }
};

TEST_F(DemoWindow, TheStartOpensTheDemoAndItsFirstPaintShowsItsBoundaries) {
    ASSERT_EQ(form->MapWindows().size(), 1);
    EXPECT_GT(Doc().OtdelCount(), 20);
    const auto [x, y] = ABoundaryPoint();
    EXPECT_TRUE(DrawnNear(x, y));
    // A point far outside the map stays background.
    const tsinglerect view = View();
    const float pixel = 1 / Child().WorldCanvas().ScaleX;
    EXPECT_FALSE(DrawnNear(view.Left + 3 * pixel, view.Bottom - 3 * pixel));
    EXPECT_FALSE(Window()->PartialTimerActive());
    EXPECT_EQ(form->RecentFiles().Items().front(), dir.Folder() + "data/demo/MT2025.A");
    // The project register names the demo a working project: editing is allowed.
    EXPECT_EQ(Doc().ProjectFlag, 1);
    EXPECT_TRUE(Shell().EditingAllowed);
    EXPECT_TRUE(form->Action(QStringLiteral("tblinenew"))->isEnabled());
}

// Runs a shell command; its standard output, or nullopt when it failed.
std::optional<std::string> RunTool(const std::string& command) {
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

TEST_F(DemoWindow, AMapOutsideTheRegisterIsEnteredAsANewProject) {
    const bool dbfread = RunTool("/usr/bin/python3 -c 'import dbfread'").has_value();
    QM_NEED_TOOL(dbfread, "python3 with dbfread");
    fs::copy(dir.path / "data" / "demo", dir.path / "data" / "copy", fs::copy_options::recursive);
    const std::string copy = dir.Folder() + "data/copy/MT2025.A";
    form->openfile(QString::fromStdString(copy));
    ASSERT_EQ(form->MapWindows().size(), 2);
    TMDIChild& second = qobject_cast<TMapWindow*>(form->mdiArea()->activeSubWindow()->widget())->Child();
    ASSERT_EQ(second.CurFile()->FileName, copy);
    // A new row: not a working project, so nothing may be edited in it.
    EXPECT_EQ(second.CurFile()->ProjectFlag, 0);
    EXPECT_GT(second.CurFile()->ProjectId, Doc().ProjectId);
    const std::string script = "import dbfread,sys\n"
                               "for r in dbfread.DBF(sys.argv[1],encoding='cp1251'):\n"
                               "  print(r['PROJID'],r['GS'],r['PATH'],r['STATUS'],r['CS'])\n";
    { std::ofstream(dir.path / "read.py") << script; }
    const std::optional<std::string> rows =
        RunTool("/usr/bin/python3 " + (dir.path / "read.py").string() + " " + (dir.path / "projects.dbf").string());
    ASSERT_TRUE(rows);
    EXPECT_NE(rows->find(std::to_string(Doc().ProjectId) + " MT DEMO\\MT2025.A 2"), std::string::npos) << *rows;
    EXPECT_NE(rows->find(std::to_string(second.CurFile()->ProjectId) + " MT COPY\\MT2025.A 0 " +
                         std::to_string(second.CurFile()->CoordSystem)),
              std::string::npos)
        << *rows;
}

// Watches the progress windows of map reads: their captions, and whether a click on the
// map window and a key for it reach the window while one shows.
class treadwatch : public QObject {
public:
    explicit treadwatch(QMainWindow& form) : form_(form) { qApp->installEventFilter(this); }
    ~treadwatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* progress = qobject_cast<Tformprogressbar*>(watched)) {
                captions.push_back(progress->windowTitle().toStdString());
                // As the desktop delivers them: to the main window's native window.
                QTimer::singleShot(0, &form_, [this] {
                    TMapWindow* map = form_.findChildren<TMapWindow*>().last();
                    tried = true;
                    QTest::mouseClick(form_.windowHandle(), Qt::LeftButton, {}, map->mapTo(&form_, QPoint(50, 50)));
                    QTest::keyClick(form_.windowHandle(), Qt::Key_Plus);
                });
            }
        if (qobject_cast<TMapWindow*>(watched) &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
            ++reached;
        return false;
    }
    std::vector<std::string> captions;
    bool tried = false;
    int reached = 0;

private:
    QMainWindow& form_;
};

TEST_F(DemoWindow, AMapIsReadUnderAProgressWindowThatKeepsOtherInputOut) {
    fs::copy(dir.path / "data" / "demo", dir.path / "data" / "copy", fs::copy_options::recursive);
    treadwatch watch(*form);
    form->openfile(QString::fromStdString(dir.Folder() + "data/copy/MT2025.A"));
    ASSERT_EQ(form->MapWindows().size(), 2);
    EXPECT_EQ(watch.captions, std::vector<std::string>{"Четене на MT2025.A"});
    ASSERT_TRUE(WaitFor([&] { return watch.tried && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(watch.reached, 0) << "a click and a key while the map was read";
    EXPECT_TRUE(form->findChildren<Tformprogressbar*>().isEmpty()) << "the progress window goes with the read";
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form.get(); }, 2000))
        << "the main window takes the keys again";
}

// Watches the paints of the map windows: how often a window showed a complete drawing of
// its empty document, and whether one ever counted a drawing of its map (what the first-paint
// marker of the start-up benchmark waits for) before the map was read.
class tpaintwatch : public QObject {
public:
    tpaintwatch() { qApp->installEventFilter(this); }
    ~tpaintwatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<TMapWindow*>(watched);
        if (!window || event->type() != QEvent::Paint) return false;
        if (window->CompletedMapDrawings() > 0 && window->Child().HoldsNoMap()) ++mapBeforeRead;
        if (window->CompletedDrawings() > window->CompletedMapDrawings()) ++emptyShown;
        return false;
    }
    int mapBeforeRead = 0;
    int emptyShown = 0;
};

TEST_F(DemoWindow, OnlyADrawingOfTheReadMapCountsAsTheMaps) {
    tpaintwatch watch;
    // A new window holds an empty document: its drawings complete, none is a map's.
    TMapWindow* empty = form->NewMapWindow();
    ASSERT_TRUE(WaitFor([&] { return empty->CompletedDrawings() >= 1 && !empty->RedrawPending(); }));
    EXPECT_EQ(empty->CompletedMapDrawings(), 0);
    EXPECT_TRUE(empty->Child().HoldsNoMap());

    // A map opened into it: its drawing counts once the map has been read and drawn.
    const std::string demo = Doc().FileName;
    fs::copy(dir.path / "data" / "demo", dir.path / "data" / "copy", fs::copy_options::recursive);
    const std::string copy = dir.Folder() + "data/copy/MT2025.A";
    empty->RunWhenIdle([&] { form->openany(QString::fromStdString(copy)); });
    ASSERT_TRUE(WaitFor([&] { return empty->CompletedMapDrawings() >= 1 && !empty->RedrawPending(); }));
    EXPECT_FALSE(empty->Child().HoldsNoMap());
    EXPECT_EQ(empty->Child().CurFile()->FileName, copy);
    const QImage& picture = empty->Picture();
    bool drawn = false;
    for (int py = 0; py < picture.height() && !drawn; py += 4)
        for (int px = 0; px < picture.width() && !drawn; px += 4)
            drawn = picture.pixelColor(px, py) != Background();
    EXPECT_TRUE(drawn) << "the picture counted as the map's shows it";
    EXPECT_EQ(watch.mapBeforeRead, 0);
    EXPECT_GT(watch.emptyShown, 0) << "the empty window's complete drawing was shown";
    EXPECT_EQ(Doc().FileName, demo);
}

// Whether the map may be edited follows the project register: the project accepted there
// (STATUS 1, written through another handle, as the register form does) is no longer a
// working one at the next menu update, and another program's register that makes it
// working again (STATUS 2, renamed into place) is followed too.
TEST_F(DemoWindow, TheWorkingProjectFollowsTheProjectRegister) {
    ASSERT_EQ(Doc().ProjectFlag, 1);
    test::SetColumnInEveryRow(dir.path / "projects.dbf", "STATUS", 1.0);
    EXPECT_EQ(Doc().ProjectFlag, 1) << "a copy until followed";
    form->UpdateMenuItems();
    EXPECT_EQ(Doc().ProjectFlag, 0);
    EXPECT_FALSE(Shell().EditingAllowed);
    EXPECT_FALSE(form->Action(QStringLiteral("tblinenew"))->isEnabled());

    fs::copy_file(dir.path / "projects.dbf", dir.path / "register.new");
    test::SetColumnInEveryRow(dir.path / "register.new", "STATUS", 2.0);
    fs::rename(dir.path / "register.new", dir.path / "projects.dbf");
    form->UpdateMenuItems();
    EXPECT_EQ(Doc().ProjectFlag, 1);
    EXPECT_TRUE(Shell().EditingAllowed);
    EXPECT_TRUE(form->Action(QStringLiteral("tblinenew"))->isEnabled());
}

TEST_F(DemoWindow, AnUnreadableProjectRegisterStillOpensTheMap) {
    const std::string map = Doc().FileName;
    form->mdiArea()->closeAllSubWindows();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().isEmpty(); }));
    {
        std::ofstream junk(dir.path / "projects.dbf", std::ios::binary | std::ios::trunc);
        junk << "not a table at all";
    }
    dialogs.answers.clear();
    form->openfile(QString::fromStdString(map));
    ASSERT_EQ(form->MapWindows().size(), 1);
    EXPECT_EQ(Doc().FileName, map);
    EXPECT_GT(Doc().OtdelCount(), 20);
    EXPECT_EQ(Doc().ProjectFlag, 0);
    EXPECT_FALSE(Shell().EditingAllowed);
    EXPECT_FALSE(form->Action(QStringLiteral("tblinenew"))->isEnabled());
}

TEST_F(DemoWindow, ZoomPanAndThePreviousAndNextViews) {
    const tsinglerect start = View();
    form->Action(QStringLiteral("doZoomIn"))->trigger();
    ASSERT_TRUE(WaitIdle());
    const tsinglerect zoomed = View();
    EXPECT_NEAR(zoomed.Right - zoomed.Left, (start.Right - start.Left) / 2, 1);
    const auto [x, y] = ABoundaryPoint();
    if (zoomed.Contains(float(x), float(y))) {
        EXPECT_TRUE(DrawnNear(x, y));
    }

    // A drag with the middle button pans the map with the pointer.
    QWidget* w = Window();
    const QPoint from(400, 300), to(500, 340);
    QTest::mousePress(w, Qt::MiddleButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::MiddleButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::MiddleButton, {}, to);
    ASSERT_TRUE(WaitIdle());
    const float perPixel = 1 / Child().WorldCanvas().ScaleX;
    EXPECT_NEAR(View().Left, zoomed.Left - 100 * perPixel, 2 * perPixel);
    EXPECT_EQ(Child().Command(), cmNone);

    form->Action(QStringLiteral("zoomPrevious"))->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_NEAR(View().Left, zoomed.Left, 0.5);
    form->Action(QStringLiteral("zoomPrevious"))->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_NEAR(View().Left, start.Left, 0.5);
    form->Action(QStringLiteral("zoomNext"))->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_NEAR(View().Left, zoomed.Left, 0.5);
}

TEST_F(DemoWindow, TheWholeMapShowsEveryEdgeAndCascadeLeavesUsableWindows) {
    // Both items that show the whole map, in a wide and in a tall window.
    for (const QSize size : {QSize(1400, 700), QSize(700, 900)}) {
        form->resize(size);
        for (const char* item : {"&Цял", "zoomAll"}) {
            SCOPED_TRACE(item);
            Child().ZoomByFactor(0.3);
            ASSERT_TRUE(WaitIdle());
            form->Action(QString::fromUtf8(item))->trigger();
            ASSERT_TRUE(WaitIdle());
            const QImage& picture = Window()->Picture();
            // The map with its frame, which lies outside the map's bounds.
            tsinglerect b = Doc().Bounds;
            tsinglerect frame{};
            ASSERT_TRUE(WindowFrameExtent(*Window(), frame));
            b.Union(frame);
            const tdevicepoint low = Child().WorldCanvas().ToDevice(b.Left, b.Top);
            const tdevicepoint high = Child().WorldCanvas().ToDevice(b.Right, b.Bottom);
            // Every edge lies inside the picture, clear of the strips at the window's edges
            // (20 pixels) with room for a label hanging over the edge.
            EXPECT_GE(low.x, 30);
            EXPECT_GE(high.y, 30);
            EXPECT_LE(high.x, picture.width() - 30);
            EXPECT_LE(low.y, picture.height() - 30);
            // And the map still fills the window in one direction.
            EXPECT_TRUE(high.x - low.x >= picture.width() - 80 || low.y - high.y >= picture.height() - 80);
        }
    }

    form->NewMapWindow();
    form->Action(QStringLiteral("&Cascade"))->trigger();
    QTest::qWait(100);
    const QSize area = form->mdiArea()->viewport()->size();
    for (QMdiSubWindow* sub : form->mdiArea()->subWindowList()) {
        EXPECT_GE(sub->width(), area.width() / 2);
        EXPECT_GE(sub->height(), area.height() / 2);
        EXPECT_LE(sub->geometry().right(), area.width());
    }
    ASSERT_TRUE(WaitIdle());
}

// Calls seen when a press of key reaches target, before target handles it.
class tkeywatch : public QObject {
public:
    tkeywatch(QObject* target, int key, std::function<void()> seen)
        : target_(target), key_(key), seen_(std::move(seen)) {
        target_->installEventFilter(this);
    }
    ~tkeywatch() override { target_->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_) seen_();
        return false;
    }

private:
    QObject* target_;
    int key_;
    std::function<void()> seen_;
};

// Many more lines of five vertices make the demo's drawing last for seconds.
void AddManyLines(tafile& doc) {
    for (int i = 0; i < 250000; ++i) {
        auto* line = new tline(doc.Points.get(), 2);
        line->First = doc.Points->Count();
        const float x = doc.Bounds.Left + float(i % 300) * (doc.Bounds.Right - doc.Bounds.Left) / 300;
        const float y = doc.Bounds.Top + float(i / 300 % 200) * (doc.Bounds.Bottom - doc.Bounds.Top) / 200;
        for (int k = 0; k < 5; ++k)
            doc.Points->AddPoint(x + float(k) * 7, y + float(k % 2) * 9);
        line->Last = doc.Points->Count() - 1;
        line->CalcBounds();
        doc.InsertLine(line, 2);
    }
}

TEST_F(DemoWindow, AClickStopsALongDrawingAndThePartialPictureStays) {
    AddManyLines(Doc());
    const int stoppedBefore = Window()->StoppedDrawings(), completedBefore = Window()->CompletedDrawings();
    // The drawing runs inside the event loop. A timer looks at every turn of it and clicks
    // once a drawing is in progress and has put something on its picture, however fast or
    // slow the machine draws.
    bool paintingAtClick = false, partialShown = false, clicked = false;
    QElapsedTimer sinceClick;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, Window(), [&] {
        if (clicked || !Child().Painting()) return;
        Window()->Refresh(); // what is drawn so far reaches the picture
        if (!PictureHoldsSomething()) return;
        clicked = true;
        paintingAtClick = Child().Painting();
        partialShown = Window()->PartialTimerActive();
        sinceClick.start();
        QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(10, 10));
    });
    watch.start();
    Child().Redraw();
    ASSERT_TRUE(WaitFor([&] {
        return Window()->StoppedDrawings() > stoppedBefore || Window()->CompletedDrawings() > completedBefore;
    }));
    watch.stop();
    ASSERT_TRUE(clicked) << "the drawing ended before it showed anything";
    EXPECT_EQ(Window()->StoppedDrawings(), stoppedBefore + 1);
    EXPECT_EQ(Window()->CompletedDrawings(), completedBefore);
    EXPECT_TRUE(paintingAtClick);
    EXPECT_TRUE(partialShown);
    EXPECT_LT(sinceClick.elapsed(), 1000);
    EXPECT_FALSE(Child().Painting());
    EXPECT_EQ(Child().RunningDrawings(), 0u);
    // The partial picture stays: no new drawing starts by itself.
    QTest::qWait(100);
    EXPECT_FALSE(Window()->RedrawPending());
    EXPECT_TRUE(PictureHoldsSomething());
}

// An Esc posted to the window while a long drawing runs is taken at the drawing's next check
// for input; from there on the drawing ends within the element it is at. What the canvas
// sends after the Esc is recorded (its surface swapped for a recorder when the key arrives):
// at most one line of five vertices.
TEST_F(DemoWindow, APostedEscEndsALongDrawingWithinOneElement) {
    AddManyLines(Doc());
    const int stoppedBefore = Window()->StoppedDrawings(), completedBefore = Window()->CompletedDrawings();
    trealcanvas& canvas = Child().WorldCanvas();
    bool escArrived = false, posted = false;
    tkeywatch watch(Window(), Qt::Key_Escape, [&] { escArrived = Child().Painting(); });
    trecordingdevice after;
    tcanvasdevice* windowDevice = nullptr;
    int checks = 0, checksAfter = 0;
    const std::function<void(trealcanvas&)> pump = canvas.InterHook;
    canvas.InterHook = [&](trealcanvas& c) {
        ++checks;
        if (windowDevice) ++checksAfter;
        // Once the drawing is well under way, the Esc goes into the window's queue.
        if (!posted && checks == 50) {
            posted = true;
            QCoreApplication::postEvent(Window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
        pump(c);
        if (escArrived && !windowDevice) {
            windowDevice = c.Device;
            c.SetDevice(&after);
        }
    };
    Child().Redraw();
    const bool ended = WaitFor(
        [&] { return Window()->StoppedDrawings() > stoppedBefore || Window()->CompletedDrawings() > completedBefore; });
    canvas.InterHook = pump;
    if (windowDevice) canvas.SetDevice(windowDevice);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(posted) << "the drawing ended before its fiftieth check";
    ASSERT_TRUE(escArrived) << "the Esc did not reach the window during the drawing";
    EXPECT_EQ(Window()->StoppedDrawings(), stoppedBefore + 1);
    EXPECT_EQ(Window()->CompletedDrawings(), completedBefore);
    EXPECT_EQ(checksAfter, 0);
    EXPECT_LE(std::count_if(after.Calls.begin(), after.Calls.end(),
                            [](const std::string& call) { return call.starts_with("LineTo"); }),
              5);
    EXPECT_LE(after.Calls.size(), 12u) << ::testing::PrintToString(after.Calls);
    EXPECT_FALSE(Child().Painting());
}

TEST_F(DemoWindow, CommandFourSelectsAndHighlightsASubCompartment) {
    ForestDataSession forest;
    QString opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        }
    });
    closer.start(20);
    form->Setcommand(cmPickPod);
    EXPECT_EQ(form->StatusPanelText(2), QStringLiteral("Указване подотдел"));
    totdel* otdel = Doc().Otdels->At(0);
    tcontour* contour = otdel->Pods;
    ASSERT_NE(contour, nullptr);
    const tdevicepoint p = Child().WorldCanvas().ToDevice(contour->LabelX, contour->LabelY);
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(p.x, p.y));
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(Child().HighlightedContour(), nullptr);
    EXPECT_EQ(Doc().CurPod, Child().HighlightedContour());
    EXPECT_EQ(opened, QStringLiteral("qm::TfPodotdeli")) << "the sub-compartment form opens for it";
    EXPECT_TRUE(form->Action(QStringLiteral("tbconturukaz"))->isChecked());
}

TEST_F(DemoWindow, ThePopUpMenuDeletesTheSelectedElements) {
    auto signs = [this] {
        int n = 0;
        for (tuz* head : Doc().UzChains)
            for (tuz* u = head; u; u = u->Next)
                ++n;
        return n;
    };
    tuz* sign = nullptr;
    for (tuz* head : Doc().UzChains)
        if (head && !sign) sign = head;
    ASSERT_NE(sign, nullptr);
    const int before = signs();
    // Right clicks open the pop-up menu; the test reads the item and chooses it when it may.
    std::vector<bool> enabled;
    QTimer menus;
    QObject::connect(&menus, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Изтриване на избраните")) {
                enabled.push_back(a->isEnabled());
                menu->close();
                if (a->isEnabled()) a->trigger();
            }
    });
    menus.start(20);
    const QPoint at(Window()->width() / 2, Window()->height() / 2);
    QTest::mouseClick(Window(), Qt::RightButton, {}, at);
    ASSERT_TRUE(WaitFor([&] { return enabled.size() == 1; }));
    EXPECT_FALSE(enabled[0]) << "nothing is selected";

    sign->Selected = 1;
    dialogs.answers = {mrYes};
    QTest::mouseClick(Window(), Qt::RightButton, {}, at);
    ASSERT_TRUE(WaitFor([&] { return enabled.size() == 2; }));
    EXPECT_TRUE(enabled[1]);
    ASSERT_TRUE(WaitFor([&] { return signs() == before - 1; }));
    EXPECT_EQ(test::DialogTexts(dialogs),
              std::vector<std::string>{"Сигурни ли сте, че желаете да изтриете избраните елементи?"});
    EXPECT_EQ(Doc().Saved, 0);
    EXPECT_FALSE(Doc().AnySelected());
    ASSERT_TRUE(WaitIdle());
}

TEST_F(DemoWindow, ClosingAChangedMapAsksTheQuestion) {
    Doc().Saved = 0;
    dialogs.answers = {mrCancel};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(test::DialogTexts(dialogs),
              std::vector<std::string>{"Желаете ли да запазите промените във файла " + Doc().FileName + "?"});
    EXPECT_EQ(form->MapWindows().size(), 1);
    dialogs.answers = {mrNo};
    EXPECT_TRUE(form->close());
    const MemIniFile ini = MemIniFile::Open(dir.Folder() + "quillmarsh.ini");
    EXPECT_EQ(ini.ReadInteger("SYSTEM", "MDIChildCount", 0), 1);
    EXPECT_TRUE(fs::exists(dir.path / "toolbars.ini"));
    form.reset();
}

} // namespace
} // namespace qm
