#include "core/messagedialogs.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/keyfilters.h"
#include "tests/support/enginereset.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// GoogleTest builds a new fixture for each test, so the member lives exactly as long as one test;
// the tests here change engine settings such as the separators.
class DialogsTest : public ::testing::Test {
protected:
    test::EngineReset reset;
};

TEST_F(DialogsTest, CaptionsAndButtonsOfTheSharedDialog) {
    EXPECT_EQ(SharedDialogCaption(mtWarning), W1251("Внимание"));
    EXPECT_EQ(SharedDialogCaption(mtError), W1251("Грешка"));
    EXPECT_EQ(SharedDialogCaption(mtInformation), W1251("Информация"));
    EXPECT_EQ(SharedDialogCaption(mtConfirmation), W1251("Потвърдете"));
    EXPECT_EQ(SharedDialogCaption(mtCustom), W1251("Съобщение"));

    std::vector<std::string> captions;
    // The buttons come in a fixed order whatever the order of the flags: OK is named after Cancel
    // here but is listed before it. Retry has no Bulgarian caption and keeps its own text.
    for (const DialogButton& b : StandardButtons(mbYesNoCancel | mbOK | mbRetry))
        captions.push_back(SharedButtonCaption(b.caption));
    EXPECT_EQ(captions, (std::vector<std::string>{W1251("Да"), W1251("Не"), W1251("Добре"), W1251("Отказ"), "&Retry"}));
    EXPECT_EQ(StandardButtons(mbYesNo)[1].result, mrNo);

    // Closing the dialog counts as Cancel if that is offered, else as No, and as OK when it is the
    // only button.
    EXPECT_EQ(CloseAnswer(mbYesNoCancel), mrCancel);
    EXPECT_EQ(CloseAnswer(mbYesNo), mrNo);
    EXPECT_EQ(CloseAnswer(mbOK), mrOk);
    EXPECT_EQ(DefaultButton(mbYesNo), mbYes);
    EXPECT_EQ(DefaultButton(mbOKCancel), mbOK);
}

TEST_F(DialogsTest, EngineCallsReachTheScriptedDialogs) {
    ScriptedDialogs scripted;
    DialogsScope scope(scripted);
    // Answers are used up in the order the dialogs are asked; only the first two calls below get
    // one.
    scripted.answers = {mrYes, mrNo};

    EXPECT_EQ(MessageBoxBg(W1251("Изтриване?"), mtConfirmation, mbYesNo, 0), mrYes);
    EXPECT_EQ(MessageDlgBg("x", mtWarning, mbYesNoCancel, 5, 100, -1, "help.hlp"), mrNo);
    ShowMessageBg("done");
    // The text goes in with OEM encoding and must be recorded in Windows-1251, as checked further
    // down.
    ShowOemConfirmOk(AnsiToOemStr(W1251("Файл")));
    ShowMsgOk("plain ok");
    BeepDefault();

    // Five dialogs were asked; the beep is counted separately.
    ASSERT_EQ(scripted.asked.size(), 5u);
    EXPECT_EQ(scripted.asked[0].style, DialogStyle::Shared);
    EXPECT_EQ(scripted.asked[0].buttons, mbYesNo);
    // A call without a position is recorded with -1.
    EXPECT_EQ(scripted.asked[0].x, -1);
    EXPECT_EQ(scripted.asked[1].x, 100);
    EXPECT_EQ(scripted.asked[1].helpFile, "help.hlp");
    EXPECT_EQ(scripted.asked[2].type, mtCustom);
    EXPECT_EQ(scripted.asked[2].buttons, mbOK);
    EXPECT_EQ(scripted.asked[3].style, DialogStyle::Standard);
    EXPECT_EQ(scripted.asked[3].type, mtConfirmation);
    EXPECT_EQ(scripted.asked[3].text, W1251("Файл"));
    EXPECT_EQ(scripted.asked[4].type, mtCustom);
    EXPECT_EQ(scripted.beeps, 1);
    // The queue ran dry after two answers: the rest were answered as closed.
    EXPECT_EQ(scripted.unanswered, 3);
}

// The button Enter presses: the one a question chose when it is offered, else the
// platform's (OK, else Yes); the scripted dialogs answer Enter with it.
TEST_F(DialogsTest, TheChosenDefaultButtonIsWhatEnterAnswers) {
    struct tcase {
        const char* name;
        // All three are button masks; chosen is 0 when the caller expresses no wish.
        TMsgDlgButtons buttons, chosen, expected;
        int32_t answer;
    };
    // A choice counts only if it is exactly one button and that button is offered. So No with
    // OK/Cancel falls back to OK, and the mask Yes|No falls back to Yes.
    const tcase cases[] = {
        {"platform's Yes", mbYesNo, 0, mbYes, mrYes},
        {"No chosen", mbYesNo, mbNo, mbNo, mrNo},
        {"No chosen beside Cancel", mbYesNoCancel, mbNo, mbNo, mrNo},
        {"Cancel chosen", mbYesNoCancel, mbCancel, mbCancel, mrCancel},
        {"a button not offered", mbOKCancel, mbNo, mbOK, mrOk},
        {"two buttons are not one", mbYesNo, mbYesNo, mbYes, mrYes},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DefaultButton(c.buttons, c.chosen), c.expected);
        ScriptedDialogs scripted;
        DialogsScope scope(scripted);
        // One Enter for each of the three calls below; with fewer, the last would be answered as
        // closed.
        scripted.answers = {ScriptedDialogs::Enter, ScriptedDialogs::Enter, ScriptedDialogs::Enter};
        EXPECT_EQ(MessageBoxBg("?", mtConfirmation, c.buttons, 0, c.chosen), c.answer);
        EXPECT_EQ(MessageBoxStd("?", mtConfirmation, c.buttons, 0, c.chosen), c.answer);
        EXPECT_EQ(MessageDlgBg("?", mtConfirmation, c.buttons, 0, 10, 10, "", c.chosen), c.answer);
        // The request carries the choice as the caller gave it, not resolved: for the button not
        // offered it still says No, although Enter answers OK.
        for (const DialogRequest& r : scripted.asked)
            EXPECT_EQ(r.defaultButton, c.chosen);
    }
    // Without a choice every call keeps the platform's default.
    ScriptedDialogs scripted;
    DialogsScope scope(scripted);
    MessageBoxBg("?", mtConfirmation, mbYesNo, 0);
    ASSERT_EQ(scripted.asked.size(), 1u);
    EXPECT_EQ(DefaultAnswer(scripted.asked[0]), mrYes);
}

TEST_F(DialogsTest, WithoutAWindowNothingIsConfirmed) {
    // No scripted dialogs are installed in this test, so the calls fall back to the closing
    // answer, No or Cancel. Whatever they print to stderr is caught to keep the test output
    // readable.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxBg("?", mtConfirmation, mbYesNo, 0), mrNo);
    EXPECT_EQ(MessageBoxBg("?", mtConfirmation, mbYesNoCancel, 0), mrCancel);
    testing::internal::GetCapturedStderr();
}

// One key typed into a filtered field and what the filter must do with it.
struct KeyCase {
    const char* name;
    char key;
    bool ctrl;
    // The character the field receives; 0 means it is swallowed.
    char expectedKey;
    // Set for a key that is refused with a message, which is not the same as one that is swallowed
    // silently.
    bool reject;
    bool next;
};

TEST_F(DialogsTest, DigitFiltersPassRejectAndMoveOn) {
    // Control keys and Ctrl combinations pass although they are not digits, so editing and pasting
    // still work. Enter passes too, but also asks for the next control.
    const KeyCase digits[] = {
        {"digit", '7', false, '7', false, false},     {"letter", 'a', false, 0, true, false},
        {"minus", '-', false, 0, true, false},        {"comma", ',', false, 0, true, false},
        {"ctrl+v", 'v', true, 'v', false, false},     {"backspace", KeyBackspace, false, KeyBackspace, false, false},
        {"esc", KeyEsc, false, KeyEsc, false, false}, {"enter is kept", KeyEnter, false, KeyEnter, false, true},
    };
    for (const KeyCase& c : digits) {
        const KeyFilterAction a = KeyFilterDigits(c.key, c.ctrl);
        EXPECT_EQ(a.key, c.expectedKey) << c.name;
        EXPECT_EQ(a.reject, c.reject) << c.name;
        EXPECT_EQ(a.nextControl, c.next) << c.name;
        if (c.reject) {
            EXPECT_EQ(a.message, W1251("Това поле може да съдържа само цифри!")) << c.name;
        }
    }
    EXPECT_EQ(KeyFilterDigitsStar('*', false).key, '*');
    EXPECT_EQ(KeyFilterDigitsStar(' ', false).key, ' ');
    EXPECT_EQ(KeyFilterDigitsStar('x', false).message, W1251("Това поле може да съдържа само цифри, интервал и * !"));
    // This filter is stricter than the plain digit filter: it refuses Esc, and it swallows Enter
    // while still moving on.
    EXPECT_TRUE(KeyFilterDigitsDot(KeyEsc, false).reject);
    EXPECT_EQ(KeyFilterDigitsDot(KeyEnter, false).key, 0);
    EXPECT_TRUE(KeyFilterDigitsDot(KeyEnter, false).nextControl);
    // A number typed in its parts takes the same keys and names only the digits.
    for (const char key : {'5', '.', KeyBackspace, KeyTab})
        EXPECT_EQ(KeyFilterNumberPart(key, false).key, key) << int(key);
    EXPECT_TRUE(KeyFilterNumberPart(KeyEnter, false).nextControl);
    EXPECT_EQ(KeyFilterNumberPart(KeyEnter, false).key, 0);
    EXPECT_EQ(KeyFilterNumberPart('a', false).message, W1251("Това поле може да съдържа само цифри (0 - 9)"));
    EXPECT_TRUE(KeyFilterNumberPart(',', false).reject);
}

TEST_F(DialogsTest, SeparatorFiltersFollowTheSettings) {
    // The shared start of the messages; each filter adds the separator it accepts, with its own
    // quoting.
    const std::string base = W1251("Това поле може да съдържа само цифри (0 - 9) и символа");
    EXPECT_EQ(KeyFilterDate('x', false).message, base + " \" . \"");
    EXPECT_EQ(KeyFilterDate('.', false).key, '.');
    EXPECT_EQ(KeyFilterDate(KeyEnter, false).key, 0);
    EXPECT_EQ(KeyFilterDecimal('x', false, "").message, base + " \",\"");
    EXPECT_EQ(KeyFilterDigitsDot('x', false).message, base + " \".\"");

    // A second separator is dropped without beep or message.
    const KeyFilterAction second = KeyFilterDecimal(',', false, "12,5");
    EXPECT_EQ(second.key, 0);
    EXPECT_FALSE(second.reject);
    // The third argument is the text already in the field. "12,5" holds a comma, so another is
    // dropped, while "125" has none and the comma passes.
    EXPECT_EQ(KeyFilterDecimal(',', false, "125").key, ',');

    // The new separators apply from the next key on: the comma accepted above is now refused, and
    // the date message names the slash.
    Engine().DecimalSeparator = '.';
    Engine().DateSeparator = '/';
    EXPECT_EQ(KeyFilterDecimal('.', false, "12").key, '.');
    EXPECT_TRUE(KeyFilterDecimal(',', false, "12").reject);
    EXPECT_EQ(KeyFilterDate('/', false).key, '/');
    EXPECT_EQ(KeyFilterDate('.', false).message, base + " \" / \"");
}

TEST_F(DialogsTest, EnterNextTurnsCyrillicIIntoLatin) {
    EXPECT_EQ(KeyEnterNext('\xB2').key, 'I');
    EXPECT_EQ(KeyEnterNext(KeyEnter).key, 0);
    EXPECT_TRUE(KeyEnterNext(KeyEnter).nextControl);
    EXPECT_EQ(KeyEnterNext('z').key, 'z');
}

} // namespace
} // namespace qm
