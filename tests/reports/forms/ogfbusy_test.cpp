// The busy window of the statistical forms, offscreen: shown with the caption the form
// gives while its table fills, drawn between statements, gone afterwards.
#include "reports/forms/ogfbusy.h"
#include "reports/ogf236.h"

#include "core/codepage.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

namespace qm {
namespace {

QDialog* VisibleDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

TEST(OgfBusyWindow, ShowsWhileTheTableFillsAndGoesAfterwards) {
    InstallOgfBusyWindow(nullptr);
    togfbusy& busy = OgfBusy();
    ASSERT_TRUE(busy.show && busy.tick && busy.hide);
    busy.show(W1251("Подготовка на данните"));
    QDialog* d = VisibleDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle().toStdString(), "Подготовка на данните");
    for (int i = 0; i < 100; ++i)
        busy.tick();
    busy.hide();
    EXPECT_EQ(VisibleDialog(), nullptr);
    // Hiding twice, as a failed fill's clean-up may, does nothing more.
    busy.hide();
    OgfBusy() = {};
}

} // namespace
} // namespace qm
