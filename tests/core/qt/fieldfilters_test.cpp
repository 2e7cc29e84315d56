/*
 * These tests send key and wheel events to real Qt widgets and check what the installed filters
 * let through. Scripted dialogs stand in for message boxes and count the beeps, so a rejected key
 * shows up as a beep and a recorded message, while the widget's text, focus or current row shows
 * the accepted ones.
 */
#include "core/qt/fieldfilters.h"

#include "core/engine.h"
#include "core/messagedialogs.h"
#include "tests/support/enginereset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace qm {
namespace {

// Member order matters: scope refers to dialogs, so dialogs is built before it and destroyed after
// it. The line edits are children of form, which deletes them.
class FieldFilters : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&form);
        first = new QLineEdit(&form);
        second = new QLineEdit(&form);
        layout->addWidget(first);
        layout->addWidget(second);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        // hasFocus is true only in the active window, so the Enter test depends on this
        // activation.
        form.activateWindow();
        first->setFocus();
    }
    test::EngineReset reset;
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
    QWidget form;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
};

TEST_F(FieldFilters, DigitsFieldRejectsOthersAndEnterMovesOn) {
    InstallKeyFilter(first, KeyFilterKind::Digits);
    // The letter, the minus and the comma are refused, each with one beep and one message; 1, 2
    // and 3 remain.
    QTest::keyClicks(first, "12a-,3");
    EXPECT_EQ(first->text(), QStringLiteral("123"));
    EXPECT_EQ(dialogs.beeps, 3);
    ASSERT_EQ(dialogs.asked.size(), 3u);
    EXPECT_EQ(dialogs.asked[0].style, DialogStyle::Plain);

    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(second->text(), QString());
}

TEST_F(FieldFilters, EditingKeysPassEveryFilter) {
    for (const KeyFilterKind kind : {KeyFilterKind::Digits, KeyFilterKind::Date, KeyFilterKind::Decimal}) {
        auto* field = new QLineEdit(QStringLiteral("123"), &form);
        InstallKeyFilter(field, kind);
        // From the start, Delete turns 123 into 23; End and Left put the cursor between 2 and 3,
        // and Backspace removes the 2.
        field->setCursorPosition(0);
        // The window system gives the Delete key the text "\x7f".
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
        QApplication::sendEvent(field, &del);
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Left);
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(field->text(), QStringLiteral("3"));
    }
    EXPECT_EQ(dialogs.beeps, 0);
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(FieldFilters, DecimalFieldTakesOneSeparator) {
    InstallKeyFilter(first, KeyFilterKind::Decimal);
    // The second comma is dropped without a beep, unlike the full stop typed below.
    QTest::keyClicks(first, "12,5,");
    EXPECT_EQ(first->text(), QStringLiteral("12,5"));
    EXPECT_EQ(dialogs.beeps, 0);
    QTest::keyClicks(first, ".");
    EXPECT_EQ(dialogs.beeps, 1);
}

TEST_F(FieldFilters, EnterNextReplacesCyrillicI) {
    InstallKeyFilter(first, KeyFilterKind::EnterNext);
    QKeyEvent cyrillicI(QEvent::KeyPress, 0x0406, Qt::ShiftModifier, QString::fromUtf8("І"));
    QApplication::sendEvent(first, &cyrillicI);
    QTest::keyClicks(first, "x");
    EXPECT_EQ(first->text(), QStringLiteral("Ix"));
}

TEST_F(FieldFilters, WheelNotchMovesOneRow) {
    auto* list = new QListWidget(&form);
    form.layout()->addWidget(list);
    list->addItems({"a", "b", "c"});
    list->setCurrentRow(1);
    InstallWheelToArrowKeys(list);
    const QPointF at(5, 5);
    // An angle delta of 120 is one notch of a usual wheel. The event goes to the viewport, where
    // an item view receives its mouse input.
    QWheelEvent away(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &away);
    EXPECT_EQ(list->currentRow(), 0);
    QWheelEvent towards(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &towards);
    // Two notches from row 0 reach row 2, so each notch moves exactly one row.
    QApplication::sendEvent(list->viewport(), &towards);
    EXPECT_EQ(list->currentRow(), 2);
}

} // namespace
} // namespace qm
