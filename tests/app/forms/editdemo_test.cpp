// Editing the demo project through the main window, offscreen: a line drawn by clicks and
// undone from the menu, and a contour built from a picked closed line.
#include "app/commands.h"
#include "app/editops.h"
#include "app/mapdialogs.h"
#include "core/undo.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "tests/app/editfixture.h"
#include "tests/app/forms/demoform.h"

#include <QAction>
#include <QTimer>

namespace qm {
namespace {

class EditDemo : public test::DemoFormTest {
protected:
    void TearDown() override {
        SetMapDialogs(nullptr);
        DemoFormTest::TearDown();
    }
    TMDIChild& Child() { return Window()->Child(); }
    tafile& Doc() { return *Child().CurFile(); }
    // A point of the view: fractions of its width and height from its lower left corner.
    tsinglepoint At(double fx, double fy) {
        const tsinglerect v = Child().WorldCanvas().WorldRect;
        const float left = std::min(v.Left, v.Right), bottom = std::min(v.Top, v.Bottom);
        return {float(left + fx * std::fabs(v.Right - v.Left)), float(bottom + fy * std::fabs(v.Bottom - v.Top))};
    }
    // Steps run one after another from the event loop, as a user's clicks would come.
    void Script(std::vector<std::function<void()>> steps) {
        int delay = 0;
        for (auto& step : steps)
            QTimer::singleShot(delay += 80, form.get(), step);
    }
    std::function<void()> Click(tsinglepoint p, Qt::MouseButton button = Qt::LeftButton) {
        return [this, p, button] {
            const tdevicepoint d = Child().WorldCanvas().ToDevice(p.x, p.y);
            QTest::mouseClick(Window(), button, {}, QPoint(d.x, d.y));
        };
    }
    int LineCount(int type) {
        int n = 0;
        for (tline* l = Doc().LineChains[size_t(type)].Head; l; l = l->Next)
            ++n;
        return n;
    }
};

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

TEST_F(EditDemo, AContourIsBuiltFromAPickedClosedLine) {
    edittest::ScriptMapDialogs answers;
    answers.podNumber = "99";
    SetMapDialogs(&answers);
    ASSERT_TRUE(Doc().Otdels && Doc().Otdels->Count() > 0);
    totdel* otdel = Doc().Otdels->At(0);
    Doc().CurOtdel = otdel;
    const tsinglepoint a = At(0.45, 0.45), b = At(0.55, 0.45), c = At(0.55, 0.55), d = At(0.45, 0.55);
    Script({[this] { form->Setcommand(cmLineNew); }, Click(a), Click(b), Click(c), Click(d),
            [this] { QTest::keyClick(Window(), Qt::Key_C); }, [this] { form->Setcommand(cmNone); },
            [this] { form->Setcommand(cmContourAddLine); }, Click({(a.x + b.x) / 2, a.y}),
            Click({(a.x + c.x) / 2, (a.y + c.y) / 2})});
    tcontour* made = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        tcontour* found = nullptr;
        if (Doc().FindPodInOtdel("99", *otdel, found)) made = found;
        return made != nullptr;
    }));
    EXPECT_EQ(made->LineRefCount(), 1);
    EXPECT_GT(made->GrossArea, 0);
    EXPECT_EQ(Doc().Saved, 0);
    EXPECT_TRUE(Child().Edit().ContourNumber().empty());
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
