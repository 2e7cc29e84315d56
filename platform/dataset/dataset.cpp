/*
 * Binds named fields to the source's numbered columns when the dataset opens, then serves field
 * reads and writes. A read goes to the row ActiveRow picks: data fields ask the source, calculated
 * and lookup fields go through CalcValues, which keeps computed rows until something changes.
 * Openings, field list changes, writes and refreshes advance generation_, shared by all datasets,
 * which makes every such cache stale. Visible rows are not collected on opening but when first
 * needed. The source hooks at the end refuse writing unless a source overrides them.
 */
#include "platform/dataset/dataset.h"

#include "platform/dataset/datasetfilter.h"
#include "platform/dbase/dbreport.h"

#include "platform/dbase/dbfformat.h"

#include "core/codepage.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace qm {

namespace {

// Every opening of every dataset gets its own stamp, so that a bookmark names one opening
// of one dataset.
uint64_t NextOpenStamp() {
    static uint64_t stamp = 0;
    // The first stamp is 1, which leaves 0 to mean an empty bookmark.
    return ++stamp;
}

} // namespace

// Starts above the initial cacheBuiltStamp_ of 0, so a new dataset's cache counts as stale at its
// first use.
uint64_t tdataset::generation_ = 1;

// ---- peeking at a row ------------------------------------------------------------------

tdataset::PeekScope::PeekScope(tdataset& ds, RowId row) : ds_(ds), saved_(ds.peek_) {
    ds_.peek_ = row;
}

// Restores the previous row rather than clearing it, so scopes nest: a calculation for row 7
// started while row 3 is peeked at returns to row 3. Scopes must end in reverse order.
tdataset::PeekScope::~PeekScope() {
    ds_.peek_ = saved_;
}

// ---- life ------------------------------------------------------------------------------

namespace {

// Every live dataset, so that lookup fields can forget a dataset that goes away.
std::vector<tdataset*>& LiveDataSets() {
    // Built on first use, inside the first dataset's constructor, so it exists before any dataset
    // needs it and outlives datasets with static storage.
    static std::vector<tdataset*> live;
    return live;
}

} // namespace

tdataset::tdataset(std::string name) : name_(std::move(name)) {
    LiveDataSets().push_back(this);
}

// The derived source is already destroyed at this point, so Close and the source hooks cannot be
// used on this object. What remains is to cut every pointer other datasets and observers hold to
// it.
tdataset::~tdataset() {
    std::erase(LiveDataSets(), this);
    for (tdataset* ds : LiveDataSets())
        for (auto& f : ds->fields_)
            if (f->LookupDataSet == this) f->LookupDataSet = nullptr;
    if (master_) std::erase(master_->details_, this);
    // The details lose their master: the range of its key ends with it.
    for (tdataset* detail : details_) {
        detail->master_ = nullptr;
        detail->keyApplied_ = false;
        detail->keyRanged_ = false;
        detail->appliedKey_.clear();
        // Empty lists remove the range from the source. Without this the detail would go on
        // showing only the rows of the last master key.
        if (detail->Active()) (void)detail->ApplyKeyRange({}, {});
        detail->InvalidateRows(false);
    }
    // Iterates over a copy, because an observer may remove itself from observers_ while handling
    // the event.
    const std::vector<tdatasetobserver*> observers = observers_;
    // Sent directly instead of through Notify, so DisableControls cannot hold it back; an observer
    // that missed it would keep a dangling pointer.
    for (tdatasetobserver* o : observers)
        o->DataSetEvent(*this, tdatasetevent::Destroying, nullptr);
}

std::string tdataset::ShownName() const {
    return caption_.empty() ? name_ : caption_;
}

std::string tdataset::ErrorTitle() const {
    return Utf8ToWin1251("Грешка в ") + ShownName();
}

// ---- opening ---------------------------------------------------------------------------

Status tdataset::Open() {
    if (Active()) return {};
    std::vector<ColumnInfo> columns;
    // A failed opening returns before any field or state is touched, so the dataset stays Inactive
    // with its fields as they were.
    Status st = DoOpen(columns);
    if (!st.ok()) return st;

    // Unbinds every data field first. One whose column is absent in this opening then reads none
    // instead of whatever column now has its old number.
    for (auto& f : fields_)
        if (f->kind_ == tfieldkind::Data) f->column_ = -1;
    // New columns go after the last data field, before the calculated and lookup fields.
    size_t dataEnd = 0;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->kind_ == tfieldkind::Data) dataEnd = i + 1;
    for (size_t c = 0; c < columns.size(); ++c) {
        const ColumnInfo& col = columns[c];
        tfield* f = FindField(col.name);
        if (f && f->kind_ != tfieldkind::Data) continue; // a calculated field hides the column
        if (!f) {
            auto made = std::make_unique<tfield>(*this, col.name, tfieldkind::Data, col.type, col.size);
            f = made.get();
            // With fields A (data) and X (calculated) and columns A and B, dataEnd is 1, so B goes
            // in at 1 and the list becomes A, B, X. The increment keeps further new columns in
            // source order.
            fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(dataEnd++), std::move(made));
        }
        f->column_ = static_cast<int>(c);
        // The source's type and size replace those the field had, such as the ftUnknown and 0
        // given by AddDataField.
        f->type_ = col.type;
        f->size_ = col.size;
        f->decimals_ = col.decimals;
    }
    // index_ is also the field's slot in the vectors of calculated values, so it must equal the
    // position in fields_ after every insertion or move.
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = static_cast<int>(i);

    state_ = tdatasetstate::Browse;
    Placed();
    // A new stamp voids the bookmarks of earlier openings, whose row numbers may now mean other
    // rows.
    openStamp_ = NextOpenStamp();
    modified_ = false;
    lastError_ = {};
    rows_.clear();
    rowsValid_ = false;
    // The first build of the rows then starts at the first row, as there is no earlier row to
    // keep.
    keepRowOnRebuild_ = false;
    keyApplied_ = false;
    keyRanged_ = false;
    cur_ = -1;
    bof_ = eof_ = true;
    TouchCache();
    ResolveDetailColumns();
    filterFields_.clear();
    // Not strict: a filter naming a field this opening lacks reads it as none instead of making
    // the opening fail.
    if (filter_) (void)BindFilter(*filter_, filterFields_, false);
    // Comes last because observers may read fields at once, so columns, detail links and filter
    // must be bound by then.
    Notify(tdatasetevent::ActiveChanged);
    return {};
}

void tdataset::Close() {
    if (!Active()) return;
    // An unfinished edit is dropped, not posted; a caller who wants it kept must post before
    // closing.
    if (state_ == tdatasetstate::Edit || state_ == tdatasetstate::Insert) DoCancel();
    DoClose();
    state_ = tdatasetstate::Inactive;
    rows_.clear();
    rowsValid_ = false;
    cur_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    keyApplied_ = false;
    keyRanged_ = false;
    calcCache_.clear();
    TouchCache();
    Notify(tdatasetevent::ActiveChanged);
}

Status tdataset::Refresh() {
    if (!Active()) return {};
    // The pending edit is posted before the source is read again. If that fails, the source is not
    // read and the row stays in edit.
    if (!LeaveEdit(false)) return lastError_;
    // Taken before DoRefresh, because a row id refers to the rows as collected before the source
    // was read again.
    std::optional<RowId> keep = CurrentRow();
    Status st = DoRefresh();
    // A row another program's pack moved is followed; the caller of a refresh finds its row
    // by key when it went.
    if (keep) keep = RowNow(*keep).value_or(*keep);
    Placed();
    TouchCache();
    rowsValid_ = false;
    // Built at once rather than on demand, since the row to keep is known only here.
    Rebuild(keep);
    Notify(tdatasetevent::DataSetChanged);
    // A failed DoRefresh is reported only now: the rows are rebuilt and the observers told in
    // either case.
    return st;
}

// ---- fields ----------------------------------------------------------------------------

tfield& tdataset::Field(int index) const {
    if (index < 0 || index >= FieldCount())
        throw std::out_of_range("dataset " + name_ + ": no field " + std::to_string(index));
    return *fields_[static_cast<size_t>(index)];
}

tfield* tdataset::FindField(std::string_view name) const {
    for (const auto& f : fields_)
        if (DbfSameName(f->name_, name)) return f.get();
    return nullptr;
}

tfield& tdataset::FieldByName(std::string_view name) const {
    tfield* f = FindField(name);
    if (!f) throw std::out_of_range("dataset " + name_ + ": field '" + std::string(name) + "' not found");
    return *f;
}

tfield& tdataset::AddDataField(std::string name) {
    if (tfield* f = FindField(name)) {
        // A data field of that name is returned with its settings untouched, but one of another
        // kind cannot stand in for a column.
        if (f->kind_ != tfieldkind::Data)
            throw std::invalid_argument("dataset " + name_ + ": field '" + name + "' is not a data field");
        return *f;
    }
    // Finds the place just after the last data field: for data, data, calculated it is 2, and with
    // no data fields it is 0.
    size_t at = 0;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->kind_ == tfieldkind::Data) at = i + 1;
    fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(at),
                   std::make_unique<tfield>(*this, std::move(name), tfieldkind::Data, ftUnknown, 0));
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = static_cast<int>(i);
    // Inserting shifts the indexes of later fields, so cached vectors would be read at the wrong
    // slots.
    TouchCache();
    return *fields_[at];
}

tfield& tdataset::AddCalculatedField(std::string name, TFieldType type, int size) {
    if (FindField(name)) throw std::invalid_argument("dataset " + name_ + ": duplicate field '" + name + "'");
    // Added at the end, so no other field's index_ changes and no renumbering is needed.
    fields_.push_back(std::make_unique<tfield>(*this, std::move(name), tfieldkind::Calculated, type, size));
    fields_.back()->index_ = static_cast<int>(fields_.size() - 1);
    TouchCache();
    return *fields_.back();
}

tfield& tdataset::AddLookupField(std::string name, TFieldType type, int size, std::string keyFields,
                                 tdataset* lookupDataSet, std::string lookupKeyFields, std::string lookupResultField) {
    if (FindField(name)) throw std::invalid_argument("dataset " + name_ + ": duplicate field '" + name + "'");
    fields_.push_back(std::make_unique<tfield>(*this, std::move(name), tfieldkind::Lookup, type, size));
    tfield& f = *fields_.back();
    f.index_ = static_cast<int>(fields_.size() - 1);
    f.KeyFields = std::move(keyFields);
    // The list dataset is not owned; its destructor sets this pointer to null. The field names are
    // not checked here but each time a row is computed, so the list may be opened later.
    f.LookupDataSet = lookupDataSet;
    f.LookupKeyFields = std::move(lookupKeyFields);
    f.LookupResultField = std::move(lookupResultField);
    TouchCache();
    return f;
}

void tdataset::MoveField(tfield& field, int index) {
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](const auto& f) { return f.get() == &field; });
    if (it == fields_.end()) throw std::invalid_argument("dataset " + name_ + ": field of another dataset");
    // Only the pointer moves, so the field object keeps its address and references held elsewhere
    // stay valid.
    std::unique_ptr<tfield> moved = std::move(*it);
    fields_.erase(it);
    // The index counts places in the list without the moved field. With three fields, moving the
    // first to 2 puts it last; 9 is also cut to 2, and -1 becomes 0.
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), fields_.size());
    fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = static_cast<int>(i);
    TouchCache();
    if (Active()) Notify(tdatasetevent::ActiveChanged);
}

// ---- reading ---------------------------------------------------------------------------

std::optional<tdataset::RowId> tdataset::ActiveRow() {
    // A peeked row wins over the edit buffer, so filters and calculations can read other rows
    // during an edit. The buffer in turn wins over the stored current row.
    if (peek_) return peek_;
    if (state_ == tdatasetstate::Edit || state_ == tdatasetstate::Insert) return kEditRow;
    return CurrentRow();
}

// Unlike ActiveRow, ignores peeking and editing: it gives the stored row under the cursor,
// collecting the rows first if needed.
std::optional<tdataset::RowId> tdataset::CurrentRow() {
    if (!Active()) return std::nullopt;
    EnsureRows();
    if (cur_ < 0 || static_cast<size_t>(cur_) >= rows_.size()) return std::nullopt;
    return rows_[static_cast<size_t>(cur_)];
}

// A closed dataset, no row, or a field without a column gives none, not an error; errors come only
// from the source's ReadColumn.
Result<DbfValue> tdataset::ReadField(const tfield& field) {
    if (!Active()) return DbfValue{};
    const std::optional<RowId> row = ActiveRow();
    if (!row) return DbfValue{};
    if (field.kind_ == tfieldkind::Data) {
        if (field.column_ < 0) return DbfValue{};
        return ReadColumn(*row, field.column_);
    }
    // While this very row is being computed, reads come from the partly filled vector. The handler
    // can thus use lookup results and values it has already set, and CalcValues does not call
    // itself endlessly.
    if (calcTarget_ && *row == calcRow_) return (*calcTarget_)[static_cast<size_t>(field.index_)];
    const std::vector<DbfValue>& values = CalcValues(*row);
    if (static_cast<size_t>(field.index_) >= values.size()) return DbfValue{};
    return values[static_cast<size_t>(field.index_)];
}

std::string tdataset::RawFieldText(const tfield& field) {
    if (!Active() || field.kind_ != tfieldkind::Data || field.column_ < 0) return {};
    const std::optional<RowId> row = ActiveRow();
    return row ? RawColumnText(*row, field.column_) : std::string();
}

// The reference points into the cache and lasts only until the cache is next cleared, so callers
// copy the value they need.
const std::vector<DbfValue>& tdataset::CalcValues(RowId row) {
    // The size is tested before a row is added, so the cache can reach 4097 rows; the next call
    // then empties it.
    if (cacheBuiltStamp_ != generation_ || calcCache_.size() > 4096) {
        calcCache_.clear();
        cacheBuiltStamp_ = generation_;
    }
    auto it = calcCache_.find(row);
    if (it != calcCache_.end()) return it->second;
    // Computed into a local vector, because nested reads may clear or grow the cache meanwhile.
    std::vector<DbfValue> values;
    ComputeCalcValues(row, values);
    // The handler may have touched the cache (a write of its own); the values still hold
    // for this row until the next change.
    if (cacheBuiltStamp_ != generation_) {
        calcCache_.clear();
        cacheBuiltStamp_ = generation_;
    }
    return calcCache_.insert_or_assign(row, std::move(values)).first->second;
}

void tdataset::ComputeCalcValues(RowId row, std::vector<DbfValue>& values) {
    // One slot per field, data fields included, so index_ addresses it directly; slots nobody
    // fills stay none.
    values.assign(fields_.size(), DbfValue{});
    // Restores the reading state however the handler ends.
    struct Restore {
        tdataset& ds;
        std::vector<DbfValue>* target;
        RowId row;
        ~Restore() {
            ds.calcTarget_ = target;
            ds.calcRow_ = row;
        }
    } restore{*this, calcTarget_, calcRow_};
    // Makes the key fields and the handler read this row instead of the cursor's. Restore saves
    // the outer calculation as well, so one computation may run inside another.
    PeekScope peek(*this, row);
    calcTarget_ = &values;
    calcRow_ = row;
    for (const auto& f : fields_) {
        if (f->kind_ != tfieldkind::Lookup || !f->LookupDataSet) continue;
        // A list that is not open (its file may be missing) or lacks the columns named
        // gives none, as a key without a row does.
        const tdataset& list = *f->LookupDataSet;
        bool usable = list.Active() && list.FindField(f->LookupResultField);
        for (const std::string& name : SplitFieldNames(f->LookupKeyFields))
            usable = usable && list.FindField(name);
        if (!usable) continue;
        std::vector<DbfValue> key;
        for (const std::string& name : SplitFieldNames(f->KeyFields)) {
            const tfield* k = FindField(name);
            // An unknown key field still adds a none, so the key keeps as many parts as there are
            // names. A key field that is itself a lookup must stand earlier in fields_, or its
            // slot is not yet filled.
            key.push_back(k ? k->Value() : DbfValue{});
        }
        values[static_cast<size_t>(f->index_)] =
            f->LookupDataSet->Lookup(f->LookupKeyFields, key, f->LookupResultField);
    }
    if (OnCalcFields) OnCalcFields(*this);
}

Status tdataset::WriteField(tfield& field, const DbfValue& value) {
    const std::string who = "Поле \"" + Win1251ToUtf8(field.DisplayLabel()) + "\": ";
    // Calculated fields accept values only while their own row is being computed. Such a write
    // goes to the scratch vector and needs no edit state, sets no modified_ and sends no event.
    if (field.kind_ == tfieldkind::Calculated && calcTarget_ && ActiveRow() == calcRow_) {
        (*calcTarget_)[static_cast<size_t>(field.index_)] = value;
        return {};
    }
    if (field.kind_ != tfieldkind::Data) return DbfError(kDbfErrField, who + "изчисляемо поле не се променя");
    if (state_ != tdatasetstate::Edit && state_ != tdatasetstate::Insert)
        return DbfError(kDbfErrState, who + Win1251ToUtf8(ShownName()) + " не е в режим на редакция");
    if (field.readOnly_) return DbfError(kDbfErrReadOnly, who + "полето е само за четене");
    if (field.column_ < 0) return DbfError(kDbfErrField, who + "няма такава колона");
    // If the source refuses the value, modified_, the cache and the observers are left alone.
    Status st = DoSetColumn(field.column_, value);
    if (!st.ok()) return st;
    modified_ = true;
    // Done before the event, so observers that read calculated fields in response get them
    // computed from the new value.
    TouchCache();
    Notify(tdatasetevent::RecordChanged, &field);
    return {};
}

// ---- what a source may leave out -------------------------------------------------------

bool tdataset::ApplyKeyRange(const std::vector<int>&, const std::vector<DbfValue>&) {
    // Answering false makes the dataset compare the master key with each row itself, so a source
    // without ranges needs no override.
    return false;
}

Status tdataset::DoEdit(RowId) {
    return DbfError(kDbfErrReadOnly, Win1251ToUtf8(ShownName()) + ": наборът данни е само за четене");
}

Status tdataset::DoAppend() {
    // DoEdit is reached by virtual call with 0 as a mere placeholder row. A source that can write
    // must therefore override all five hooks together, or its own DoEdit would be run from here.
    return DoEdit(0);
}

Status tdataset::DoSetColumn(int, const DbfValue&) {
    return DoEdit(0);
}

Result<tdataset::RowId> tdataset::DoPost() {
    return DoEdit(0);
}

Status tdataset::DoDelete(RowId) {
    return DoEdit(0);
}

} // namespace qm
