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
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace qm::test {

class EditDemo : public test::DemoFormTest {
protected:
    void TearDown() override {
        SetMapDialogs(nullptr);
        DemoFormTest::TearDown();
    }
    TMDIChild& Child() { return Window()->Child(); }
    // An item of "Обекти" › "Подотдели".
    QAction* PodItem(const char* caption) {
        for (QAction* item : form->Menu(QStringLiteral("Обекти"))->actions())
            if (item->text() == QStringLiteral("Подотдели") && item->menu())
                for (QAction* sub : item->menu()->actions())
                    if (sub->text() == QString::fromUtf8(caption)) return sub;
        return nullptr;
    }
    tafile& Doc() { return *Child().CurFile(); }
    // A point of the view: fractions of its width and height from its lower left corner.
    tsinglepoint At(double fx, double fy) {
        const tsinglerect v = Child().WorldCanvas().WorldRect;
        const float left = std::min(v.Left, v.Right), bottom = std::min(v.Top, v.Bottom);
        return {float(left + fx * std::fabs(v.Right - v.Left)), float(bottom + fy * std::fabs(v.Bottom - v.Top))};
    }
    // Steps run one after another from the event loop, as a user's would: each once the
    // window is ready for the user, that is when nothing it was given waits to run, no
    // drawing is pending, and it either waits for a point or runs no command at all. A step
    // therefore never comes before the one before it has been taken, however slow the machine.
    void Script(std::vector<std::function<void()>> steps) {
        const int run = ++scriptRun_;
        auto left = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
        auto starting = std::make_shared<bool>(false);
        auto* user = new QTimer(form.get());
        QObject::connect(user, &QTimer::timeout, form.get(), [this, run, left, starting, user] {
            if (run != scriptRun_ || left->empty()) {
                user->stop();
                user->deleteLater();
                return;
            }
            if (*starting || !ReadyForUser()) return;
            auto step = std::make_shared<std::function<void()>>(std::move(left->front()));
            left->pop_front();
            if (left->empty()) {
                scriptEnded_ = run;
                scriptEnd_.start();
            }
            // The step runs from a timer of its own: one that waits for a point keeps this
            // timer free to go on inside its loop.
            *starting = true;
            QTimer::singleShot(0, form.get(), [step, starting] {
                *starting = false;
                (*step)();
            });
        });
        user->start(10);
    }
    bool ReadyForUser() {
        TMapWindow* w = Window();
        if (!w) return true;
        return !w->Keeps() && !w->RedrawPending() && (w->Child().WaitingForPoint() || w->EntryDepth() == 0);
    }
    // A capture still waiting ms after the last step of the script (a step that failed to
    // come, or was taken by another command) is ended, so that a failing test fails instead
    // of waiting for a point for ever. A later script takes the place of this one.
    void EndCaptureAfter(int ms) {
        const int run = scriptRun_;
        auto* guard = new QTimer(form.get());
        QObject::connect(guard, &QTimer::timeout, form.get(), [this, run, ms, guard] {
            if (run != scriptRun_) {
                guard->stop();
                guard->deleteLater();
                return;
            }
            if (scriptEnded_ != run || scriptEnd_.elapsed() < ms) return;
            guard->stop();
            guard->deleteLater();
            if (Window() && Child().WaitingForPoint()) form->Setcommand(cmNone);
        });
        guard->start(20);
    }
    std::function<void()> Click(tsinglepoint p, Qt::MouseButton button = Qt::LeftButton) {
        return [this, p, button] {
            const tdevicepoint d = Child().WorldCanvas().ToDevice(p.x, p.y);
            QTest::mouseClick(Window(), button, {}, QPoint(d.x, d.y));
        };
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
    // A new line of the current type through the clicks, ended by a right click: the line;
    // none when it did not come.
    tline* DrawLine(const std::vector<tsinglepoint>& points) {
        const int lines = Doc().LineCount();
        std::vector<std::function<void()>> steps = {[this] { form->Setcommand(cmLineNew); }};
        for (const tsinglepoint& p : points)
            steps.push_back(Click(p));
        steps.push_back(Click(points.back(), Qt::RightButton));
        steps.push_back([this] { form->Setcommand(cmNone); });
        Script(steps);
        if (!WaitFor([&] { return Doc().LineCount() == lines + 1 && Child().Command() == cmNone; })) return nullptr;
        return Doc().LineChains[size_t(Nom().CurLineType)].Head;
    }
    int LineCount(int type) {
        int n = 0;
        for (tline* l = Doc().LineChains[size_t(type)].Head; l; l = l->Next)
            ++n;
        return n;
    }

private:
    int scriptRun_ = 0;   // the script started last; an earlier one stops
    int scriptEnded_ = 0; // the last script whose steps have all run
    QElapsedTimer scriptEnd_;
};

} // namespace qm::test
