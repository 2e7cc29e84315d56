// The main window's palettes on the demo project, offscreen: the sign grid's geometry, the
// number boxes' limits, a click before the palette is built, and the info panel's rows.
#include "app/forms/palettes.h"
#include "app/mapdialogs.h"
#include "db/forest/gs.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "tests/app/forms/demoform.h"
#include "tests/app/inventoryscope.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>

namespace qm {
namespace {

// Checks the palettes through a live demo window rather than in isolation. Each test fetches the
// form's tpalettes child, calls its handlers or emits the grid's signal, then reads the outcome
// from the widgets, the window's current command, or the state behind EditState() and Nom(). That
// state outlives a single call, so the order of steps inside a test matters.
class PaletteTest : public test::DemoFormTest {
protected:
    tpalettes& Palettes() { return *form->findChild<tpalettes*>(); }
};

TEST_F(PaletteTest, AGrid500PixelsWideShows20ColumnsAnd76Rows) {
    TSignGrid* grid = Palettes().Grid;
    ASSERT_NE(grid, nullptr);
    grid->resize(500, 300);
    // With the 24-pixel cells used below, 500 / 24 leaves 20 whole columns. Types 0 to 1510 make
    // 1511 signs, and 1511 / 20 = 75.55 needs 76 rows.
    EXPECT_EQ(grid->ColCount(), 20);
    EXPECT_EQ(grid->RowCount(), 76);
    // x = 461 falls in column 19 (456 to 479) of the first row, so signs count from zero, left to
    // right.
    EXPECT_EQ(grid->SignAt(QPoint(24 * 19 + 5, 5)), 19);
    EXPECT_EQ(form->ToolBar(QStringLiteral("znaktool"))->windowTitle(), QStringLiteral("Условни знаци мащаб 1:10000"));
}

TEST_F(PaletteTest, TheNumberBoxesRefuseTypesPastTheirLimits) {
    tpalettes& p = Palettes();
    struct Case {
        QLineEdit* box;
        bool (tpalettes::*left)();
        const char* tooLarge;
        const char* message;
    };
    const Case cases[] = {
        {p.Edit5, &tpalettes::SignNumberLeft, "1511", "Моля въведете по-малка стойност за тип условен знак."},
        {p.Edit2, &tpalettes::TextNumberLeft, "251", "Моля въведете по-малка стойност за тип текст."},
        {p.Edit3, &tpalettes::LineNumberLeft, "256", "Моля въведете по-малка стойност за тип линия."},
        {p.Edit4, &tpalettes::DrobNumberLeft, "11", "Моля въведете по-малка стойност за тип нд дроб."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tooLarge);
        ASSERT_NE(c.box, nullptr);
        // setText does not emit editingFinished, so the handler is called by hand on the next
        // line.
        c.box->setText(QString::fromUtf8(c.tooLarge));
        EXPECT_FALSE((p.*c.left)());
        EXPECT_EQ(test::DialogTexts(dialogs).back(), c.message);
    }
    // The largest accepted type, one below the refused 1511. The combo box index equals the type
    // number.
    p.Edit5->setText(QStringLiteral("1510"));
    EXPECT_TRUE(p.SignNumberLeft());
    EXPECT_EQ(EditState().CurUzType, 1510);
    EXPECT_EQ(p.ComboBox4->currentIndex(), 1510);
    p.Edit3->setText(QStringLiteral("7"));
    EXPECT_TRUE(p.LineNumberLeft());
    EXPECT_EQ(Nom().CurLineType, 7);
}

TEST_F(PaletteTest, AGridClickBeforeThePaletteIsBuiltStartsNoCommand) {
    tpalettes& p = Palettes();
    p.PaletteReady = false;
    emit p.Grid->Chosen(5);
    // Lets pending events run first, so a command started late would still be caught.
    WaitIdle();
    EXPECT_EQ(Window()->Child().Command(), 0);
    p.PaletteReady = true;
    emit p.Grid->Chosen(5);
    ASSERT_TRUE(WaitFor([&] { return Window()->Child().Command() == 20; }));
    EXPECT_EQ(EditState().CurUzType, 5);
    Window()->Child().SetCommand(0);
}

TEST_F(PaletteTest, TheInfoPanelOfASubCompartmentShows21Rows) {
    TMDIChild& child = Window()->Child();
    tafile& doc = *child.CurFile();
    ASSERT_TRUE(doc.Otdels && doc.Otdels->Count() > 0);
    totdel* otdel = doc.Otdels->At(0);
    ASSERT_NE(otdel->Pods, nullptr);
    doc.CurOtdel = otdel;
    doc.CurPod = otdel->Pods;
    child.HighlightContour(otdel->Pods);
    const test::InventoryScope inventory(dir.Folder() + "data/demo/", doc.Gs ? doc.Gs->code : "");
    tpalettes& p = Palettes();
    p.fillinfovalues(0);
    EXPECT_EQ(p.Values->rowCount(), 21);
    EXPECT_EQ(p.Button1->text(), QStringLiteral("Редакция на подотдел"));
    // With CurOtdel still set, clearing CurPod alone switches the panel to the compartment's
    // shorter list.
    doc.CurPod = nullptr;
    p.fillinfovalues(0);
    EXPECT_EQ(p.Values->rowCount(), 7);
    EXPECT_EQ(p.Button1->text(), QStringLiteral("Редакция на отдел"));
}

} // namespace
} // namespace qm
