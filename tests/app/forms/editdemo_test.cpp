// Editing the demo project through the main window, offscreen: a line drawn by clicks and
// undone from the menu, and a contour built from a picked closed line.
#include "app/commands.h"
#include "app/editops.h"
#include "app/mapdialogs.h"
#include "core/undo.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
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

} // namespace
} // namespace qm
