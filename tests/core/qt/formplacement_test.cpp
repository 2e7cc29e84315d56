/*
 * The first test carries a window's placement through a full round trip: read from a shown window,
 * saved to an in-memory ini, loaded into a second item and applied to another window. It then does
 * the same for table column widths, without the ini. The second test checks the helpers that fill
 * a scale combo box, size its drop-down list and convert a colour.
 */
#include "core/qt/formplacement.h"

#include "core/engine.h"
#include "core/qt/listhelpers.h"
#include "tests/support/enginereset.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(QtFormPlacement, WindowTabAndColumnsRoundTrip) {
    test::EngineReset reset;
    Engine().ScreenWidth = 1600;
    Engine().ScreenHeight = 1200;

    QWidget window;
    auto* pages = new QTabWidget(&window);
    for (int i = 0; i < 3; ++i)
        pages->addTab(new QWidget, QString::number(i));
    window.move(40, 50);
    window.resize(420, 310);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    pages->setCurrentIndex(2);

    twinstatetab item("fSearch");
    QtPlacementForm form(&window);
    QtPlacementPages tabs(pages);
    item.ReadFromForm(form, tabs);
    EXPECT_EQ(item.width, 420);
    EXPECT_EQ(item.height, 310);
    EXPECT_EQ(item.tab, 2);

    MemIniFile ini;
    item.Save(ini);
    // Built with the same name as the saved item, so that Load looks for what Save wrote.
    twinstatetab loaded("fSearch");
    loaded.Load(ini);

    QWidget other;
    auto* otherPages = new QTabWidget(&other);
    for (int i = 0; i < 3; ++i)
        otherPages->addTab(new QWidget, QString::number(i));
    QtPlacementForm otherForm(&other);
    QtPlacementPages otherTabs(otherPages);
    // The target window has not been shown; position, size and tab must take effect on it all the
    // same.
    loaded.ApplyToForm(otherForm, otherTabs);
    EXPECT_EQ(other.pos(), QPoint(40, 50));
    EXPECT_EQ(other.size(), QSize(420, 310));
    EXPECT_EQ(otherPages->currentIndex(), 2);

    QStandardItemModel model(2, 3);
    QTableView table;
    table.setModel(&model);
    table.horizontalHeader()->resizeSection(1, 77);
    twinstategrid grid("fprojcad", 9, 5);
    QtPlacementGrid columns(table.horizontalHeader());
    grid.ReadFromForm(form, &columns, nullptr);
    EXPECT_EQ(grid.widths1[1], 77);
    grid.widths1[2] = 123;
    // A stored width of 0 leaves the column as it is, so applying the grid cannot hide it.
    grid.widths1[0] = 0;
    const int firstWidth = table.horizontalHeader()->sectionSize(0);
    grid.ApplyToForm(otherForm, &columns, nullptr);
    EXPECT_EQ(table.horizontalHeader()->sectionSize(2), 123);
    EXPECT_EQ(table.horizontalHeader()->sectionSize(0), firstWidth);
}

TEST(QtListHelpers, ScaleComboAndDropDownWidth) {
    QComboBox combo;
    const float scales[] = {1, 100, 250};
    FillScaleCombo(&combo, true, scales);
    // Three scales give four entries, because an empty one comes first.
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), QString());
    EXPECT_EQ(combo.itemText(1), QStringLiteral("1:         1"));

    combo.addItem(QStringLiteral("a much longer entry than any scale"));
    FitComboDropDown2(&combo);
    const int tag = combo.property("Tag").toInt();
    // Entry 4 is the long text just added, so the tag is the widest text plus 20 pixels.
    EXPECT_EQ(tag, combo.fontMetrics().horizontalAdvance(combo.itemText(4)) + 20);
    EXPECT_GE(combo.view()->minimumWidth(), tag);
    EXPECT_GE(combo.maxVisibleItems(), 1);
    // Blue is the highest of the three bytes: 0x00 gives blue 0, and the two 0x80 bytes give green
    // and red 128.
    EXPECT_EQ(ColorFromRef(0x008080), QColor(128, 128, 0));
}

} // namespace
} // namespace qm
