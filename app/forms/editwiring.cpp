/*
 * Answers the editing code's requests for user input with Qt dialogs. Code that edits the map
 * calls MapDialogs(), which reaches the one registered tqtmapdialogs; its methods run a modal
 * dialog and report whether the user accepted. The four element dialogs are built on first use and
 * kept, while the others live for a single call. Two free functions chain a picker to the record
 * or form it leads to, and `InstallEditing` sets everything up once the main form exists.
 */
#include "app/forms/editwiring.h"

#include "app/editops.h"
#include "app/forms/elementdialogs.h"
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/forms/palettes.h"
#include "app/forms/pickers.h"
#include "app/forms/smalldialogs.h"
#include "app/forms/thematicdlgs.h"
#include "app/forms/typedialogs.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "forest/forms/numberdialogs.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QToolBar>

namespace qm {

namespace {

QString Utf(std::string_view win1251) {
    return QString::fromStdString(Win1251ToUtf8(win1251));
}

} // namespace

tqtmapdialogs::tqtmapdialogs(QWidget* parent) : QObject(parent), parent_(parent) {
    SetMapDialogs(this);
}

tqtmapdialogs::~tqtmapdialogs() {
    // Only the object still registered withdraws itself; if another has taken its place meanwhile,
    // that registration stays.
    if (&MapDialogs() == this) SetMapDialogs(nullptr);
}

TLineDlg& tqtmapdialogs::LineDialog() {
    // Built on the first request, then reused. The constructors of the element dialogs fill their
    // type lists from Nom(), so the nomenclature has to be loaded before the first call, and types
    // added to it later do not appear in the lists.
    if (!line_) line_ = std::make_unique<TLineDlg>(parent_);
    return *line_;
}
Ttextdialog& tqtmapdialogs::TextDialog() {
    if (!text_) text_ = std::make_unique<Ttextdialog>(parent_);
    return *text_;
}
TDrobDlg& tqtmapdialogs::DrobDialog() {
    if (!drob_) drob_ = std::make_unique<TDrobDlg>(parent_);
    return *drob_;
}
TznakDlg& tqtmapdialogs::ZnakDialog() {
    if (!znak_) znak_ = std::make_unique<TznakDlg>(parent_);
    return *znak_;
}

int tqtmapdialogs::GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) {
    QStringList list;
    for (const std::string& a : answers)
        list << Utf(a);
    TFgetans dialog(Utf(question), list, preselected, parent_);
    // The result of exec() is not looked at: whatever closes the dialog, the caller gets what
    // Answer() then holds.
    dialog.exec();
    return dialog.Answer();
}

bool tqtmapdialogs::AskNumber(std::string_view caption, float& value, int) {
    TSingleDlg dialog(Utf(caption), value, parent_);
    // On cancel the caller's number keeps its old value. The decimals argument has no influence
    // here.
    if (dialog.exec() != QDialog::Accepted) return false;
    value = dialog.Value();
    return true;
}

bool tqtmapdialogs::EditText(ttext& text, double refX, double refY, bool edit) {
    return edit ? TextDialog().Edit(text, refX, refY) : TextDialog().execute(text, refX, refY);
}

bool tqtmapdialogs::EditLine(tline& line, bool readOnly, bool fromCad) {
    return LineDialog().Execute(line, readOnly, fromCad);
}

bool tqtmapdialogs::EditDrob(tdrob& fraction, double refX, double refY, bool edit) {
    return edit ? DrobDialog().edit(fraction, refX, refY) : DrobDialog().Execute(fraction, refX, refY);
}

bool tqtmapdialogs::EditUz(tuz& sign, double refX, double refY) {
    return ZnakDialog().Execute(sign, refX, refY);
}

bool tqtmapdialogs::EditPoint(tafile& doc, int32_t point) {
    Tfeditpoint dialog(doc, point, parent_);
    return dialog.exec() == QDialog::Accepted;
}

bool tqtmapdialogs::ChooseSelection(int& method, bool& add) {
    Tfseltype dialog(parent_);
    if (dialog.exec() != QDialog::Accepted) return false;
    method = dialog.Method();
    add = dialog.Add();
    return true;
}

bool tqtmapdialogs::EditComb(tcombparams& params) {
    TFgrebenpara dialog(params, parent_);
    return dialog.exec() == QDialog::Accepted;
}

bool tqtmapdialogs::EditTypes(TMDIChild&, tafile& doc, ttypekind kind) {
    std::unique_ptr<TdelLineDlg> dialog;
    // TdelLineDlg doubles as the base class of the other two dialogs, so one pointer serves all
    // three. A kind other than lines or texts ends up in Tfdeluz; a new ttypekind therefore needs
    // its own branch.
    if (kind == tkLines)
        dialog = std::make_unique<TdelLineDlg>(parent_, doc);
    else if (kind == tkTexts)
        dialog = std::make_unique<TdeltextDlg>(parent_, doc);
    else
        dialog = std::make_unique<Tfdeluz>(parent_, doc);
    return dialog->exec() == QDialog::Accepted;
}

bool tqtmapdialogs::ChooseOtdel(TMDIChild& window, bool newMode) {
    Tfchooseotd dialog(window, newMode);
    return dialog.exec() == QDialog::Accepted;
}

bool tqtmapdialogs::ChoosePod(TMDIChild& window, bool newMode, std::string& number) {
    Tfchoosepod dialog(window, newMode);
    // The caller's number is written only after acceptance.
    if (dialog.exec() != QDialog::Accepted) return false;
    number = dialog.TypedPod();
    return true;
}

bool tqtmapdialogs::InputOtdelPod(std::string& otdelNo, std::string& podName, bool otdelOnly, const tcontour* contour) {
    // The qm:: prefix is needed: inside the class the bare name would find this method, which
    // hides the free function.
    return qm::InputOtdelPod(parent_, otdelNo, podName, otdelOnly, contour);
}

std::vector<std::string> tqtmapdialogs::ChoosePhotos() {
    const QStringList files =
        QFileDialog::getOpenFileNames(parent_, QString(), QString(), QStringLiteral("Jpg (*.jpg *.bmp *.ico *.tif)"));
    // Cancelling the file dialog gives an empty list. The paths are returned in UTF-8, unlike the
    // Windows-1251 captions this class receives.
    std::vector<std::string> out;
    for (const QString& f : files)
        out.push_back(f.toStdString());
    return out;
}

// A typed point: the dialog of the reference point and the current point.
bool TMapWindow::TypedPoint(double& x, double& y) {
    // x and y arrive and leave with the reference point included, while the dialog is handed the
    // offsets. With refX 500000 and x 500123.4 it starts from 123.4; an X() of 150 comes back as
    // 500150.
    const double refX = Child().RefX(), refY = Child().RefY();
    TFreadpoint dialog(refX, refY, x - refX, y - refY, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    x = dialog.X() + refX;
    y = dialog.Y() + refY;
    return true;
}

void ChoosePodAndOpen(TMDIChild& c) {
    std::string unused;
    const bool ok = MapDialogs().ChoosePod(c, false, unused);
    // The highlight is cleared before the result is tested, so that it also goes away after a
    // cancel. The choice itself is taken from the document's CurPod, not from the typed number.
    c.HighlightContour(nullptr);
    if (!ok || !c.CurFile() || !c.CurFile()->CurPod) return;
    tcontour* pod = c.CurFile()->CurPod;
    c.ShowOtdelPod(pod->OtdelNo, pod->Name, true);
    c.OpenContourRecord(pod, false);
}

void ChooseOtdelAndOpen(TMDIChild& c) {
    if (MapDialogs().ChooseOtdel(c, false) && c.CurFile()) c.ShowOtdelForm(c.CurFile()->CurOtdel, false);
}

void InstallEditing(TMainForm& form) {
    // No pointer is kept: the object is a QObject child of the form, which deletes it, and the
    // destructor then ends the registration.
    new tqtmapdialogs(&form);
    InstallCadPrompts();
    new tpalettes(form);
}

} // namespace qm
