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

// The action of the menu whose caption (without '&') is the text.
QAction* Find(QMenu* menu, const QString& text) {
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
        if (a->text().remove(QLatin1Char('&')) == text) return a;
    return nullptr;
}

// Runs the editing operation on the active map window once it is idle.
void OnActive(TMainForm& form, std::function<void(TMDIChild&)> run) {
    if (TMapWindow* w = form.ActiveMapWindow())
        w->RunWhenIdle([&form, w, run] {
            run(w->Child());
            form.UpdateMenuItems();
        });
}

// The action's stub (or earlier) operation is replaced by this one.
void Rewire(TMainForm& form, QAction* action, std::function<void(TMDIChild&)> run) {
    if (!action) return;
    QObject::disconnect(action, &QAction::triggered, &form, nullptr);
    QObject::connect(action, &QAction::triggered, &form, [&form, run] { OnActive(form, run); });
}

} // namespace

tqtmapdialogs::tqtmapdialogs(QWidget* parent) : QObject(parent), parent_(parent) {
    SetMapDialogs(this);
}

tqtmapdialogs::~tqtmapdialogs() {
    if (&MapDialogs() == this) SetMapDialogs(nullptr);
}

TLineDlg& tqtmapdialogs::LineDialog() {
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
    dialog.exec();
    return dialog.Answer();
}

bool tqtmapdialogs::AskNumber(std::string_view caption, float& value, int) {
    TSingleDlg dialog(Utf(caption), value, parent_);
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
    if (dialog.exec() != QDialog::Accepted) return false;
    number = dialog.TypedPod();
    return true;
}

bool tqtmapdialogs::InputOtdelPod(std::string& otdelNo, std::string& podName, bool otdelOnly, const tcontour* contour) {
    return qm::InputOtdelPod(parent_, otdelNo, podName, otdelOnly, contour);
}

std::vector<std::string> tqtmapdialogs::ChoosePhotos() {
    const QStringList files =
        QFileDialog::getOpenFileNames(parent_, QString(), QString(), QStringLiteral("Jpg (*.jpg *.bmp *.ico *.tif)"));
    std::vector<std::string> out;
    for (const QString& f : files)
        out.push_back(f.toStdString());
    return out;
}

// A typed point: the dialog of the reference point and the current point.
bool TMapWindow::TypedPoint(double& x, double& y) {
    const double refX = Child().RefX(), refY = Child().RefY();
    TFreadpoint dialog(refX, refY, x - refX, y - refY, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    x = dialog.X() + refX;
    y = dialog.Y() + refY;
    return true;
}

void InstallEditing(TMainForm& form) {
    new tqtmapdialogs(&form);
    InstallCadPrompts();
    new tpalettes(form);

    QMenu* edit = form.Menu(QStringLiteral("&Редакция"));
    Rewire(form, Find(edit, QStringLiteral("Изтрий избраните")), [](TMDIChild& c) { c.Edit().DeleteSelected(); });
    Rewire(form, Find(edit, QStringLiteral("Избор в правоъгълник")), [](TMDIChild& c) { c.Edit().SelectInRect(); });

    QMenu* pods = form.Menu(QStringLiteral("Подотдели"));
    Rewire(form, Find(pods, QStringLiteral("Извеждане")), [](TMDIChild& c) {
        std::string unused;
        const bool ok = MapDialogs().ChoosePod(c, false, unused);
        c.HighlightContour(nullptr);
        if (!ok || !c.CurFile() || !c.CurFile()->CurPod) return;
        tcontour* pod = c.CurFile()->CurPod;
        c.ShowOtdelPod(pod->OtdelNo, pod->Name, true);
        c.OpenContourRecord(pod, false);
    });
    Rewire(form, Find(pods, QStringLiteral("Нов")), [](TMDIChild& c) { c.Edit().BeginContour(false); });
    Rewire(form, Find(pods, QStringLiteral("Регенерация")), [](TMDIChild& c) { c.Edit().GenerateContourCmd(); });
    Rewire(form, Find(pods, QStringLiteral("Авто")), [](TMDIChild& c) { c.Edit().AutoContour(); });
    Rewire(form, Find(pods, QStringLiteral("Обединяване")), [](TMDIChild& c) { c.Edit().MergePods(); });

    QMenu* otdels = form.Menu(QStringLiteral("Отдели"));
    Rewire(form, Find(otdels, QStringLiteral("Извеждане")), [](TMDIChild& c) {
        if (MapDialogs().ChooseOtdel(c, false) && c.CurFile()) c.ShowOtdelForm(c.CurFile()->CurOtdel, false);
    });

    Rewire(form, Find(otdels, QStringLiteral("Нов отдел")), [](TMDIChild& c) { c.Edit().NewOtdel(); });
    if (QToolBar* otdelBar = form.ToolBar(QStringLiteral("otdelitool")))
        Rewire(form, otdelBar->addAction(QStringLiteral("Нов отдел")), [](TMDIChild& c) { c.Edit().NewOtdel(); });

    QMenu* lines = form.Menu(QStringLiteral("Линии"));
    Rewire(form, Find(lines, QStringLiteral("Изтриване/Смяна на тип")),
           [](TMDIChild& c) { c.Edit().EditTypes(tkLines); });
    Rewire(form, Find(lines, QStringLiteral("Изтриване в прозорец")),
           [](TMDIChild& c) { c.Edit().DeleteInRect(true); });
    Rewire(form, Find(lines, QStringLiteral("Изтриване извън прозорец")),
           [](TMDIChild& c) { c.Edit().DeleteInRect(false); });
    Rewire(form, Find(lines, QStringLiteral("Изтриване в контур")),
           [](TMDIChild& c) { c.Edit().DeleteByContour(true); });
    Rewire(form, Find(lines, QStringLiteral("Изтриване извън контур")),
           [](TMDIChild& c) { c.Edit().DeleteByContour(false); });
    Rewire(form, Find(form.Menu(QStringLiteral("Текст")), QStringLiteral("Изтриване/Смяна на тип")),
           [](TMDIChild& c) { c.Edit().EditTypes(tkTexts); });
    Rewire(form, Find(form.Menu(QStringLiteral("Знаци")), QStringLiteral("Изтриване/Смяна на тип")),
           [](TMDIChild& c) { c.Edit().EditTypes(tkSigns); });

    // The contour tool bar's items of the contour being built.
    QToolBar* contour = form.ToolBar(QStringLiteral("conturtool"));
    auto item = [&](const QString& name, const QString& caption, std::function<void(TMDIChild&)> run) {
        QAction* a = form.Action(name);
        if (!a && contour) a = contour->addAction(caption);
        if (!a) return;
        a->setText(caption);
        Rewire(form, a, std::move(run));
    };
    item(QStringLiteral("tbconturnew"), QStringLiteral("нов контур"),
         [](TMDIChild& c) { c.Edit().BeginContour(false); });
    item(QStringLiteral("tbconturgen"), QStringLiteral("Генерация"),
         [](TMDIChild& c) { c.Edit().GenerateContourCmd(); });
    item(QStringLiteral("tbconturauto"), QStringLiteral("Авто"), [](TMDIChild& c) { c.Edit().AutoContour(); });
    item(QStringLiteral("tbconturox"), QStringLiteral("Изтриване на линия"),
         [](TMDIChild& c) { c.Edit().DropLastPickedLine(); });
    item(QStringLiteral("tbconturbegin"), QStringLiteral("начало"),
         [](TMDIChild& c) { c.Edit().DropAllPickedLines(); });
    item(QStringLiteral("tbconturnumber"), QStringLiteral("Редакция на номер"),
         [](TMDIChild& c) { c.Edit().EditPodNumber(); });
    if (QToolBar* otdelBar = form.ToolBar(QStringLiteral("otdelitool")))
        Rewire(form, otdelBar->addAction(QStringLiteral("Редакция на номер на отдел")),
               [](TMDIChild& c) { c.Edit().EditOtdelNumber(); });
    Rewire(form, form.Action(QStringLiteral("tblineclose")), [](TMDIChild& c) { c.Edit().CloselineClick(); });
    // Main-menu items of the data test and the visibility dialog.
    if (QMenu* service = form.Menu(QStringLiteral("Служебни корекции"))) {
        QAction* test = service->addAction(QStringLiteral("Тест на данните"));
        Rewire(form, test, [](TMDIChild& c) { c.Edit().TestData(); });
    }
    if (QMenu* objects = form.Menu(QStringLiteral("Обекти"))) {
        QAction* visibilities = objects->addAction(QStringLiteral("Видимости"));
        QObject::connect(visibilities, &QAction::triggered, &form, [&form] {
            TMapWindow* active = form.ActiveMapWindow();
            Tfvidimost dialog(active ? active->Child().CurFile() : nullptr, &form);
            dialog.exec();
        });
    }
}

} // namespace qm
