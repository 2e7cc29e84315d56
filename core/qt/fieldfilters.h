// The key filters of core/keyfilters.h on Qt entry fields, Enter as a move to the next
// field, and the mouse wheel as arrow keys in lists. Each Install... call attaches an
// event filter owned by the widget. Main thread only.
#pragma once

#include <functional>

class QAbstractItemView;
class QDialog;
class QWidget;

namespace qm {

enum class KeyFilterKind { Date, Digits, DigitsStar, Decimal, DigitsDot, NumberPart, EnterNext };

// Filters the keys typed into the field (a QLineEdit or any widget with a "text" property).
// A rejected key beeps, shows the filter's message in the plain message box and leaves the
// focus in the field; Enter moves the focus to the next field and never arrives there.
void InstallKeyFilter(QWidget* field, KeyFilterKind kind);

// An editable combo box keeps the focus itself and hands the keys to its line edit
// directly: a filter for what is typed into it goes on the combo box, not on its line edit.

// Enter in the field runs `action` and goes no further (no button of the dialog takes it).
// Installed after a key filter, it is asked first.
void InstallEnterAction(QWidget* field, std::function<void()> action);

// Enter that no field of the dialog took presses no button: only a button that has the focus
// answers Enter, as in a form without a default button (a dialog would press, and draw as
// its default, the first button after the focus). Installed before the dialog is shown.
void KeepEnterFromButtons(QDialog* dialog);

// Moves the focus from the widget to the next one in tab order that takes focus.
void FocusNextControl(QWidget* from);

// A wheel notch over the view becomes one Down (turned towards the user) or Up (away) key
// press, so the list moves one row per notch.
void InstallWheelToArrowKeys(QAbstractItemView* view);

} // namespace qm
