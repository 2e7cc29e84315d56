// Messages and questions to the user. Engine code calls the functions below; they go to
// the dialogs installed in Engine().Dialogs: the Qt dialogs of core/qt in the program,
// ScriptedDialogs in tests, and when none is installed the headless ones, which print the
// text on the standard error and give the answer that changes nothing.
//
// Three kinds of dialog:
// - the shared dialog: captions by type in Bulgarian ("Внимание", "Грешка", "Информация",
//   "Потвърдете", "Съобщение"), the buttons "Да", "Добре", "Не", "Отказ", always on top,
//   placed at x, y or centred, the mouse pointer put back where it was when it closes;
// - the standard dialog: the platform's message box as the user's language gives it:
//   captions by type ("Потвърждение", ...) and the buttons as Qt's Bulgarian translation
//   words them ("Да", "Не", "Добре"), the same words of our own where that translation is
//   not installed;
// - the plain message box: the text and one OK button.
//
// Texts are Windows-1251 bytes. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Dialog types, in the platform's order.
enum TMsgDlgType : int32_t { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Button sets: a bit per button, in the platform's order of buttons.
using TMsgDlgButtons = uint32_t;
constexpr TMsgDlgButtons mbYes = 1u << 0;
constexpr TMsgDlgButtons mbNo = 1u << 1;
constexpr TMsgDlgButtons mbOK = 1u << 2;
constexpr TMsgDlgButtons mbCancel = 1u << 3;
constexpr TMsgDlgButtons mbAbort = 1u << 4;
constexpr TMsgDlgButtons mbRetry = 1u << 5;
constexpr TMsgDlgButtons mbIgnore = 1u << 6;
constexpr TMsgDlgButtons mbAll = 1u << 7;
constexpr TMsgDlgButtons mbNoToAll = 1u << 8;
constexpr TMsgDlgButtons mbYesToAll = 1u << 9;
constexpr TMsgDlgButtons mbHelp = 1u << 10;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;                  // 3
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel; // 11
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;            // 12
constexpr int ButtonKindCount = 11;

// Modal results: the answer of a dialog.
constexpr int32_t mrNone = 0;
constexpr int32_t mrOk = 1;
constexpr int32_t mrCancel = 2;
constexpr int32_t mrAbort = 3;
constexpr int32_t mrRetry = 4;
constexpr int32_t mrIgnore = 5;
constexpr int32_t mrYes = 6;
constexpr int32_t mrNo = 7;
constexpr int32_t mrAll = 8;
constexpr int32_t mrNoToAll = 9;
constexpr int32_t mrYesToAll = 10;

enum class DialogStyle { Shared, Standard, Plain };

// One request to show a dialog.
struct DialogRequest {
    DialogStyle style = DialogStyle::Shared;
    std::string text; // Windows-1251
    TMsgDlgType type = mtCustom;
    TMsgDlgButtons buttons = mbOK;
    int32_t helpContext = 0;
    int32_t x = -1; // left edge in screen pixels; negative: not set
    int32_t y = -1; // top edge; both negative: centred on the screen
    std::string helpFile;
    // The button that Enter presses and that has the focus; 0, or a button not offered:
    // the platform's choice (DefaultButton).
    TMsgDlgButtons defaultButton = 0;
};

class MessageDialogs {
public:
    virtual ~MessageDialogs() = default;
    // Shows the dialog modally and returns its modal result.
    virtual int32_t Show(const DialogRequest& request) = 0;
    // The platform's default beep.
    virtual void Beep() = 0;
};

// The installed dialogs, or the headless ones.
MessageDialogs& Dialogs();

// --- What a dialog looks like (shared by every implementation) ---

// The shared dialog's caption of a type (Windows-1251).
std::string SharedDialogCaption(TMsgDlgType type);
// The standard dialog's caption of a type ("Предупреждение", "Грешка", "Информация",
// "Потвърждение"; custom: the program's name), Windows-1251.
std::string StandardDialogCaption(TMsgDlgType type);
// Buttons of a set in the platform's order, with their modal results and captions as the
// platform builds them ("&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore",
// "&All", "N&o to All", "Yes to &All", "&Help").
struct DialogButton {
    TMsgDlgButtons button;
    int32_t result;
    std::string caption;
};
std::vector<DialogButton> StandardButtons(TMsgDlgButtons buttons);
// The shared dialog's caption for a platform caption: "&Yes" -> "Да", "OK" -> "Добре",
// "&No" -> "Не", "Cancel" -> "Отказ"; any other caption stays.
std::string SharedButtonCaption(std::string_view platformCaption);
// The Bulgarian caption of a button as Qt's translation words it ("&Да", "&Не", "Добре",
// "Отказ", "Прекъсване", ...), Windows-1251: what the standard dialog shows where Qt's
// own translation is not installed.
std::string TranslatedButtonCaption(TMsgDlgButtons button);
// The answer of a dialog that is closed without a button: Cancel when offered, else No,
// else OK, else the last button's.
int32_t CloseAnswer(TMsgDlgButtons buttons);
// The default button: the chosen one when it is offered, else OK when offered, else Yes,
// else the first.
TMsgDlgButtons DefaultButton(TMsgDlgButtons buttons, TMsgDlgButtons chosen = 0);
// The answer of the default button of a request: what Enter gives.
int32_t DefaultAnswer(const DialogRequest& request);

// --- The dialogs of the system ---
// A question whose "Да" deletes, rebuilds, overwrites or replaces work passes mbNo as
// defaultButton, so that an Enter typed on into it changes nothing.

// The shared dialog at x, y (negative: not set; both negative: centred).
int32_t MessageDlgBg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext, int32_t x,
                     int32_t y, std::string_view helpFile, TMsgDlgButtons defaultButton = 0);
// The shared dialog, centred, without a help file.
int32_t MessageBoxBg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext,
                     TMsgDlgButtons defaultButton = 0);
// The shared dialog: "Съобщение" with "Добре".
void ShowMessageBg(std::string_view text);
// The standard dialog of the confirmation type with only OK.
void ShowConfirmOk(std::string_view text);
void ShowConfirmOk2(std::string_view text);
// ShowConfirmOk of a text in the DOS (MIK) code page.
void ShowOemConfirmOk(std::string_view oemText);
// The standard dialog without icon, only OK, centred.
void ShowMsgOk(std::string_view text);
void ShowMsgOk2(std::string_view text);
// The standard dialog, centred.
int32_t MessageBoxStd(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext,
                      TMsgDlgButtons defaultButton = 0);
// The plain message box.
void ShowPlainMessage(std::string_view text);
void BeepDefault();

// Dialogs for tests: answers come from a queue, every request is recorded.
class ScriptedDialogs : public MessageDialogs {
public:
    int32_t Show(const DialogRequest& request) override;
    void Beep() override { ++beeps; }

    // Answers given in order; Enter stands for the default button's answer. When the queue
    // is empty the dialog is answered as if it were closed (CloseAnswer) and counted in
    // unanswered.
    static constexpr int32_t Enter = -1;
    std::deque<int32_t> answers;
    std::vector<DialogRequest> asked;
    int beeps = 0;
    int unanswered = 0;
};

// Installs dialogs in Engine().Dialogs for the life of the object and puts back the
// previous ones afterwards.
class DialogsScope {
public:
    explicit DialogsScope(MessageDialogs& dialogs);
    ~DialogsScope();
    DialogsScope(const DialogsScope&) = delete;
    DialogsScope& operator=(const DialogsScope&) = delete;

private:
    MessageDialogs* previous_;
};

} // namespace qm
