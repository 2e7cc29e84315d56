/*
 * Answers modal message boxes from inside their own event loop and checks what they showed and
 * returned. Each dialog call blocks, so a test first queues a callback with WhenDialogShows and
 * then opens the box; the callback reads the box and presses something, which lets the call
 * return. Without a callback queued beforehand the call would wait for a user. What a callback
 * stores in the test's locals is compared after the call.
 */
#include "core/qt/qtdialogs.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/qt/engineservices.h"
#include "tests/support/enginereset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace qm {
namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Runs check on the modal message box as soon as it is shown.
void WhenDialogShows(std::function<void(QMessageBox&)> check) {
    // Held through a shared pointer so that the lambda can schedule itself again after this
    // function has returned.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [check, poll] {
        // Until a message box is active this cast gives null, so the check is tried again every 5
        // ms.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(5, *poll);
            return;
        }
        check(*box);
    };
    // Nothing runs here yet: the timer fires once the dialog call that follows processes events.
    QTimer::singleShot(0, *poll);
}

// Sorted, because the order of buttons in a box depends on the platform; expected lists must be in
// sorted order too.
QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* b : box.buttons())
        texts << b->text();
    texts.sort();
    return texts;
}

// The whole text must match, a mnemonic ampersand included; null when no button has it.
QAbstractButton* ButtonByText(const QMessageBox& box, const QString& text) {
    for (QAbstractButton* b : box.buttons())
        if (b->text() == text) return b;
    return nullptr;
}

class QtDialogs : public ::testing::Test {
protected:
    void SetUp() override { InstallQtEngineServices(); }
    test::EngineReset reset;
};

TEST_F(QtDialogs, ConfirmationShowsBulgarianCaptionAndButtonsAndReturnsTheAnswer) {
    for (const auto& [button, expected] : {std::pair{"Да", mrYes}, std::pair{"Не", mrNo}}) {
        QString title;
        QStringList buttons;
        bool onTop = false;
        // The label is copied under its own name because a C++17 lambda cannot capture a
        // structured binding. The other locals may be captured by reference, as they outlive the
        // blocking call.
        WhenDialogShows([&, label = button](QMessageBox& box) {
            title = box.windowTitle();
            buttons = ButtonTexts(box);
            onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            QTest::mouseClick(ButtonByText(box, U(label)), Qt::LeftButton);
        });
        EXPECT_EQ(MessageBoxBg(W1251("Да се изтрие ли?"), mtConfirmation, mbYesNo, 0), expected);
        EXPECT_EQ(title, U("Потвърдете"));
        EXPECT_EQ(buttons, (QStringList{U("Да"), U("Не")}));
        EXPECT_TRUE(onTop);
    }
}

TEST_F(QtDialogs, EscapeAndOtherCaptions) {
    WhenDialogShows([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), U("Внимание"));
        EXPECT_EQ(ButtonTexts(box), (QStringList{U("Да"), U("Не"), U("Отказ")}));
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(MessageBoxBg("?", mtWarning, mbYesNoCancel, 0), mrCancel);

    WhenDialogShows([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), U("Съобщение"));
        EXPECT_EQ(ButtonTexts(box), QStringList{U("Добре")});
        EXPECT_EQ(box.text(), U("Готово"));
        box.defaultButton()->click();
    });
    ShowMessageBg(W1251("Готово"));

    // The standard dialog speaks as the platform's box does in Bulgarian: without Qt's
    // translation in this test, in the same words of our own.
    WhenDialogShows([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), U("Потвърждение"));
        EXPECT_EQ(ButtonTexts(box), (QStringList{U("Добре"), U("Повторен опит")}));
        ButtonByText(box, U("Повторен опит"))->click();
    });
    EXPECT_EQ(MessageBoxStd("x", mtConfirmation, mbOK | mbRetry, 0), mrRetry);
}

// A question that chose "Не" shows it as the default with the focus: Enter answers No,
// and without the choice Enter still answers Yes.
TEST_F(QtDialogs, EnterPressesTheChosenDefaultButton) {
    for (const auto& [chosen, label, expected] :
         {std::tuple{mbNo, "Не", mrNo}, std::tuple{TMsgDlgButtons(0), "Да", mrYes}}) {
        SCOPED_TRACE(label);
        QString shownDefault, focused;
        WhenDialogShows([&](QMessageBox& box) {
            shownDefault = box.defaultButton() ? box.defaultButton()->text() : QString();
            // Read as a property since the focus may be on any widget; one without a text gives an
            // empty string.
            focused = box.focusWidget() ? box.focusWidget()->property("text").toString() : QString();
            QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Return);
        });
        EXPECT_EQ(MessageBoxBg(W1251("Да се изтрие ли?"), mtConfirmation, mbYesNo, 0, chosen), expected);
        EXPECT_EQ(shownDefault, U(label));
        EXPECT_EQ(focused, U(label));
    }
}

TEST_F(QtDialogs, PlacedAtXAndMousePointerPutBack) {
    DialogRequest request;
    request.text = "x";
    request.x = 100;
    request.y = -1;
    // Built but never shown, so the position is the one set while building; the test owns the box.
    std::unique_ptr<QMessageBox> box(BuildMessageDialog(request));
    EXPECT_EQ(box->x(), 100);

    const QPoint before(40, 30);
    QCursor::setPos(before);
    // Where the pointer cannot be moved, only the placement check above counts.
    if (QCursor::pos() != before) GTEST_SKIP() << "this platform does not move the pointer";
    WhenDialogShows([](QMessageBox& shown) {
        // Moves the pointer into the box, away from (40, 30), so the last comparison fails unless
        // the call puts it back.
        QCursor::setPos(shown.mapToGlobal(QPoint(5, 5)));
        shown.defaultButton()->click();
    });
    MessageDlgBg("x", mtInformation, mbOK, 0, 100, -1, "");
    EXPECT_EQ(QCursor::pos(), before);
}

} // namespace
} // namespace qm
