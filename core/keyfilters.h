// Key filters of entry fields: which typed characters a numeric, decimal or date field
// takes, the message for any other, and Enter as a move to the next field. The filters
// decide; the window side (core/qt/keyfilters.h) carries the decision out: it beeps,
// shows the message in the plain message box, gives the focus back to the field, or moves
// the focus on and swallows the Enter so that it does not arrive in the next field.
//
// A key is one Windows-1251 byte. While Ctrl is held the filters let every key pass
// (clipboard shortcuts). The decimal and date separators are Engine().DecimalSeparator and
// Engine().DateSeparator.
#pragma once

#include <string>
#include <string_view>

namespace qm {

constexpr char KeyBackspace = 8;
constexpr char KeyTab = 9;
constexpr char KeyEnter = 13;
constexpr char KeyEsc = 27;

struct KeyFilterAction {
    char key = 0;             // the key after the filter; 0: dropped
    bool reject = false;      // beep, show message, give the focus back to the field
    std::string message;      // Windows-1251; set with reject
    bool nextControl = false; // move the focus to the next field
};

// Digits, Backspace, Tab, Enter and the date separator; Enter is dropped.
KeyFilterAction KeyFilterDate(char key, bool ctrl);
// Digits, Backspace, Tab, Enter and Esc; Enter is kept.
KeyFilterAction KeyFilterDigits(char key, bool ctrl);
// Digits, blank, "*", Backspace, Tab, Enter and Esc; Enter is kept.
KeyFilterAction KeyFilterDigitsStar(char key, bool ctrl);
// Digits, Backspace, Tab, Enter and the decimal separator; Enter is dropped. A separator
// typed when fieldText holds one already is dropped without beep or message.
KeyFilterAction KeyFilterDecimal(char key, bool ctrl, std::string_view fieldText);
// Digits, Backspace, Tab, Enter and "."; Enter is dropped.
KeyFilterAction KeyFilterDigitsDot(char key, bool ctrl);
// The same keys for a number typed in its parts (a district, a parcel); the message says
// only "Това поле може да съдържа само цифри (0 - 9)".
KeyFilterAction KeyFilterNumberPart(char key, bool ctrl);
// Enter is dropped and moves on; the Cyrillic capital І (0xB2) becomes the Latin I.
KeyFilterAction KeyEnterNext(char key);

// "Това поле може да съдържа само цифри (0 - 9) и символа" followed by the character: with a
// blank on both sides inside the quotes for the date separator (spaced), without for the others.
std::string KeyFilterCharMessage(char separator, bool spaced);

} // namespace qm
