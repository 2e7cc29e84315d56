// Editing the demo project through the main window, offscreen: a line drawn by clicks and
// undone from the menu, a contour built from a picked closed line, the contour tool window
// at the start of a contour, a refused close during a new line, a sub-compartment number
// moved over a filled sub-compartment, and a sub-compartment split in two halves built by
// picking and by "Авто".
#include "app/commands.h"
#include "app/editops.h"
#include "app/mapdialogs.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/undo.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/podlinks.h"
#include "map/elements/text.h"
#include "map/forest/afilecollection.h"
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/app/editfixture.h"
#include "tests/app/forms/editdemo.h"

#include <QAction>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {
namespace {

using test::EditDemo;

TEST_F(EditDemo, ALineDrawnByClicksIsUndoneFromTheMenu) {
    const int type = Nom().CurLineType;
    const int before = LineCount(type);
    Script({[this] { form->Setcommand(cmLineNew); }, Click(At(0.3, 0.3)), Click(At(0.4, 0.35)), Click(At(0.5, 0.3)),
            Click(At(0.5, 0.3), Qt::RightButton), [this] { form->Setcommand(cmNone); }});
    ASSERT_TRUE(WaitFor([&] { return LineCount(type) == before + 1 && Child().Command() == cmNone; }));
    EXPECT_EQ(Doc().LineChains[size_t(type)].Head->PointCount(), 3);
    form->Action(QStringLiteral("EditUndo1"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return LineCount(type) == before; }));
}

// A line ended by a right click on its last point keeps the points given: a click on the
// last point again (a pixel off, as a hand gives it) adds no second, sub-pixel line or
// segment, nor does a double click after the right click.
TEST_F(EditDemo, ARightClickOnTheLastPointEndsTheLineWithNothingMore) {
    const int type = Nom().CurLineType;
    const float pixel = 1 / std::fabs(Child().WorldCanvas().ScaleX);
    const tsinglepoint a = At(0.3, 0.3), b = At(0.45, 0.35), c = At(0.6, 0.3);
    const tsinglepoint bOff{b.x + pixel, b.y}, cOff{c.x + pixel, c.y + pixel};
    struct tcase {
        const char* name;
        std::vector<std::function<void()>> clicks;
    };
    const tcase cases[] = {
        {"the last point clicked again, then the right click",
         {Click(a), Click(b), Click(bOff), Click(bOff, Qt::RightButton)}},
        {"a double click after the right click",
         {Click(a), Click(b), Click(b, Qt::RightButton), Click(c), Click(cOff), Click(cOff, Qt::RightButton)}},
    };
    for (const tcase& k : cases) {
        SCOPED_TRACE(k.name);
        const int before = LineCount(type);
        std::vector<std::function<void()>> steps = {[this] { form->Setcommand(cmLineNew); }};
        steps.insert(steps.end(), k.clicks.begin(), k.clicks.end());
        bool ended = false;
        steps.push_back([this, &ended] {
            form->Setcommand(cmNone);
            ended = true;
        });
        Script(steps);
        ASSERT_TRUE(WaitFor([&] { return ended && !Child().WaitingForPoint(); }));
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(LineCount(type), before + 1);
        const tline* line = Doc().LineChains[size_t(type)].Head;
        ASSERT_EQ(line->PointCount(), 2);
        EXPECT_NEAR(line->LastPoint().x, b.x, pixel);
        EXPECT_NEAR(line->LastPoint().y, b.y, pixel);
    }
}

// A closed line drawn inside a sub-compartment and picked once makes a contour of that one
// line: an island, cut out of the sub-compartment around it, which loses its area.
TEST_F(EditDemo, AContourIsBuiltFromAPickedClosedLine) {
    edittest::ScriptMapDialogs answers;
    answers.podNumber = "99";
    SetMapDialogs(&answers);
    tcontour* around = MiddlePodShownLarge();
    ASSERT_NE(around, nullptr);
    totdel* otdel = around->Owner;
    Doc().CurOtdel = otdel;
    // A square a tenth of the sub-compartment across, at the first place of a grid over it
    // where the square and its edges' middles lie inside.
    const tsinglerect box = around->Bounds;
    const float half = std::min(box.Right - box.Left, box.Bottom - box.Top) / 20;
    tsinglepoint m{};
    bool inside = false;
    for (int i = 1; i < 10 && !inside; ++i)
        for (int j = 1; j < 10 && !inside; ++j) {
            m = {box.Left + (box.Right - box.Left) * float(i) / 10, box.Top + (box.Bottom - box.Top) * float(j) / 10};
            inside = true;
            for (float dx : {-half, 0.0f, half})
                for (float dy : {-half, 0.0f, half})
                    inside = inside && ContourLocatePoint(around, m.x + dx, m.y + dy) == 0;
        }
    ASSERT_TRUE(inside);
    const tsinglepoint a{m.x - half, m.y - half}, b{m.x + half, m.y - half}, c{m.x + half, m.y + half},
        d{m.x - half, m.y + half};
    Script({[this] { form->Setcommand(cmLineNew); }, Click(a), Click(b), Click(c), Click(d),
            [this] { QTest::keyClick(Window(), Qt::Key_C); }, [this] { form->Setcommand(cmNone); },
            [this] { form->Setcommand(cmContourAddLine); }, Click({(a.x + b.x) / 2, a.y}), Click(m)});
    tcontour* made = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        tcontour* found = nullptr;
        if (Doc().FindPodInOtdel("99", *otdel, found)) made = found;
        return made != nullptr;
    })) << ::testing::PrintToString(test::DialogTexts(dialogs));
    EXPECT_EQ(made->LineRefCount(), 1);
    EXPECT_GT(made->GrossArea, 0);
    EXPECT_EQ(Doc().Saved, 0);
    EXPECT_TRUE(Child().Edit().ContourNumber().empty());
    ASSERT_NE(made->CutLink, nullptr);
    EXPECT_EQ(made->CutLink->OtdelNo, around->OtdelNo);
    EXPECT_EQ(made->CutLink->PodName, around->Name);
    EXPECT_NEAR(around->Area, std::fabs(around->GrossArea) - std::fabs(made->GrossArea), 1.0);
}

// "Обекти" → "Подотдели" → "Нов" starts a contour: the tool window "Контур", which holds
// "Авто" and "Генерация", comes up captioned with the new contour's name.
TEST_F(EditDemo, StartingAContourShowsTheContourToolWindow) {
    edittest::ScriptMapDialogs answers;
    answers.podNumber = "99";
    SetMapDialogs(&answers);
    Doc().CurOtdel = Doc().Otdels->At(0);
    QToolBar* bar = form->ToolBar(QStringLiteral("conturtool"));
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->isVisible());
    QAction* start = nullptr;
    for (QAction* item : form->Menu(QStringLiteral("Обекти"))->actions())
        if (item->text() == QStringLiteral("Подотдели") && item->menu())
            for (QAction* sub : item->menu()->actions())
                if (sub->text() == QStringLiteral("Нов")) start = sub;
    ASSERT_NE(start, nullptr);
    start->trigger();
    ASSERT_TRUE(WaitFor([&] { return bar->isVisible(); }));
    EXPECT_TRUE(bar->windowTitle().endsWith(QStringLiteral("/99"))) << bar->windowTitle().toStdString();
    for (const char* item : {"tbcontur", "tbconturgen"})
        EXPECT_TRUE(bar->actions().contains(form->Action(QString::fromLatin1(item)))) << item;
    EXPECT_EQ(Child().Edit().ContourNumber(), "99");
}

// Closing the window is refused while "Нова линия" waits for a point: the command ends with
// the refusal, which says so, its tool button comes up, and the status bar does not name it
// again when the window is active once more; closing again, as the message says, closes.
TEST_F(EditDemo, ARefusedCloseDuringANewLineEndsTheCommand) {
    QAction* button = form->Action(QStringLiteral("tblinenew"));
    ASSERT_NE(button, nullptr);
    Script({[this] { form->Setcommand(cmLineNew); }, Click(At(0.3, 0.3)),
            [this] { qobject_cast<QMdiSubWindow*>(Window()->parentWidget())->close(); }});
    ASSERT_TRUE(WaitFor([&] { return !dialogs.asked.empty(); }));
    EXPECT_EQ(test::DialogTexts(dialogs).front(),
              "Текущата команда е прекратена. Повторете затварянето, за да затворите.");
    ASSERT_TRUE(WaitFor([&] { return !Child().WaitingForPoint(); }));
    EXPECT_EQ(form->MapWindows().size(), 1);
    EXPECT_EQ(Child().Command(), cmNone);
    EXPECT_FALSE(button->isChecked());
    // The message box gives the window back its activation, which shows the command again.
    QMdiSubWindow* sub = form->mdiArea()->activeSubWindow();
    form->mdiArea()->setActiveSubWindow(nullptr);
    form->mdiArea()->setActiveSubWindow(sub);
    EXPECT_NE(form->StatusPanelText(2), QStringLiteral("Нова Линия"));
    dialogs.asked.clear();
    sub->close();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().empty(); }));
    EXPECT_TRUE(dialogs.asked.empty()) << ::testing::PrintToString(test::DialogTexts(dialogs));
}

// A sub-compartment number moved along its contour (command 76) inside a filled
// sub-compartment leaves no copy of itself at its old place: the picture after the drop is
// the one a full drawing gives.
TEST_F(EditDemo, AMovedContourNumberLeavesNoCopyOverAFilledSubCompartment) {
    // The thematic maps are the program's: none stays active after the test.
    struct tinactive {
        ~tinactive() {
            for (int32_t i = 0; i < LesoMaps().Count(); ++i)
                LesoMaps().Map(i)->Active = false;
        }
    } restore;
    int row = -1;
    for (int32_t i = 0; i < LesoMaps().Count(); ++i) {
        LesoMaps().Map(i)->Active = LesoMaps().Map(i)->Name == W1251("Отдели");
        if (LesoMaps().Map(i)->Active) row = i;
    }
    ASSERT_GE(row, 0);
    // The contour in the middle of the view, with room to move its number.
    const tsinglepoint middle = At(0.5, 0.5);
    tafile* found = nullptr;
    ASSERT_TRUE(Child().Files().PodAt(Child().WorldCanvas(), found, middle.x, middle.y));
    tcontour* pod = found->CurPod;
    ASSERT_NE(pod, nullptr);
    const tsinglepoint label{float(pod->LabelX), float(pod->LabelY)};
    const QImage before = Redrawn();
    const int drawn = Window()->CompletedDrawings();
    const tdevicepoint from = Child().WorldCanvas().ToDevice(label.x, label.y);
    const QPoint to(from.x + 12, from.y + 6);
    Script({[this] { form->Setcommand(cmContourNumberAlong); }, Click(label),
            [this, to] { QTest::mouseMove(Window(), to); },
            [this, to] { QTest::mouseClick(Window(), Qt::LeftButton, {}, to); }});
    ASSERT_TRUE(WaitFor([&] { return pod->LabelX != label.x || pod->LabelY != label.y; }));
    // What the window shows once the drop is drawn.
    ASSERT_TRUE(WaitFor([&] { return Window()->CompletedDrawings() > drawn && !Window()->RedrawPending(); }));
    const QImage dropped = Window()->Picture().copy();
    EXPECT_NE(dropped, before);
    const QImage again = Redrawn();
    EXPECT_EQ(dropped, again);
}

// A sub-compartment split by a new line whose ends are snapped into the middle of two of its
// boundary lines: it is built again in one half by picking its lines ("Регенерация"), the
// other half by "Авто"; the areas of the halves add up to the sub-compartment's.
TEST_F(EditDemo, TheHalvesOfASplitSubCompartmentAddUpToIt) {
    edittest::ScriptMapDialogs answers;
    SetMapDialogs(&answers);
    tcontour* whole = MiddlePodShownLarge();
    ASSERT_NE(whole, nullptr);
    totdel* otdel = whole->Owner;
    const std::string name = whole->Name;
    const double all = std::fabs(whole->GrossArea);

    // Its ring, each side's vertices in ring order.
    struct tside {
        tline* line;
        std::vector<tsinglepoint> v;
    };
    std::vector<tside> ring;
    for (const tlineref* r = whole->Lines; r; r = r->Next) {
        std::vector<tsinglepoint> v;
        for (int32_t k = r->Line->First; k <= r->Line->Last; ++k)
            v.push_back(r->Line->Vertex(k));
        if (!r->Forward) std::reverse(v.begin(), v.end());
        ring.push_back({r->Line, v});
    }
    const size_t n = ring.size();
    ASSERT_GE(n, 4u);
    auto longest = [](const std::vector<tsinglepoint>& v) {
        size_t best = 0;
        double length = -1;
        for (size_t k = 0; k + 1 < v.size(); ++k)
            if (const double d = std::hypot(v[k + 1].x - v[k].x, v[k + 1].y - v[k].y); d > length) {
                length = d;
                best = k;
            }
        return best;
    };
    auto along = [](tsinglepoint a, tsinglepoint b, double t) {
        return tsinglepoint{float(a.x + (b.x - a.x) * t), float(a.y + (b.y - a.y) * t)};
    };
    auto centre = [](const std::vector<tsinglepoint>& v) {
        double x = 0, y = 0;
        for (const tsinglepoint& p : v) {
            x += p.x;
            y += p.y;
        }
        return tsinglepoint{float(x / double(v.size())), float(y / double(v.size()))};
    };
    // The new line runs between the middles of two long segments of sides that are at least
    // two sides apart either way: the side with the longest segment, and the farthest-reaching
    // of those opposite it.
    auto segment = [&](size_t k) {
        const std::vector<tsinglepoint>& v = ring[k].v;
        const size_t s = longest(v);
        return std::hypot(v[s + 1].x - v[s].x, v[s + 1].y - v[s].y);
    };
    size_t i = 0;
    for (size_t k = 1; k < n; ++k)
        if (segment(k) > segment(i)) i = k;
    size_t j = n;
    for (size_t k = 0; k < n; ++k) {
        const size_t apart = (k + n - i) % n;
        if (apart >= 2 && apart <= n - 2 && (j == n || segment(k) > segment(j))) j = k;
    }
    ASSERT_LT(j, n);
    ASSERT_GT(segment(i), 12);
    ASSERT_GT(segment(j), 12);
    const size_t si = longest(ring[i].v), sj = longest(ring[j].v);
    const tsinglepoint mi = along(ring[i].v[si], ring[i].v[si + 1], 0.5);
    const tsinglepoint mj = along(ring[j].v[sj], ring[j].v[sj + 1], 0.5);
    // Half A: from mi on along the ring to mj; half B: from mj on round to mi.
    std::vector<tsinglepoint> cornersA = {mi}, cornersB = {mj};
    for (size_t k = si + 1; k < ring[i].v.size(); ++k)
        cornersA.push_back(ring[i].v[k]);
    std::vector<tsinglepoint> picksA = {along(mi, mj, 0.5), along(ring[i].v[si], ring[i].v[si + 1], 0.75)};
    for (size_t k = (i + 1) % n; k != j; k = (k + 1) % n) {
        const size_t s = longest(ring[k].v);
        picksA.push_back(along(ring[k].v[s], ring[k].v[s + 1], 0.5));
        cornersA.insert(cornersA.end(), ring[k].v.begin() + 1, ring[k].v.end());
    }
    picksA.push_back(along(ring[j].v[sj], ring[j].v[sj + 1], 0.25));
    for (size_t k = 1; k <= sj; ++k)
        cornersA.push_back(ring[j].v[k]);
    cornersA.push_back(mj);
    for (size_t k = sj + 1; k < ring[j].v.size(); ++k)
        cornersB.push_back(ring[j].v[k]);
    for (size_t k = (j + 1) % n; k != i; k = (k + 1) % n)
        cornersB.insert(cornersB.end(), ring[k].v.begin() + 1, ring[k].v.end());
    for (size_t k = 1; k <= si; ++k)
        cornersB.push_back(ring[i].v[k]);
    cornersB.push_back(mi);
    const tsinglepoint insideA = centre(cornersA), insideB = centre(cornersB);

    // The new line, its ends snapped onto the sides ("Линия" as the point method).
    Nom().CurLineType = ring[i].line->Type;
    std::vector<std::function<void()>> steps = {[] { Shell().PointMethod = pcNearLine; },
                                                [this] { form->Setcommand(cmLineNew); },
                                                Click(mi),
                                                Click(mj),
                                                Click(mj, Qt::RightButton),
                                                [this] { form->Setcommand(cmNone); },
                                                [] { Shell().PointMethod = pcCursor; },
                                                [this] { form->Action(QStringLiteral("TBconturregen"))->trigger(); },
                                                Click(insideA)};
    dialogs.answers = {mrYes};
    // Half A by its picked lines, then its number where the user points.
    for (const tsinglepoint& p : picksA)
        steps.push_back(Click(p));
    steps.push_back(Click(insideA));
    steps.push_back([this] { form->Setcommand(cmNone); });
    Script(steps);
    auto pod = [&](const std::string& number) {
        tcontour* c = nullptr;
        return Doc().FindPodInOtdel(number, *otdel, c) ? c : nullptr;
    };
    ASSERT_TRUE(WaitFor([&] { return pod(name) != nullptr && pod(name) != whole; }))
        << ::testing::PrintToString(test::DialogTexts(dialogs));
    ASSERT_TRUE(WaitIdle());

    // Half B by "Авто" from a point inside it.
    answers.podNumber = "902";
    QAction* automatic = form->Action(QStringLiteral("tbcontur"));
    ASSERT_TRUE(automatic && automatic->isEnabled());
    Script({[automatic] { automatic->trigger(); }, Click(insideB), Click(insideB)});
    ASSERT_TRUE(WaitFor([&] { return pod("902") != nullptr; }));

    const double a = std::fabs(pod(name)->GrossArea), b = std::fabs(pod("902")->GrossArea);
    EXPECT_GT(a, all / 10);
    EXPECT_GT(b, all / 10);
    EXPECT_NEAR(a + b, all, all * 1e-4) << a << " + " << b;
}

// The text dialog answers once with a string and records where it proposed the text.
class TextAnswers : public edittest::ScriptMapDialogs {
public:
    bool EditText(ttext& text, double refX, double refY, bool) override {
        proposed.push_back({float(text.X), float(text.Y)});
        if (strings.empty()) return false;
        text.Text = strings.front();
        strings.erase(strings.begin());
        return true;
    }
    std::vector<std::string> strings;
    std::vector<tsinglepoint> proposed;
};

TEST_F(EditDemo, ANewTextLandsWhereClickedAndComesBackWithRedo) {
    TextAnswers answers;
    answers.strings = {"NOVTEXT"};
    SetMapDialogs(&answers);
    auto find = [this]() -> ttext* {
        for (ttext* head : Doc().TextChains)
            for (ttext* t = head; t; t = t->Next)
                if (t->Text == "NOVTEXT") return t;
        return nullptr;
    };
    // The pointer rests on the map before the command is chosen; the text is placed at
    // another point, reached by one move and a click, as a user does.
    const tsinglepoint rest = At(0.3, 0.6), target = At(0.7, 0.4);
    const float pixel = 1 / Child().WorldCanvas().ScaleX;
    Script({[this, rest] {
                const tdevicepoint d = Child().WorldCanvas().ToDevice(rest.x, rest.y);
                QTest::mouseMove(Window(), QPoint(d.x, d.y));
            },
            [this] { form->Setcommand(cmTextNew); }, Click(target)});
    ASSERT_TRUE(WaitFor([&] { return find() != nullptr && answers.proposed.size() >= 2; }));
    ttext* text = find();
    EXPECT_NEAR(text->X, target.x, 2 * pixel);
    EXPECT_NEAR(text->Y, target.y, 2 * pixel);
    // The dialog proposes the pointer's point, then the point just clicked, never the
    // map's reference point.
    EXPECT_NEAR(answers.proposed[0].x, rest.x, 2 * pixel);
    EXPECT_NEAR(answers.proposed[0].y, rest.y, 2 * pixel);
    EXPECT_NEAR(answers.proposed[1].x, target.x, 2 * pixel);
    EXPECT_NEAR(answers.proposed[1].y, target.y, 2 * pixel);

    QAction* undo = form->Action(QStringLiteral("EditUndo1"));
    QAction* redo = form->Action(QStringLiteral("editredo1"));
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(find(), nullptr);
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(find(), nullptr);
    EXPECT_NEAR(find()->X, target.x, 2 * pixel);
    EXPECT_TRUE(undo->isEnabled());
}

} // namespace
} // namespace qm
