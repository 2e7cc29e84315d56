// Building sub-compartment contours on the demo through the map window, offscreen, checked
// against the map file's text: "Авто" inside a sub-compartment whose new line does not reach
// its boundary is refused (the area would count twice), and so is a new contour in one half
// of a sub-compartment cut by a line until the sub-compartment is built again in the other
// half, after which the compartment keeps its area (the saved map's rings and the
// inventory table read by python); an attempt given up (Esc at the number, "начало", the
// last line dropped) leaves the lines as they were; line ends put down near the boundary
// land on it by the point method shown in the status bar, so that "Регенерация" › "Авто"
// builds the half; and a click on the last point again before the right click that ends a
// line adds nothing.
#include "app/commands.h"
#include "app/editops.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/textutil.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afilecollection.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/app/editfixture.h"
#include "tests/app/forms/editdemo.h"
#include "tests/app/forms/maprings.h"
#include "tests/support/peers.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

class ContourDemo : public test::EditDemo {
protected:
    void SetUp() override {
        EditDemo::SetUp();
        if (HasFatalFailure()) return;
        answers.podNumber = "99";
        SetMapDialogs(&answers);
        pod = MiddlePodShownLarge();
        ASSERT_NE(pod, nullptr);
        // Where the level line through its middle meets its boundary west and east.
        const float cy = (pod->Bounds.Top + pod->Bounds.Bottom) / 2;
        westCrossing = Crossing(cy, true);
        west = westCrossing.at;
        east = Crossing(cy, false).at;
        ASSERT_LT(west.x, east.x);
        ASSERT_GT(Pixels(east.x - west.x), 100);
        north = {(west.x + east.x) / 2, cy + (pod->Bounds.Bottom - pod->Bounds.Top) / 8};
        // Near the northern boundary, nearer to it than to a line through the middle.
        float top = cy;
        for (const tlineref* r = pod->Lines; r; r = r->Next)
            for (int32_t k = r->Line->First; k < r->Line->Last; ++k) {
                const tsinglepoint p = r->Line->Vertex(k), q = r->Line->Vertex(k + 1);
                if ((p.x - north.x) * (q.x - north.x) > 0 || p.x == q.x) continue;
                top = std::max(top, p.y + (q.y - p.y) * (north.x - p.x) / (q.x - p.x));
            }
        nearNorth = {north.x, cy + (top - cy) * 0.8f};
        south = {north.x, cy - (pod->Bounds.Bottom - pod->Bounds.Top) / 8};
        whole = std::fabs(pod->GrossArea);
        podName = pod->Name;
        otdel = pod->Owner;
    }
    // Where the level line at y meets the boundary farthest west (or east), and the
    // boundary's segment there.
    struct tcrossing {
        tsinglepoint at, p, q;
    };
    tcrossing Crossing(float y, bool westmost) {
        tcrossing best{{westmost ? 1e30f : -1e30f, y}, {}, {}};
        for (const tlineref* r = pod->Lines; r; r = r->Next)
            for (int32_t k = r->Line->First; k < r->Line->Last; ++k) {
                const tsinglepoint p = r->Line->Vertex(k), q = r->Line->Vertex(k + 1);
                if ((p.y - y) * (q.y - y) > 0 || p.y == q.y) continue;
                const float x = p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
                if (westmost ? x < best.at.x : x > best.at.x) best = {{x, y}, p, q};
            }
        return best;
    }
    float Pixels(float metres) { return metres * std::fabs(Child().WorldCanvas().ScaleX); }
    // The point n pixels to the east of p.
    tsinglepoint East(tsinglepoint p, float n) { return {p.x + n / std::fabs(Child().WorldCanvas().ScaleX), p.y}; }
    // A new line through the clicks, ended by a right click.
    void DrawLine(const std::vector<tsinglepoint>& points) {
        drawn = EditDemo::DrawLine(points);
        ASSERT_NE(drawn, nullptr);
    }
    tcontour* NewPod() { return PodNamed("99"); }
    tcontour* PodNamed(const std::string& name) {
        tcontour* c = nullptr;
        return Doc().FindPodInOtdel(name, *otdel, c) ? c : nullptr;
    }
    // "Регенерация" on the sub-compartment, "Да" to the question, then "Авто" from the point
    // inside, which also places the number: the sub-compartment is built there anew.
    void Regenerate(tsinglepoint inside) {
        dialogs.answers.push_back(mrYes);
        Script({[this] { form->Action(QStringLiteral("TBconturregen"))->trigger(); }, Click(inside),
                [this] { PodItem("Авто")->trigger(); }, Click(inside), Click(inside)});
        EndCaptureAfter(8000);
        ASSERT_TRUE(WaitFor([&] {
            tcontour* c = PodNamed(podName);
            return c && c != pod && Child().Edit().ContourNumber().empty();
        })) << Status().toStdString();
        ASSERT_TRUE(WaitIdle());
        pod = PodNamed(podName);
    }
    // The distance of a point to the sub-compartment's boundary.
    float ToBoundary(tsinglepoint p) {
        float best = 1e30f;
        for (const tlineref* r = pod->Lines; r; r = r->Next) {
            tsinglepoint foot{};
            int32_t s = 0;
            best = std::min(best, r->Line->NearestPoint(p, foot, s));
        }
        return best;
    }
    std::string MapFile() { return WriteForestMap(Doc()); }
    QString Status() { return form->StatusPanelText(2); }

    edittest::ScriptMapDialogs answers;
    tcontour* pod = nullptr;
    std::string podName; // MIK
    totdel* otdel = nullptr;
    tsinglepoint west{}, east{}, north{}, nearNorth{}, south{};
    tcrossing westCrossing{};
    double whole = 0;
    tline* drawn = nullptr;
};

// "Нов" › "Авто" inside a sub-compartment whose new line stops short of the boundary finds
// the sub-compartment's own lines: no second contour over the same area, a message, the
// reason in the status bar, and the map as it was.
TEST_F(ContourDemo, AutoAroundTheLinesOfASubCompartmentIsRefused) {
    DrawLine({East(west, 8), East(east, -8)});
    EXPECT_GT(ToBoundary(drawn->FirstPoint()), 1.0f);
    const std::string before = MapFile();
    PodItem("Нов")->trigger();
    ASSERT_EQ(Child().Edit().ContourNumber(), "99");
    Script({[this] { PodItem("Авто")->trigger(); }, Click(nearNorth)});
    EndCaptureAfter(6000);
    ASSERT_TRUE(WaitFor([&] { return !dialogs.asked.empty(); })) << Status().toStdString();
    std::string name;
    PodFullName(pod->OtdelNo, pod->Name, name);
    const std::string full = Win1251ToUtf8(name);
    EXPECT_EQ(test::DialogTexts(dialogs).back(),
              "Контурът има същите линии като подотдел " + full +
                  " и не е създаден. Разделящата линия трябва да стига до границата.");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(NewPod(), nullptr);
    EXPECT_TRUE(Status().contains(QString::fromStdString("линиите са тези на подотдел " + full)))
        << Status().toStdString();
    EXPECT_TRUE(MapFile() == before) << "the map file differs";
}

// The rings of two sub-compartments of a compartment in a saved map file and their rows in
// the project's MTpo.DBF, read by python: for each of a and b the number of contours, the
// area of its rings by the shoelace sum over the file's vertices, the line numbers it
// shares with the other, and AREA and XA of its row; then the compartment's XA sum.
// Names are given as hex: MIK bytes as the map file holds them, then Windows-1251 bytes.
const std::string PodRingsScript =
    R"(import sys, dbfread
mapfile, table, otdel = sys.argv[1:4]
a, b = (bytes.fromhex(x).decode('latin-1') for x in sys.argv[4:6])
rowname = {a: bytes.fromhex(sys.argv[6]).decode('cp1251'), b: bytes.fromhex(sys.argv[7]).decode('cp1251')}
)" + std::string(test::MapRingsPython) +
    R"(rows = [r for r in dbfread.DBF(table, encoding='cp1251') if r['OTDEL'].strip() == otdel]
def row(name):
    return next(((r['AREA'], r['XA']) for r in rows if r['POD'].strip() == rowname[name]), (-1, -1))
for me, other in ((a, b), (b, a)):
    rings = pods.get((otdel, me), [])
    mine = {abs(r) for refs in rings for r in refs}
    theirs = {abs(r) for refs in pods.get((otdel, other), []) for r in refs}
    print(len(rings), sum(area(r) for r in rings), len(mine & theirs), *row(me))
print(sum(r['XA'] or 0 for r in rows))
)";

struct tpodrings {
    int parts = 0;
    double area = 0; // of its rings in the map file
    int sharedLines = 0;
    double rowArea = 0, rowXa = 0; // its row of MTpo
};

// A new line across the sub-compartment, then "Нов" › "Авто" in its northern half: the new
// contour would lie over ground the sub-compartment covers and is refused, naming it and what
// to do; the line drawn before stays undoable. Built again in the southern half
// ("Регенерация"), the sub-compartment leaves room for the new one; saved, the two rings
// split its area and the compartment's XA sum stays.
TEST_F(ContourDemo, AHalfOverASubCompartmentIsRefusedUntilTheOtherHalfIsBuiltAgain) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const fs::path folder = fs::path(Doc().FileName).parent_path();
    { std::ofstream(dir.path / "rings.py") << PodRingsScript; }
    const auto hex = test::HexBytes;
    const std::string otdelNo = TrimSpaces(Win1251ToUtf8(OemToAnsiStr(otdel->Number)));
    auto read = [&](std::vector<tpodrings>& pods, double& xaSum) {
        std::istringstream out(test::RunCapture("/usr/bin/python3 " + (dir.path / "rings.py").string() + " " +
                                                Doc().FileName + " " + (folder / "MTpo.DBF").string() + " " + otdelNo +
                                                " " + hex(TrimSpaces(podName)) + " " + hex("99") + " " +
                                                hex(TrimSpaces(OemToAnsiStr(podName))) + " " + hex("99")));
        pods.assign(2, {});
        for (tpodrings& p : pods)
            out >> p.parts >> p.area >> p.sharedLines >> p.rowArea >> p.rowXa;
        out >> xaSum;
        return bool(out);
    };
    std::vector<tpodrings> rings;
    double xaBefore = 0;
    ASSERT_TRUE(read(rings, xaBefore));
    ASSERT_EQ(rings[0].parts, 1);
    EXPECT_NEAR(rings[0].area, whole, 2.0);
    const double podXaBefore = rings[0].rowXa;

    const std::string untouched = MapFile();
    DrawLine({East(west, -12), East(east, 12)});
    const std::string withLine = MapFile();
    PodItem("Нов")->trigger();
    ASSERT_EQ(Child().Edit().ContourNumber(), "99");
    Script({[this] { PodItem("Авто")->trigger(); }, Click(north)});
    EndCaptureAfter(6000);
    ASSERT_TRUE(WaitFor([&] { return !dialogs.asked.empty(); })) << Status().toStdString();
    ASSERT_TRUE(WaitIdle());
    std::string name;
    PodFullName(otdel->Number, podName, name);
    const std::string full = Win1251ToUtf8(name);
    const std::string said = test::DialogTexts(dialogs).back();
    EXPECT_EQ(said.rfind("Контурът покрива ", 0), 0u) << said;
    EXPECT_NE(said.find(" кв.м от подотдел " + full +
                        " и не е създаден: тази площ би се броила два пъти. Постройте първо " + full +
                        " наново без нея (бутон „Регенерация“ на лентата „Контур“, после посочете " + full +
                        "), след това създайте контура."),
              std::string::npos)
        << said;
    // The button named is the contour tool bar's that rebuilds a sub-compartment (the one
    // Regenerate presses below), not the menu item of that name, which generates from picked
    // lines.
    QAction* named = nullptr;
    for (QAction* item : form->ToolBar(QStringLiteral("conturtool"))->actions())
        if (item->text() == QStringLiteral("Регенерация")) named = item;
    EXPECT_EQ(named, form->Action(QStringLiteral("TBconturregen")));
    EXPECT_EQ(ItemsOfCommand(75), std::vector<std::string_view>{"TBconturregen"});
    // The bar is "Контур" where the user shows it: "Инструменти" › "Контур".
    ASSERT_NE(form->Action(QStringLiteral("tools.conturtool")), nullptr);
    EXPECT_EQ(form->Action(QStringLiteral("tools.conturtool"))->text(), QStringLiteral("Контур"));
    EXPECT_EQ(NewPod(), nullptr);
    EXPECT_TRUE(Status().contains(QString::fromStdString("контурът покрива част от подотдел " + full)))
        << Status().toStdString();
    EXPECT_TRUE(MapFile() == withLine) << "the refused contour changed the map";
    // The line drawn before is still there for Undo and Redo.
    QAction* undo = form->Action(QStringLiteral("EditUndo1"));
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(MapFile() == untouched) << "Undo left the line";
    form->Action(QStringLiteral("editredo1"))->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(MapFile() == withLine) << "Redo did not bring the line back";

    Regenerate(south);
    ASSERT_NE(pod, nullptr);
    const double half = std::fabs(pod->GrossArea);
    EXPECT_LT(half, whole * 0.9);
    PodItem("Нов")->trigger();
    Script({[this] { PodItem("Авто")->trigger(); }, Click(north), Click(north)});
    EndCaptureAfter(6000);
    ASSERT_TRUE(WaitFor([&] { return NewPod() != nullptr && Child().Edit().ContourNumber().empty(); }))
        << Status().toStdString();
    ASSERT_TRUE(WaitIdle());
    form->Action(QStringLiteral("Запис на файл"))->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Doc().Saved, 1);

    double xaAfter = 0;
    ASSERT_TRUE(read(rings, xaAfter));
    for (const tpodrings& p : rings) {
        EXPECT_EQ(p.parts, 1);
        EXPECT_GE(p.sharedLines, 1); // the new line between them
        EXPECT_NEAR(p.rowArea, p.area, 2.0);
        EXPECT_NEAR(p.rowXa, p.area / 10000, 0.05 + 1e-9);
    }
    EXPECT_NEAR(rings[0].area, half, 2.0);
    EXPECT_NEAR(rings[0].area + rings[1].area, whole, 2.0);
    // The compartment gains nothing but the rounding of two rows for one.
    EXPECT_NEAR(xaAfter, xaBefore - podXaBefore + whole / 10000, 0.1 + 1e-9);
}

// A new line across the sub-compartment, beyond its boundary on both sides: building a half
// cuts the boundary and the new line where they cross. Given up, the cuts go again.
struct tgiveup {
    const char* name;
    const char* item; // the contour tool item that gives up; none: "Авто", then Esc at the number
    int picksLeft;
};

void PrintTo(const tgiveup& c, std::ostream* os) {
    *os << c.name;
}

class GivingUp : public ContourDemo, public ::testing::WithParamInterface<tgiveup> {};

TEST_P(GivingUp, LeavesTheLinesAsTheyWere) {
    const tgiveup& c = GetParam();
    DrawLine({East(west, -12), East(east, 12)});
    const std::string before = MapFile();
    PodItem("Нов")->trigger();
    if (!c.item) {
        // The half lies over the sub-compartment: with such overlaps allowed by the setting
        // it gets as far as its number.
        Nom().MinCrossArea = float(whole * 2);
        Script({[this] { PodItem("Авто")->trigger(); }, Click(north),
                [this] { QTest::keyClick(Window(), Qt::Key_Escape); }});
        EndCaptureAfter(6000);
        ASSERT_TRUE(WaitFor([&] { return Status().contains(QStringLiteral("линиите са както преди")); }))
            << Status().toStdString();
    } else {
        // The new line in the middle, then the boundary six pixels along from where they cross.
        const tcrossing& w = westCrossing;
        const float dx = w.q.x - w.p.x, dy = w.q.y - w.p.y, length = std::hypot(dx, dy);
        const float step = std::min(length / 3, 6 / std::fabs(Child().WorldCanvas().ScaleX));
        const bool towardsQ = std::hypot(w.q.x - west.x, w.q.y - west.y) > length / 2;
        const float sign = towardsQ ? 1.0f : -1.0f;
        const tsinglepoint boundary{west.x + sign * dx / length * step, west.y + sign * dy / length * step};
        Script(
            {[this] { form->Setcommand(cmContourAddLine); }, Click({(west.x + east.x) / 2, west.y}), Click(boundary)});
        ASSERT_TRUE(WaitFor([&] { return Child().Edit().PickedCount() == 2; })) << Status().toStdString();
        ASSERT_FALSE(MapFile() == before) << "the picks cut nothing";
        form->Action(QString::fromUtf8(c.item))->trigger();
        ASSERT_TRUE(WaitIdle());
    }
    EXPECT_EQ(NewPod(), nullptr);
    EXPECT_EQ(Child().Edit().PickedCount(), c.picksLeft);
    EXPECT_TRUE(MapFile() == before) << "the map file differs";
}

INSTANTIATE_TEST_SUITE_P(ContourDemo, GivingUp,
                         ::testing::Values(tgiveup{"EscAtTheNumber", nullptr, 0},
                                           tgiveup{"Beginning", "tbconturbegin", 0},
                                           tgiveup{"LastLineDropped", "tbconturox", 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// Line ends put down three pixels inside the boundary: free by the pointer, on the boundary
// line or on its nearest vertex by the point method of the tool bar, which the status bar
// names while the line is drawn. Ends on the boundary let "Авто" build the northern half.
struct tsnap {
    const char* name;
    const char* method; // the tool bar item
    const char* shown;  // what the status bar says of it
    bool lands;
};

void PrintTo(const tsnap& c, std::ostream* os) {
    *os << c.name;
}

class Snapping : public ContourDemo, public ::testing::WithParamInterface<tsnap> {};

TEST_P(Snapping, LineEndsLandOnTheBoundaryByThePointMethod) {
    const tsnap& c = GetParam();
    form->Action(QString::fromUtf8(c.method))->trigger();
    QString shown;
    const std::vector<tsinglepoint> ends = {East(west, 3), East(east, -3)};
    const int lines = Doc().LineCount();
    Script({[this] { form->Setcommand(cmLineNew); }, Click(ends[0]), [&] { shown = Status(); }, Click(ends[1]),
            Click(ends[1], Qt::RightButton), [this] { form->Setcommand(cmNone); }});
    ASSERT_TRUE(WaitFor([&] { return Doc().LineCount() == lines + 1 && Child().Command() == cmNone; }));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("(") + QString::fromUtf8(c.shown) + QStringLiteral(")")))
        << shown.toStdString();
    tline* line = Doc().LineChains[size_t(Nom().CurLineType)].Head;
    for (const tsinglepoint end : {line->FirstPoint(), line->LastPoint()}) {
        if (c.lands)
            EXPECT_LT(ToBoundary(end), 1e-3f);
        else
            EXPECT_GT(Pixels(ToBoundary(end)), 1.0f);
    }
    if (!c.lands) return;
    Regenerate(north);
    ASSERT_NE(pod, nullptr);
    const double half = std::fabs(pod->GrossArea);
    EXPECT_GT(half, whole / 10);
    EXPECT_LT(half, whole * 9 / 10);
    // The trace takes the point inside as clicked, and the tool bar shows what that left.
    EXPECT_TRUE(form->Action(QStringLiteral("TBDopMetCurs"))->isChecked());
}

INSTANTIATE_TEST_SUITE_P(
    ContourDemo, Snapping,
    ::testing::Values(tsnap{"Pointer", "TBDopMetCurs", "без прихващане", false},
                      tsnap{"NearestLine", "tbDopMetLine", "прихващане към най-близката линия", true},
                      tsnap{"NearestPoint", "tbDopMetPoint", "прихващане към най-близката точка", true}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace qm
