#include "core/qt/progressform.h"

#include "core/codepage.h"
#include "core/qt/busyform.h"
#include "tests/support/waituntil.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace qm {
namespace {

// A long operation that reports through its feedback object and stops when asked.
int32_t CountRows(tfeedback& feedback, int32_t rows) {
    feedback.Reset(rows);
    int32_t done = 0;
    for (; done < rows && !feedback.Stopped(); ++done)
        feedback.StepBy(1);
    return done;
}

TEST(ProgressForm, ShowsCaptionAndGaugeAndStopsWhenClosed) {
    Tformprogressbar1 form;
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Четене"));
    EXPECT_TRUE(form.Label1->text().isEmpty());
    EXPECT_TRUE(form.Label2->text().isEmpty());
    form.SetCaption(W1251("Четене на ") + "MAP.A");
    form.SetLines(W1251("Ред"), "2");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Четене на MAP.A"));
    EXPECT_EQ(form.Label1->text(), QString::fromUtf8("Ред"));

    EXPECT_EQ(CountRows(form, 1000), 1000);
    EXPECT_EQ(form.Gauge->maximum(), 1000);
    EXPECT_EQ(form.Gauge->value(), 991); // the last redraw point passed
    EXPECT_EQ(form.GetMax(), 1000);

    form.Reset(1000);
    form.SetPos(5);
    EXPECT_EQ(form.Gauge->value(), 5);
    form.SetPos(8);
    EXPECT_EQ(form.Gauge->value(), 5);
    form.SetPos(11);
    EXPECT_EQ(form.Gauge->value(), 11);

    // Esc or the close button asks the operation to stop; the window stays for its owner.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.Stopped());
    EXPECT_TRUE(form.isVisible());
    form.ClearStop();
    form.close();
    EXPECT_TRUE(form.Stopped());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(CountRows(form, 100), 0);
}

// Counts the paints a widget gets.
class tpaintcounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A quick operation's hundred steps: the gauge holds each value at once, paints a few of
// them, and paints the last one held back once the time is up.
TEST(ProgressForm, PaintsQuickStepsAFewTimesAndTheLastOneLater) {
    Tformprogressbar form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    tpaintcounter counter;
    form.Gauge->installEventFilter(&counter);
    form.Reset(100);
    for (int32_t i = 1; i <= 100; ++i) {
        form.SetPos(i);
        ASSERT_EQ(form.Gauge->value(), i);
    }
    EXPECT_LT(counter.paints, 50);
    // The held value is painted once its time is up, however late the timer comes.
    EXPECT_TRUE(test::WaitUntil([&] { return form.Gauge->updatesEnabled(); }));
    const int before = counter.paints;
    QTest::qWait(60);
    EXPECT_EQ(counter.paints, before); // nothing more to paint
    form.Gauge->removeEventFilter(&counter);
}

TEST(BusyForm, AnimatesWhileEventsAreProcessedAndEndsBeforeTheWindow) {
    auto* relax = new Tfrelax;
    EXPECT_EQ(relax->windowTitle(), QString::fromUtf8("Подготовка на данните за кадастрален регистър"));
    EXPECT_EQ(relax->Label1->text(), QString::fromUtf8("Моля почакайте !!!"));
    relax->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(relax));
    const QRect rect = relax->AnimationRect();
    EXPECT_EQ(rect.width(), 282);
    QPointer<TAnimationThread> animation = TAnimationThread::Create(
        relax->Panel1, rect, relax->Panel1->palette().window().color(), Qt::black, 25, relax->Label2);
    ASSERT_TRUE(test::WaitUntil([&] { return animation->BarPosition() >= 10; }));
    EXPECT_TRUE(relax->Label2->text().startsWith(QString::fromUtf8("Изтекло време: 00:00:")));
    const QImage frame = animation->Picture();
    EXPECT_EQ(frame.size(), rect.size());
    // The bar starts in the light colour where the gradient under it starts dark.
    EXPECT_EQ(frame.pixel(0, 0), QColor(166, 202, 240).rgb());

    animation->Terminate();
    ASSERT_TRUE(test::WaitUntil([&] { return animation.isNull(); }));
    relax->hide();
    delete relax;

    // Freed with its window before being told to stop: nothing is left to draw.
    auto* second = new Tfrelax;
    second->show();
    QPointer<TAnimationThread> orphan =
        TAnimationThread::Create(second->Panel1, second->AnimationRect(), Qt::blue, Qt::black, 1, second->Label2);
    delete second;
    EXPECT_TRUE(orphan.isNull());
    QTest::qWait(20);
}

} // namespace
} // namespace qm
