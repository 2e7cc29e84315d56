// The engine's windows offscreen: the status window's line and its "Отказ", and the page
// view keeping to the pages the report has.
#include "platform/report/forms/pageview.h"
#include "platform/report/forms/statusform.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

// Page returns whether to go on, so the caller learns of a cancel at its next page. The click is
// delivered directly, without an event loop running.
TEST(ReportWindows, TheStatusWindowCountsPagesUntilCancelled) {
    treportstatusform status;
    status.show();
    EXPECT_EQ(status.windowTitle(), "Статус");
    EXPECT_EQ(status.CancelButton()->text(), "Отказ");
    EXPECT_TRUE(status.Page(3));
    EXPECT_EQ(status.StatusLabel()->text(), "Генериране на  3  страница ");
    QTest::mouseClick(status.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(status.Page(4));
    EXPECT_TRUE(status.Cancelled());
}

TEST(ReportWindows, ThePageViewKeepsToThePagesOfTheReport) {
    tpagestream pages;
    pages.pages.resize(4);
    tpageview view;
    std::vector<int> shown;
    QObject::connect(&view, &tpageview::PageChanged, [&shown](int p) { shown.push_back(p); });
    view.SetStream(&pages);
    for (int page : {3, 9, 0, -5, 4, 4})
        view.ShowPage(page);
    // The leading 1 comes from SetStream. Then 3 is shown, 9 is held to 4, 0 to 1; -5 also gives 1
    // and the second 4 changes nothing, so neither signals again.
    EXPECT_EQ(shown, (std::vector<int>{1, 3, 4, 1, 4}));
    view.SetZoom(5);
    // Zoom has a floor of 10.
    EXPECT_EQ(view.Zoom(), 10);
    view.SetZoom(200);
    const QSize big = view.sizeHint();
    view.SetZoom(100);
    // Pixel sizes are whole numbers, so the ratio is only nearly 2.
    EXPECT_NEAR(double(big.width()) / view.sizeHint().width(), 2.0, 0.01);
    view.ZoomToWidth(QSize(500, 300));
    EXPECT_LE(view.sizeHint().width(), 500);
    view.ZoomToPage(QSize(500, 300));
    EXPECT_LE(view.sizeHint().height(), 300);
}

} // namespace
} // namespace qm
