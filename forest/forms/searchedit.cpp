/*
 * Shows one nomenclature or project list in a grid, either for browsing or for picking a code. The
 * number in `list_` decides the dataset, the column titles, the enabled buttons and whether the
 * search boxes are visible. The dataset belongs to a shared module and not to the dialog, so its
 * index and current row outlive the window. The project lists can also be changed: those handlers
 * ask the user, write through a function that takes folder and prefix, then refresh the dataset
 * and, except after a deletion, go back to the row by its code.
 */
#include "forest/forms/searchedit.h"

#include "forest/forms/nomdialogs.h"
#include "forest/forms/recordnav.h"
#include "forest/forms/searchresults.h"
#include "forest/nomlists.h"

#include "db/codes/dmnom.h"
#include "forest/forms/dmdataqt.h"
#include "platform/dataset/datasettable.h"
#include "platform/dataset/forms/datasetmodel.h"
#include "reports/forms/gridexportdialogs.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/formplacement.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"
#include "map/forest/afile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

namespace qm {

namespace {

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Silent for a good status, so the result of a call can be passed straight in without a test.
void ShowError(const Status& st) {
    if (!st.ok()) MessageBoxBg(st.message(), mtError, mbOK, 0);
}

// A code as the value of its field: a number for numeric fields, the text otherwise.
DbfValue CodeValue(const tfield* field, const std::string& code) {
    // The value must have the type of the field it is compared with: "12" becomes 12.0 for a
    // numeric field and stays "12" for a text one. Without a field the text is used.
    if (field && field->DataType() != ftString) return static_cast<double>(ValIntTrim4(code));
    return code;
}

} // namespace

// `code` is the row to start on and may be empty. `picker` changes what a double click does: it
// accepts the row instead of opening it for editing.
TfSearchEdit::TfSearchEdit(QWidget* owner, int list, tafile* document, const std::string& code, bool picker)
    : QDialog(owner), list_(list), doc_(document), picker_(picker) {
    setObjectName(QStringLiteral("fSearchEdit"));
    setWindowTitle(FromAnsi(NomListCaption(list)));
    auto* layout = new QVBoxLayout(this);
    auto* search = new QWidget;
    search->setObjectName(QStringLiteral("searchPanel"));
    auto* sl = new QHBoxLayout(search);
    eCode = new QLineEdit;
    eCode->setObjectName(QStringLiteral("eCode"));
    eName = new QLineEdit;
    eName->setObjectName(QStringLiteral("eName"));
    bSearch = NamedButton("Търсене", "bSearch");
    sl->addWidget(eCode);
    sl->addWidget(eName);
    sl->addWidget(bSearch);
    // The boxes are created for every list and only hidden where there is no search, so the
    // pointers are valid in either case.
    search->setVisible(NomListHasSearch(list));
    layout->addWidget(search);
    grid = new QTableView;
    grid->setObjectName(QStringLiteral("grid"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InstallWheelToArrowKeys(grid);
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    bNew = NamedButton("Нов", "bNew");
    bEdit = NamedButton("Редакция", "bEdit");
    bDelete = NamedButton("Изтриване", "bDelete");
    bPrint = NamedButton("Печат", "bPrint");
    bRenumber = NamedButton("Смяна на номер", "bRenumber");
    bOk = NamedButton("OK", "bOk");
    bCancel = NamedButton("Отказ", "bCancel");
    for (QPushButton* b : {bNew, bEdit, bDelete, bPrint, bRenumber, bOk, bCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    status = new QLabel;
    status->setObjectName(QStringLiteral("status"));
    layout->addWidget(status);

    connect(bNew, &QPushButton::clicked, this, &TfSearchEdit::NewClick);
    connect(bEdit, &QPushButton::clicked, this, &TfSearchEdit::EditClick);
    connect(bDelete, &QPushButton::clicked, this, &TfSearchEdit::DeleteClick);
    connect(bRenumber, &QPushButton::clicked, this, &TfSearchEdit::RenumberClick);
    connect(bPrint, &QPushButton::clicked, this, [this] { (void)PrintClick(); });
    connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bSearch, &QPushButton::clicked, this, &TfSearchEdit::SearchClick);
    // In a picker the double click stands for OK. Otherwise it goes to `EditClick`, which itself
    // returns for a list that is not one of the project's.
    connect(grid, &QTableView::doubleClicked, this, [this] {
        if (picker_)
            accept();
        else
            EditClick();
    });
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfSearchEdit::TitleClick);

    // The order matters: `Position` and `ShowCount` work on the dataset that `setdataset` chooses.
    setdataset();
    Position(code);
    setactions();
    ShowCount();
}

// Finds the dataset, brings it up to date and connects the grid. The project lists come from
// `_DMData`, the others from `_dmNom` by component name; if the module is absent no dataset is
// assigned here, which is why the other methods test `ds_`.
void TfSearchEdit::setdataset() {
    const tnomlist* l = NomList(list_);
    if (!l) return;
    if (IsProjectList(list_)) {
        if (_DMData) ds_ = list_ == kListForestUnits ? static_cast<tdataset*>(&_DMData->tTU) : &_DMData->tZE;
    } else if (_dmNom) {
        ds_ = _dmNom->Component(l->component);
    }
    // The module keeps its lists open for the run, and the code lists of the program folder
    // are shared with other programs: the browser shows a list as its file is now (a look
    // at the file, read again when it changed), so that a code added there can be picked.
    if (ds_ && ds_->Active()) ShowError(ds_->Refresh());
    // The grid is the parent of the model, so the model is freed with it.
    auto* model = new TitledDataSetModel(grid);
    // The project's lists are titled as their dialogs label the fields, the forest units'
    // totals by what they count; the code lists by the columns they share.
    if (list_ == kListForestUnits) {
        model->SetTitles({{"TU", "Номер"},
                          {"NAME", "Наименование"},
                          {"NGO", "Брой отдели"},
                          {"NPO", "Брой подотдели"},
                          {"NTL", "Брой картни листове"},
                          {"AREA", "Площ (кв. м)"},
                          {"XA", "Площ (ха)"}});
    } else if (IsProjectList(list_)) {
        model->SetTitles({{"ZEML", "Код"}, {"EKNM", "ЕКАТТЕ"}, {"NAME", "Име"}});
    } else {
        // One set of titles serves all the code lists. The code column has a different field name
        // in each list, so it is taken from the list's description.
        model->SetTitles({{l->codeField, "Код"},
                          {"NAME", "Наименование"},
                          {"IME", "Наименование"},
                          {"SNAME", "Кратко наименование"},
                          {"EKNM", "ЕКАТТЕ"},
                          {"AREA", "Площ (кв. м)"},
                          {"XA", "Площ (ха)"}});
    }
    model_ = model;
    model_->SetDataSet(ds_);
    grid->setModel(model_);
    new DataGridLink(grid, model_);
}

// Goes to the row with this code. A blank code, a closed dataset or an unknown list leaves the
// current row alone, and a code that is not found is not reported.
void TfSearchEdit::Position(const std::string& code) {
    const tnomlist* l = NomList(list_);
    if (!ds_ || !ds_->Active() || !l || Trim(code).empty()) return;
    // An out_of_range thrown during the lookup is swallowed, so the window still opens and works
    // when the code cannot be located.
    try {
        (void)ds_->Locate(l->codeField, {CodeValue(ds_->FindField(l->codeField), std::string(Trim(code)))});
    } catch (const std::out_of_range&) {
    }
}

// The state depends only on the kind of list, not on whether there is a current row. The handlers
// therefore check for an open dataset and a record themselves.
void TfSearchEdit::setactions() {
    const std::pair<QPushButton*, tnomaction> actions[] = {
        {bNew, naNew}, {bEdit, naEdit}, {bDelete, naDelete}, {bRenumber, naRenumber}, {bOk, naOk}, {bCancel, naCancel}};
    for (const auto& [b, a] : actions)
        b->setEnabled(NomActionEnabled(list_, a));
    bPrint->setEnabled(NomActionEnabled(list_, naPrint));
}

// Shows 0 when there is no dataset or it is closed. It has to be called again after rows are added
// or deleted, as nothing updates the label by itself.
void TfSearchEdit::ShowCount() {
    const int n = ds_ && ds_->Active() ? ds_->RecordCount() : 0;
    status->setText(Q("Бр. записи ") + QString::number(n));
}

// Empty when there is no current record or the list's code field is missing. Blanks are trimmed on
// both sides, so the result can be given back to `Position`.
std::string TfSearchEdit::CurrentCode() const {
    const tnomlist* l = NomList(list_);
    if (!ds_ || !l || !ds_->Active() || !ds_->HasRecord()) return {};
    tfield* f = ds_->FindField(l->codeField);
    return f ? std::string(Trim(f->AsString())) : std::string();
}

// Only trailing blanks are removed, unlike the code, so a name keeps its leading ones.
std::string TfSearchEdit::CurrentName() const {
    const tnomlist* l = NomList(list_);
    if (!ds_ || !l || !ds_->Active() || !ds_->HasRecord()) return {};
    tfield* f = ds_->FindField(l->nameField);
    return f ? std::string(TrimRight(f->AsString())) : std::string();
}

// Taken from the open table itself, so that the changes are written to the folder the grid is
// showing. A dataset that is not a `ttable` gives an empty text.
std::string TfSearchEdit::Folder() const {
    if (auto* t = dynamic_cast<ttable*>(ds_)) return t->DatabaseName();
    return {};
}

// The prefix goes with the folder into each function that reads or writes the project's tables.
std::string TfSearchEdit::Code() const {
    return _DMData ? _DMData->Prefix() : std::string();
}

// Orders the list by the clicked column if the table has an index with the same name as the field,
// ignoring case. With no such index the order stays as it is. The index is set on the shared
// table, so it remains in force after the window closes unless someone puts it back, as
// `PickNomCode` does.
void TfSearchEdit::TitleClick(int column) {
    auto* t = dynamic_cast<ttable*>(ds_);
    tfield* f = model_ ? model_->ColumnField(column) : nullptr;
    if (!t || !f) return;
    for (const std::string& index : t->IndexNames())
        if (QString::fromStdString(index).compare(QString::fromStdString(f->FieldName()), Qt::CaseInsensitive) == 0) {
            ShowError(t->SetIndexName(index));
            return;
        }
}

void TfSearchEdit::SearchClick() {
    if (list_ != kListNationalTerritories) return;
    const std::string code = ToAnsi(eCode->text()), name = ToAnsi(eName->text());
    // One filled box is enough; with both empty there is nothing to look for.
    if (code.empty() && name.empty()) return;
    // There are two kinds of failure: a bad status means the search could not be done, while a
    // good status with an empty value means that no record matches.
    auto found = SearchNationalTerritory(Engine().ProgramFolder, code, name);
    if (!found.ok()) {
        ShowError(found.status());
        return;
    }
    if (!found.value()) {
        ShowMessageBg(W1251("Няма намерени записи."));
        return;
    }
    Position(*found.value());
}

// Proposes the highest number plus one: with 7 as the highest, the dialog opens with 8. Nothing is
// written until the dialog is confirmed.
void TfSearchEdit::NewClick() {
    if (!IsProjectList(list_) || !ds_) return;
    const std::string folder = Folder(), code = Code();
    if (list_ == kListForestUnits) {
        auto max = MaxTU(folder, code);
        if (!max.ok()) return ShowError(max.status());
        trectu rec;
        ClearRecTU(rec);
        rec.TU = max.value() + 1;
        if (!EditTehnUch(this, rec, folder, code)) return;
        // A failed insert is reported, but the steps after it still run, so the grid and the count
        // show what the table really holds.
        ShowError(InsertTU(folder, code, rec.TU, rec.NAME));
        (void)ds_->Refresh();
        // The row is looked up by the number in the record after the dialog has closed, not by the
        // proposed one.
        Position(std::to_string(rec.TU));
    } else {
        auto max = MaxZeml(folder, code);
        if (!max.ok()) return ShowError(max.status());
        trecze rec;
        ClearRecZE(rec);
        // The code of this record is a text, so the next number is computed as an integer and then
        // converted.
        rec.ZEML = std::to_string(max.value() + 1);
        if (!EditZeml(this, rec, folder, code)) return;
        ShowError(InsertZeml(folder, code, rec));
        (void)ds_->Refresh();
        Position(rec.ZEML);
    }
    ShowCount();
}

// Edits the current row of a project list. The number is the key for the update; changing it is
// left to `RenumberClick`.
void TfSearchEdit::EditClick() {
    if (!IsProjectList(list_) || !ds_ || !ds_->Active() || !ds_->HasRecord()) return;
    const std::string folder = Folder(), code = Code();
    if (list_ == kListForestUnits) {
        trectu rec;
        ClearRecTU(rec);
        ReadRecTU(rec, *ds_);
        // Kept before the blank is put in, so the comparison after the dialog is made with the
        // stored name. If the name is the same, nothing is written.
        const std::string before = rec.NAME;
        if (rec.NAME.empty()) rec.NAME = " "; // a unit without a name still opens in edit mode
        if (!EditTehnUch(this, rec, folder, code) || rec.NAME == before) return;
        ShowError(UpdateTUName(folder, code, rec.TU, rec.NAME));
        (void)ds_->Refresh();
        Position(std::to_string(rec.TU));
    } else {
        trecze rec;
        ClearRecZE(rec);
        ReadRecZE(rec, *ds_);
        // Unlike the branch above there is no comparison here: each confirmed dialog writes the
        // record.
        if (!EditZeml(this, rec, folder, code)) return;
        ShowError(UpdateZeml(folder, code, rec));
        (void)ds_->Refresh();
        Position(rec.ZEML);
    }
}

// Asks for confirmation, then leaves it to the `...IfUnused` functions to decide whether the row
// may go. The starting value false means "not deleted".
void TfSearchEdit::DeleteClick() {
    if (!IsProjectList(list_) || !ds_ || !ds_->Active() || !ds_->HasRecord()) return;
    const std::string folder = Folder(), code = Code();
    Result<bool> deleted = false;
    if (list_ == kListForestUnits) {
        trectu rec;
        ReadRecTU(rec, *ds_);
        if (MessageBoxBg(W1251("Сигурни ли сте че искате да изтриете записа за горско-стопански участък ") +
                             std::to_string(rec.TU) + "?",
                         mtConfirmation, mbYesNo, 0, mbNo) != mrYes)
            return;
        deleted = DeleteTUIfUnused(folder, code, rec.TU);
    } else {
        trecze rec;
        ReadRecZE(rec, *ds_);
        if (MessageBoxBg(W1251("Сигурни ли сте че искате да изтриете записа за землище ") + rec.ZEML + " " + rec.NAME +
                             "?",
                         mtConfirmation, mbYesNo, 0, mbNo) != mrYes)
            return;
        // The delete function takes a number, so the text code is converted first.
        deleted = DeleteZemlIfUnused(folder, code, ValIntTrim4(rec.ZEML));
    }
    // Three outcomes: an error shows its own text, a refusal shows that the record cannot be
    // deleted, and a success shows nothing but the shorter list.
    if (!deleted.ok())
        ShowError(deleted.status());
    else if (!deleted.value())
        ShowMessageBg(W1251("Записът не може да бъде изтрит."));
    (void)ds_->Refresh();
    // Counted after the refresh, so the label agrees with the rows now in the grid.
    ShowCount();
}

// Exports the list through the Word dialog and returns whether that was written. The click
// connection ignores the result, but a direct caller can use it.
bool TfSearchEdit::PrintClick() {
    const tnomlist* info = NomList(list_);
    if (!ds_ || !ds_->Active() || !info) return false;
    // The export walks the table; the grid keeps its row.
    const tbookmark at = ds_->GetBookmark();
    // Keeps the grid from following the export row by row. Each call needs its `EnableControls`,
    // so a return added between the two would leave the grid frozen.
    ds_->DisableControls();
    // The browser can be opened without a document; the organisation and the file name are then
    // passed empty.
    const twordorg org = doc_ ? WordOrgOf(*doc_) : twordorg{};
    const bool written =
        DataSetToWordDialog(this, *ds_, list_ != kListNationalTerritories, W1251("Списък на") + W1251(info->caption),
                            info->templ, doc_ ? doc_->FileName : std::string(), org);
    // The row is restored before the controls are enabled, so the grid wakes up on the row where
    // the user left it. The bookmark is tested first in case it no longer holds.
    if (ds_->BookmarkValid(at)) (void)ds_->GotoBookmark(at);
    ds_->EnableControls();
    return written;
}

// Changes the number of the current row. `number` goes into the dialog as the old value and comes
// out as the new one, while the old one is kept apart, because the renumbering needs both.
void TfSearchEdit::RenumberClick() {
    if (!IsProjectList(list_) || !ds_ || !ds_->Active() || !ds_->HasRecord()) return;
    const std::string folder = Folder(), code = Code();
    int32_t number = 0;
    Status st;
    if (list_ == kListForestUnits) {
        trectu rec;
        ReadRecTU(rec, *ds_);
        number = rec.TU;
        if (!RenumberTU(this, folder, code, number, rec.NAME, false)) return;
        st = RenumberTURows(folder, code, rec.TU, number);
    } else {
        trecze rec;
        ReadRecZE(rec, *ds_);
        const int32_t old = ValIntTrim4(rec.ZEML);
        // The dialog starts from the present code, converted from text to a number.
        number = old;
        if (!RenumberTU(this, folder, code, number, rec.NAME, true)) return;
        st = RenumberZemlRows(folder, code, old, number);
    }
    ShowError(st);
    (void)ds_->Refresh();
    // These two tables of the module are read again as well, so that what they hold in memory
    // follows the renumbering.
    if (_DMData) {
        (void)_DMData->tOtdeli.Refresh();
        (void)_DMData->tpo.Refresh();
    }
    // The row is found again by its new number, since the old one is gone after a successful
    // change.
    Position(std::to_string(number));
}

// Applies the stored placement after the base class has handled the event. The entry has one name
// for all lists, so any list opens where the last browser was closed.
void TfSearchEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (auto* p = FindStateItemAs<twinstate>(Engine().FormPlacements, "fSearchEdit")) {
        QtPlacementForm form(this);
        p->ApplyToForm(form);
    }
}

// OK, cancel and closing the window all come through `done`, so the placement is stored whichever
// way the dialog ends. It is read before the base call, which hides the window.
void TfSearchEdit::done(int result) {
    if (auto* p = FindStateItemAs<twinstate>(Engine().FormPlacements, "fSearchEdit")) {
        QtPlacementForm form(this);
        p->ReadFromForm(form);
    }
    QDialog::done(result);
}

// Changes `code` and `name` only on OK. If the list has no current record at that moment, both
// come back empty although the result is true.
bool PickNomCode(QWidget* owner, tafile* document, std::string& code, int list, std::string& name) {
    TfSearchEdit browser(owner, list, document, code, true);
    auto* table = dynamic_cast<ttable*>(browser.DataSet());
    // Remembered before `exec`, because a click on a column title may change the order of the
    // shared table.
    const std::string index = table ? table->IndexName() : std::string();
    const bool ok = browser.exec() == QDialog::Accepted;
    if (ok) {
        code = browser.CurrentCode();
        name = browser.CurrentName();
    }
    // Put back after both OK and cancel, so other users of the table find the order they left. It
    // comes after the code and name are read, so that changing the index cannot affect them.
    if (table && table->IndexName() != index) (void)table->SetIndexName(index);
    return ok;
}

// Opens the list for browsing, without a starting code. The index is not put back here, so an
// order chosen by a title click stays on the table.
void BrowseNomList(QWidget* owner, tafile* document, int list) {
    TfSearchEdit browser(owner, list, document, {}, false);
    browser.exec();
}

} // namespace qm
