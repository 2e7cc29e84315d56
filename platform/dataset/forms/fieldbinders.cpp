/*
 * Ties edit boxes, check boxes and combo boxes to a field of a dataset, and fills a lookup combo
 * from the rows of a list dataset. What the user does passes through StartEdit, which puts the
 * dataset into edit, and then into the field; dataset events come back through DataSetEvent and
 * mostly end in Refresh. An edit box holds its text back, marked by typed_, until it is left or
 * the row is posted, while check boxes and combos write at once. The controls are watched through
 * signals that Qt sends for user actions, so a Refresh does not write back.
 */
#include "platform/dataset/forms/fieldbinders.h"

#include "platform/dbase/dbreport.h"

#include "core/qt/uitext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace qm {

// ---- the shared part -------------------------------------------------------------------

DataFieldLink::DataFieldLink(QObject* owner, tdataset* dataSet, std::string fieldName)
    : QObject(owner), ds_(dataSet), fieldName_(std::move(fieldName)) {
    // Refresh is still pure virtual here, so each derived constructor calls it once its own
    // control pointer is set.
    if (ds_) ds_->AddObserver(this);
}

DataFieldLink::~DataFieldLink() {
    if (ds_) ds_->RemoveObserver(this);
}

tfield* DataFieldLink::Field() const {
    // Looked up by name on every call, so no field pointer is kept across a close and reopen.
    return ds_ && ds_->Active() ? ds_->FindField(fieldName_) : nullptr;
}

bool DataFieldLink::CanWrite() const {
    const tfield* f = Field();
    // Calculated and lookup fields fail the Data test. Insert is accepted on its own because a new
    // row in an empty dataset may not count as a record yet.
    return f && !f->ReadOnly() && f->FieldKind() == tfieldkind::Data && ds_->CanModify() &&
           (ds_->HasRecord() || ds_->State() == tdatasetstate::Insert);
}

bool DataFieldLink::StartEdit() {
    if (!CanWrite()) {
        // The row shown went under the control: the user hears why the typing is not taken
        // (once; the data set's owner may close its form on it).
        if (ds_ && ds_->Active() && ds_->RowLost() && !ds_->RowLostTold()) Report(ds_->Edit());
        return false;
    }
    if (ds_->State() == tdatasetstate::Edit || ds_->State() == tdatasetstate::Insert) return true;
    Status st = ds_->Edit();
    // The refusal is reported here, so callers only put their control back.
    if (!st.ok()) Report(st);
    return st.ok();
}

void DataFieldLink::Report(const Status& status) {
    DbReport(std::string(), status.message());
}

void DataFieldLink::DataSetEvent(tdataset&, tdatasetevent event, const tfield* field) {
    switch (event) {
    case tdatasetevent::Destroying:
        // Cleared before Refresh, so Field() gives null and the control shows no value.
        ds_ = nullptr;
        Refresh();
        break;
    case tdatasetevent::UpdateRecord:
        Flush();
        break;
    case tdatasetevent::RecordChanged:
        // A change told without a field may concern this one; a change to another field leaves the
        // control alone.
        if (!field || field == Field()) Refresh();
        break;
    default:
        // State changes and cursor moves refresh too, because CanWrite depends on the state and on
        // having a record.
        Refresh();
        break;
    }
}

void LabelBoundField(tdataset* dataSet, const std::string& fieldName, const QString& label) {
    tfield* f = dataSet ? dataSet->FindField(fieldName) : nullptr;
    if (!f || f->HasDisplayLabel()) return;
    QString text = label;
    // Every "&" goes, then the spaces, one closing colon and the spaces before it: " &Name : "
    // becomes "Name". A label with nothing left sets nothing.
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':'))) text.chop(1);
    if (!text.trimmed().isEmpty()) f->SetDisplayLabel(ToAnsi(text.trimmed()));
}

// ---- edit box --------------------------------------------------------------------------

DataEditBinder::DataEditBinder(QLineEdit* edit, tdataset* dataSet, std::string fieldName)
    : DataFieldLink(edit, dataSet, std::move(fieldName)), edit_(edit) {
    // textEdited comes from typing and not from setText, so Refresh cannot trigger it.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (readOnly_) return;
        // Copied on each keystroke, before the typed_ test, because only the first keystroke has
        // to start the edit.
        typedText_ = text;
        if (typed_) return;
        typed_ = true; // before Edit: its StateChanged must not replace the text
        if (StartEdit()) return;
        typed_ = false;
        Refresh(); // the dataset cannot be edited: show its value again
    });
    // Qt may send editingFinished for Enter and again when focus leaves; the second finds typed_
    // false and Store does nothing.
    connect(edit_, &QLineEdit::editingFinished, this, [this] { (void)Commit(); });
    Refresh();
}

// The base destructor unsubscribes only afterwards, so Commit can still reach the field. With
// edit_ null, Store takes typedText_ and a Refresh caused by the write returns at once.
DataEditBinder::~DataEditBinder() {
    // The box is being destroyed (the binder is its child): only the kept text is read.
    edit_ = nullptr;
    (void)Commit();
}

Status DataEditBinder::Store() {
    if (!typed_) return {};
    tfield* f = Field();
    typed_ = false;    // before SetText: its RecordChanged shows the stored text
    if (!f) return {}; // no field to take it
    Status st = f->SetText(ToAnsi(edit_ ? edit_->text() : typedText_));
    // Marked as typed again, so Refresh leaves the refused text in the box and the next Commit or
    // Flush tries it once more.
    if (!st.ok()) typed_ = true;
    return st;
}

bool DataEditBinder::Commit() {
    // Text whose field is gone is dropped and answered with false, without a message.
    if (typed_ && !Field()) {
        typed_ = false;
        return false;
    }
    Status st = Store();
    if (!st.ok()) Report(st);
    return st.ok();
}

void DataEditBinder::Flush() {
    Status st = Store();
    // The refusal is handed to the dataset instead of being reported here, as Commit does, because
    // a post is under way and has to be stopped.
    if (!st.ok() && DataSet()) DataSet()->RefuseUpdate(std::move(st));
}

void DataEditBinder::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    Refresh();
}

void DataEditBinder::Refresh() {
    // What the user typed stays while the row is being edited; a post or cancel ends it.
    if (!edit_) return;
    const tdataset* ds = DataSet();
    if (typed_ && ds && (ds->State() == tdatasetstate::Edit || ds->State() == tdatasetstate::Insert)) return;
    // From here the box shows the field again, so text still pending after a cancel is discarded.
    typed_ = false;
    const tfield* f = Field();
    edit_->setText(f ? FromAnsi(f->Text()) : QString());
    edit_->setReadOnly(readOnly_ || !CanWrite());
    // 32767 is Qt's own default limit, put back for fields that are not sized strings.
    edit_->setMaxLength(f && f->DataType() == ftString && f->Size() > 0 ? f->Size() : 32767);
}

// ---- check box -------------------------------------------------------------------------

DataCheckBinder::DataCheckBinder(QCheckBox* box, tdataset* dataSet, std::string fieldName)
    : DataFieldLink(box, dataSet, std::move(fieldName)), box_(box) {
    connect(box_, &QCheckBox::clicked, this, &DataCheckBinder::Clicked);
    Refresh();
}

// The box has already changed its mark when clicked arrives, so both failure paths call Refresh to
// restore the field's value.
void DataCheckBinder::Clicked(bool checked) {
    tfield* f = Field();
    if (!f || !StartEdit()) {
        Refresh();
        return;
    }
    // A numeric column holds 1 or 0.
    Status st = f->DataType() == ftBoolean ? f->SetAsBoolean(checked) : f->SetAsInteger(checked ? 1 : 0);
    if (!st.ok()) {
        Report(st);
        Refresh();
    }
}

void DataCheckBinder::Refresh() {
    const tfield* f = Field();
    // setChecked would still send toggled to other listeners; the blocker keeps a mere display
    // update silent.
    const QSignalBlocker block(box_);
    box_->setChecked(f && f->AsBoolean());
    box_->setEnabled(CanWrite());
}

// ---- combo box with the form's items ----------------------------------------------------

DataComboBinder::DataComboBinder(QComboBox* combo, tdataset* dataSet, std::string fieldName)
    : DataFieldLink(combo, dataSet, std::move(fieldName)), combo_(combo) {
    connect(combo_, &QComboBox::textActivated, this, &DataComboBinder::Chosen);
    Refresh();
}

void DataComboBinder::Chosen(const QString& text) {
    tfield* f = Field();
    if (!f || !StartEdit()) {
        Refresh();
        return;
    }
    Status st = f->SetText(ToAnsi(text));
    if (!st.ok()) {
        Report(st);
        Refresh();
    }
}

void DataComboBinder::Refresh() {
    const tfield* f = Field();
    const QSignalBlocker block(combo_);
    const QString text = f ? FromAnsi(f->Text()) : QString();
    // findText matches the whole text and its case. A value outside the items gives -1: a fixed
    // list then shows nothing, an editable box shows the value itself.
    const int at = combo_->findText(text);
    if (at >= 0 || !combo_->isEditable())
        combo_->setCurrentIndex(at);
    else
        combo_->setEditText(text);
    combo_->setEnabled(CanWrite());
}

// ---- lookup combo ----------------------------------------------------------------------

// The bound field's side of a lookup combo.
class DataLookupCombo::FieldLink : public DataFieldLink {
public:
    FieldLink(DataLookupCombo* owner, tdataset* dataSet, std::string fieldName)
        : DataFieldLink(owner, dataSet, std::move(fieldName)), owner_(owner) {
        // Runs while BindField is still assigning link_; this works because SetKeyValue uses only
        // the combo and keys_.
        Refresh();
    }
    using DataFieldLink::Report;
    using DataFieldLink::StartEdit;
    void Show() { Refresh(); }

protected:
    void Refresh() override {
        const tfield* f = Field();
        // Without a field an empty value is passed, which selects no item.
        owner_->SetKeyValue(f ? f->Value() : DbfValue{});
    }

private:
    DataLookupCombo* owner_;
};

DataLookupCombo::DataLookupCombo(QComboBox* combo, tdataset* listDataSet, std::string keyField, std::string listFields,
                                 int shownField)
    : QObject(combo), combo_(combo), list_(listDataSet), keyField_(std::move(keyField)),
      listFields_(SplitFieldNames(listFields)), shownField_(shownField), items_(new QStandardItemModel(this)) {
    // With no list fields named, the key itself is shown.
    if (listFields_.empty()) listFields_.push_back(keyField_);
    // A place outside the list falls back to the first: 2 with "DV;NAME" becomes 0.
    if (shownField_ < 0 || static_cast<size_t>(shownField_) >= listFields_.size()) shownField_ = 0;
    auto* view = new QTableView(combo_);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    combo_->setModel(items_);
    combo_->setView(view);
    combo_->setModelColumn(shownField_);
    connect(combo_, qOverload<int>(&QComboBox::activated), this, &DataLookupCombo::Chosen);
    if (list_) list_->AddObserver(this);
    Fill();
}

DataLookupCombo::~DataLookupCombo() {
    // Only the list dataset is left here; link_ is a QObject child, deleted by the base
    // destructor, and unsubscribes itself from the bound dataset.
    if (list_) list_->RemoveObserver(this);
}

void DataLookupCombo::BindField(tdataset* dataSet, std::string fieldName) {
    // The old link goes first, which ends its subscription before another dataset or field is
    // bound.
    delete link_;
    link_ = dataSet ? new FieldLink(this, dataSet, std::move(fieldName)) : nullptr;
}

void DataLookupCombo::Fill() {
    // The key is remembered rather than the index, since rows may have moved, come or gone when
    // the list is read again.
    const DbfValue shown = KeyValue();
    // Makes Chosen ignore anything the combo sends while items_ and keys_ are being rebuilt.
    filling_ = true;
    items_->clear();
    keys_.clear();
    if (list_ && list_->Active()) {
        const tfield* key = list_->FindField(keyField_);
        std::vector<const tfield*> fields;
        // A missing list field is kept as null and shown as an empty cell, so the columns keep
        // their places and shownField_ still fits.
        for (const std::string& name : listFields_)
            fields.push_back(list_->FindField(name));
        const int rows = list_->RecordCount();
        // Without the key field no row is added, as its choice could not be turned into a value.
        for (int r = 0; key && r < rows; ++r) {
            QList<QStandardItem*> row;
            for (const tfield* f : fields)
                row.append(new QStandardItem(f ? FromAnsi(list_->DisplayTextAt(r, *f)) : QString()));
            items_->appendRow(row);
            // Appended together with the item row, so keys_[i] is the key of combo item i;
            // KeyValue and Chosen rely on this.
            keys_.push_back(list_->ValueAt(r, *key));
        }
    }
    filling_ = false;
    // Restores the earlier choice for an unbound combo; for a bound one the field's value, shown
    // next, has the last word.
    SetKeyValue(shown);
    if (link_) link_->Show();
}

DbfValue DataLookupCombo::KeyValue() const {
    const int at = combo_->currentIndex();
    if (at < 0 || static_cast<size_t>(at) >= keys_.size()) return DbfValue{};
    return keys_[static_cast<size_t>(at)];
}

void DataLookupCombo::SetKeyValue(const DbfValue& key) {
    int at = -1;
    // An empty key selects nothing, even if a row has an empty key. Among equal keys the first row
    // wins: 7 in 5, 7, 7 selects index 1.
    if (!std::holds_alternative<std::monostate>(key))
        for (size_t i = 0; i < keys_.size(); ++i)
            if (SameDataValues(keys_[i], key)) {
                at = static_cast<int>(i);
                break;
            }
    const QSignalBlocker block(combo_);
    combo_->setCurrentIndex(at);
}

void DataLookupCombo::Chosen(int index) {
    if (filling_ || index < 0 || static_cast<size_t>(index) >= keys_.size()) return;
    // An unbound combo skips the write and only announces the choice.
    if (link_) {
        tfield* f = link_->Field();
        if (!f || !link_->StartEdit()) {
            // The combo already shows the new item, so it is set back to the field's value;
            // keyChosen is not sent.
            link_->Show();
            return;
        }
        Status st = f->SetValue(keys_[static_cast<size_t>(index)]);
        if (!st.ok()) {
            FieldLink::Report(st);
            // The refused key is replaced by what the field still holds.
            SetKeyValue(f->Value());
            return;
        }
    }
    emit keyChosen();
}

void DataLookupCombo::DataSetEvent(tdataset&, tdatasetevent event, const tfield*) {
    switch (event) {
    case tdatasetevent::ActiveChanged:
    case tdatasetevent::DataSetChanged:
        // Only opening, closing or a changed row set reads the list again; cursor moves in the
        // list dataset leave the items alone.
        Fill();
        break;
    case tdatasetevent::Destroying:
        // Cleared first, so Fill empties the items instead of reading a dataset that is going
        // away.
        list_ = nullptr;
        Fill();
        break;
    default:
        break;
    }
}

} // namespace qm
