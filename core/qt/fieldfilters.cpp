/*
 * Changes what key presses and wheel turns do in Qt widgets by means of event filters. Each filter
 * object is a child of the widget it is made for, so Qt deletes it together with that widget. A
 * typed key is reduced to one byte, judged by the rules of core/keyfilters.h and then passed on,
 * swallowed, replaced or turned into a focus move. Qt asks the filter installed last first, and a
 * filter that returns true hides the event from the earlier filters and from the widget itself.
 */
#include "core/qt/fieldfilters.h"

#include "core/keyfilters.h"
#include "core/messagedialogs.h"
#include "core/qt/uitext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>

namespace qm {

namespace {

// The key of a key press as the filters see it: one Windows-1251 byte, or 0 for keys
// without a character (arrows, function keys), which the filters never see.
char KeyByte(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Backspace:
        return KeyBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return KeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyEnter;
    case Qt::Key_Escape:
        return KeyEsc;
    default:
        break;
    }
    // Arrows have an empty text, and a press that carries several characters has no single key to
    // judge, so both count as 0.
    const std::string bytes = ToAnsi(event.text());
    if (bytes.size() != 1) return 0;
    // Editing keys that carry a control character as their text (Delete gives "\x7f") type
    // nothing: they reach the field untouched.
    const auto byte = static_cast<unsigned char>(bytes[0]);
    // The test needs the unsigned byte: a Cyrillic letter such as 0xC0 is negative where char is
    // signed and would pass for a control character.
    return byte < 0x20 || byte == 0x7F ? 0 : bytes[0];
}

// Gives an empty string for a widget that has no "text" property.
QString FieldText(const QWidget* field) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(field)) return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(field)) return combo->currentText();
    return field->property("text").toString();
}

bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Runs the action for Enter and consumes the event, so a key filter installed earlier on the same
// field does not see that Enter.
class EnterAction : public QObject {
public:
    EnterAction(QWidget* field, std::function<void()> action) : QObject(field), action_(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (!IsEnter(event)) return false;
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};

class NoDefaultButton : public QObject {
public:
    explicit NoDefaultButton(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != dialog_) return false;
        // Before the dialog is shown: no button of its own is one that Enter presses when it
        // has not the focus (a dialog would make the first after the focus its default).
        if (event->type() == QEvent::Show)
            for (QPushButton* button : dialog_->findChildren<QPushButton*>())
                if (button->window() == dialog_) button->setAutoDefault(false);
        if (!IsEnter(event)) return false;
        // Enter reaches the dialog from a field that did not take it, or from a button,
        // which it presses.
        if (auto* button = qobject_cast<QPushButton*>(dialog_->focusWidget()); button && button->isEnabled())
            button->click();
        // Consumed even when no button was clicked, so QDialog's own key handling does not go
        // looking for a default button.
        return true;
    }

private:
    QDialog* dialog_;
};

// Judges each key press of one field by the rules of its kind. The verdict is read in a fixed
// order: rejection first, then the move to the next field, then the key that is to be typed.
class KeyFilter : public QObject {
public:
    KeyFilter(QWidget* field, KeyFilterKind kind) : QObject(field), field_(field), kind_(kind) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != field_ || event->type() != QEvent::KeyPress) return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const char key = KeyByte(*keyEvent);
        if (key == 0) return false;
        const bool ctrl = keyEvent->modifiers().testFlag(Qt::ControlModifier);
        const KeyFilterAction action = Decide(key, ctrl);
        if (action.reject) {
            BeepDefault();
            ShowPlainMessage(action.message);
            // Comes after the message, because a box shown later could take the focus away again.
            field_->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (action.nextControl) {
            FocusNextControl(field_);
            return true;
        }
        // An unchanged key goes on as the original event; a different one is sent in its place,
        // and 0 types nothing.
        if (action.key == key) return false;
        if (action.key != 0) {
            const QString text = FromAnsi(std::string(1, action.key));
            QKeyEvent replaced(QEvent::KeyPress, keyEvent->key(), keyEvent->modifiers(), text);
            // Without this the replacement would come back to this filter and be judged a second
            // time.
            field_->removeEventFilter(this);
            QApplication::sendEvent(field_, &replaced);
            field_->installEventFilter(this);
        }
        return true;
    }

private:
    // Only the decimal rule is handed the field's text, as it stands before the key is typed.
    KeyFilterAction Decide(char key, bool ctrl) const {
        switch (kind_) {
        case KeyFilterKind::Date:
            return KeyFilterDate(key, ctrl);
        case KeyFilterKind::Digits:
            return KeyFilterDigits(key, ctrl);
        case KeyFilterKind::DigitsStar:
            return KeyFilterDigitsStar(key, ctrl);
        case KeyFilterKind::Decimal:
            return KeyFilterDecimal(key, ctrl, ToAnsi(FieldText(field_)));
        case KeyFilterKind::DigitsDot:
            return KeyFilterDigitsDot(key, ctrl);
        case KeyFilterKind::NumberPart:
            return KeyFilterNumberPart(key, ctrl);
        case KeyFilterKind::EnterNext:
            // Leaves the switch for the shared return, which also covers a value outside the
            // enumeration.
            break;
        }
        return KeyEnterNext(key);
    }

    QWidget* field_;
    KeyFilterKind kind_;
};

class WheelToArrows : public QObject {
public:
    explicit WheelToArrows(QAbstractItemView* view) : QObject(view), view_(view) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Qt reports a turn away from the user as positive: 120 gives Up and -120 gives Down.
        const int key = delta <= 0 ? Qt::Key_Down : Qt::Key_Up;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view_, &press);
        // Consumed, so the view does not scroll by itself on top of the row move.
        return true;
    }

private:
    QAbstractItemView* view_;
};

} // namespace

void InstallKeyFilter(QWidget* field, KeyFilterKind kind) {
    field->installEventFilter(new KeyFilter(field, kind));
}

void InstallEnterAction(QWidget* field, std::function<void()> action) {
    field->installEventFilter(new EnterAction(field, std::move(action)));
}

void KeepEnterFromButtons(QDialog* dialog) {
    dialog->installEventFilter(new NoDefaultButton(dialog));
}

void FocusNextControl(QWidget* from) {
    // The focus chain is a ring, so coming back to the start means that no other widget qualifies,
    // and the focus then stays where it is.
    for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        // StrongFocus contains the TabFocus bit and passes, while ClickFocus does not. A widget
        // with a focus proxy is passed over because it would hand the focus to another widget.
        if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void InstallWheelToArrowKeys(QAbstractItemView* view) {
    // Wheel events arrive at the viewport, so the filter sits there, while the arrow keys it makes
    // go to the view.
    view->viewport()->installEventFilter(new WheelToArrows(view));
}

} // namespace qm
