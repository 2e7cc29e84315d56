// The key filters of core/keyfilters.h on Qt entry fields, Enter as a move to the next
// field, and the mouse wheel as arrow keys in lists. Each Install... call attaches an
// event filter owned by the widget. Main thread only.
#pragma once

class QAbstractItemView;
class QWidget;

namespace qm {

enum class KeyFilterKind { Date, Digits, DigitsStar, Decimal, DigitsDot, EnterNext };

// Filters the keys typed into the field (a QLineEdit or any widget with a "text" property).
// A rejected key beeps, shows the filter's message in the plain message box and leaves the
// focus in the field; Enter moves the focus to the next field and never arrives there.
void InstallKeyFilter(QWidget* field, KeyFilterKind kind);

// Moves the focus from the widget to the next one in tab order that takes focus.
void FocusNextControl(QWidget* from);

// A wheel notch over the view becomes one Down (turned towards the user) or Up (away) key
// press, so the list moves one row per notch.
void InstallWheelToArrowKeys(QAbstractItemView* view);

} // namespace qm
