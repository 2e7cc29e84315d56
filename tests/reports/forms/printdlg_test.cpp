// The map print set-up offscreen against a fake printer: the required size by frame style,
// the width and scale rules, the red warning, every field checked before "OK" changes the
// frame, margins kept in map metres, and what "Рамка", "Cancel" and "Генерация" leave in
// the map window's frame.
#include "reports/forms/printdlg.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "map/elements/line.h"
#include "map/elements/text.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/support/enginereset.h"
#include "tests/support/fakeprinter.h"
#include "tests/support/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace qm {
namespace {

// Works the map print set-up dialog against a fake printer and a frame of 5000 by 4000 map metres.
// The dialog edits its own copy, read through Frame(), while the fixture's frame plays the map
// window's and shows what a button has written back. A test either commits a field as if the user
// had left it or leaves the typed text pending, then clicks a button and checks the dialog result,
// both frames, the program's DPI and the messages asked. The DPI is global and has to be put back
// after each test.
class PrintSetup : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
    test::tfakeprinter printer;
    tramka frame;

    PrintSetup() {
        // Set to the same scale as the frame, so one centimetre of paper is 100 map metres in the
        // numbers below, unless a test types another scale.
        Engine().CurrentScale = 10000;
        frame.scale = 10000;
        frame.type = 0;
        frame.box = {1000, 2000, 6000, 6000}; // 50 x 40 cm at 1:10 000
        // The bounds are derived from the type, box and scale, so they are worked out after those
        // are set. Tests that change the type or the box by hand call it again.
        frame.CalcBounds();
    }
    // "OK" and the buttons that write back may change this global DPI, and several checks count on
    // it being 300 at the start.
    ~PrintSetup() override { Nom().BmpPpi = 300; }

    // setText alone does not send editingFinished, so this sends it by hand, as leaving the field
    // would. Tests that want a value typed but not yet committed call setText directly.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->editingFinished();
    }
    static double Num(const QLabel* label) { return label->text().toDouble(); }
    // The warning is recognised by its colour code in the style sheet. The search is
    // case-sensitive, so "ff0000" would not be found.
    static bool Red(const QLabel* label) { return label->styleSheet().contains(QStringLiteral("FF0000")); }
};

TEST_F(PrintSetup, FrameStyleDecidesTheRequiredSize) {
    TprintDlg dialog(nullptr, nullptr, true, frame, printer);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настойка на Принтера"));
    EXPECT_DOUBLE_EQ(Num(dialog.Label10), 50.0);
    EXPECT_DOUBLE_EQ(Num(dialog.Label11), 40.0);
    EXPECT_EQ(dialog.widthEdit->text(), QStringLiteral("50.0"));
    EXPECT_EQ(dialog.LabeledEdit5->text(), QStringLiteral("20.00"));

    dialog.ComboBox2->setCurrentIndex(2);
    // setCurrentIndex does not send activated, which stands for a user's choice, so it is sent by
    // hand.
    emit dialog.ComboBox2->activated(2); // "R1"
    EXPECT_EQ(dialog.Frame().type, 2);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройка на печата - Fake"));
    // 1.5 cm each side; 3 cm title rows north and south plus the height of text type 66.
    const double h66 = Nom().TextTypes[66].ScaledHeight / 10000.0 * 100;
    // 50 cm plus 1.5 cm on both sides. The tolerance leaves room for a label rounded to one
    // decimal.
    EXPECT_NEAR(Num(dialog.Label10), 53.0, 0.051);
    // 40 cm, two sides of 1.5 cm, two title rows of 3 cm and the text height.
    EXPECT_NEAR(Num(dialog.Label11), 40 + 3 + 6 + h66, 0.051);
    EXPECT_EQ(frame.type, 0) << "the style lives in the dialog's copy";

    // Going back to style 0 must give the bare 50 by 40 again: the additions are worked out from
    // the box and do not pile up.
    dialog.ComboBox2->setCurrentIndex(0);
    emit dialog.ComboBox2->activated(0);
    EXPECT_DOUBLE_EQ(Num(dialog.Label10), 50.0);
    EXPECT_DOUBLE_EQ(Num(dialog.Label11), 40.0);
}

TEST_F(PrintSetup, WidthAndLengthMoveTheFarEdgesOnlyWhenPositive) {
    TprintDlg dialog(nullptr, nullptr, true, frame, printer);
    // A width that is not positive is dropped without a message: the edge stays and the field
    // shows the old 50.0 again.
    for (const char* bad : {"0", "-5"}) {
        Type(dialog.widthEdit, QString::fromLatin1(bad));
        EXPECT_FLOAT_EQ(dialog.Frame().box.Right, 6000) << bad;
        EXPECT_EQ(dialog.widthEdit->text(), QStringLiteral("50.0")) << bad;
    }
    // 30 cm at 100 m each is 3000 m, measured from the fixed left edge: 1000 + 3000 = 4000.
    Type(dialog.widthEdit, QStringLiteral("30"));
    EXPECT_FLOAT_EQ(dialog.Frame().box.Left, 1000);
    EXPECT_FLOAT_EQ(dialog.Frame().box.Right, 4000);
    // A comma is read as the decimal sign: 12.5 cm is 1250 m, and 2000 + 1250 = 3250.
    Type(dialog.LenEdit, QStringLiteral("12,5"));
    EXPECT_FLOAT_EQ(dialog.Frame().box.Bottom, 3250);
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(PrintSetup, RequiredSizeRedAgainstASmallPrinter) {
    TprintDlg dialog(nullptr, nullptr, true, frame, printer);
    EXPECT_TRUE(Red(dialog.Label10)); // 50 cm on a 20 cm page
    EXPECT_TRUE(Red(dialog.Label11));
    Type(dialog.widthEdit, QStringLiteral("15"));
    Type(dialog.LenEdit, QStringLiteral("28.7"));
    EXPECT_FALSE(Red(dialog.Label10));
    EXPECT_FALSE(Red(dialog.Label11)) << "equal to the printable length fits";
    // Landscape: the long side becomes the width.
    dialog.RadioButton2->setChecked(true);
    // setChecked does not send clicked, so the signal is sent by hand. It also turns the printer
    // itself, as the next check shows.
    emit dialog.RadioButton2->clicked(true);
    EXPECT_TRUE(printer.landscape);
    EXPECT_EQ(dialog.LabeledEdit5->text(), QStringLiteral("28.70"));
    // The sides have changed places, so the length of 28.7 cm that just fitted now meets the 20 cm
    // side.
    EXPECT_TRUE(Red(dialog.Label11));
}

TEST_F(PrintSetup, OkChecksEveryFieldBeforeChangingTheFrame) {
    const struct {
        // A pointer to member lets each row name the field to spoil; it is applied to the new
        // dialog made for that row.
        QLineEdit* TprintDlg::*edit;
        const char* text;
        const char* message;
    } cases[] = {
        {&TprintDlg::MastabEdit, "0", "Мащабът трябва да е по-голям от 0."},
        {&TprintDlg::MastabEdit, "-100", "Мащабът трябва да е по-голям от 0."},
        {&TprintDlg::MastabEdit, "abc", "Невалидно число в поле \"Мащаб\": \"abc\""},
        {&TprintDlg::XIdentEdit, "1,5x", "Невалидно число в поле \"Поле по X\": \"1,5x\""},
        {&TprintDlg::XmaxEdit, "500", "Xmin трябва да е по-малко от Xmax."},
        {&TprintDlg::LabeledEdit2, "many", "Невалидно число в поле \"DPI\": \"many\""},
    };
    for (const auto& c : cases) {
        // The list grows with each message, so it is emptied for every row to make the count of
        // one meaningful.
        dialogs.asked.clear();
        TprintDlg dialog(nullptr, nullptr, true, frame, printer);
        dialog.xminEdit->setText(QStringLiteral("900")); // a good change that must not land
        // Row 0 of the title list belongs to texts[0], which must still be empty after the
        // refusal.
        dialog.ValueListEditor1->item(0, 1)->setText(QStringLiteral("ново"));
        (dialog.*c.edit)->setText(QString::fromUtf8(c.text));
        dialog.OKButton->click();
        // A result of 0 means that the dialog has not been finished, neither by "OK" nor by
        // "Cancel".
        EXPECT_EQ(dialog.result(), 0) << c.text << ": the dialog stays open";
        ASSERT_EQ(test::DialogTexts(dialogs).size(), 1u) << c.text;
        EXPECT_EQ(test::DialogTexts(dialogs)[0], c.message);
        EXPECT_FLOAT_EQ(frame.box.Left, 1000) << c.text;
        EXPECT_DOUBLE_EQ(frame.scale, 10000) << c.text;
        EXPECT_TRUE(frame.texts[0].empty()) << c.text;
    }
}

TEST_F(PrintSetup, OkWritesTheFrameWithMarginsInMetres) {
    TprintDlg dialog(nullptr, nullptr, true, frame, printer);
    dialog.MastabEdit->setText(QStringLiteral("5000"));
    // The margin is converted with the newly typed scale: 2 cm at 1:5 000 is 100 m, where the old
    // 1:10 000 would have given 200.
    dialog.XIdentEdit->setText(QStringLiteral("2"));
    dialog.YidentEdit->setText(QStringLiteral("1,5"));
    dialog.CheckBox1->setChecked(true);
    dialog.LabeledEdit2->setText(QStringLiteral("10"));
    const QString longTitle = QString(70, QChar(0x0416)); // "Ж" x 70
    // Row 3 belongs to texts[3]. The letter takes one byte in MIK, so the cut at 60 bytes keeps 60
    // whole letters.
    dialog.ValueListEditor1->item(3, 1)->setText(longTitle);
    dialog.OKButton->click();
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_DOUBLE_EQ(frame.scale, 5000);
    EXPECT_FLOAT_EQ(frame.p0x, 100); // 2 cm at 1:5 000
    EXPECT_FLOAT_EQ(frame.p0y, 75);
    EXPECT_EQ(frame.center, 1);
    EXPECT_FLOAT_EQ(frame.widthcm, 100); // 5000 m at 1:5 000
    EXPECT_FLOAT_EQ(frame.heightcm, 80);
    EXPECT_EQ(frame.texts[3], std::string(60, char(0x86))) << "MIK Ж, cut to 60";
    EXPECT_EQ(Nom().BmpPpi, 300) << "DPI 10 is ignored";

    TprintDlg again(nullptr, nullptr, true, frame, printer);
    // The way back: 100 m in the frame at 1:5 000 is shown as 2.0 cm again.
    EXPECT_EQ(again.XIdentEdit->text(), QStringLiteral("2.0"));
    // Too large is ignored just as 10 was, while 200 below is taken. The exact limits are not
    // pinned down by this test.
    again.LabeledEdit2->setText(QStringLiteral("5000"));
    again.OKButton->click();
    EXPECT_EQ(Nom().BmpPpi, 300);
    TprintDlg third(nullptr, nullptr, true, frame, printer);
    third.LabeledEdit2->setText(QStringLiteral("200"));
    third.OKButton->click();
    EXPECT_EQ(Nom().BmpPpi, 200);
}

// "Височина на сечението" and the sheet-name editor are part of the form and carry nothing:
// the editor is never shown, and what either holds neither stops "OK" nor reaches the frame.
TEST_F(PrintSetup, SectionHeightAndSheetNameEditorCarryNothing) {
    TprintDlg dialog(nullptr, nullptr, true, frame, printer);
    bool captioned = false;
    // The caption is looked for by its text among all labels of the dialog.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        captioned |= label->text() == QStringLiteral("Височина на сечението");
    EXPECT_TRUE(captioned);
    EXPECT_TRUE(dialog.LabeledEdit11->text().isEmpty());
    ASSERT_EQ(dialog.ZoneComboBox->count(), 4);
    // The zones offered are 3, 5, 7 and 9.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.ZoneComboBox->itemText(i), QString::number(3 + 2 * i));
    dialog.show();
    // isVisible() is false for every child of a window that is not shown, so without this wait the
    // check on SheetNameGroup would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.LabeledEdit11->isVisible());
    EXPECT_FALSE(dialog.SheetNameGroup->isVisible());

    dialog.LabeledEdit11->setText(QStringLiteral("abc"));
    dialog.ZoneComboBox->setCurrentIndex(3);
    dialog.SheetNameEdit->setText(QStringLiteral("34-А-б"));
    frame.tn = 12;
    // Fills the dialog again from the frame. The new tn of 12 goes in here and comes back through
    // "OK", while the section height keeps its typed text.
    dialog.setr(frame);
    EXPECT_EQ(dialog.LabeledEdit11->text(), QStringLiteral("abc")) << "not filled";
    dialog.OKButton->click();
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(frame.tn, 12);
    // Still 0 although the last zone was chosen in the list.
    EXPECT_EQ(frame.zone, 0);
    EXPECT_FLOAT_EQ(frame.box.Right, 6000);
}

TEST_F(PrintSetup, CancelAfterFrameKeepsTheWrittenBackFrame) {
    {
        TprintDlg dialog(nullptr, nullptr, true, frame, printer);
        Type(dialog.LabeledEdit1, QStringLiteral("7"));
        dialog.CancelButton->click();
        EXPECT_EQ(dialog.result(), mrCancel);
        // The fixture does not set tn, so 5 is the value a new frame starts with.
        EXPECT_EQ(frame.tn, 5);
    }
    TprintDlg dialog(nullptr, nullptr, true, frame, printer);
    Type(dialog.LabeledEdit1, QStringLiteral("7"));
    dialog.FrameButton->click();
    // "Рамка" closes the dialog with its own result code after writing the frame back, so the
    // caller can let the user pick a box and return.
    EXPECT_EQ(dialog.result(), prFrame);
    EXPECT_EQ(frame.tn, 7);
    // The window picks a new box and shows the dialog again.
    frame.box = {0, 0, 1000, 1000};
    // The same dialog object is used again, so it has to be refilled, or it would still show the
    // old box.
    dialog.setr(frame);
    EXPECT_EQ(dialog.XmaxEdit->text(), QStringLiteral("1000"));
    Type(dialog.LabeledEdit1, QStringLiteral("9"));
    dialog.CancelButton->click();
    // "Cancel" drops the 9 typed since the last write-back but does not undo that write-back: 7
    // stays, and the original 5 does not return.
    EXPECT_EQ(frame.tn, 7);
    EXPECT_FLOAT_EQ(frame.box.Right, 1000);
}

// Every button acts on what the dialog shows, typed values that were never left included:
// "Рамка", "Движение" and "Разглеждане" write them back as "OK" does, "Принт в JPG" hands
// them to the export and leaves the window's frame and the program's DPI alone, and
// "Генерация" makes the titles shown. A bad field stops each of them with its message.
TEST_F(PrintSetup, EveryButtonActsOnWhatTheDialogShows) {
    tafile doc(nullptr);
    struct tcase {
        const char* button;
        QPushButton* TprintDlg::*click;
        int result;
        bool writesBack;
    };
    // Result 0 for the JPG button means that the dialog stays open. "Генерация" closes with mrOk,
    // yet the typed box, titles and DPI do not reach the window's frame.
    const tcase cases[] = {
        {"Рамка", &TprintDlg::FrameButton, prFrame, true},           {"Движение", &TprintDlg::MoveButton, prMove, true},
        {"Разглеждане", &TprintDlg::PreviewButton, prPreview, true}, {"Принт в JPG", &TprintDlg::JpegButton, 0, false},
        {"Генерация", &TprintDlg::GenerateButton, mrOk, false},
    };
    for (const tcase& c : cases) {
        for (const bool bad : {false, true}) {
            SCOPED_TRACE(std::string(c.button) + (bad ? " with a bad field" : ""));
            // All shared state is set anew in each pass, because the buttons that write back
            // change the frame and the DPI, and "Генерация" sets the style to 0.
            frame.type = 2;
            frame.box = {1000, 2000, 6000, 6000};
            frame.texts.fill(std::string());
            frame.CalcBounds();
            Nom().BmpPpi = 300;
            dialogs.asked.clear();
            // The answer for the question that "Генерация" asks before it makes anything.
            dialogs.answers = {mrYes};
            int exports = 0;
            tramka exported;
            int32_t exportedPpi = 0;
            TprintDlg::thooks hooks;
            hooks.PrintToJpeg = [&](const tramka& shown, int32_t ppi) {
                ++exports;
                // Copied inside the hook, so the checks after the click do not depend on how long
                // the reference stays valid.
                AssignFrame(exported, shown);
                exportedPpi = ppi;
            };
            TprintDlg dialog(nullptr, &doc, true, frame, printer, hooks);
            // Typed, never left.
            dialog.ValueListEditor1->item(3, 1)->setText(QStringLiteral("ПЛАН"));
            dialog.XmaxEdit->setText(QStringLiteral("4000"));
            dialog.XIdentEdit->setText(QStringLiteral("2"));
            dialog.LabeledEdit2->setText(QStringLiteral("150"));
            if (bad) dialog.YidentEdit->setText(QStringLiteral("две"));
            (dialog.*c.click)->click();
            if (bad) {
                EXPECT_EQ(dialog.result(), 0);
                // A single message also shows that "Генерация" checks the fields before it asks
                // its question, which would have been a second entry.
                ASSERT_EQ(test::DialogTexts(dialogs).size(), 1u);
                EXPECT_EQ(test::DialogTexts(dialogs)[0], "Невалидно число в поле \"Поле по Y\": \"две\"");
                EXPECT_EQ(exports, 0);
                EXPECT_FLOAT_EQ(frame.box.Right, 6000);
                EXPECT_EQ(frame.type, 2);
                EXPECT_EQ(Nom().BmpPpi, 300);
                continue;
            }
            EXPECT_EQ(dialog.result(), c.result);
            // The dialog's copy holds what it shows.
            EXPECT_FLOAT_EQ(dialog.Frame().box.Right, 4000);
            EXPECT_EQ(dialog.Frame().texts[3], Utf8ToMik("ПЛАН"));
            EXPECT_FLOAT_EQ(dialog.Frame().p0x, 200); // 2 cm at 1:10 000
            if (c.writesBack) {
                EXPECT_FLOAT_EQ(frame.box.Right, 4000);
                EXPECT_EQ(frame.texts[3], Utf8ToMik("ПЛАН"));
                EXPECT_FLOAT_EQ(frame.p0x, 200);
                EXPECT_EQ(Nom().BmpPpi, 150);
            } else {
                EXPECT_FLOAT_EQ(frame.box.Right, 6000);
                EXPECT_TRUE(frame.texts[3].empty());
                EXPECT_EQ(Nom().BmpPpi, 300);
            }
            if (c.click == &TprintDlg::JpegButton) {
                ASSERT_EQ(exports, 1);
                EXPECT_FLOAT_EQ(exported.box.Right, 4000);
                EXPECT_EQ(exported.texts[3], Utf8ToMik("ПЛАН"));
                EXPECT_FLOAT_EQ(exported.p0x, 200);
                EXPECT_EQ(exportedPpi, 150);
            }
            if (c.click == &TprintDlg::GenerateButton) {
                bool title = false;
                // Each chain is a linked list, so all of them are walked to the end; the title may
                // be in any one.
                for (const ttext* head : doc.TextChains)
                    for (const ttext* t = head; t; t = t->Next)
                        title = title || t->Text == Utf8ToMik("ПЛАН");
                EXPECT_TRUE(title) << "the title shown becomes a text of the document";
            }
        }
    }
}

TEST_F(PrintSetup, GenerateNoChangesNothingYesMakesElements) {
    tafile doc(nullptr);
    frame.type = 2;
    frame.CalcBounds();
    // Counts the lines of one type by walking that type's chain.
    auto count = [&doc](uint8_t type) {
        int n = 0;
        for (const tline* l = doc.LineChains[type].Head; l; l = l->Next)
            ++n;
        return n;
    };
    {
        TprintDlg dialog(nullptr, &doc, true, frame, printer);
        dialogs.answers = {mrNo};
        dialog.GenerateButton->click();
        // "No" leaves the dialog open, the style in place and the document without lines.
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(frame.type, 2);
        EXPECT_EQ(count(2), 0);
    }
    TprintDlg dialog(nullptr, &doc, true, frame, printer);
    dialogs.answers = {mrYes};
    dialog.GenerateButton->click();
    EXPECT_EQ(dialog.result(), mrOk);
    // Once the frame has become elements of the document its style is set to none, in the window's
    // frame as well as in the list shown.
    EXPECT_EQ(frame.type, 0);
    EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("няма"));
    // The frame comes out as four lines of type 2 and one line of type 3.
    EXPECT_EQ(count(2), 4);
    EXPECT_EQ(count(3), 1);
    EXPECT_EQ(test::DialogTexts(dialogs).back(), "Да генерирам ли рамката ?");
}

} // namespace
} // namespace qm
