/*
 * Shows the dialogs that enter or renumber forest units and land territories, and the picker that
 * finds a territory by region, municipality and settlement. The free functions fill a dialog from
 * the caller's record, run it modally and copy the boxes back only after it was accepted; storing
 * the record is left to the caller. Each OkClick checks the input and alone leads to accept, so a
 * refused entry keeps the dialog open. Number clashes are looked up in the project given by folder
 * and code, while names and regions come from the national tables in the program folder.
 */
#include "forest/forms/nomdialogs.h"

#include "forest/forestsql.h"
#include "forest/forms/searchedit.h"
#include "forest/nomlists.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/formplacement.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

std::string Trimmed(const QLineEdit* e) {
    return std::string(Trim(ToAnsi(e->text())));
}

// The label and box are made without a parent; they get the dialog as parent when the grid is
// added to its layout. The object name lets other code find the box.
QLineEdit* Row(QGridLayout* grid, int row, const char* caption, const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    grid->addWidget(new QLabel(Q(caption)), row, 0);
    grid->addWidget(e, row, 1);
    return e;
}

QPushButton* AddButtons(QDialog* d, QVBoxLayout* layout, const char* okCaption, const char* cancelCaption) {
    auto* box = new QDialogButtonBox;
    // ActionRole keeps the box from emitting accepted, so this button does nothing until the
    // caller connects the returned pointer to its own check. The cancel button closes the dialog
    // through rejected.
    auto* ok = box->addButton(Q(okCaption), QDialogButtonBox::ActionRole);
    ok->setObjectName(QStringLiteral("bOK"));
    auto* cancel = box->addButton(Q(cancelCaption), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bCancel"));
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    layout->addWidget(box);
    return ok;
}

// Trailing blanks are cut because DBF text fields are padded to their width. A value that is not
// text gives an empty string.
std::string Str(const DbfValue& v) {
    const auto* s = std::get_if<std::string>(&v);
    return s ? std::string(TrimRight(*s)) : std::string();
}

// A failed query looks the same as one without rows, so a missing table shows up as an empty list
// or name, not as an error.
std::vector<std::vector<DbfValue>> National(const std::string& sql, std::vector<DbfValue> params = {}) {
    auto rows = SelectRows(Engine().ProgramFolder, {sql, std::move(params)});
    return rows.ok() ? rows.value() : std::vector<std::vector<DbfValue>>();
}

} // namespace

std::string NationalTerritoryName(const std::string& ekatte) {
    // The code is bound as a parameter, not pasted into the SQL. An unknown code gives an empty
    // name.
    const auto rows = National("SELECT IME FROM 'NZEML.DBF' WHERE EKNM=?", {ekatte});
    return rows.empty() || rows[0].empty() ? std::string() : Str(rows[0][0]);
}

// ---- forest unit ----

TfTehnUch::TfTehnUch(QWidget* parent, std::string folder, std::string code, bool editMode)
    : QDialog(parent), folder_(std::move(folder)), code_(std::move(code)), edit_(editMode) {
    setObjectName(QStringLiteral("fTehnUch"));
    setWindowTitle(Q("Горско стопански участък"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    eNumber = Row(grid, 0, "Номер", "eNumber");
    eName = Row(grid, 1, "Наименование", "eName");
    eName->setMaxLength(30);
    InstallKeyFilter(eNumber, KeyFilterKind::Digits);
    InstallKeyFilter(eName, KeyFilterKind::EnterNext);
    // The number of an existing unit is locked here; OkClick relies on this when it skips the
    // duplicate test in edit mode.
    eNumber->setEnabled(!editMode);
    layout->addLayout(grid);
    connect(AddButtons(this, layout, "OK", "Изход"), &QPushButton::clicked, this, &TfTehnUch::OkClick);
}

void TfTehnUch::OkClick() {
    const std::string number = Trimmed(eNumber);
    if (number.empty()) {
        ShowMessageBg(W1251("Моля въведете номер за горско-стопански  участък или натиснете бутона \"ОТКАЗ\"."));
        return;
    }
    // An existing unit would find its own record, so only a new one is tested. The text is
    // converted as in EditTehnUch, so the number tested is the number handed back.
    if (!edit_ && TUExists(folder_, code_, ValIntTrim4(number))) {
        ShowMessageBg(W1251("В базата данни вече има запис за технически участък с ноемер ") + number + ".\n" +
                      W1251("Моля въведете друг номер или натиснете бутона \"ОТКАЗ\"."));
        return;
    }
    accept();
}

bool EditTehnUch(QWidget* parent, trectu& unit, const std::string& folder, const std::string& code) {
    // A unit that already has a name is taken as existing and opens with its number locked; an
    // empty name means a new unit.
    TfTehnUch d(parent, folder, code, !unit.NAME.empty());
    d.eNumber->setText(QString::number(unit.TU));
    d.eName->setText(FromAnsi(Trim(unit.NAME)));
    if (d.exec() != QDialog::Accepted) return false;
    // Reached only after OK, so cancelling leaves the caller's record as it was.
    unit.TU = ValIntTrim4(Trimmed(d.eNumber));
    unit.NAME = Trimmed(d.eName);
    return true;
}

// ---- renumbering ----

Tfrenomtu::Tfrenomtu(QWidget* parent, std::string folder, std::string code, bool zeml)
    : QDialog(parent), folder_(std::move(folder)), code_(std::move(code)), zeml_(zeml) {
    setObjectName(QStringLiteral("frenomtu"));
    setWindowTitle(zeml ? Q("Смяна на номер на землище") : Q("Смяна на номер на горско стопански участък"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    eOld = Row(grid, 0, "Стар номер:", "eOld");
    eName = Row(grid, 1, "Наименование", "eName");
    eNew = Row(grid, 2, "Нов номер", "eNew");
    // The old number and name are for reading only; the new number is the one input.
    eOld->setReadOnly(true);
    eName->setReadOnly(true);
    InstallKeyFilter(eNew, KeyFilterKind::Digits);
    layout->addLayout(grid);
    connect(AddButtons(this, layout, "ОК", "ОТКАЗ"), &QPushButton::clicked, this, &Tfrenomtu::OkClick);
}

void Tfrenomtu::OkClick() {
    const std::string number = Trimmed(eNew);
    if (number.empty()) {
        ShowMessageBg(W1251("Моля въведете коректна стойност в полето за нов номер или натиснете бутона \"ОТКАЗ\"."));
        return;
    }
    const int32_t n = ValIntTrim4(number);
    // The flag picks the table to search, territories or forest units. The old number is not
    // exempt: entering it again is refused as long as its record is in the table.
    if (zeml_ ? ZemlExists(folder_, code_, n) : TUExists(folder_, code_, n)) {
        ShowMessageBg(W1251("В базата данни вече съществува запис с номер ") + number + ".\n" +
                      W1251("Моля въведете друга стойност в полето за нов номер или натиснете бутона \"ОТКАЗ\"."));
        return;
    }
    accept();
}

// Asks for the new number and returns it through number, which keeps the old value on cancel. No
// table is changed here.
bool RenumberTU(QWidget* parent, const std::string& folder, const std::string& code, int32_t& number,
                const std::string& name, bool zeml) {
    Tfrenomtu d(parent, folder, code, zeml);
    d.eOld->setText(QString::number(number));
    d.eName->setText(FromAnsi(TrimRight(name)));
    if (d.exec() != QDialog::Accepted) return false;
    number = ValIntTrim4(Trimmed(d.eNew));
    return true;
}

// ---- land territory ----

Tfzemledit::Tfzemledit(QWidget* parent, std::string folder, std::string code, bool editMode)
    : QDialog(parent), folder_(std::move(folder)), code_(std::move(code)), edit_(editMode) {
    setObjectName(QStringLiteral("fzemledit"));
    setWindowTitle(Q("Редакция на землище"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    eNumber = Row(grid, 0, "Код", "eNumber");
    eEkatte = Row(grid, 1, "ЕКАТТЕ", "eEkatte");
    eName = Row(grid, 2, "Име", "eName");
    eEkatte->setMaxLength(5);
    // The name is not typed: it follows from the code, through EkatteLeft or the picker.
    eName->setReadOnly(true);
    InstallKeyFilter(eNumber, KeyFilterKind::Digits);
    InstallKeyFilter(eEkatte, KeyFilterKind::Digits);
    InstallKeyFilter(eName, KeyFilterKind::EnterNext);
    eNumber->setEnabled(!editMode);
    auto* pick = new QPushButton(QStringLiteral("..."));
    pick->setObjectName(QStringLiteral("bPick"));
    grid->addWidget(pick, 1, 2);
    layout->addLayout(grid);
    QPushButton* ok = AddButtons(this, layout, "ОК", "Отказ");
    connect(ok, &QPushButton::clicked, this, &Tfzemledit::OkClick);
    connect(pick, &QPushButton::clicked, this, &Tfzemledit::PickClick);
    // editingFinished also comes when the box loses the focus. The widget that has the focus by
    // then tells whether the user is on the way to the cancel button.
    connect(eEkatte, &QLineEdit::editingFinished, this, [this] {
        const QWidget* to = QApplication::focusWidget();
        EkatteLeft(to && to->objectName() == QLatin1String("bCancel"));
    });
}

// Fills in the name for a known code. On the way to cancel the message is held back, since
// otherwise setFocus would pull the user back into the box.
void Tfzemledit::EkatteLeft(bool toCancel) {
    const std::string code = Trimmed(eEkatte);
    const std::string name = code.empty() ? std::string() : NationalTerritoryName(code);
    if (!name.empty()) {
        eName->setText(FromAnsi(name));
        return;
    }
    if (!code.empty() && !eName->text().isEmpty() && !toCancel) {
        ShowMessageBg(W1251("Не е намерено землище с EKATTE ") + code);
        eEkatte->setFocus();
    }
}

void Tfzemledit::PickClick() {
    TfZeml picker(this, Trimmed(eEkatte));
    if (picker.exec() != QDialog::Accepted) return;
    // setText does not raise editingFinished, so EkatteLeft does not run and the name is looked up
    // here.
    eEkatte->setText(FromAnsi(picker.Chosen()));
    eName->setText(FromAnsi(NationalTerritoryName(picker.Chosen())));
}

void Tfzemledit::OkClick() {
    const std::string number = Trimmed(eNumber), code = Trimmed(eEkatte);
    if (number.empty() || code.empty()) {
        ShowMessageBg(W1251("Моля въведете номер и ЕКНМ на землище или натиснете бутона \"ОТКАЗ\"."));
        return;
    }
    // The number is locked in edit mode, and its own record would count as a clash; the test is
    // therefore for new territories only.
    if (!edit_ && ZemlExists(folder_, code_, ValIntTrim4(number))) {
        ShowMessageBg(W1251("В базата данни вече има запис за землище с номер ") + number + ".\n" +
                      W1251("Моля въведете други данни или натиснете бутона \"ОТКАЗ\"."));
        return;
    }
    accept();
}

bool EditZeml(QWidget* parent, trecze& territory, const std::string& folder, const std::string& code) {
    // A territory with a non-blank EKNM counts as existing, which locks its number.
    Tfzemledit d(parent, folder, code, !Trim(territory.EKNM).empty());
    d.eNumber->setText(FromAnsi(Trim(territory.ZEML)));
    d.eEkatte->setText(FromAnsi(Trim(territory.EKNM)));
    d.eName->setText(FromAnsi(TrimRight(territory.NAME)));
    if (d.exec() != QDialog::Accepted) return false;
    territory.ZEML = Trimmed(d.eNumber);
    territory.EKNM = Trimmed(d.eEkatte);
    territory.NAME = Trimmed(d.eName);
    return true;
}

// ---- land-territory picker ----

TfZeml::TfZeml(QWidget* parent, const std::string& ekatte) : QDialog(parent) {
    setObjectName(QStringLiteral("fZeml"));
    setWindowTitle(Q("Землища"));
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    regions = new QListWidget;
    regions->setObjectName(QStringLiteral("regions"));
    municipalities = new QListWidget;
    municipalities->setObjectName(QStringLiteral("municipalities"));
    settlements = new QListWidget;
    settlements->setObjectName(QStringLiteral("settlements"));
    lists->addWidget(new QLabel(Q("Област")), 0, 0);
    lists->addWidget(new QLabel(Q("Община")), 0, 1);
    lists->addWidget(new QLabel(Q("Населено място")), 0, 2);
    lists->addWidget(regions, 1, 0);
    lists->addWidget(municipalities, 1, 1);
    lists->addWidget(settlements, 1, 2);
    layout->addLayout(lists);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(Q("ОК"));
    ok->setObjectName(QStringLiteral("bOK"));
    auto* cancel = new QPushButton(Q("Отказ"));
    cancel->setObjectName(QStringLiteral("bCancel"));
    auto* search = new QPushButton(Q("Търсене"));
    search->setObjectName(QStringLiteral("bSearch"));
    for (QPushButton* b : {ok, cancel, search})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfZeml::OkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(search, &QPushButton::clicked, this, &TfZeml::SearchClick);
    connect(regions, &QListWidget::currentRowChanged, this, &TfZeml::RegionChosen);
    connect(municipalities, &QListWidget::currentRowChanged, this, &TfZeml::MunicipalityChosen);
    connect(settlements, &QListWidget::currentRowChanged, this, &TfZeml::SettlementChosen);
    connect(settlements, &QListWidget::itemActivated, this, [this] { OkClick(); });

    // The filter gives the lists their Left, Right and Enter keys; see eventFilter.
    for (QListWidget* list : {regions, municipalities, settlements})
        list->installEventFilter(this);
    regions->addItem(Q("Всички..."));
    // The empty key of row 0 stands for no region filter. The other rows carry their region code
    // in the same role and show only the name.
    regions->item(0)->setData(Qt::UserRole, QString());
    for (const auto& r : National("SELECT OBL,IME FROM 'Nobl.DBF' ORDER BY IME")) {
        if (r.size() < 2) continue;
        auto* item = new QListWidgetItem(FromAnsi(Str(r[1])));
        item->setData(Qt::UserRole, FromAnsi(Str(r[0])));
        regions->addItem(item);
    }
    Select(ekatte);
}

// Moves the three lists to a settlement code. The territory's OBS value leads there: 0304 gives
// the region 03 and then the municipality 0304. An empty or unknown code selects all regions and
// leaves the first row in the other lists.
void TfZeml::Select(const std::string& ekatte) {
    std::string obs;
    if (!ekatte.empty()) {
        const auto rows = National("SELECT OBS FROM 'NZEML.DBF' WHERE EKNM=?", {ekatte});
        if (!rows.empty() && !rows[0].empty()) obs = Str(rows[0][0]);
    }
    const QString region = FromAnsi(obs.substr(0, std::min<size_t>(2, obs.size())));
    int regionRow = 0;
    for (int i = 1; i < regions->count(); ++i)
        if (!region.isEmpty() && regions->item(i)->data(Qt::UserRole).toString() == region) regionRow = i;
    {
        // With signals on, setCurrentRow would run RegionChosen only if the row changed. Blocking
        // it and calling the method directly refills the lists exactly once in both cases.
        const QSignalBlocker block(regions);
        regions->setCurrentRow(regionRow);
    }
    RegionChosen(regionRow);
    for (int i = 0; i < municipalities->count(); ++i)
        if (!obs.empty() && municipalities->item(i)->data(Qt::UserRole).toString() == FromAnsi(obs)) {
            // This runs MunicipalityChosen at once if the row changes, so the settlements are in
            // place for the loop below. If the row is already current, RegionChosen has filled
            // them.
            municipalities->setCurrentRow(i);
            break;
        }
    for (int i = 0; i < settlements->count(); ++i)
        if (!ekatte.empty() && settlements->item(i)->text().startsWith(FromAnsi(ekatte))) {
            settlements->setCurrentRow(i);
            break;
        }
}

// Right and Left move between the three lists (swallowed at the ends); Enter in the region
// and municipality lists moves to the next list.
bool TfZeml::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    QListWidget* lists[] = {regions, municipalities, settlements};
    int at = -1;
    for (int i = 0; i < 3; ++i)
        if (watched == lists[i]) at = i;
    if (at < 0) return false;
    // Enter in the settlement list is not taken here: it reaches the list, where activating the
    // item runs OkClick.
    if (key == Qt::Key_Right || ((key == Qt::Key_Return || key == Qt::Key_Enter) && at < 2)) {
        if (at < 2) lists[at + 1]->setFocus();
        return true;
    }
    if (key == Qt::Key_Left) {
        if (at > 0) lists[at - 1]->setFocus();
        return true;
    }
    return false;
}

void TfZeml::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Without a stored entry for this form, the dialog keeps the placement Qt gave it.
    if (auto* p = FindStateItemAs<twinstate>(Engine().FormPlacements, "fZeml")) {
        QtPlacementForm form(this);
        p->ApplyToForm(form);
    }
}

// Accepting and rejecting both pass through here, so the placement is kept either way. It is read
// before the base call hides the dialog.
void TfZeml::done(int result) {
    if (auto* p = FindStateItemAs<twinstate>(Engine().FormPlacements, "fZeml")) {
        QtPlacementForm form(this);
        p->ReadFromForm(form);
    }
    QDialog::done(result);
}

// Refills the municipalities for a region; row 0 or a row out of range lists them all. The
// previous choice is dropped along with the rows it came from.
void TfZeml::RegionChosen(int row) {
    const QString region =
        row > 0 && row < regions->count() ? regions->item(row)->data(Qt::UserRole).toString() : QString();
    chosen_.clear();
    {
        // Keeps clear() and the filling from running MunicipalityChosen on a half-built list. The
        // settlement list is not blocked, but SettlementChosen ignores the row -1 that clearing
        // can send.
        const QSignalBlocker block(municipalities);
        municipalities->clear();
        settlements->clear();
        for (const auto& r : National("SELECT OBS,IME FROM 'Nobs.DBF' ORDER BY OBS")) {
            if (r.size() < 2) continue;
            const QString obs = FromAnsi(Str(r[0]));
            if (!region.isEmpty() && !obs.startsWith(region)) continue;
            auto* item = new QListWidgetItem(obs + QStringLiteral(" | ") + FromAnsi(Str(r[1])));
            item->setData(Qt::UserRole, obs);
            municipalities->addItem(item);
        }
    }
    // Outside the block on purpose: going from no row to row 0 sends the signal that fills the
    // settlements. With no municipalities, the settlements and the choice stay empty.
    if (municipalities->count() > 0) municipalities->setCurrentRow(0);
}

void TfZeml::MunicipalityChosen(int row) {
    chosen_.clear();
    // The block lasts to the end of the method, so selecting row 0 below sends no signal and
    // SettlementChosen has to be called directly.
    const QSignalBlocker block(settlements);
    settlements->clear();
    if (row >= 0 && row < municipalities->count()) {
        // The first four characters of the stored key are what the query compares with OBS.
        const std::string obs = ToAnsi(municipalities->item(row)->data(Qt::UserRole).toString().left(4));
        for (const auto& r : National("SELECT EKNM,SELO,IME FROM 'NZEML.DBF' WHERE OBS=? ORDER BY EKNM", {obs})) {
            if (r.size() < 3) continue;
            const std::string line = Str(r[0]) + " | " + Str(r[1]) + " " + Str(r[2]);
            // The line is cut to 40 bytes while still in the one-byte code page, so no letter is
            // split. The code at its start survives the cut, and Select and SettlementChosen read
            // it from there.
            settlements->addItem(FromAnsi(line.substr(0, std::min<size_t>(line.size(), 40))));
        }
    }
    if (settlements->count() > 0) {
        settlements->setCurrentRow(0);
        SettlementChosen(0);
    }
}

void TfZeml::SettlementChosen(int row) {
    if (row < 0 || row >= settlements->count()) return;
    // The code is taken back from the visible text: a line starting "00014 | " gives 00014. A
    // change to the line format must keep these five characters in front.
    chosen_ = ToAnsi(settlements->item(row)->text().left(5));
}

void TfZeml::OkClick() {
    // Empty when the current municipality has no settlements to choose from.
    if (chosen_.empty()) {
        ShowMessageBg(W1251("Моля изберете землище"));
        return;
    }
    accept();
}

void TfZeml::SearchClick() {
    // The search works on a copy, so cancelling it leaves the current choice alone.
    std::string code = chosen_, name;
    if (!PickNomCode(this, nullptr, code, kListNationalTerritories, name)) return;
    Select(code);
    // Select sets chosen_ through the list signals and may end on the first settlement if the code
    // is not listed. Assigning afterwards makes the searched code the one returned.
    chosen_ = code;
}

} // namespace qm
