// The editing dialogs offscreen on documents built in code: the choice dialog's size and
// answers, the number dialog's reading, the element dialogs' checks and what they never
// change, the type dialogs' undo groups, and the pickers' lookups, cancel and quick clicks.
#include "app/forms/editwiring.h"
#include "app/forms/elementdialogs.h"
#include "app/forms/pickers.h"
#include "app/forms/smalldialogs.h"
#include "app/forms/typedialogs.h"
#include "core/codepage.h"
#include "core/pointregistry.h"
#include "core/undo.h"
#include "forest/forms/numberdialogs.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "tests/app/editfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace qm::edittest {
namespace {

using test::DialogTexts;

// Drives the editing dialogs and pickers over small documents built in code, then reads back the
// document, the focus or the dialog's answer. A modal exec() holds the test up, so the user's part
// is queued beforehand with QTimer::singleShot and runs inside the dialog's own event loop. Checks
// of reading and storing mostly skip the loop and call Prepare, Apply, Confirm or the "Left"
// methods directly. Questions and messages go through the fixture's answers, which supplies the
// replies and keeps the texts. The pickers get a richer world, with two compartments and a current
// record to lose or restore.
class DialogTest : public EditWorld {};

TEST_F(DialogTest, TheChoiceDialogIsSizedByItsQuestionAndAnswersAndEscapeGivesNone) {
    const QString question = QStringLiteral("В директорията вече има данни");
    // The last argument is the index of the preselected answer, so accepting without a choice must
    // give 2.
    TFgetans dialog(question, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2);
    const QFontMetrics metrics(dialog.font());
    // Three answers and a question of one line take five text rows.
    EXPECT_EQ(dialog.height(), metrics.height() * 5 + 150);
    EXPECT_EQ(dialog.width(), metrics.horizontalAdvance(question) + 100);
    EXPECT_EQ(dialog.Group()->title(), question);
    // A zero timer fires only once an event loop runs, so accept() reaches the dialog inside
    // exec().
    QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    dialog.exec();
    EXPECT_EQ(dialog.Answer(), 2);
    // The preselected answer is 0, so the -1 below shows that Escape differs from taking the first
    // answer.
    TFgetans closed(question, {QStringLiteral("a")}, 0);
    QTimer::singleShot(0, &closed, [&] { closed.reject(); });
    closed.exec();
    EXPECT_EQ(closed.Answer(), -1);
}

// A question of several lines ("…лежат на 5 км от нея.\nДа бъдат ли приети въпреки това?")
// shows every line: the group's title holds only one, the last; the lines before it stand
// above the group, and the dialog is as wide as the widest and a row taller for each.
TEST_F(DialogTest, TheChoiceDialogShowsEveryLineOfItsQuestion) {
    // This line is the widest of the two, so the dialog's width is measured on it.
    const QString first = QStringLiteral("Координатите във файла приличат на координати в система \"1970 зона K9\", но "
                                         "в системата на картата лежат на 5 км от нея.");
    const QString last = QStringLiteral("Да бъдат ли приети въпреки това?");
    TFgetans dialog(first + QLatin1Char('\n') + last, {QStringLiteral("Да"), QStringLiteral("Не")}, 1);
    ASSERT_NE(dialog.Lead(), nullptr);
    EXPECT_EQ(dialog.Lead()->text(), first);
    EXPECT_EQ(dialog.Group()->title(), last);
    const QFontMetrics metrics(dialog.font());
    EXPECT_EQ(dialog.width(), metrics.horizontalAdvance(first) + 100);
    // Two answers and two question lines come to the same five rows as three answers and one line
    // in the test above.
    EXPECT_EQ(dialog.height(), metrics.height() * 5 + 150);
    QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    dialog.exec();
    EXPECT_EQ(dialog.Answer(), 1) << "the preselected answer";
}

TEST_F(DialogTest, TheOuterNumbersOfAContourAreAskedInTheForestNumberDialogNamingIt) {
    tcontour* pod = AddSquarePod("1", "7", 100, 100);
    tqtmapdialogs qtDialogs(nullptr);
    QString title, shownPod;
    // The dialog is created inside EditOuterNumbers, so there is no object to tie the timer to;
    // the block finds it as the active modal widget once its loop is running.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfNewPod*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        shownPod = dialog->ePod->text();
        dialog->eOtdel->setText(QStringLiteral("12"));
        // The blanks are typed on purpose: the stored name is "3а" without them, and in the MIK
        // code page instead of UTF-8.
        dialog->ePod->setText(QStringLiteral(" 3а "));
        dialog->accept();
    });
    // Returns only after the block above has closed the dialog, so title and shownPod are filled
    // from here on.
    child->Edit().EditOuterNumbers(pod);
    EXPECT_EQ(title, QStringLiteral("Номер на външен за 7"));
    EXPECT_TRUE(shownPod.isEmpty());
    // The typed numbers are kept in CutLink, and the next lines follow that pointer, so a null one
    // has to end the test.
    ASSERT_TRUE(pod->CutLink);
    EXPECT_EQ(pod->CutLink->OtdelNo, "12");
    EXPECT_EQ(pod->CutLink->PodName, Utf8ToMik("3а"));
}

TEST_F(DialogTest, TheNumberDialogReadsAsFarAsANumberGoes) {
    TSingleDlg dialog(QStringLiteral("Въведете разстояние"), 5.0f);
    EXPECT_EQ(dialog.Field()->text(), QStringLiteral("5.00"));
    // "12.5abc" reads as its leading 12.5, "abc" has no leading number and gives 0, and the blank
    // before 3 is skipped.
    const std::pair<const char*, float> cases[] = {{"12.5abc", 12.5f}, {"abc", 0.0f}, {" 3", 3.0f}};
    for (const auto& [text, value] : cases) {
        dialog.Field()->setText(QString::fromUtf8(text));
        EXPECT_FLOAT_EQ(dialog.Value(), value) << text;
    }
}

// Enter in a number of the vertex and comb dialogs moves to the next one and presses nothing
// (the vertex does not move with its east not yet typed); from the last one it moves to "ОК"
// and still presses nothing, and only an Enter on "ОК" confirms.
TEST_F(DialogTest, EnterMovesToTheNextNumberThenToOkWhichAFurtherEnterPresses) {
    tline* a = AddLine({{100, 100}, {200, 100}});
    // The dialog edits the line's end, (200, 100), so its north is 100 until the 300 typed below
    // is confirmed.
    Tfeditpoint vertex(*Doc, a->Last);
    tcombparams params{};
    // The comb dialog writes into params itself, so the old D1 has to be copied before it can be
    // compared.
    const float d1 = params.D1;
    TFgrebenpara comb(params);
    struct tcase {
        const char* name;
        QDialog* dialog;
        // The number boxes in the order Enter walks through them; the comparison of the focus
        // relies on that order.
        std::vector<QLineEdit*> fields;
    };
    const tcase cases[] = {
        {"vertex", &vertex, {vertex.North(), vertex.East()}},
        {"comb", &comb, {comb.Field(0), comb.Field(1), comb.Field(2), comb.Field(3), comb.Field(4), comb.Field(5)}},
    };
    // The new values are in the boxes before any key is pressed, so an Enter that stored too early
    // would show at once.
    vertex.North()->setText(QStringLiteral("300"));
    comb.Field(0)->setText(QStringLiteral("7"));
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        // The widget holding the focus after each Enter: for the vertex dialog, the east box and
        // then "ОК".
        std::vector<QWidget*> focused;
        bool openBeforeOk = true;
        QTimer::singleShot(0, c.dialog, [&] {
            c.fields.front()->setFocus();
            for (size_t i = 0; i < c.fields.size(); ++i) {
                // The key goes to whichever widget has the focus now, so each Enter starts where
                // the one before it led.
                QTest::keyClick(c.dialog->focusWidget(), Qt::Key_Return);
                focused.push_back(c.dialog->focusWidget());
                openBeforeOk = openBeforeOk && c.dialog->isVisible();
            }
            if (c.dialog == &vertex) {
                EXPECT_FLOAT_EQ(a->LastPoint().y, 100) << "moved before ОК was pressed";
            }
            if (c.dialog == &comb) {
                EXPECT_FLOAT_EQ(params.D1, d1) << "stored before ОК was pressed";
            }
            // The focus is on "ОК" by now, and this is the one Enter that may close the dialog.
            QTest::keyClick(c.dialog->focusWidget(), Qt::Key_Return);
        });
        // If no Enter closes the dialog, this rejects it after five seconds, so the test fails
        // instead of waiting in exec() for good.
        QTimer::singleShot(5000, c.dialog, [&] { c.dialog->reject(); });
        EXPECT_EQ(c.dialog->exec(), QDialog::Accepted);
        EXPECT_TRUE(openBeforeOk);
        // Also keeps focused.end() - 1 below from being taken on an empty vector.
        ASSERT_EQ(focused.size(), c.fields.size());
        // Each Enter but the last must land on the following box, so focused without its last
        // entry equals fields without its first.
        EXPECT_EQ(std::vector<QWidget*>(focused.begin(), focused.end() - 1),
                  std::vector<QWidget*>(c.fields.begin() + 1, c.fields.end()));
        auto* ok = qobject_cast<QPushButton*>(focused.back());
        ASSERT_NE(ok, nullptr) << "the last Enter left the focus on no button";
        EXPECT_EQ(ok->text(), QStringLiteral("ОК"));
    }
    EXPECT_FLOAT_EQ(a->LastPoint().y, 300);
    EXPECT_FLOAT_EQ(params.D1, 7);
}

TEST_F(DialogTest, TypingAVertexsOwnCoordinatesChangesNothingAndAnotherPointMerges) {
    tline* a = AddLine({{100, 100}, {200, 100}});
    tline* b = AddLine({{300, 300}, {400, 300}});
    // Set to 1 by hand so that a change shows: an edit puts it back to 0.
    Doc->Saved = 1;
    // Confirmed with the coordinates it opened with, which must not count as an edit.
    Tfeditpoint same(*Doc, a->Last);
    same.Confirm();
    EXPECT_EQ(Doc->Saved, 1);
    Tfeditpoint moved(*Doc, a->Last);
    // (300, 300) is where line b begins, so the moved end lands exactly on another line's point.
    moved.East()->setText(QStringLiteral("300"));
    moved.North()->setText(QStringLiteral("300"));
    moved.Confirm();
    EXPECT_EQ(Doc->Saved, 0);
    // The two vertices keep their own indexes, yet the registry gives one and the same point for
    // both: they are merged, not merely at equal coordinates.
    EXPECT_EQ(Doc->Points->OwnPoint(a->Last), Doc->Points->OwnPoint(b->First));
    EXPECT_FLOAT_EQ(a->LastPoint().x, 300);
    // Switching to full coordinates keeps the typed position.
    Doc->Origin = {1000, 2000};
    Tfeditpoint full(*Doc, a->First);
    full.East()->setText(QStringLiteral("150"));
    full.Full()->setChecked(true);
    // The typed 150 plus the origin's 1000 gives 1150.00; going back to the vertex's stored 100
    // would have given 1100.00.
    EXPECT_EQ(full.East()->text().trimmed(), QStringLiteral("1150.00"));
}

TEST_F(DialogTest, TheTextDialogRefusesType251AndRemembersTheOwnValuesOfType0) {
    // One dialog serves both texts below, as what it remembers from the first is checked on the
    // second.
    Ttextdialog dialog;
    ttext text(0);
    text.Text = "A";
    dialog.Prepare(text, 0, 0, false);
    dialog.TypeNo->setText(QStringLiteral("251"));
    // Stands for the focus leaving the type box: false means the number is refused, and the reason
    // is the last message shown.
    EXPECT_FALSE(dialog.TypeNoLeft());
    EXPECT_EQ(DialogTexts(answers).back(), "Моля въведете по-малка стойност за тип текст.");
    dialog.TypeNo->setText(QStringLiteral("0"));
    EXPECT_TRUE(dialog.TypeNoLeft());
    dialog.HeightField->setText(QStringLiteral("7.5"));
    dialog.Apply();
    // The height typed for type 0 goes into the text's own style, a pointer the next line follows.
    ASSERT_TRUE(text.OwnStyle);
    EXPECT_FLOAT_EQ(text.OwnStyle->Height, 7.5f);
    // The next new text of type 0 starts with those values.
    ttext next(0);
    dialog.Prepare(next, 0, 0, false);
    EXPECT_EQ(dialog.HeightField->text(), QStringLiteral("7.50"));
    // An unreadable coordinate keeps the old value.
    dialog.X->setText(QStringLiteral("x1"));
    dialog.Apply();
    EXPECT_FLOAT_EQ(next.X, 0);
}

TEST_F(DialogTest, TheLineDialogLetsWorkingProjectsChangeFlagsAndNeverTouchesLengthOrNumber) {
    tline* line = AddLine({{100, 100}, {300, 100}});
    line->Number = 42;
    TLineDlg dialog;
    Nom().CurLineType = 30;
    struct Case {
        bool editing, readOnly, enabled;
    };
    // The boxes are enabled only when editing is allowed and the dialog is not read-only; either
    // condition alone turns them off.
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        Shell().EditingAllowed = c.editing;
        dialog.Prepare(*line, c.readOnly, false);
        EXPECT_EQ(dialog.VisibleBox->isEnabled(), c.enabled);
        EXPECT_EQ(dialog.DoubleRoadBox->isEnabled(), c.enabled);
    }
    Shell().EditingAllowed = true;
    // The last case of the loop left the boxes disabled, so the dialog is prepared again with
    // editing allowed.
    dialog.Prepare(*line, false, false);
    EXPECT_EQ(dialog.Number->text(), QStringLiteral("42"));
    EXPECT_TRUE(dialog.Length->text().endsWith(QStringLiteral(" m")));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" линия от лесоустройство"));
    dialog.VisibleBox->setChecked(false);
    // Apply gets three kinds of input: a changed flag, which is stored, a height that is no
    // number, which leaves Value at 0, and a number 7 over 42, which is ignored.
    dialog.Height->setText(QStringLiteral("abc"));
    dialog.Number->setText(QStringLiteral("7"));
    dialog.Apply();
    EXPECT_EQ(line->Visible, 0);
    EXPECT_FLOAT_EQ(line->Value, 0);
    EXPECT_EQ(line->Number, 42);
    // The line runs from x 100 to x 300 on one y, hence 200.
    EXPECT_DOUBLE_EQ(line->Length(), 200.0);
}

TEST_F(DialogTest, TheFractionDialogRefusesTypesAbove10) {
    TDrobDlg dialog;
    tdrob fraction(3);
    // The last argument decides which type is shown: with true the fraction's own 3, with false
    // the current type set below, 2, although the fraction is still of type 3.
    dialog.Prepare(fraction, 0, 0, true);
    EXPECT_EQ(dialog.TypeNo->text(), QStringLiteral(" 3"));
    dialog.TypeNo->setText(QStringLiteral("11"));
    EXPECT_FALSE(dialog.TypeNoLeft());
    EXPECT_EQ(DialogTexts(answers).back(), "Моля въведете по-малка стойност за тип на дроб.");
    // New mode preselects the current fraction type.
    EditState().CurDrobType = 2;
    dialog.Prepare(fraction, 0, 0, false);
    EXPECT_EQ(dialog.TypeNo->text(), QStringLiteral(" 2"));
}

// --- Type dialogs ------------------------------------------------------------------------

TEST_F(DialogTest, DeletingATypeWhoseLinesAllFormContoursDeletesNothingAndRecordsNoUndo) {
    AddSquarePod("1", "1", 100, 100);
    TdelLineDlg dialog(nullptr, *Doc);
    ASSERT_EQ(dialog.List->count(), 1);
    dialog.List->item(0)->setSelected(true);
    EXPECT_TRUE(dialog.DeleteButton->isEnabled());
    // The reply is queued before DeleteSelected, which asks its question while it runs.
    answers.answers = {mrYes};
    // True here although the chain stays whole, so the result does not say that a line was
    // deleted.
    EXPECT_TRUE(dialog.DeleteSelected());
    EXPECT_NE(Doc->LineChains[2].Head, nullptr);
    // A recorded but empty group would give the user an Undo that does nothing.
    EXPECT_FALSE(Doc->Undo->CanUndo());
}

TEST_F(DialogTest, OneUndoRestoresEveryLineOfAMultiTypeDeletion) {
    AddLine({{100, 100}, {200, 100}}, 2);
    AddLine({{100, 200}, {200, 200}}, 2);
    AddLine({{100, 300}, {200, 300}}, 5);
    TdelLineDlg dialog(nullptr, *Doc);
    // The list has a row for each type in use, not for each line: three lines of types 2 and 5
    // make two rows.
    ASSERT_EQ(dialog.List->count(), 2);
    dialog.List->selectAll();
    answers.answers = {mrYes};
    ASSERT_TRUE(dialog.DeleteSelected());
    // Both types are covered by one question, and the single Undo below must bring both back.
    EXPECT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(DialogTexts(answers)[0], "Да изтрия ли избраните 2 типа ?");
    EXPECT_EQ(Doc->LineChains[2].Head, nullptr);
    EXPECT_EQ(Doc->LineChains[5].Head, nullptr);
    EXPECT_TRUE(Doc->Undo->Undo());
    EXPECT_NE(Doc->LineChains[2].Head, nullptr);
    EXPECT_NE(Doc->LineChains[5].Head, nullptr);
    // The number field refuses 256 and keeps the target.
    dialog.NewNumber->setText(QStringLiteral("256"));
    // 256 is one more than a byte can hold.
    EXPECT_FALSE(dialog.NewNumberLeft());
}

// --- Pickers ---------------------------------------------------------------------------------

class PickerTest : public EditWorld {
protected:
    void SetUp() override {
        // The base SetUp comes first, as the squares are added to the world it prepares.
        EditWorld::SetUp();
        AddSquarePod("7", "1", 100, 100);
        AddSquarePod("7", "2", 300, 100);
        AddSquarePod("12", "1", 500, 100);
        totdel* first = nullptr;
        // The search takes the number without its padding and hands the record back through first.
        // Compartment 12 becomes current, so a click on the row of 7 is a real change.
        Doc->FindOtdelTrimmed("12", first);
        Doc->CurOtdel = first;
        Doc->CurPod = first->Pods;
    }
};

TEST_F(PickerTest, TypingSevenFindsTheRowOfSevenRightAligned) {
    Tfchooseotd picker(*child, false);
    picker.OtdelField->setText(QStringLiteral("7"));
    // The typed "7" matches a row padded to five characters, so the comparison must not be on the
    // row's text as it stands.
    EXPECT_TRUE(picker.OtdelLeft());
    ASSERT_NE(picker.Otdels->currentItem(), nullptr);
    EXPECT_EQ(picker.Otdels->currentItem()->text(), QStringLiteral("    7"));
    picker.OtdelField->setText(QStringLiteral("99"));
    EXPECT_FALSE(picker.OtdelLeft());
    EXPECT_EQ(DialogTexts(answers).back(), "Не е намерен такъв отдел.");
}

TEST_F(PickerTest, CancellingAfterClickingAroundRestoresTheCurrentRecords) {
    totdel* otdel = Doc->CurOtdel;
    tcontour* pod = Doc->CurPod;
    {
        // The picker lives in a block of its own, so the records are checked after it is
        // destroyed.
        Tfchoosepod picker(*child, false);
        picker.Otdels->setCurrentRow(0);
        // Clicking a row changes the document's current record at once, before any confirmation;
        // without this check the restoring below would prove nothing.
        EXPECT_NE(Doc->CurOtdel, otdel);
        QTimer::singleShot(0, &picker, [&] { picker.ExitButton->click(); });
        EXPECT_EQ(picker.exec(), QDialog::Rejected);
    }
    EXPECT_EQ(Doc->CurOtdel, otdel);
    EXPECT_EQ(Doc->CurPod, pod);
}

TEST_F(PickerTest, TwoQuickClicksOnASubCompartmentConfirm) {
    Tfchoosepod picker(*child, false);
    picker.Otdels->setCurrentRow(0); // "    7"
    ASSERT_EQ(picker.Pods->count(), 2);
    QTimer::singleShot(0, &picker, [&] {
        // Item rectangles are in the viewport's coordinates, so the clicks go to the viewport and
        // not to the list.
        const QRect r = picker.Pods->visualItemRect(picker.Pods->item(1));
        QTest::mouseClick(picker.Pods->viewport(), Qt::LeftButton, {}, r.center());
        // A second separate click 20 ms after the first, on the same row.
        QTest::mouseClick(picker.Pods->viewport(), Qt::LeftButton, {}, r.center(), 20);
    });
    // Ends exec() with a rejection if the two clicks confirm nothing.
    QTimer::singleShot(2000, &picker, [&] { picker.reject(); });
    EXPECT_EQ(picker.exec(), QDialog::Accepted);
    ASSERT_NE(Doc->CurPod, nullptr);
    EXPECT_EQ(Doc->CurPod->Name, "2");
}

// Enter in a number box moves to the next box, from the last one to "ОК", and presses
// nothing; a further Enter presses "ОК". Esc is "Изход", in new mode too.
TEST_F(PickerTest, EnterMovesOnPressingNothingAndEscapeIsExit) {
    struct tcase {
        const char* name;
        bool pods, newMode;
    };
    const tcase cases[] = {{"compartment", false, false},
                           {"new compartment", false, true},
                           {"sub-compartment", true, false},
                           {"new sub-compartment", true, true}};
    totdel* otdel = Doc->CurOtdel;
    tcontour* pod = Doc->CurPod;
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs on a fresh picker, once ended by Esc and once by Enter.
        for (const bool escape : {true, false}) {
            std::unique_ptr<tpicker> picker;
            if (c.pods)
                picker = std::make_unique<Tfchoosepod>(*child, c.newMode);
            else
                picker = std::make_unique<Tfchooseotd>(*child, c.newMode);
            std::vector<QWidget*> focused;
            bool open = false;
            QTimer::singleShot(0, picker.get(), [&] {
                picker->OtdelField->setFocus();
                // The sub-compartment picker has two number boxes and the other has one, so it
                // takes two Enters to reach "ОК".
                for (int i = 0; i < (c.pods ? 2 : 1); ++i) {
                    QTest::keyClick(picker->focusWidget(), Qt::Key_Return);
                    focused.push_back(picker->focusWidget());
                }
                // Noted before the last key, which closes the picker.
                open = picker->isVisible();
                QTest::keyClick(picker->focusWidget(), escape ? Qt::Key_Escape : Qt::Key_Return);
            });
            QTimer::singleShot(5000, picker.get(), [&] { picker->reject(); });
            const int result = picker->exec();
            EXPECT_TRUE(open) << "an Enter in a number box closed the picker";
            const std::vector<QWidget*> expected = c.pods ? std::vector<QWidget*>{picker->PodField, picker->OkButton}
                                                          : std::vector<QWidget*>{picker->OkButton};
            EXPECT_EQ(focused, expected);
            // The numbers shown are those of an existing record: new mode says so and takes it
            // (the sub-compartment picker) or gives it up (the compartment picker).
            const bool accepted = !escape && !(c.newMode && !c.pods);
            // With Enter, only the new compartment case is rejected: newMode is true and pods
            // false, so accepted is false. The new sub-compartment case is accepted.
            EXPECT_EQ(result, accepted ? QDialog::Accepted : QDialog::Rejected) << (escape ? "Esc" : "Enter");
            // An accepted picker may leave another record current, so the next round is given the
            // same start.
            Doc->CurOtdel = otdel;
            Doc->CurPod = pod;
        }
    }
}

TEST_F(PickerTest, NewModeTakesANumberThatExistsAfterSayingSo) {
    Tfchoosepod picker(*child, true);
    // Row 0 is compartment 7, which already has a sub-compartment "2", so the number typed below
    // is taken.
    picker.Otdels->setCurrentRow(0);
    picker.PodField->setText(QStringLiteral("2"));
    QTimer::singleShot(0, &picker, [&] { picker.Confirm(); });
    EXPECT_EQ(picker.exec(), QDialog::Accepted);
    EXPECT_EQ(DialogTexts(answers).back(), "Номерът съществува");
    EXPECT_EQ(picker.TypedPod(), "2");
}

} // namespace
} // namespace qm::edittest
