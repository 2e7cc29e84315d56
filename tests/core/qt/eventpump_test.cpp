/*
 * With the event pump hook installed, CheckInter runs queued Qt events before it answers, so a
 * stop posted beforehand already makes that call return true.
 */
#include "core/qt/eventpump.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <gtest/gtest.h>

using namespace qm;

TEST(EventPump, AStopHandledInsideCheckInterEndsTheDrawing) {
    trealcanvas canvas(nullptr, {0, 0, 10, 10}, {0, 0, 10, 10});
    canvas.InterHook = EventPumpHook();
    EXPECT_FALSE(canvas.CheckInter());
    int handled = 0;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ++handled;
            canvas.SetInter(true);
        },
        Qt::QueuedConnection);
    EXPECT_TRUE(canvas.CheckInter());
    EXPECT_EQ(handled, 1);
}
