// Building sub-compartment 14/б of the demo again from the contour tool bar, offscreen, with
// a line drawn across it first: a regeneration given up after picks that cut lines (Esc,
// another command, "Изход" › "Да"), or begun on the neighbouring stand by a stray click and
// given up, leaves the map as it was; and "Нов" with the number б, "Да", builds it again over
// its ground, which "Undo" gives back. Each ends in a saved map whose rings python reads,
// with the rows of MTpo.DBF read by dbfread.
#include "app/commands.h"
#include "app/editops.h"
#include "core/codepage.h"
#include "core/textutil.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/app/editfixture.h"
#include "tests/app/forms/editdemo.h"
#include "tests/app/forms/maprings.h"
#include "tests/support/peers.h"
#include "tests/support/tempdir.h"

#include <QAction>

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

// The sub-compartments of compartment 14 in a saved map file and their rows in MTpo.DBF: for
// each sub-compartment of the file "P", its name (the MIK bytes as hex), its number of rings
// and their area by the shoelace sum over the file's vertices; for each row "R", its name
// (Windows-1251 as hex) and AREA.
const std::string PodAreasScript = R"(import sys, dbfread
mapfile, table = sys.argv[1:3]
)" + std::string(test::MapRingsPython) +
                                   R"(for (number, name), rings in sorted(pods.items()):
    if number == '14':
        print('P', name.encode('latin-1').hex(), len(rings), sum(area(r) for r in rings))
for r in dbfread.DBF(table, encoding='cp1251'):
    if r['OTDEL'].strip() == '14':
        print('R', r['POD'].strip().encode('cp1251').hex(), r['AREA'])
)";

struct tcompartment {
    std::map<std::string, std::pair<int, double>> rings; // name: rings, their area
    std::map<std::string, double> rows;                  // name: AREA
};

// The same sub-compartments with the same number of rings of the same area (to half a square
// metre), and the same rows.
void ExpectSame(const tcompartment& now, const tcompartment& before) {
    ASSERT_EQ(now.rings.size(), before.rings.size());
    for (const auto& [name, was] : before.rings) {
        SCOPED_TRACE(name);
        ASSERT_EQ(now.rings.count(name), 1u) << "the sub-compartment is not in the map";
        EXPECT_EQ(now.rings.at(name).first, was.first);
        EXPECT_NEAR(now.rings.at(name).second, was.second, 0.5);
    }
    EXPECT_EQ(now.rows, before.rows);
}

class RebuildDemo : public test::EditDemo {
protected:
    void SetUp() override {
        EditDemo::SetUp();
        if (HasFatalFailure()) return;
        SetMapDialogs(&answers);
        ASSERT_TRUE(Doc().FindOtdelTrimmed("14", otdel));
        name = AnsiToOemStr(Utf8ToWin1251("б"));
        ASSERT_TRUE(Doc().FindPodInOtdel(name, *otdel, pod));
        // A neighbour in the compartment: another sub-compartment on one of its lines.
        for (tlineref* r = pod->Lines; r && !neighbour; r = r->Next)
            for (tlistnode* n = r->Line->Contours; n && !neighbour; n = n->Next)
                if (n->Element != pod && n->Element->Owner == otdel) neighbour = n->Element;
        ASSERT_NE(neighbour, nullptr);
        Doc().CurOtdel = otdel;
        tsinglerect around = pod->Bounds;
        around.Grow((around.Right - around.Left) / 2, (around.Bottom - around.Top) / 2);
        Child().ZoomToRect(around);
        ASSERT_TRUE(WaitIdle());
        whole = std::fabs(pod->GrossArea);
        { std::ofstream(dir.path / "areas.py") << PodAreasScript; }
        ASSERT_TRUE(Read(Doc().FileName, demo));
        // Each sub-compartment of the compartment has its row.
        ASSERT_EQ(demo.rings.size(), demo.rows.size());
        ASSERT_EQ(demo.rings.count(test::HexBytes(name)), 1u);
        EXPECT_EQ(demo.rings[test::HexBytes(name)].first, 1);
        EXPECT_NEAR(demo.rings[test::HexBytes(name)].second, whole, 1.0);
        EXPECT_NEAR(demo.rows[test::HexBytes(Utf8ToWin1251("б"))], whole, 1.0);

        // A line across it through its number, beyond its boundary on both sides.
        const float margin = 12 / std::fabs(Child().WorldCanvas().ScaleX);
        drawn = DrawLine({{pod->Bounds.Left - margin, pod->LabelY}, {pod->Bounds.Right + margin, pod->LabelY}});
        ASSERT_NE(drawn, nullptr);
        before = MapFile();
    }
    bool Read(const std::string& map, tcompartment& out) {
        const fs::path table = fs::path(map).parent_path() / "MTpo.DBF";
        std::istringstream lines(test::RunCapture("/usr/bin/python3 " + (dir.path / "areas.py").string() + " " + map +
                                                  " " + table.string()));
        out = {};
        std::string kind, key;
        while (lines >> kind >> key) {
            if (kind == "P") {
                auto& [rings, area] = out.rings[key];
                lines >> rings >> area;
            } else {
                lines >> out.rows[key];
            }
        }
        return !out.rings.empty() && !out.rows.empty();
    }
    // The point on the boundary a few pixels along from where the line drawn crosses it.
    tsinglepoint BoundaryNearTheCrossing() {
        for (tlineref* r = pod->Lines; r; r = r->Next) {
            tsinglepoint at{};
            int32_t sa = 0, sb = 0;
            if (!drawn->Intersect(*r->Line, at, sa, sb)) continue;
            const tsinglepoint p = r->Line->Vertex(sb), q = r->Line->Vertex(sb + 1);
            const tsinglepoint far = std::hypot(p.x - at.x, p.y - at.y) > std::hypot(q.x - at.x, q.y - at.y) ? p : q;
            const float length = std::hypot(far.x - at.x, far.y - at.y);
            const float step = std::min(length / 3, 6 / std::fabs(Child().WorldCanvas().ScaleX));
            return {at.x + (far.x - at.x) / length * step, at.y + (far.y - at.y) / length * step};
        }
        ADD_FAILURE() << "the line drawn does not cross the boundary";
        return {};
    }
    // The middle between the number and the boundary below it.
    tsinglepoint South() {
        const float x = pod->LabelX, y = pod->LabelY;
        float below = -1e30f;
        for (const tlineref* r = pod->Lines; r; r = r->Next)
            for (int32_t k = r->Line->First; k < r->Line->Last; ++k) {
                const tsinglepoint p = r->Line->Vertex(k), q = r->Line->Vertex(k + 1);
                if ((p.x - x) * (q.x - x) > 0 || p.x == q.x) continue;
                const float at = p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
                if (at < y) below = std::max(below, at);
            }
        return {x, (y + below) / 2};
    }
    tcontour* PodNamed() {
        tcontour* c = nullptr;
        return Doc().FindPodInOtdel(name, *otdel, c) ? c : nullptr;
    }
    // "Изход", "Да" to saving the map.
    void Exit() {
        dialogs.answers.push_back(mrYes);
        form->Action(QStringLiteral("tbprogramExit"))->trigger();
        ASSERT_TRUE(WaitFor([&] { return form->MapWindows().isEmpty() && !form->isVisible(); }));
    }
    bool AskedToSave() {
        for (const std::string& text : test::DialogTexts(dialogs))
            if (text.starts_with("Желаете ли да запазите промените във файла")) return true;
        return false;
    }
    std::string MapFile() { return WriteForestMap(Doc()); }
    QString Status() { return form->StatusPanelText(2); }

    edittest::ScriptMapDialogs answers;
    totdel* otdel = nullptr;
    tcontour* pod = nullptr;
    tcontour* neighbour = nullptr;
    std::string name; // MIK
    double whole = 0;
    tcompartment demo;
    tline* drawn = nullptr;
    std::string before; // the map with the line drawn
};

enum class tend { Esc, AnotherCommand, Closing };

struct tgivenup {
    const char* name;
    bool neighbour; // the stray click: the neighbour is built again, and nothing picked
    tend end;
};

void PrintTo(const tgivenup& c, std::ostream* os) {
    *os << c.name;
}

class GivenUp : public RebuildDemo, public ::testing::WithParamInterface<tgivenup> {};

TEST_P(GivenUp, LeavesTheSubCompartmentsAsTheyWere) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const tgivenup& c = GetParam();
    tcontour* target = c.neighbour ? neighbour : pod;
    const std::string mapName = Doc().FileName;
    dialogs.answers.push_back(mrYes);
    std::vector<std::function<void()>> steps = {[this] { form->Action(QStringLiteral("TBconturregen"))->trigger(); },
                                                Click({target->LabelX, target->LabelY})};
    if (!c.neighbour) {
        steps.push_back(Click({pod->LabelX, pod->LabelY}));
        steps.push_back(Click(BoundaryNearTheCrossing()));
    }
    Script(steps);
    ASSERT_TRUE(WaitFor([&] {
        return Child().Edit().Regenerating() && Child().Edit().PickedCount() == (c.neighbour ? 0 : 2);
    })) << Status().toStdString();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(test::DialogTexts(dialogs).front(), "Желаете ли да регенерирате " +
                                                      Win1251ToUtf8(OemToAnsiStr(TrimSpaces(otdel->Number))) + "/" +
                                                      Win1251ToUtf8(OemToAnsiStr(TrimSpaces(target->Name))) + "?");
    if (!c.neighbour) {
        ASSERT_NE(MapFile(), before) << "the picks cut nothing";
    }

    if (c.end != tend::Closing) {
        if (c.end == tend::Esc)
            QTest::keyClick(Window(), Qt::Key_Escape);
        else
            form->Action(QStringLiteral("tbconturukaz"))->trigger();
        ASSERT_TRUE(WaitIdle());
        EXPECT_FALSE(Child().Edit().Regenerating());
        EXPECT_TRUE(Status().contains(QStringLiteral("регенерацията е прекратена, подотделът е както преди")))
            << Status().toStdString();
        EXPECT_EQ(PodNamed(), pod);
        tcontour* other = nullptr;
        EXPECT_TRUE(Doc().FindPodInOtdel(neighbour->Name, *otdel, other) && other == neighbour);
        EXPECT_TRUE(MapFile() == before) << "the map differs";
    }
    Exit();
    EXPECT_TRUE(AskedToSave());
    std::ifstream file(mapName, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(file), {}) == before) << "the saved map differs";
    tcompartment saved;
    ASSERT_TRUE(Read(mapName, saved));
    ExpectSame(saved, demo);
}

INSTANTIATE_TEST_SUITE_P(RebuildDemo, GivenUp,
                         ::testing::Values(tgivenup{"Esc", false, tend::Esc},
                                           tgivenup{"AnotherCommand", false, tend::AnotherCommand},
                                           tgivenup{"ClosingTheWindow", false, tend::Closing},
                                           tgivenup{"TheNeighbourThenEsc", true, tend::Esc}),
                         [](const auto& p) { return std::string(p.param.name); });

// "Нов" with the number б: asked whether to build it again, "Да", then "Авто" in the half
// south of the line: built there with no refusal, in place of the old contour. "Undo" gives
// the whole sub-compartment back, and the saved map has it with its area.
TEST_F(RebuildDemo, NewOnItsNumberBuildsItAgainAndUndoGivesTheOldOneBack) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    answers.podNumber = name;
    dialogs.answers.push_back(mrYes);
    PodItem("Нов")->trigger();
    ASSERT_EQ(test::DialogTexts(dialogs).back(),
              "Контур с номер б вече съществува. Желаете ли да го създадете отново?");
    ASSERT_EQ(Child().Edit().ContourNumber(), name);
    const size_t asked = dialogs.asked.size();
    const tsinglepoint south = South();
    Script({[this] { PodItem("Авто")->trigger(); }, Click(south), Click(south)});
    EndCaptureAfter(8000);
    ASSERT_TRUE(WaitFor([&] { return PodNamed() != pod && Child().Edit().ContourNumber().empty(); }))
        << Status().toStdString();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs.asked.size(), asked) << test::DialogTexts(dialogs).back();
    const double half = std::fabs(PodNamed()->GrossArea);
    EXPECT_GT(half, whole / 10);
    EXPECT_LT(half, whole * 0.9);

    QAction* undo = form->Action(QStringLiteral("EditUndo1"));
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(PodNamed(), pod);
    EXPECT_NEAR(std::fabs(pod->GrossArea), whole, 1.0);
    form->Action(QStringLiteral("Запис на файл"))->trigger();
    ASSERT_TRUE(WaitIdle());
    tcompartment saved;
    ASSERT_TRUE(Read(Doc().FileName, saved));
    ExpectSame(saved, demo);
}

} // namespace
} // namespace qm
