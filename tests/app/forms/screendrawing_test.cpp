// What the map window draws on the screen of the demo besides the documents: the map frame,
// the UTM grid, the lines picked for a contour in their colour after every drawing, the
// hints over contours, and the panning strips at the edges; and the picture of the demo
// against its reference image.
#include "app/commands.h"
#include "app/editops.h"
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/forms/printmap.h"
#include "app/mapdialogs.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/ramka.h"
#include "tests/app/editfixture.h"
#include "tests/app/forms/editdemo.h"
#include "tests/support/peers.h"
#include "tests/support/referenceimage.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace qm {
namespace {

class ScreenDrawing : public test::EditDemo {
protected:
    static QColor Colour(uint32_t bgr) {
        return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    }
    static int Count(const QImage& image, const QColor& colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour) ++n;
        return n;
    }
};

TEST_F(ScreenDrawing, TheFrameAndTheUtmGridAreDrawnAndTheirSwitchesTakeThemAway) {
    tramka& frame = WindowFrame(*Window());
    const uint8_t style = frame.type;
    ASSERT_NE(style, 0);
    const QImage withFrame = Redrawn();
    frame.type = 0;
    const QImage withoutFrame = Redrawn();
    frame.type = style;
    EXPECT_NE(withFrame, withoutFrame);

    // The grid of the demo's system 9 at 4000 m: red rows and columns with their names.
    Nom().PlotIsekNet = false;
    const QImage plain = Redrawn();
    Nom().PlotIsekNet = true;
    const QImage grid = Redrawn();
    Nom().PlotIsekNet = false;
    EXPECT_NE(plain, grid);
}

TEST_F(ScreenDrawing, PickedLinesKeepTheirColourAfterARedraw) {
    edittest::ScriptMapDialogs answers;
    answers.podNumber = "98";
    SetMapDialogs(&answers);
    Doc().CurOtdel = Doc().Otdels->At(0);
    tline* line = Doc().LineChains[2].Head;
    ASSERT_NE(line, nullptr);
    const tsinglepoint a = line->Vertex(line->First), b = line->Vertex(line->First + 1);
    const float mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    form->Setcommand(cmContourAddLine);
    ASSERT_TRUE(WaitFor([&] { return Child().Command() == cmContourAddLine; }));
    const tdevicepoint d = Child().WorldCanvas().ToDevice(mx, my);
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(d.x, d.y));
    ASSERT_TRUE(WaitFor([&] { return Child().Edit().PickedCount() == 1; }));
    form->Setcommand(cmNone);
    ASSERT_TRUE(WaitIdle());
    const QImage picture = Redrawn();
    const QColor red = Colour(Nom().RedColor);
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx)
            found = picture.pixelColor(d.x + dx, d.y + dy) == red;
    EXPECT_TRUE(found);
    Child().Edit().DropAllPickedLines();
}

TEST_F(ScreenDrawing, AHintNamesTheContourNearThePointerOnly) {
    Engine().ShowHintPara = true;
    tcontour* pod = Doc().Otdels->At(0)->Pods;
    ASSERT_NE(pod, nullptr);
    const tdevicepoint label = Child().WorldCanvas().ToDevice(pod->LabelX, pod->LabelY);
    QTest::mouseMove(Window(), QPoint(label.x + 2, label.y + 1));
    ASSERT_TRUE(WaitFor([&] { return !Window()->HintText().isEmpty(); }, 3000));
    std::string name;
    pod->GetName(name);
    const QString hint = Window()->HintText();
    EXPECT_TRUE(hint.startsWith(QString::fromStdString(Win1251ToUtf8(name)))) << hint.toStdString();
    EXPECT_GE(hint.count(QLatin1Char('\n')), 1);
    // Far from every label: no hint.
    Child().MouseMove(1, 1);
    QTest::mouseMove(Window(), QPoint(3, Window()->height() / 2));
    EXPECT_TRUE(WaitFor([&] { return Window()->HintText().isEmpty(); }, 3000));
    // Switched off: none.
    Engine().ShowHintPara = false;
    QTest::mouseMove(Window(), QPoint(label.x + 1, label.y));
    QTest::qWait(50);
    EXPECT_TRUE(Window()->HintText().isEmpty());
}

TEST_F(ScreenDrawing, TheEdgeStripsPanHalfTheView) {
    const tsinglerect before = Child().WorldCanvas().WorldRect;
    QWidget* top = Window()->findChild<QWidget*>(QStringLiteral("panstrip2"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->height(), 20);
    QTest::mouseClick(top, Qt::LeftButton, {}, top->rect().center());
    ASSERT_TRUE(WaitIdle());
    const tsinglerect after = Child().WorldCanvas().WorldRect;
    const float height = std::fabs(before.Bottom - before.Top);
    EXPECT_NEAR(std::fabs(after.Top - before.Top), height / 2, height / 100);
    EXPECT_FLOAT_EQ(after.Left, before.Left);
}

// The demo as the window shows it at 480 x 320 pixels with the UTM grid switched on and a
// hint over a sub-compartment: the frame around the map, the red grid with its sheet names,
// the strips at the edges and the hint, against the reference picture.
// A canvas without a surface that counts the polygons filled on it.
class tfillcount : public trealcanvas {
public:
    explicit tfillcount(const tsinglerect& world) : trealcanvas(nullptr, {0, 0, 1000, 1000}, world) {}
    int Filled = 0;
    void FillPolygon(tbrushstyle, std::span<const tsinglepoint>, uint32_t, const tbrushbitmap*) override { ++Filled; }
};

// Python's reading of a dBASE table: "code name" of every live row of a nomenclature, or
// the count of live rows of the sub-compartments whose column is not 0.
std::string PythonDbf(const std::string& table, const std::string& what) {
    return test::RunCapture(
        "/usr/bin/python3 -c '"
        "import struct,sys\n"
        "b=open(sys.argv[1],\"rb\").read()\n"
        "n,hl,rl=struct.unpack_from(\"<IHH\",b,4)\n"
        "f={};o=32;p=1\n"
        "while b[o]!=13:\n"
        "  f[b[o:o+11].split(b\"\\0\")[0].decode()]=(p,b[o+16]);p+=b[o+16];o+=32\n"
        "rows=[b[hl+i*rl:hl+(i+1)*rl] for i in range(n)]\n"
        "rows=[r for r in rows if r[:1]!=b\"*\"]\n"
        "v=lambda r,c:r[f[c][0]:f[c][0]+f[c][1]].decode(\"cp1251\").strip()\n"
        "w=sys.argv[2]\n"
        "if w.startswith(\"count:\"): print(sum(1 for r in rows if v(r,w[6:]) not in (\"\",\"0\")))\n"
        "else:\n"
        "  for r in rows: print(v(r,w), v(r,\"NAME\"))' " +
        table + " " + what);
}

// The standard maps "вид гори" and "вид подотдел" take their classes from the program
// folder's nomenclatures and colour every sub-compartment of the demo that has a kind.
TEST_F(ScreenDrawing, TheForestAndSubCompartmentKindMapsColourTheDemo) {
    QM_NEED_TOOL(std::system("/usr/bin/python3 -c '' 2>/dev/null") == 0, "python3");
    const std::string folder = Engine().ProgramFolder;
    const std::string po = folder + "data/demo/MTpo.DBF";
    struct Case {
        int32_t number;
        const char* table;
        const char* column;
    };
    const QImage plain = Redrawn();
    for (const Case& c : {Case{1, "NVG.DBF", "VG"}, Case{3, "NVP.DBF", "VP"}}) {
        SCOPED_TRACE(c.column);
        tordinalmap* map = nullptr;
        for (int32_t i = 0; i < LesoMaps().Count(); ++i)
            if (LesoMaps().Map(i)->Number == c.number) map = LesoMaps().Map(i);
        ASSERT_NE(map, nullptr);
        std::istringstream rows(PythonDbf(folder + c.table, c.column));
        int named = 0;
        for (std::string line; std::getline(rows, line); ++named) {
            const size_t blank = line.find(' ');
            const int code = std::stoi(line.substr(0, blank));
            ASSERT_LT(code, map->ClassCount()) << line;
            EXPECT_EQ(Win1251ToUtf8(map->Classes[size_t(code)]->Name), line.substr(blank + 1));
        }
        EXPECT_GE(named, 5) << "the nomenclature was read";

        map->Active = true;
        tfillcount canvas(Doc().Bounds);
        bool stop = false;
        DrawOrdinalMaps(LesoMaps(), stop, canvas, Doc());
        EXPECT_EQ(std::to_string(canvas.Filled) + "\n", PythonDbf(po, std::string("count:") + c.column));
        EXPECT_NE(Redrawn(), plain) << "the window shows the map";
        map->Active = false;
    }
}

TEST_F(ScreenDrawing, TheDemoWithItsFrameGridAndAHintMatchesItsReferencePicture) {
    auto* sub = qobject_cast<QMdiSubWindow*>(Window()->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showNormal();
    const QSize frame = sub->size() - Window()->size();
    sub->resize(QSize(480, 320) + frame);
    ASSERT_TRUE(WaitFor([&] { return Window()->size() == QSize(480, 320); }));
    ASSERT_TRUE(WaitIdle());
    Nom().PlotIsekNet = true;
    Engine().ShowHintPara = true;
    Child().ZoomToRect(Doc().Bounds);
    (void)Redrawn();
    Child().ZoomByFactor(1.3);
    (void)Redrawn();

    tcontour* pod = Doc().Otdels->At(0)->Pods;
    ASSERT_NE(pod, nullptr);
    const tdevicepoint label = Child().WorldCanvas().ToDevice(pod->LabelX, pod->LabelY);
    QTest::mouseMove(Window(), QPoint(label.x + 2, label.y + 1));
    ASSERT_TRUE(WaitFor([&] { return !Window()->HintText().isEmpty(); }, 3000));
    QImage shown = Window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The hint is a window of its own: it is laid over the picture where it stands.
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
    ASSERT_NE(tip, nullptr);
    {
        QPainter p(&shown);
        p.drawPixmap(Window()->mapFromGlobal(tip->pos()), tip->grab());
    }
    Nom().PlotIsekNet = false;
    test::ExpectMatchesReferenceImage(shown, "app/demoscreen.png");
}

} // namespace
} // namespace qm
