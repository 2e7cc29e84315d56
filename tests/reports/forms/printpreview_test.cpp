// The map print preview and the plotter-file dialog offscreen: the sheet placed on the
// frame as the print places it, the wheel keeping the point under the mouse, the drawn
// sheet with its frame, and the sheet sizes the plotter dialog recognises.
#include "reports/forms/printdlg.h"
#include "reports/forms/printpreview.h"
#include "reports/forms/printtofile.h"

#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/realcanvas.h"
#include "map/forest/afilecollection.h"
#include "map/sheet/ramka.h"
#include "tests/support/fakeprinter.h"
#include "tests/support/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qm {
namespace {

// Checks the map print preview and the plotter-file dialog on a frame of 1500 by 2000 map metres,
// which is 15 by 20 cm at 1:10 000. The preview places the printer's sheet round the frame in map
// coordinates, read through Page(), and its canvas turns those into pixels for drawing and
// zooming. The plotter dialog keeps its width, length, size list and landscape box in step with
// each other, and its "OK" writes the centring choice into the frame.
class Preview : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
    test::tfakeprinter printer;
    tafilecollection documents{"docs"};
    tramka frame;

    Preview() {
        Engine().CurrentScale = 10000;
        frame.scale = 10000;
        frame.type = 1;
        frame.box = {1000, 2000, 2500, 4000};
        frame.widthcm = 15;
        frame.heightcm = 20;
        frame.p0x = 200; // 2 cm of paper
        frame.p0y = 300;
    }
};

TEST_F(Preview, SheetCentredOrPlacedByTheMargins) {
    {
        // This preview lives in a block of its own, so it is gone before the frame is switched to
        // centring.
        TPrintpreview preview(nullptr, {}, {}, documents, frame, printer);
        // The margins count outwards from the box: the left edge is at 1000 - 200 = 800 and the
        // bottom at 4000 + 300 = 4300. The 20 cm page is 2000 m wide.
        EXPECT_FLOAT_EQ(preview.Page().Left, 1000 - 200);
        EXPECT_FLOAT_EQ(preview.Page().Bottom, 4000 + 300);
        EXPECT_FLOAT_EQ(preview.Page().Right - preview.Page().Left, 2000);
    }
    frame.center = 1;
    TPrintpreview preview(nullptr, {}, {}, documents, frame, printer);
    // With centring on, the margins no longer count: the middle of the sheet is the middle of the
    // box, (1000 + 2500) / 2 = 1750.
    EXPECT_FLOAT_EQ((preview.Page().Left + preview.Page().Right) / 2, 1750);
    EXPECT_FLOAT_EQ((preview.Page().Top + preview.Page().Bottom) / 2, 3000);
    // The view shows the whole sheet with a tenth to spare.
    const tsinglerect& w = preview.Canvas().WorldRect;
    EXPECT_LE(w.Left, preview.Page().Left);
    EXPECT_GE(w.Bottom, preview.Page().Bottom);
}

TEST_F(Preview, WheelKeepsThePointUnderTheMouse) {
    TPrintpreview preview(nullptr, {}, {}, documents, frame, printer);
    preview.resize(640, 480);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    const QPoint pos(200, 150);
    double x0, y0;
    preview.Canvas().ToWorld(pos.x(), pos.y(), x0, y0);
    const double before = preview.Canvas().WorldRect.Right - preview.Canvas().WorldRect.Left;
    for (bool up : {true, true, false}) {
        preview.WheelStep(pos, up);
        double x, y;
        preview.Canvas().ToWorld(pos.x(), pos.y(), x, y);
        // The size of one pixel in map metres at the present zoom. The tolerance is taken anew
        // after each step, because the zoom changes it.
        const double pixel = 1 / preview.Canvas().ScaleX;
        EXPECT_NEAR(x, x0, 1.01 * pixel);
        EXPECT_NEAR(y, y0, 1.01 * pixel);
    }
    // One step changes the width shown by a factor of 1.3. Two steps in and one out leave a single
    // step in, so the width is the first one divided by 1.3.
    EXPECT_NEAR(preview.Canvas().WorldRect.Right - preview.Canvas().WorldRect.Left, before / 1.3, before * 0.01);
    preview.close();
}

TEST_F(Preview, DrawsTheWhiteSheetAndTheFrame) {
    TPrintpreview preview(nullptr, {}, {}, documents, frame, printer);
    preview.resize(640, 480);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    // The picture may be finished some time after the window appears, so the test waits up to five
    // seconds for the first completed drawing before it reads pixels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Completed() > 0; }, 5000));
    const QImage& picture = preview.Picture();
    ASSERT_FALSE(picture.isNull());
    trealcanvas& c = preview.Canvas();
    // The sheet begins at 800 and ends at 4300, the box begins at 1000 and ends at 4000, so this
    // point falls in the margin between them. The 700 of the next point is left of the sheet.
    const tdevicepoint inside = c.ToDevice(900, 4200);  // on the sheet, outside the box
    const tdevicepoint outside = c.ToDevice(700, 3000); // west of the sheet
    const tdevicepoint edge = c.ToDevice(1000, 3000);   // the box's western side
    EXPECT_EQ(picture.pixelColor(inside.x, inside.y), QColor(Qt::white));
    EXPECT_NE(picture.pixelColor(outside.x, outside.y), QColor(Qt::white));
    bool dark = false;
    // The side may land one pixel to either side after rounding, so a dark pixel among three
    // neighbours is enough.
    for (int dx = -1; dx <= 1; ++dx)
        dark |= picture.pixelColor(edge.x + dx, edge.y).lightness() < 60;
    EXPECT_TRUE(dark);
    EXPECT_TRUE(frame.texts[12].empty()) << "a style-1 frame writes no scale texts";
    preview.close();
}

TEST_F(Preview, PlotterSizesPortraitLandscapeAndCustom) {
    TFprinttofile dialog(nullptr, nullptr, frame, 10, 10, "a.plt");
    EXPECT_EQ(dialog.SizeCombo->currentIndex(), 0) << "10 x 10 stays Custom";
    EXPECT_EQ(dialog.WidthEdit->text(), QStringLiteral("10.00"));

    dialog.LandscapeBox->setChecked(true);
    dialog.SizeCombo->setCurrentIndex(2);
    // Sent by hand, since setCurrentIndex does not send it. The landscape box was ticked first, so
    // A4 comes out with its sides swapped.
    emit dialog.SizeCombo->activated(2);
    EXPECT_EQ(dialog.WidthEdit->text(), QStringLiteral("29.70"));
    EXPECT_EQ(dialog.LengthEdit->text(), QStringLiteral("21.00"));

    // Typed back: A4 with Landscape; then portrait A3; then a size of no entry.
    dialog.SizeCombo->setCurrentIndex(0);
    // Both controls are put in a wrong state on purpose: the typed size alone, 29.70 by the 21.00
    // still in the length field, must bring back A4 and the tick.
    dialog.LandscapeBox->setChecked(false);
    dialog.WidthEdit->setText(QStringLiteral("29.70"));
    emit dialog.WidthEdit->editingFinished();
    EXPECT_EQ(dialog.SizeCombo->currentText(), QStringLiteral("A4"));
    EXPECT_TRUE(dialog.LandscapeBox->isChecked());
    dialog.WidthEdit->setText(QStringLiteral("29,7"));
    dialog.LengthEdit->setText(QStringLiteral("42"));
    emit dialog.LengthEdit->editingFinished();
    EXPECT_EQ(dialog.SizeCombo->currentText(), QStringLiteral("A3"));
    EXPECT_FALSE(dialog.LandscapeBox->isChecked());
    dialog.WidthEdit->setText(QStringLiteral("abc")); // keeps 29.7
    dialog.LengthEdit->setText(QStringLiteral("50"));
    emit dialog.LengthEdit->editingFinished();
    EXPECT_EQ(dialog.SizeCombo->currentIndex(), 0);
    // The text that does not read is left in the field while the value keeps the last good width.
    // That is why "OK" below still has something to refuse.
    EXPECT_FLOAT_EQ(dialog.Width, 29.7f);

    // "OK" refuses a size that does not read, then takes the values and the centring.
    dialog.OKButton->click();
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(test::DialogTexts(dialogs).size(), 1u);
    EXPECT_EQ(test::DialogTexts(dialogs)[0], "Невалидна ширина на листа.");
    dialog.WidthEdit->setText(QStringLiteral("42"));
    dialog.CenterBox->setChecked(true);
    dialog.OKButton->click();
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_FLOAT_EQ(dialog.Width, 42);
    EXPECT_FLOAT_EQ(dialog.Length, 50);
    EXPECT_EQ(dialog.FileName, "a.plt");
    // The centring goes straight into the frame the dialog was given, while the size and file name
    // are read from the dialog.
    EXPECT_EQ(frame.center, 1);
}

} // namespace
} // namespace qm
