/*
 * Builds three modal dialogs: two that edit one row of a list, and one that asks where a new row
 * goes. The helpers in the unnamed namespace lay out caption, edit, list and browse button on one
 * grid row and keep a typed code and its list in step. Each row dialog is driven in a fixed order
 * by its `EditRec...` function: `Fill` before `exec`, then `Read`, then a comparison, and the
 * caller's record is replaced last. Record texts are ANSI, so they pass through `FromAnsi` on the
 * way in and `ToAnsi` on the way out.
 */
#include "forest/forms/rowdialogs.h"

#include "forest/forms/forestdialogs.h"
#include "forest/nomlists.h"
#include "forest/rowlists.h"

#include "db/codes/dmnom.h"
#include "platform/dataset/forms/fieldbinders.h"

#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/uitext.h"
#include "core/textutil.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace qm {

namespace {

// For the captions written as literals in this source, which are UTF-8; texts coming from records
// take `FromAnsi` instead.
QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Puts the caption in column 0 and the edit in column 1, which leaves columns 2 and 3 of the row
// for `AddCode` and `AddBrowse`. The widgets are created without a parent and get one when the
// constructor adds the grid to the dialog's layout.
QLineEdit* AddEdit(QGridLayout* grid, int row, const char* caption, KeyFilterKind filter, bool readOnly = false) {
    auto* edit = new QLineEdit;
    grid->addWidget(new QLabel(Q(caption)), row, 0);
    grid->addWidget(edit, row, 1);
    edit->setReadOnly(readOnly);
    InstallKeyFilter(edit, filter);
    return edit;
}

// Builds the edit with its list in column 2. `lookup` stays null when the nomenclature module is
// absent or has no data source of that name; the edit then works alone, which is why the other
// helpers test `lookup` before using it.
tcodepair AddCode(QWidget* owner, QGridLayout* grid, int row, const char* caption, const char* dsName,
                  const char* keyField) {
    tcodepair p;
    p.edit = AddEdit(grid, row, caption, KeyFilterKind::Digits);
    p.combo = new QComboBox;
    grid->addWidget(p.combo, row, 2);
    if (_dmNom)
        if (tdataset* list = _dmNom->DataSource(dsName)) {
            // The field list is the key followed by the name: key field "DV" gives "DV;NAME".
            p.lookup = new DataLookupCombo(p.combo, list, keyField, std::string(keyField) + ";NAME", 1);
            // The lambda captures copies of the two pointers, since `p` is a local that is
            // returned by value and is gone when the signal comes.
            QLineEdit* edit = p.edit;
            DataLookupCombo* lookup = p.lookup;
            QObject::connect(lookup, &DataLookupCombo::keyChosen, owner, [edit, lookup] {
                const DbfValue v = lookup->KeyValue();
                // A key that is not held as a double leaves the edit as it was.
                if (const double* d = std::get_if<double>(&v)) edit->setText(QString::number(static_cast<int>(*d)));
            });
        }
    return p;
}

// Sets edit and list separately, because `setText` does not emit `editingFinished` and the
// connection made by `FollowTyped` would not move the list.
void ShowCode(tcodepair& p, int32_t code) {
    p.edit->setText(FromAnsi(IntToStrOrEmpty(code)));
    if (p.lookup) p.lookup->SetKeyValue(static_cast<double>(code));
}

// Leaving the edit puts the typed code into the list.
void FollowTyped(tcodepair& p) {
    // As in `AddCode`, the widgets are captured rather than the pair, so the connection does not
    // depend on where the pair is stored.
    QLineEdit* edit = p.edit;
    DataLookupCombo* lookup = p.lookup;
    if (!lookup) return;
    // The lookup is the context object, so the connection ends with it and the lambda cannot run
    // on a deleted list.
    QObject::connect(edit, &QLineEdit::editingFinished, lookup,
                     [edit, lookup] { lookup->SetKeyValue(static_cast<double>(ValIntTrim4(ToAnsi(edit->text())))); });
}

// Adds the browse button in column 3 of a row that `AddCode` has already filled. It must come
// after `AddCode`, because it copies the edit and lookup pointers out of the pair.
void AddBrowse(QWidget* owner, QGridLayout* grid, int row, tcodepair& p) {
    auto* b = new QPushButton(QStringLiteral("..."));
    b->setObjectName(QStringLiteral("bBrowseDV"));
    grid->addWidget(b, row, 3);
    QLineEdit* edit = p.edit;
    DataLookupCombo* lookup = p.lookup;
    QObject::connect(b, &QPushButton::clicked, owner, [owner, edit, lookup] {
        // The code now in the edit is handed to the picker and receives the choice. The name comes
        // back as well but is not used here, since the list shows it once its key is set.
        std::string code = ToAnsi(edit->text()), name;
        if (!ForestDialogs().PickNomCode(owner, nullptr, code, 10, name)) return;
        edit->setText(FromAnsi(code));
        // Setting the edit from code emits no `editingFinished`, so the list is moved here by
        // hand.
        if (lookup) lookup->SetKeyValue(static_cast<double>(ValIntTrim4(code)));
    });
}

int32_t Int(const QLineEdit* e) {
    return ValIntTrim4(ToAnsi(e->text()));
}

// Both buttons go through the roles of the box: accept ends `exec` with Accepted, reject with
// Rejected. The object names let the buttons be found by name.
QDialogButtonBox* OkCancel(QDialog* d) {
    auto* box = new QDialogButtonBox;
    auto* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("bOK"));
    auto* cancel = box->addButton(Q("Отказ"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bCancel"));
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

// The real edit: digits and one decimal separator; read with either separator.
bool ReadReal(const QLineEdit* e, double& value) {
    // Returns false for an empty or blank edit and leaves `value` alone, so the caller can keep
    // the old number. With text such as " 12,5 " the blanks go first, the comma becomes a point,
    // and "12.5" is what `strtod` gets.
    std::string t(Trim(ToAnsi(e->text())));
    if (t.empty()) return false;
    for (char& c : t)
        if (c == ',') c = '.';
    value = std::strtod(t.c_str(), nullptr);
    return true;
}

QString RealText(double v) {
    QString t = FromAnsi(FloatToStrOrEmpty(v));
    return t;
}

} // namespace

// The counter `r` gives each field its grid row, so the order of the calls is the order on the
// screen. Fields can be moved or inserted without renumbering the rest, as long as each row
// advances `r` exactly once.
Tfdv::Tfdv(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fdv"));
    setWindowTitle(Q("Информация за дървесен вид"));
    auto* grid = new QGridLayout;
    int r = 0;
    // Read-only: these two tell the user which sub-compartment the row belongs to. `Read` still
    // copies them back into the record.
    eOtdel = AddEdit(grid, r++, "Отдел:", KeyFilterKind::EnterNext, true);
    ePod = AddEdit(grid, r++, "Подотдел:", KeyFilterKind::EnterNext, true);
    eNumber = AddEdit(grid, r++, "Номер", KeyFilterKind::Digits);
    // `r` is not advanced here, because the browse button added by the next call sits on the same
    // row; that call advances it.
    dv = AddCode(this, grid, r, "Дървесен вид", "dsNDV", "DV");
    AddBrowse(this, grid, r++, dv);
    pr = AddCode(this, grid, r++, "Произход", "dsNPROIZ", "PROIZ");
    et = AddCode(this, grid, r++, "Етаж", "dsNETAJDV", "ETAJ");
    // Connects the opposite direction to `AddCode`: there a choice in the list writes the edit,
    // here a finished edit moves the list.
    FollowTyped(dv);
    FollowTyped(pr);
    FollowTyped(et);
    eU = AddEdit(grid, r++, "Участие", KeyFilterKind::Digits);
    eW = AddEdit(grid, r++, "Възраст", KeyFilterKind::Digits);
    eP = AddEdit(grid, r++, "Пълнота", KeyFilterKind::Digits);
    eH = AddEdit(grid, r++, "Височина", KeyFilterKind::Digits);
    eB = AddEdit(grid, r++, "Бонитет", KeyFilterKind::Digits);
    eD = AddEdit(grid, r++, "Диаметър", KeyFilterKind::Digits);
    eHoard = AddEdit(grid, r++, "Запас", KeyFilterKind::Digits);
    eHoardH = AddEdit(grid, r++, "Запас на ха", KeyFilterKind::Digits);
    eHoardK = AddEdit(grid, r++, "Запас с клони", KeyFilterKind::Digits);
    eHoardM = AddEdit(grid, r++, "Метод на опр. на запаса", KeyFilterKind::Digits);
    eUsage = AddEdit(grid, r++, "Ползване", KeyFilterKind::Decimal);
    eUsageK = AddEdit(grid, r++, "Ползване с клони", KeyFilterKind::Digits);
    eDamage = AddEdit(grid, r++, "Степен на повреда", KeyFilterKind::Digits);
    eDamRange = AddEdit(grid, r++, "Повреда", KeyFilterKind::EnterNext);
    // The limit also applies to text set by `Fill`, so the edit holds, and `Read` returns, at most
    // five characters.
    eDamRange->setMaxLength(5);
    // Installing the layout on the dialog and adding the grid to it is what gives the widgets
    // created above their parent, and with it their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(OkCancel(this));
}

// Must run before the dialog is shown, since `showEvent` decides from the text placed in `eNumber`
// whether the number can be typed.
void Tfdv::Fill(const trecdv& r) {
    eOtdel->setText(FromAnsi(r.OTDEL));
    ePod->setText(FromAnsi(r.POD));
    eNumber->setText(FromAnsi(IntToStrOrEmpty(r.NUMBER)));
    ShowCode(dv, r.DV);
    ShowCode(pr, r.PR);
    ShowCode(et, r.ET);
    // The plain whole-number fields, paired with their edits. A new one needs an entry here and a
    // line in `Read`; with only one of the two the value would be either not shown or not saved.
    // The codes and the real value are set apart because they need other conversions.
    const std::pair<QLineEdit*, int32_t> ints[] = {{eU, r.U},           {eW, r.W},           {eP, r.P},
                                                   {eH, r.H},           {eB, r.B},           {eD, r.D},
                                                   {eHoard, r.HOARD},   {eHoardH, r.HOARDH}, {eHoardK, r.HOARDK},
                                                   {eHoardM, r.HOARDM}, {eUsageK, r.USAGEK}, {eDamage, r.DAMAGE}};
    for (const auto& [e, v] : ints)
        e->setText(FromAnsi(IntToStrOrEmpty(v)));
    eUsage->setText(RealText(r.USAGE));
    eDamRange->setText(FromAnsi(r.DAMRANGE));
}

trecdv Tfdv::Read(const trecdv& from) const {
    // Starts from the old record so that a field without an edit in this dialog keeps its value,
    // and the later comparison sees only what the user could change.
    trecdv r = from;
    r.OTDEL = ToAnsi(eOtdel->text());
    r.POD = ToAnsi(ePod->text());
    r.DAMRANGE = ToAnsi(eDamRange->text());
    r.NUMBER = Int(eNumber);
    r.DV = Int(dv.edit);
    r.PR = Int(pr.edit);
    r.ET = Int(et.edit);
    r.U = Int(eU);
    r.W = Int(eW);
    r.P = Int(eP);
    r.H = Int(eH);
    r.B = Int(eB);
    r.D = Int(eD);
    r.HOARD = Int(eHoard);
    r.HOARDH = Int(eHoardH);
    r.HOARDK = Int(eHoardK);
    r.HOARDM = Int(eHoardM);
    r.USAGEK = Int(eUsageK);
    r.DAMAGE = Int(eDamage);
    double usage = 0;
    // An emptied edit leaves the value copied from `from` in place, so clearing the box does not
    // set the usage to 0.
    if (ReadReal(eUsage, usage)) r.USAGE = usage;
    return r;
}

void Tfdv::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Evaluated when the dialog is shown, not while typing: a row that arrives with a number keeps
    // it locked, and one without a number lets the user type it in full.
    eNumber->setEnabled(eNumber->text().isEmpty());
}

// Built like `Tfdv`, with one code row instead of three. There is no `FollowTyped` call here, so
// in this dialog the list moves through `Fill`, through the browse button or by the user's own
// choice in it.
Tffutcomp::Tffutcomp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ffutcomp"));
    setWindowTitle(Q("Бъдещ състав"));
    auto* grid = new QGridLayout;
    int r = 0;
    eOtdel = AddEdit(grid, r++, "Отдел:", KeyFilterKind::EnterNext, true);
    ePod = AddEdit(grid, r++, "Подотдел:", KeyFilterKind::EnterNext, true);
    eNumber = AddEdit(grid, r++, "Номер", KeyFilterKind::Digits);
    dv = AddCode(this, grid, r, "Дървесен вид", "dsNDV", "DV");
    AddBrowse(this, grid, r++, dv);
    eU = AddEdit(grid, r++, "Участие", KeyFilterKind::Digits);
    eB = AddEdit(grid, r++, "Бонитет", KeyFilterKind::Digits);
    eAr = AddEdit(grid, r++, "Площ в ха.", KeyFilterKind::Decimal);
    eShemal = AddEdit(grid, r++, "Схема на залесяване", KeyFilterKind::EnterNext);
    eShemal->setMaxLength(8);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(OkCancel(this));
}

// Has the same duty as `Tfdv::Fill`: the number must be in its edit before `showEvent` looks at
// it.
void Tffutcomp::Fill(const trecco& r) {
    eOtdel->setText(FromAnsi(r.OTDEL));
    ePod->setText(FromAnsi(r.POD));
    eNumber->setText(FromAnsi(IntToStrOrEmpty(r.NUMBER)));
    ShowCode(dv, r.DV);
    eU->setText(FromAnsi(IntToStrOrEmpty(r.U)));
    eB->setText(FromAnsi(IntToStrOrEmpty(r.B)));
    eAr->setText(RealText(r.AR));
    eShemal->setText(FromAnsi(r.SHEMAL));
}

// Copies `from` first and overwrites the fields that have edits; the area is overwritten only when
// its edit is not empty.
trecco Tffutcomp::Read(const trecco& from) const {
    trecco r = from;
    r.OTDEL = ToAnsi(eOtdel->text());
    r.POD = ToAnsi(ePod->text());
    r.SHEMAL = ToAnsi(eShemal->text());
    r.NUMBER = Int(eNumber);
    r.DV = Int(dv.edit);
    r.U = Int(eU);
    r.B = Int(eB);
    double ar = 0;
    if (ReadReal(eAr, ar)) r.AR = ar;
    return r;
}

void Tffutcomp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The same rule as in `Tfdv`: a number that is already there is locked for as long as the
    // dialog is shown.
    eNumber->setEnabled(eNumber->text().isEmpty());
}

TfInsMethod::TfInsMethod(QWidget* parent) : QDialog(parent), group_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("fInsMethod"));
    setWindowTitle(Q("Избор на начин на добавяне"));
    auto* layout = new QVBoxLayout(this);
    // The index of an item is the value `Position` returns: 0 for the beginning, 1 before the
    // current row, 2 after it, 3 for the end. The order therefore has to agree with the `ip...`
    // constants.
    const char* items[] = {"Добави в началото", "Добави преди текущият елемент", "Добави след текущият елемент",
                           "Добави в края"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(Q(items[i]));
        group_->addButton(b, i);
        layout->addWidget(b);
    }
    group_->button(ipEnd)->setChecked(true);
    auto* box = new QDialogButtonBox;
    // ActionRole keeps the button box from emitting `accepted`, so a click reaches `OkClick`,
    // which can refuse to close the dialog.
    auto* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::ActionRole);
    ok->setObjectName(QStringLiteral("bOK"));
    auto* cancel = box->addButton(Q("Отказ"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bCancel"));
    connect(ok, &QPushButton::clicked, this, &TfInsMethod::OkClick);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

int TfInsMethod::Position() const {
    return group_->checkedId();
}

// A negative position clears the choice; a position without a button changes nothing.
void TfInsMethod::SetPosition(int position) {
    if (position < 0) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while the buttons are cleared and then restored.
        group_->setExclusive(false);
        for (QAbstractButton* b : group_->buttons())
            b->setChecked(false);
        group_->setExclusive(true);
    } else if (QAbstractButton* b = group_->button(position)) {
        b->setChecked(true);
    }
}

// Closes the dialog only when an item is chosen; otherwise the message is shown and the dialog
// stays open.
void TfInsMethod::OkClick() {
    if (Position() < 0) {
        ShowMessageBg(W1251("Моля изберете метод на добавяне или натиснете бутона \"ОТКАЗ\"."));
        return;
    }
    accept();
}

// Returns true only when the user confirmed and `RecordsDiffer` found a change. On false `rec` is
// untouched, so the caller can skip writing.
bool EditRecDV(QWidget* parent, trecdv& rec) {
    Tfdv d(parent);
    d.Fill(rec);
    if (d.exec() != QDialog::Accepted) return false;
    const trecdv r = d.Read(rec);
    if (!RecordsDiffer(r, rec)) return false;
    rec = r;
    return true;
}

// Follows the same contract as `EditRecDV`: OK without a change returns false, just as cancelling
// does.
bool EditRecCO(QWidget* parent, trecco& rec) {
    Tffutcomp d(parent);
    d.Fill(rec);
    if (d.exec() != QDialog::Accepted) return false;
    const trecco r = d.Read(rec);
    if (!RecordsDiffer(r, rec)) return false;
    rec = r;
    return true;
}

// Writes `position` only on OK. The incoming value is not used to preselect an item; the dialog
// opens with the end position chosen.
bool InputInsMethod(QWidget* parent, int& position) {
    TfInsMethod d(parent);
    if (d.exec() != QDialog::Accepted) return false;
    position = d.Position();
    return true;
}

} // namespace qm
