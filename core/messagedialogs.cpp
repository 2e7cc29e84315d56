/*
 * Carries messages and questions from engine code to whichever dialogs are installed. The public
 * functions differ in style, type and buttons, but they all fill one DialogRequest through the
 * local Show, which passes it to Dialogs(). Captions, button order and the answers for closing or
 * pressing Enter are worked out here from one table, so that the implementations can share them.
 * DialogsScope swaps the installed dialogs, and ScriptedDialogs replays prepared answers.
 */
#include "core/messagedialogs.h"

#include "core/codepage.h"
#include "core/engine.h"

#include <cstdio>

namespace qm {

namespace {

// No user interface: the text goes to the standard error and the dialog is answered as if
// it were closed, which never confirms anything.
class HeadlessDialogs : public MessageDialogs {
public:
    // The text is converted because requests carry Windows-1251, while the error stream is given
    // UTF-8.
    int32_t Show(const DialogRequest& request) override {
        std::fprintf(stderr, "%s\n", Win1251ToUtf8(request.text).c_str());
        return CloseAnswer(request.buttons);
    }
    void Beep() override {}
};

// One row ties a button's bit to its modal result and its two captions; the lookups below scan
// these rows.
struct ButtonKind {
    TMsgDlgButtons button;
    int32_t result;
    const char* caption;
    const char* bulgarian; // UTF-8, as Qt's Bulgarian translation words the button
};

// The row order matters: StandardButtons lists buttons in it, CloseAnswer takes the last match and
// DefaultButton the first. Keep ButtonKindCount equal to the number of rows, since a surplus row
// would be zeroed and hold null captions.
constexpr ButtonKind ButtonKinds[ButtonKindCount] = {
    {mbYes, mrYes, "&Yes", "&Да"},
    {mbNo, mrNo, "&No", "&Не"},
    {mbOK, mrOk, "OK", "Добре"},
    {mbCancel, mrCancel, "Cancel", "Отказ"},
    {mbAbort, mrAbort, "&Abort", "Прекъсване"},
    {mbRetry, mrRetry, "&Retry", "Повторен опит"},
    {mbIgnore, mrIgnore, "&Ignore", "Пренебрегване"},
    {mbAll, mrAll, "&All", "&Всички"},
    {mbNoToAll, mrNoToAll, "N&o to All", "Н&е за всички"},
    {mbYesToAll, mrYesToAll, "Yes to &All", "Да за &всички"},
    {mbHelp, mrNone, "&Help", "Помощ"},
};

// The defaults give a centred dialog with no help and no chosen button, which is all that the
// simple message functions need.
int32_t Show(DialogStyle style, std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons,
             int32_t helpContext = 0, int32_t x = -1, int32_t y = -1, std::string_view helpFile = {},
             TMsgDlgButtons defaultButton = 0) {
    DialogRequest request;
    request.style = style;
    request.text = std::string(text);
    request.type = type;
    request.buttons = buttons;
    request.helpContext = helpContext;
    request.x = x;
    request.y = y;
    request.helpFile = std::string(helpFile);
    request.defaultButton = defaultButton;
    return Dialogs().Show(request);
}

} // namespace

// Looked up afresh on each call, so a change of Engine().Dialogs takes effect with the next
// message. The headless object is static, so the reference stays valid after the return.
MessageDialogs& Dialogs() {
    static HeadlessDialogs headless;
    MessageDialogs* installed = Engine().Dialogs;
    return installed ? *installed : headless;
}

std::string SharedDialogCaption(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return W1251("Внимание");
    case mtError:
        return W1251("Грешка");
    case mtInformation:
        return W1251("Информация");
    case mtConfirmation:
        return W1251("Потвърдете");
    case mtCustom:
        break;
    }
    return W1251("Съобщение");
}

std::string StandardDialogCaption(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return W1251("Предупреждение");
    case mtError:
        return W1251("Грешка");
    case mtInformation:
        return W1251("Информация");
    case mtConfirmation:
        return W1251("Потвърждение");
    case mtCustom:
        break;
    }
    // Plain ASCII is the same in Windows-1251, so no conversion is needed.
    return "Quillmarsh";
}

std::vector<DialogButton> StandardButtons(TMsgDlgButtons buttons) {
    std::vector<DialogButton> result;
    for (const ButtonKind& kind : ButtonKinds)
        if (buttons & kind.button) result.push_back({kind.button, kind.result, kind.caption});
    return result;
}

// Expects a single bit: a combined set such as mbYesNo (3) equals no row and gives an empty text.
std::string TranslatedButtonCaption(TMsgDlgButtons button) {
    for (const ButtonKind& kind : ButtonKinds)
        if (kind.button == button) return W1251(kind.bulgarian);
    return {};
}

// The match is exact and includes the "&", so "Yes" without it comes back unchanged.
std::string SharedButtonCaption(std::string_view platformCaption) {
    if (platformCaption == "&Yes") return W1251("Да");
    if (platformCaption == "OK") return W1251("Добре");
    if (platformCaption == "&No") return W1251("Не");
    if (platformCaption == "Cancel") return W1251("Отказ");
    return std::string(platformCaption);
}

// A set of only OK answers mrOk. Abort, Retry and Ignore (16 + 32 + 64 = 112) hold none of the
// three preferred buttons, so the scan ends on mrIgnore.
int32_t CloseAnswer(TMsgDlgButtons buttons) {
    if (buttons & mbCancel) return mrCancel;
    if (buttons & mbNo) return mrNo;
    if (buttons & mbOK) return mrOk;
    // Stays mrCancel for an empty set or for Help alone, because Help has the result mrNone and is
    // skipped.
    int32_t last = mrCancel;
    for (const ButtonKind& kind : ButtonKinds)
        if ((buttons & kind.button) && kind.result != mrNone) last = kind.result;
    return last;
}

// For mbYesNo (3), choosing mbNo gives mbNo, while choosing 0 or mbCancel falls through to mbYes.
// A choice of several bits matches no row and is ignored too. An empty set gives 0.
TMsgDlgButtons DefaultButton(TMsgDlgButtons buttons, TMsgDlgButtons chosen) {
    for (const ButtonKind& kind : ButtonKinds)
        if (chosen == kind.button && (buttons & chosen)) return chosen;
    if (buttons & mbOK) return mbOK;
    if (buttons & mbYes) return mbYes;
    for (const ButtonKind& kind : ButtonKinds)
        if (buttons & kind.button) return kind.button;
    return 0;
}

int32_t DefaultAnswer(const DialogRequest& request) {
    // A plain box has one OK button whatever the request says, and an empty set is treated alike,
    // so both answer mrOk.
    const TMsgDlgButtons buttons = request.style == DialogStyle::Plain || request.buttons == 0 ? mbOK : request.buttons;
    const TMsgDlgButtons button = DefaultButton(buttons, request.defaultButton);
    for (const ButtonKind& kind : ButtonKinds)
        if (kind.button == button) return kind.result;
    return mrNone;
}

int32_t MessageDlgBg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext, int32_t x,
                     int32_t y, std::string_view helpFile, TMsgDlgButtons defaultButton) {
    return Show(DialogStyle::Shared, text, type, buttons, helpContext, x, y, helpFile, defaultButton);
}

int32_t MessageBoxBg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext,
                     TMsgDlgButtons defaultButton) {
    return Show(DialogStyle::Shared, text, type, buttons, helpContext, -1, -1, {}, defaultButton);
}

void ShowMessageBg(std::string_view text) {
    Show(DialogStyle::Shared, text, mtCustom, mbOK);
}

void ShowConfirmOk(std::string_view text) {
    Show(DialogStyle::Standard, text, mtConfirmation, mbOK);
}

void ShowConfirmOk2(std::string_view text) {
    ShowConfirmOk(text);
}

// Converted first, since a request's text must be Windows-1251 by the time it reaches the dialogs.
void ShowOemConfirmOk(std::string_view oemText) {
    ShowConfirmOk(OemToCharStr(oemText));
}

void ShowMsgOk(std::string_view text) {
    Show(DialogStyle::Standard, text, mtCustom, mbOK);
}

void ShowMsgOk2(std::string_view text) {
    ShowMsgOk(text);
}

int32_t MessageBoxStd(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext,
                      TMsgDlgButtons defaultButton) {
    return Show(DialogStyle::Standard, text, type, buttons, helpContext, -1, -1, {}, defaultButton);
}

void ShowPlainMessage(std::string_view text) {
    Show(DialogStyle::Plain, text, mtCustom, mbOK);
}

void BeepDefault() {
    Dialogs().Beep();
}

// The request is recorded before an answer is sought, so asked also holds the unanswered ones. A
// queued answer is returned without checking that its button was offered; only Enter is worked out
// from the request.
int32_t ScriptedDialogs::Show(const DialogRequest& request) {
    asked.push_back(request);
    if (answers.empty()) {
        ++unanswered;
        return CloseAnswer(request.buttons);
    }
    const int32_t answer = answers.front();
    answers.pop_front();
    return answer == Enter ? DefaultAnswer(request) : answer;
}

// Saves the previous pointer before replacing it. Only the address is kept, so the dialogs must
// outlive the scope.
DialogsScope::DialogsScope(MessageDialogs& dialogs) : previous_(Engine().Dialogs) {
    Engine().Dialogs = &dialogs;
}

// Nested scopes must end in reverse order, as local objects do, or an older pointer would be put
// back over a newer one.
DialogsScope::~DialogsScope() {
    Engine().Dialogs = previous_;
}

} // namespace qm
