// Building sub-compartment contours on the demo through the map window, offscreen, checked
// against the map file's text: "Авто" inside a sub-compartment whose new line does not reach
// its boundary is refused (the area would count twice); an attempt given up (Esc at the
// number, "начало", the last line dropped) leaves the lines as they were; line ends put
// down near the boundary land on it by the point method shown in the status bar, so that
// "Авто" builds the half; and a click on the last point again before the right click that
// ends a line adds nothing.
#include "app/commands.h"
#include "app/editops.h"
#include "app/settings.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afilecollection.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/app/editfixture.h"
#include "tests/app/forms/editdemo.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace qm {
namespace {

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
        whole = std::fabs(pod->GrossArea);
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
    QAction* PodItem(const char* caption) {
        for (QAction* item : form->Menu(QStringLiteral("Обекти"))->actions())
            if (item->text() == QStringLiteral("Подотдели") && item->menu())
                for (QAction* sub : item->menu()->actions())
                    if (sub->text() == QString::fromUtf8(caption)) return sub;
        return nullptr;
    }
    // A new line through the clicks, ended by a right click.
    void DrawLine(const std::vector<tsinglepoint>& points) {
        const int lines = Doc().LineCount();
        std::vector<std::function<void()>> steps = {[this] { form->Setcommand(cmLineNew); }};
        for (const tsinglepoint& p : points)
            steps.push_back(Click(p));
        steps.push_back(Click(points.back(), Qt::RightButton));
        steps.push_back([this] { form->Setcommand(cmNone); });
        Script(steps);
        ASSERT_TRUE(WaitFor([&] { return Doc().LineCount() == lines + 1 && Child().Command() == cmNone; }));
        drawn = Doc().LineChains[size_t(Nom().CurLineType)].Head;
    }
    tcontour* NewPod() {
        tcontour* c = nullptr;
        return Doc().FindPodInOtdel("99", *pod->Owner, c) ? c : nullptr;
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
    tsinglepoint west{}, east{}, north{}, nearNorth{};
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
    PodItem("Нов")->trigger();
    Script({[this] { PodItem("Авто")->trigger(); }, Click(north), Click(north)});
    EndCaptureAfter(6000);
    ASSERT_TRUE(WaitFor([&] { return NewPod() != nullptr; })) << Status().toStdString();
    const double half = std::fabs(NewPod()->GrossArea);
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
