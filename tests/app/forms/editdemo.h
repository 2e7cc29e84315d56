// The main window on the demo project, offscreen, with what the editing tests drive it by:
// points of the view, clicks that come from the event loop one after another as a user's
// would, a full drawing awaited and the lines of a type counted.
#pragma once

#include "app/commands.h"
#include "app/mapdialogs.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/forest/afilecollection.h"
#include "tests/app/forms/demoform.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace qm::test {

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
    // A capture still waiting after ms (a step that failed to come) is ended, so that a
    // failing test fails instead of waiting for a point for ever.
    void EndCaptureAfter(int ms) {
        QTimer::singleShot(ms, form.get(), [this] {
            if (Window() && Child().WaitingForPoint()) form->Setcommand(cmNone);
        });
    }
    std::function<void()> Click(tsinglepoint p, Qt::MouseButton button = Qt::LeftButton) {
        return [this, p, button] {
            const tdevicepoint d = Child().WorldCanvas().ToDevice(p.x, p.y);
            QTest::mouseClick(Window(), button, {}, QPoint(d.x, d.y));
        };
    }
    // An item of the menu Обекти › Подотдели.
    QAction* PodItem(const char* caption) {
        for (QAction* item : form->Menu(QStringLiteral("Обекти"))->actions())
            if (item->text() == QStringLiteral("Подотдели") && item->menu())
                for (QAction* sub : item->menu()->actions())
                    if (sub->text() == QString::fromUtf8(caption)) return sub;
        return nullptr;
    }
    // The sub-compartment in the middle of the view, shown large with its compartment the
    // current one; none when the middle is in no sub-compartment.
    tcontour* MiddlePodShownLarge() {
        const tsinglepoint middle = At(0.5, 0.5);
        tafile* found = nullptr;
        if (!Child().Files().PodAt(Child().WorldCanvas(), found, middle.x, middle.y)) return nullptr;
        tcontour* pod = found->CurPod;
        if (!pod || !pod->Owner) return nullptr;
        Doc().CurOtdel = pod->Owner;
        tsinglerect around = pod->Bounds;
        around.Grow((around.Right - around.Left) / 2, (around.Bottom - around.Top) / 2);
        Child().ZoomToRect(around);
        return WaitIdle() ? pod : nullptr;
    }
    // A full drawing, awaited; the picture it left.
    QImage Redrawn() {
        const int before = Window()->CompletedDrawings();
        Child().Redraw();
        EXPECT_TRUE(WaitFor([&] { return Window()->CompletedDrawings() > before && !Window()->RedrawPending(); }));
        return Window()->Picture().copy();
    }
    int LineCount(int type) {
        int n = 0;
        for (tline* l = Doc().LineChains[size_t(type)].Head; l; l = l->Next)
            ++n;
        return n;
    }
};

} // namespace qm::test
