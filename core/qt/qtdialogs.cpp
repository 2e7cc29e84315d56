/*
 * Shows a DialogRequest as a modal QMessageBox and turns the way it was closed into a modal
 * result. Show builds the box, runs it and asks MessageDialogResult for the answer; builder and
 * reader are tied together by the modalResult property that each button carries. The request's
 * style decides the caption and where the button texts come from, and a Plain request has no icon
 * and just an OK button.
 */
#include "core/qt/qtdialogs.h"

#include "core/qt/uitext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace qm {

namespace {

constexpr const char* ModalResultProperty = "modalResult";

QMessageBox::Icon IconOf(const DialogRequest& request) {
    if (request.style == DialogStyle::Plain) return QMessageBox::NoIcon;
    switch (request.type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole RoleOf(int32_t result) {
    switch (result) {
    case mrYes:
    case mrYesToAll:
    case mrAll:
        return QMessageBox::YesRole;
    case mrNo:
    case mrNoToAll:
        return QMessageBox::NoRole;
    case mrOk:
        return QMessageBox::AcceptRole;
    case mrCancel:
    case mrAbort:
        return QMessageBox::RejectRole;
    case mrNone:
        return QMessageBox::HelpRole;
    default:
        return QMessageBox::ActionRole;
    }
}

// Qt's own text of a button, under which its translation keeps the button's caption;
// none for a button Qt does not have.
const char* QtButtonSource(TMsgDlgButtons button) {
    switch (button) {
    case mbYes:
        return "&Yes";
    case mbNo:
        return "&No";
    case mbOK:
        return "OK";
    case mbCancel:
        return "Cancel";
    case mbAbort:
        return "Abort";
    case mbRetry:
        return "Retry";
    case mbIgnore:
        return "Ignore";
    case mbNoToAll:
        return "N&o to All";
    case mbYesToAll:
        return "Yes to &All";
    case mbHelp:
        return "Help";
    default:
        return nullptr;
    }
}

// A button's caption in the user's language: Qt's translation when it is installed, else
// the same words of our own, so that no dialog shows English buttons.
QString TranslatedButtonText(TMsgDlgButtons button) {
    if (const char* source = QtButtonSource(button)) {
        const QString translated = QCoreApplication::translate("QPlatformTheme", source);
        // translate hands back the source text when no translation is loaded, so an equal text
        // counts as untranslated.
        if (translated != QLatin1String(source)) return translated;
    }
    return FromAnsi(TranslatedButtonCaption(button));
}

QString ButtonText(const DialogRequest& request, const DialogButton& button) {
    if (request.style == DialogStyle::Shared) {
        const std::string shared = SharedButtonCaption(button.caption);
        // An unchanged caption means there is no shared text for this button, which then takes the
        // translated one.
        if (shared != button.caption) return FromAnsi(shared);
    }
    return TranslatedButtonText(button.button);
}

QString CaptionOf(const DialogRequest& request) {
    switch (request.style) {
    case DialogStyle::Shared:
        return FromAnsi(SharedDialogCaption(request.type));
    case DialogStyle::Standard:
        return FromAnsi(StandardDialogCaption(request.type));
    case DialogStyle::Plain:
        break;
    }
    return QStringLiteral("Quillmarsh");
}

// Puts the mouse pointer back where it was, also when showing the dialog fails.
class CursorKeeper {
public:
    CursorKeeper() : position_(QCursor::pos()) {}
    ~CursorKeeper() { QCursor::setPos(position_); }
    CursorKeeper(const CursorKeeper&) = delete;
    CursorKeeper& operator=(const CursorKeeper&) = delete;

private:
    QPoint position_;
};

void Place(QMessageBox& box, int32_t x, int32_t y) {
    if (x < 0 && y < 0) return; // the dialog centres itself on the screen
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The layout is brought up to date first, so that the size hint counts the text and buttons of
    // a box that hasn't been shown yet.
    box.layout()->activate();
    const QSize size = box.sizeHint();
    // A single negative coordinate centres the box on that axis alone: a box 400 wide on an area
    // 1920 wide starting at 0 gets left 760.
    const int left = x >= 0 ? x : area.x() + (area.width() - size.width()) / 2;
    const int top = y >= 0 ? y : area.y() + (area.height() - size.height()) / 2;
    box.move(left, top);
}

} // namespace

QMessageBox* BuildMessageDialog(const DialogRequest& request, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(CaptionOf(request));
    box->setIcon(IconOf(request));
    box->setText(FromAnsi(request.text));
    // Shows the text literally; with Qt's automatic detection a text containing tags could be
    // rendered as rich text.
    box->setTextFormat(Qt::PlainText);

    TMsgDlgButtons buttons = request.style == DialogStyle::Plain ? mbOK : request.buttons;
    // An empty set would leave a box without buttons of its own. MessageDialogResult repeats this
    // rule and the Plain one, and the two must stay alike for the close answer to fit the buttons
    // shown.
    if (buttons == 0) buttons = mbOK;
    const TMsgDlgButtons defaultButton = DefaultButton(buttons, request.defaultButton);
    const int32_t closeAnswer = CloseAnswer(buttons);
    for (const DialogButton& button : StandardButtons(buttons)) {
        QPushButton* push = box->addButton(ButtonText(request, button), RoleOf(button.result));
        push->setProperty(ModalResultProperty, button.result);
        if (button.button == defaultButton) box->setDefaultButton(push);
        // Esc and the window's close button then count as this button, which gives the same result
        // as CloseAnswer.
        if (button.result == closeAnswer) box->setEscapeButton(push);
    }
    // Set while the box is still hidden, since changing window flags hides a visible widget.
    if (request.style == DialogStyle::Shared) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The position in the request counts for the Shared style only; -1 for both leaves the box to
    // centre itself.
    Place(*box, request.style == DialogStyle::Shared ? request.x : -1,
          request.style == DialogStyle::Shared ? request.y : -1);
    return box;
}

int32_t MessageDialogResult(const QMessageBox& box, const DialogRequest& request) {
    const TMsgDlgButtons buttons = request.style == DialogStyle::Plain || request.buttons == 0 ? mbOK : request.buttons;
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked) {
        const QVariant result = clicked->property(ModalResultProperty);
        // A button with the result mrNone is no answer, so it falls through to the close answer.
        if (result.isValid() && result.toInt() != mrNone) return result.toInt();
    }
    return CloseAnswer(buttons);
}

int32_t QtMessageDialogs::Show(const DialogRequest& request) {
    // Declared first and so destroyed last: the pointer returns after the box is gone and the
    // earlier window has been activated.
    CursorKeeper cursor;
    // A window of its own, the dialog leaves no window active when it closes: the keys typed
    // next (F2 "Запис") would reach nothing until a click. The window that was active is
    // made active again.
    const QPointer<QWidget> before = QApplication::activeWindow();
    std::unique_ptr<QMessageBox> box(BuildMessageDialog(request));
    box->exec();
    // Read before the box is destroyed, because the clicked button belongs to it.
    const int32_t result = MessageDialogResult(*box, request);
    box.reset();
    // The QPointer is null if that window was deleted while the dialog ran its event loop.
    if (before && before->isVisible()) before->activateWindow();
    return result;
}

void QtMessageDialogs::Beep() {
    QApplication::beep();
}

} // namespace qm
