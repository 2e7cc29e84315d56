/*
 * Decides what becomes of one typed key in an entry field and leaves the beep, the message and the
 * focus move to the caller. Each filter but KeyEnterNext builds its own set of accepted characters
 * and its own message, then hands both to Filter, which settles the outcome in a fixed order. The
 * date and decimal separators are read from Engine() on every call, so a changed setting applies
 * to the next key.
 */
#include "core/keyfilters.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/textutil.h"

namespace qm {

namespace {

bool IsEditKey(char key) {
    return key == KeyBackspace || key == KeyTab || key == KeyEnter;
}

// The common rules: Ctrl lets everything pass; Enter moves on (and is dropped when asked);
// an accepted key passes; anything else is rejected with the message.
KeyFilterAction Filter(char key, bool ctrl, bool accepted, bool dropEnter, const std::string& message) {
    KeyFilterAction action;
    action.key = key;
    // Tested before Enter, so Enter with Ctrl held passes as 13 and does not move the focus.
    if (ctrl) return action;
    if (key == KeyEnter) {
        action.nextControl = true;
        // nextControl stays set either way; without dropEnter the caller gets both the move and
        // the key 13.
        if (dropEnter) action.key = 0;
        return action;
    }
    if (accepted) return action;
    action.key = 0;
    action.reject = true;
    action.message = message;
    return action;
}

} // namespace

std::string KeyFilterCharMessage(char separator, bool spaced) {
    std::string text = W1251("Това поле може да съдържа само цифри (0 - 9) и символа");
    if (spaced) return text + " \" " + separator + " \"";
    return text + " \"" + separator + "\"";
}

KeyFilterAction KeyFilterDate(char key, bool ctrl) {
    const char separator = Engine().DateSeparator;
    const bool accepted = IsDigit(key) || IsEditKey(key) || key == separator;
    return Filter(key, ctrl, accepted, true, KeyFilterCharMessage(separator, true));
}

KeyFilterAction KeyFilterDigits(char key, bool ctrl) {
    const bool accepted = IsDigit(key) || IsEditKey(key) || key == KeyEsc;
    return Filter(key, ctrl, accepted, false, W1251("Това поле може да съдържа само цифри!"));
}

KeyFilterAction KeyFilterDigitsStar(char key, bool ctrl) {
    const bool accepted = IsDigit(key) || IsEditKey(key) || key == KeyEsc || key == ' ' || key == '*';
    return Filter(key, ctrl, accepted, false, W1251("Това поле може да съдържа само цифри, интервал и * !"));
}

KeyFilterAction KeyFilterDecimal(char key, bool ctrl, std::string_view fieldText) {
    const char separator = Engine().DecimalSeparator;
    // Must come before Filter, which would accept the separator. With "." as separator and "12.5"
    // in the field, a second "." gives key 0 with reject false.
    if (!ctrl && key == separator && fieldText.find(separator) != std::string_view::npos) return {};
    const bool accepted = IsDigit(key) || IsEditKey(key) || key == separator;
    return Filter(key, ctrl, accepted, true, KeyFilterCharMessage(separator, false));
}

KeyFilterAction KeyFilterDigitsDot(char key, bool ctrl) {
    const bool accepted = IsDigit(key) || IsEditKey(key) || key == '.';
    return Filter(key, ctrl, accepted, true, KeyFilterCharMessage('.', false));
}

KeyFilterAction KeyFilterNumberPart(char key, bool ctrl) {
    const bool accepted = IsDigit(key) || IsEditKey(key) || key == '.';
    return Filter(key, ctrl, accepted, true, W1251("Това поле може да съдържа само цифри (0 - 9)"));
}

// Rejects nothing. The cast is needed where char is signed: there the byte 0xB2 reads as -78 and
// would never equal 178.
KeyFilterAction KeyEnterNext(char key) {
    KeyFilterAction action;
    action.key = key;
    if (key == KeyEnter) {
        action.key = 0;
        action.nextControl = true;
    } else if (static_cast<unsigned char>(key) == 0xB2) {
        action.key = 'I';
    }
    return action;
}

} // namespace qm
