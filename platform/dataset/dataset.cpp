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
    return ++stamp;
}

bool SameKey(const std::vector<DbfValue>& a, const std::vector<DbfValue>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameDataValues(a[i], b[i])) return false;
    return true;
}

} // namespace

uint64_t tdataset::generation_ = 1;

// ---- peeking at a row ------------------------------------------------------------------

tdataset::PeekScope::PeekScope(tdataset& ds, RowId row) : ds_(ds), saved_(ds.peek_) {
    ds_.peek_ = row;
}

tdataset::PeekScope::~PeekScope() {
    ds_.peek_ = saved_;
}

// ---- life ------------------------------------------------------------------------------

namespace {

// Every live dataset, so that lookup fields can forget a dataset that goes away.
std::vector<tdataset*>& LiveDataSets() {
    static std::vector<tdataset*> live;
    return live;
}

} // namespace

tdataset::tdataset(std::string name) : name_(std::move(name)) {
    LiveDataSets().push_back(this);
}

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
        if (detail->Active()) (void)detail->ApplyKeyRange({}, {});
        detail->InvalidateRows(false);
    }
    const std::vector<tdatasetobserver*> observers = observers_;
    for (tdatasetobserver* o : observers)
        o->DataSetEvent(*this, tdatasetevent::Destroying, nullptr);
}

// ---- opening ---------------------------------------------------------------------------

Status tdataset::Open() {
    if (Active()) return {};
    std::vector<ColumnInfo> columns;
    Status st = DoOpen(columns);
    if (!st.ok()) return st;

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
            fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(dataEnd++), std::move(made));
        }
        f->column_ = static_cast<int>(c);
        f->type_ = col.type;
        f->size_ = col.size;
        f->decimals_ = col.decimals;
    }
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = static_cast<int>(i);

    state_ = tdatasetstate::Browse;
    openStamp_ = NextOpenStamp();
    modified_ = false;
    lastError_ = {};
    rows_.clear();
    rowsValid_ = false;
    keepRowOnRebuild_ = false;
    keyApplied_ = false;
    keyRanged_ = false;
    cur_ = -1;
    bof_ = eof_ = true;
    TouchCache();
    ResolveDetailColumns();
    filterFields_.clear();
    if (filter_) (void)BindFilter(*filter_, filterFields_, false);
    Notify(tdatasetevent::ActiveChanged);
    return {};
}

void tdataset::Close() {
    if (!Active()) return;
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
    if (!LeaveEdit(false)) return lastError_;
    const std::optional<RowId> keep = CurrentRow();
    Status st = DoRefresh();
    TouchCache();
    rowsValid_ = false;
    Rebuild(keep);
    Notify(tdatasetevent::DataSetChanged);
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
        if (f->kind_ != tfieldkind::Data)
            throw std::invalid_argument("dataset " + name_ + ": field '" + name + "' is not a data field");
        return *f;
    }
    size_t at = 0;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->kind_ == tfieldkind::Data) at = i + 1;
    fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(at),
                   std::make_unique<tfield>(*this, std::move(name), tfieldkind::Data, ftUnknown, 0));
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = static_cast<int>(i);
    TouchCache();
    return *fields_[at];
}

tfield& tdataset::AddCalculatedField(std::string name, TFieldType type, int size) {
    if (FindField(name)) throw std::invalid_argument("dataset " + name_ + ": duplicate field '" + name + "'");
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
    f.LookupDataSet = lookupDataSet;
    f.LookupKeyFields = std::move(lookupKeyFields);
    f.LookupResultField = std::move(lookupResultField);
    TouchCache();
    return f;
}

void tdataset::MoveField(tfield& field, int index) {
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](const auto& f) { return f.get() == &field; });
    if (it == fields_.end()) throw std::invalid_argument("dataset " + name_ + ": field of another dataset");
    std::unique_ptr<tfield> moved = std::move(*it);
    fields_.erase(it);
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), fields_.size());
    fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = static_cast<int>(i);
    TouchCache();
    if (Active()) Notify(tdatasetevent::ActiveChanged);
}

// ---- reading ---------------------------------------------------------------------------

std::optional<tdataset::RowId> tdataset::ActiveRow() {
    if (peek_) return peek_;
    if (state_ == tdatasetstate::Edit || state_ == tdatasetstate::Insert) return kEditRow;
    return CurrentRow();
}

std::optional<tdataset::RowId> tdataset::CurrentRow() {
    if (!Active()) return std::nullopt;
    EnsureRows();
    if (cur_ < 0 || static_cast<size_t>(cur_) >= rows_.size()) return std::nullopt;
    return rows_[static_cast<size_t>(cur_)];
}

Result<DbfValue> tdataset::ReadField(const tfield& field) {
    if (!Active()) return DbfValue{};
    const std::optional<RowId> row = ActiveRow();
    if (!row) return DbfValue{};
    if (field.kind_ == tfieldkind::Data) {
        if (field.column_ < 0) return DbfValue{};
        return ReadColumn(*row, field.column_);
    }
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

const std::vector<DbfValue>& tdataset::CalcValues(RowId row) {
    if (cacheBuiltStamp_ != generation_ || calcCache_.size() > 4096) {
        calcCache_.clear();
        cacheBuiltStamp_ = generation_;
    }
    auto it = calcCache_.find(row);
    if (it != calcCache_.end()) return it->second;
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
            key.push_back(k ? k->Value() : DbfValue{});
        }
        values[static_cast<size_t>(f->index_)] =
            f->LookupDataSet->Lookup(f->LookupKeyFields, key, f->LookupResultField);
    }
    if (OnCalcFields) OnCalcFields(*this);
}

Status tdataset::WriteField(tfield& field, const DbfValue& value) {
    const std::string who = "Поле \"" + Win1251ToUtf8(field.DisplayLabel()) + "\": ";
    if (field.kind_ == tfieldkind::Calculated && calcTarget_ && ActiveRow() == calcRow_) {
        (*calcTarget_)[static_cast<size_t>(field.index_)] = value;
        return {};
    }
    if (field.kind_ != tfieldkind::Data) return DbfError(kDbfErrField, who + "изчисляемо поле не се променя");
    if (state_ != tdatasetstate::Edit && state_ != tdatasetstate::Insert)
        return DbfError(kDbfErrState, who + Win1251ToUtf8(name_) + " не е в режим на редакция");
    if (field.readOnly_) return DbfError(kDbfErrReadOnly, who + "полето е само за четене");
    if (field.column_ < 0) return DbfError(kDbfErrField, who + "няма такава колона");
    Status st = DoSetColumn(field.column_, value);
    if (!st.ok()) return st;
    modified_ = true;
    TouchCache();
    Notify(tdatasetevent::RecordChanged, &field);
    return {};
}

// ---- the visible rows ------------------------------------------------------------------

void tdataset::EnsureRows() {
    if (!Active() || rebuilding_ || followingMaster_) return;
    if (rowsValid_ && builtVersion_ == SourceVersion()) {
        if (!master_) return;
        if (keyApplied_ && SameKey(MasterKey(), appliedKey_)) return;
    }
    // The master moved while a row of this detail is being edited: the row is posted (an
    // unchanged one dropped) first, as before any move; it belongs to the master row it was
    // edited under, and the cursor must not stand on it among the new master's rows.
    if (master_ && keyApplied_ && (state_ == tdatasetstate::Edit || state_ == tdatasetstate::Insert) &&
        !SameKey(MasterKey(), appliedKey_)) {
        followingMaster_ = true;
        (void)LeaveEdit(false);
        followingMaster_ = false;
        if (rowsValid_ && builtVersion_ == SourceVersion() && keyApplied_ && SameKey(MasterKey(), appliedKey_)) return;
    }
    std::optional<RowId> keep;
    if (keepRowOnRebuild_ && cur_ >= 0 && static_cast<size_t>(cur_) < rows_.size())
        keep = rows_[static_cast<size_t>(cur_)];
    Rebuild(keep);
}

void tdataset::Rebuild(std::optional<RowId> keep) {
    if (rebuilding_) return;
    rebuilding_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{rebuilding_};

    TouchCache();
    bool withRows = true;
    if (master_) {
        std::vector<DbfValue> key = MasterKey();
        if (!keyApplied_ || !SameKey(key, appliedKey_)) keep.reset(); // the master moved: start at the top
        appliedKey_ = std::move(key);
        keyApplied_ = true;
        withRows = !appliedKey_.empty();
        keyRanged_ = withRows && ApplyKeyRange(detailColumns_, appliedKey_);
        if (!withRows) (void)ApplyKeyRange({}, {});
    }
    std::vector<RowId> candidates;
    if (withRows) CollectRows(candidates);
    rows_.clear();
    rows_.reserve(candidates.size());
    for (RowId r : candidates)
        if (Passes(r)) rows_.push_back(r);
    builtVersion_ = SourceVersion();
    rowsValid_ = true;
    keepRowOnRebuild_ = true;

    if (rows_.empty()) {
        cur_ = -1;
        bof_ = eof_ = true;
    } else if (keep) {
        PlaceOn(*keep);
    } else {
        cur_ = 0;
        bof_ = true;
        eof_ = false;
    }
}

bool tdataset::Passes(RowId row) {
    PeekScope peek(*this, row);
    if (master_ && !keyRanged_) {
        for (size_t i = 0; i < appliedKey_.size(); ++i) {
            const int column = i < detailColumns_.size() ? detailColumns_[i] : -1;
            if (column < 0) return false;
            Result<DbfValue> v = ReadColumn(row, column);
            if (!v.ok() || !SameDataValues(v.value(), appliedKey_[i])) return false;
        }
    }
    if (!filtered_) return true;
    if (filter_) {
        const bool pass = filter_->Evaluate([&](size_t i) {
            const tfield* f = i < filterFields_.size() ? filterFields_[i] : nullptr;
            return f ? f->Value() : DbfValue{};
        });
        if (!pass) return false;
    }
    if (onFilterRecord_ && !onFilterRecord_(*this)) return false;
    return true;
}

std::vector<DbfValue> tdataset::MasterKey() {
    if (!master_ || !master_->Active() || masterFieldNames_.empty()) return {};
    if (!master_->HasRecord() && master_->state_ != tdatasetstate::Insert) return {};
    std::vector<DbfValue> key;
    for (const std::string& name : masterFieldNames_) {
        const tfield* f = master_->FindField(name);
        if (!f) return {};
        DbfValue v = f->Value();
        if (std::holds_alternative<std::monostate>(v)) return {};
        key.push_back(std::move(v));
    }
    return key;
}

size_t tdataset::LowerBoundOf(RowId row) const {
    auto it = std::lower_bound(rows_.begin(), rows_.end(), row, [this](RowId a, RowId b) { return RowBefore(a, b); });
    return static_cast<size_t>(it - rows_.begin());
}

int tdataset::IndexOfRow(RowId row) const {
    const size_t i = LowerBoundOf(row);
    return i < rows_.size() && rows_[i] == row ? static_cast<int>(i) : -1;
}

void tdataset::PlaceOn(RowId row) {
    const size_t i = LowerBoundOf(row);
    if (i < rows_.size() && rows_[i] == row) {
        if (cur_ != static_cast<int>(i)) bof_ = eof_ = false;
        cur_ = static_cast<int>(i);
    } else if (i < rows_.size()) {
        cur_ = static_cast<int>(i);
        bof_ = eof_ = false;
    } else if (!rows_.empty()) {
        cur_ = static_cast<int>(rows_.size() - 1);
        bof_ = false;
        eof_ = true;
    } else {
        cur_ = -1;
        bof_ = eof_ = true;
    }
}

// After a write of this dataset: only the row written (and the one it replaced) move,
// unless the source changed in other ways too.
void tdataset::AfterWrite(std::optional<RowId> written, std::optional<RowId> removed, uint64_t versionBefore) {
    TouchCache();
    const bool incremental = rowsValid_ && builtVersion_ == versionBefore && SourceVersion() == versionBefore + 1 &&
                             (!master_ || (keyApplied_ && SameKey(MasterKey(), appliedKey_)));
    if (!incremental) {
        rowsValid_ = false;
        cur_ = -1;
        Rebuild(written ? written : removed);
        return;
    }
    if (removed) {
        int at = cur_ >= 0 && static_cast<size_t>(cur_) < rows_.size() && rows_[static_cast<size_t>(cur_)] == *removed
                     ? cur_
                     : -1;
        if (at < 0) {
            auto it = std::find(rows_.begin(), rows_.end(), *removed);
            if (it != rows_.end()) at = static_cast<int>(it - rows_.begin());
        }
        if (at >= 0) rows_.erase(rows_.begin() + at);
    }
    if (written && RowInRange(*written) && Passes(*written))
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(LowerBoundOf(*written)), *written);
    builtVersion_ = SourceVersion();
    cur_ = -1;
    if (written)
        PlaceOn(*written);
    else if (removed)
        PlaceOn(*removed); // the row that followed, or the last one
}

void tdataset::InvalidateRows(bool keepRow) {
    rowsValid_ = false;
    keepRowOnRebuild_ = keepRow;
    TouchCache();
}

const std::vector<tdataset::RowId>& tdataset::VisibleRows() {
    EnsureRows();
    return rows_;
}

void tdataset::SetCursor(int index, bool eof) {
    EnsureRows();
    if (index < 0 || static_cast<size_t>(index) >= rows_.size()) return;
    cur_ = index;
    bof_ = false;
    eof_ = eof;
    Notify(tdatasetevent::Scrolled);
}

// ---- navigation ------------------------------------------------------------------------

Status tdataset::UpdateRecord() {
    updateRefused_ = {};
    const std::vector<tdatasetobserver*> observers = observers_;
    for (tdatasetobserver* o : observers)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end())
            o->DataSetEvent(*this, tdatasetevent::UpdateRecord, nullptr);
    return std::exchange(updateRefused_, Status{});
}

void tdataset::RefuseUpdate(Status status) {
    if (updateRefused_.ok()) updateRefused_ = std::move(status);
}

bool tdataset::LeaveEdit(bool atEnd) {
    if (state_ != tdatasetstate::Edit && state_ != tdatasetstate::Insert) return true;
    // A text the user typed and a field refused is neither dropped nor left out of a post.
    const Status refused = UpdateRecord();
    if (refused.ok() && !modified_) {
        Cancel();
        return true;
    }
    Status st = refused.ok() ? Post() : refused;
    if (st.ok()) return true;
    lastError_ = st;
    DbReport(Utf8ToWin1251("Грешка " + Win1251ToUtf8(name_) + ": "), st.message());
    if (atEnd)
        eof_ = true;
    else
        bof_ = true;
    return false;
}

void tdataset::First() {
    if (!Active() || !LeaveEdit(false)) return;
    EnsureRows();
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    Notify(tdatasetevent::Scrolled);
}

void tdataset::Last() {
    if (!Active() || !LeaveEdit(true)) return;
    EnsureRows();
    cur_ = static_cast<int>(rows_.size()) - 1;
    bof_ = rows_.empty();
    eof_ = true;
    Notify(tdatasetevent::Scrolled);
}

void tdataset::Next() {
    if (!Active() || !LeaveEdit(true)) return;
    EnsureRows();
    if (cur_ < 0 || static_cast<size_t>(cur_) + 1 >= rows_.size()) {
        eof_ = true;
        return;
    }
    ++cur_;
    bof_ = eof_ = false;
    Notify(tdatasetevent::Scrolled);
}

void tdataset::Prior() {
    if (!Active() || !LeaveEdit(false)) return;
    EnsureRows();
    if (cur_ <= 0) {
        bof_ = true;
        return;
    }
    --cur_;
    bof_ = eof_ = false;
    Notify(tdatasetevent::Scrolled);
}

bool tdataset::Bof() {
    if (!Active()) return true;
    EnsureRows();
    return bof_;
}

bool tdataset::Eof() {
    if (!Active()) return true;
    EnsureRows();
    return eof_;
}

int tdataset::RecordCount() {
    if (!Active()) return 0;
    EnsureRows();
    return static_cast<int>(rows_.size());
}

bool tdataset::HasRecord() {
    return CurrentRow().has_value();
}

int tdataset::RecNo() {
    return CurrentRow() ? cur_ : -1;
}

bool tdataset::MoveToRecNo(int recNo) {
    if (!Active() || !LeaveEdit(false)) return false;
    EnsureRows();
    if (recNo < 0 || static_cast<size_t>(recNo) >= rows_.size()) return false;
    if (recNo != cur_) {
        cur_ = recNo;
        bof_ = eof_ = false;
        Notify(tdatasetevent::Scrolled);
    }
    return true;
}

// ---- searching -------------------------------------------------------------------------

namespace {

std::vector<const tfield*> FieldsOf(const tdataset& ds, std::string_view names, size_t count) {
    std::vector<const tfield*> fields;
    for (const std::string& name : SplitFieldNames(names))
        fields.push_back(&ds.FieldByName(name));
    if (fields.size() != count)
        throw std::invalid_argument("dataset " + ds.Name() + ": " + std::to_string(fields.size()) + " fields, " +
                                    std::to_string(count) + " values");
    return fields;
}

} // namespace

bool tdataset::Locate(std::string_view fieldNames, const std::vector<DbfValue>& values) {
    const std::vector<const tfield*> fields = FieldsOf(*this, fieldNames, values.size());
    if (!Active() || !LeaveEdit(false)) return false;
    EnsureRows();
    for (size_t i = 0; i < rows_.size(); ++i) {
        PeekScope peek(*this, rows_[i]);
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k)
            match = SameDataValues(fields[k]->Value(), values[k]);
        if (!match) continue;
        if (static_cast<int>(i) != cur_) {
            cur_ = static_cast<int>(i);
            bof_ = eof_ = false;
            Notify(tdatasetevent::Scrolled);
        }
        return true;
    }
    return false;
}

DbfValue tdataset::Lookup(std::string_view keyFields, const std::vector<DbfValue>& values,
                          std::string_view resultField) {
    const std::vector<const tfield*> fields = FieldsOf(*this, keyFields, values.size());
    const tfield& result = FieldByName(resultField);
    if (!Active()) return DbfValue{};
    for (const DbfValue& v : values)
        if (std::holds_alternative<std::monostate>(v)) return DbfValue{};
    EnsureRows();
    for (RowId row : rows_) {
        PeekScope peek(*this, row);
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k)
            match = SameDataValues(fields[k]->Value(), values[k]);
        if (match) return result.Value();
    }
    return DbfValue{};
}

// ---- editing ---------------------------------------------------------------------------

bool tdataset::CanModify() const {
    return Active() && SourceCanModify();
}

Status tdataset::Edit() {
    if (!Active()) return DbfError(kDbfErrState, Win1251ToUtf8(name_) + ": наборът данни не е отворен");
    if (state_ == tdatasetstate::Edit || state_ == tdatasetstate::Insert) return {};
    if (!CanModify()) return DbfError(kDbfErrReadOnly, Win1251ToUtf8(name_) + ": наборът данни е само за четене");
    const std::optional<RowId> row = CurrentRow();
    if (!row) return DbfError(kDbfErrNoRecord, Win1251ToUtf8(name_) + ": няма текущ запис");
    Status st = DoEdit(*row);
    if (!st.ok()) return st;
    editRow_ = *row;
    state_ = tdatasetstate::Edit;
    modified_ = false;
    TouchCache();
    Notify(tdatasetevent::StateChanged);
    return {};
}

Status tdataset::Append() {
    if (!Active()) return DbfError(kDbfErrState, Win1251ToUtf8(name_) + ": наборът данни не е отворен");
    if (!LeaveEdit(true)) return lastError_;
    if (!CanModify()) return DbfError(kDbfErrReadOnly, Win1251ToUtf8(name_) + ": наборът данни е само за четене");
    EnsureRows(); // the master key of this moment
    Status st = DoAppend();
    if (!st.ok()) return st;
    state_ = tdatasetstate::Insert;
    modified_ = false;
    // A detail's new row belongs to the master's current row.
    if (master_ && keyApplied_)
        for (size_t i = 0; i < appliedKey_.size() && i < detailColumns_.size(); ++i)
            if (detailColumns_[i] >= 0) (void)DoSetColumn(detailColumns_[i], appliedKey_[i]);
    TouchCache();
    Notify(tdatasetevent::StateChanged);
    return {};
}

Status tdataset::Post() {
    if (state_ != tdatasetstate::Edit && state_ != tdatasetstate::Insert) return {};
    Status refused = UpdateRecord();
    if (!refused.ok()) return refused;
    if (state_ != tdatasetstate::Edit && state_ != tdatasetstate::Insert) return {};
    const uint64_t before = SourceVersion();
    // The row edited, wherever the cursor stands now.
    const std::optional<RowId> replaced = state_ == tdatasetstate::Edit ? editRow_ : std::nullopt;
    Result<RowId> posted = DoPost();
    if (!posted.ok()) return posted.status();
    state_ = tdatasetstate::Browse;
    modified_ = false;
    AfterWrite(posted.value(), replaced, before);
    Notify(tdatasetevent::StateChanged);
    Notify(tdatasetevent::DataSetChanged);
    return {};
}

void tdataset::Cancel() {
    if (state_ != tdatasetstate::Edit && state_ != tdatasetstate::Insert) return;
    DoCancel();
    state_ = tdatasetstate::Browse;
    modified_ = false;
    TouchCache();
    Notify(tdatasetevent::StateChanged);
    Notify(tdatasetevent::RecordChanged);
}

Status tdataset::Delete() {
    if (state_ == tdatasetstate::Insert) {
        Cancel();
        return {};
    }
    Cancel();
    if (!Active()) return DbfError(kDbfErrState, Win1251ToUtf8(name_) + ": наборът данни не е отворен");
    if (!CanModify()) return DbfError(kDbfErrReadOnly, Win1251ToUtf8(name_) + ": наборът данни е само за четене");
    const std::optional<RowId> row = CurrentRow();
    if (!row) return DbfError(kDbfErrNoRecord, Win1251ToUtf8(name_) + ": няма текущ запис");
    const uint64_t before = SourceVersion();
    Status st = DoDelete(*row);
    if (!st.ok()) return st;
    AfterWrite(std::nullopt, *row, before);
    Notify(tdatasetevent::DataSetChanged);
    return {};
}

// ---- filters ---------------------------------------------------------------------------

Status tdataset::BindFilter(const tfilterexpr& expr, std::vector<const tfield*>& bound, bool strict) const {
    bound.clear();
    for (const std::string& name : expr.FieldNames()) {
        const tfield* f = FindField(name);
        if (!f && strict)
            return DbfError(kDbfErrField,
                            Win1251ToUtf8(name_) + ": филтърът назовава непознато поле " + Win1251ToUtf8(name));
        bound.push_back(f); // an unknown field reads as none
    }
    return {};
}

Status tdataset::SetFilter(std::string_view expression) {
    std::unique_ptr<tfilterexpr> parsed;
    std::vector<const tfield*> bound;
    bool blank = expression.find_first_not_of(' ') == std::string_view::npos;
    if (!blank) {
        Result<std::unique_ptr<tfilterexpr>> p = tfilterexpr::Parse(expression);
        if (!p.ok()) return DbfPrefixed(Win1251ToUtf8(name_) + ": ", p.status());
        Status st = BindFilter(*p.value(), bound, Active());
        if (!st.ok()) return st;
        parsed = std::move(p.value());
    }
    filterText_ = blank ? std::string() : std::string(expression);
    filter_ = std::move(parsed);
    filterFields_ = std::move(bound);
    if (filtered_ && Active()) Refilter();
    return {};
}

void tdataset::SetFiltered(bool filtered) {
    if (filtered == filtered_) return;
    filtered_ = filtered;
    if (Active()) Refilter();
}

void tdataset::SetOnFilterRecord(FilterRecordHandler handler) {
    onFilterRecord_ = std::move(handler);
    if (filtered_ && Active()) Refilter();
}

void tdataset::Refilter() {
    if (!Active()) return;
    if (!LeaveEdit(false)) return;
    InvalidateRows(false);
    EnsureRows();
    Notify(tdatasetevent::DataSetChanged);
}

// ---- master link -----------------------------------------------------------------------

void tdataset::SetMaster(tdataset* master, std::string masterFields, std::string detailFields) {
    for (tdataset* m = master; m; m = m->master_)
        if (m == this) throw std::invalid_argument("dataset " + name_ + ": a master link would make a cycle");
    if (master_) std::erase(master_->details_, this);
    master_ = master;
    masterFieldNames_ = master ? SplitFieldNames(masterFields) : std::vector<std::string>();
    detailFieldNames_ = detailFields.empty() ? masterFieldNames_ : SplitFieldNames(detailFields);
    if (master_) master_->details_.push_back(this);
    keyApplied_ = false;
    keyRanged_ = false;
    appliedKey_.clear();
    ResolveDetailColumns();
    if (!Active()) return;
    if (!master_) (void)ApplyKeyRange({}, {});
    InvalidateRows(false);
    Notify(tdatasetevent::DataSetChanged);
}

void tdataset::ResolveDetailColumns() {
    detailColumns_.clear();
    for (const std::string& name : detailFieldNames_) {
        const tfield* f = FindField(name);
        detailColumns_.push_back(f && f->kind_ == tfieldkind::Data ? f->column_ : -1);
    }
}

// ---- bookmarks -------------------------------------------------------------------------

tbookmark tdataset::GetBookmark() {
    const std::optional<RowId> row = CurrentRow();
    if (!row) return {};
    return {openStamp_, *row};
}

bool tdataset::BookmarkValid(const tbookmark& bookmark) {
    if (!bookmark || bookmark.stamp != openStamp_ || !Active()) return false;
    EnsureRows();
    return IndexOfRow(bookmark.row) >= 0;
}

bool tdataset::GotoBookmark(const tbookmark& bookmark) {
    if (!BookmarkValid(bookmark) || !LeaveEdit(false)) return false;
    EnsureRows();
    const int at = IndexOfRow(bookmark.row);
    if (at < 0) return false;
    if (at != cur_) {
        cur_ = at;
        bof_ = eof_ = false;
        Notify(tdatasetevent::Scrolled);
    }
    return true;
}

// ---- bound controls --------------------------------------------------------------------

void tdataset::DisableControls() {
    ++disableCount_;
}

void tdataset::EnableControls() {
    if (disableCount_ == 0) return;
    if (--disableCount_ > 0) return;
    Notify(tdatasetevent::DataSetChanged);
}

void tdataset::AddObserver(tdatasetobserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void tdataset::RemoveObserver(tdatasetobserver* observer) {
    std::erase(observers_, observer);
}

void tdataset::Notify(tdatasetevent event, const tfield* field) {
    TouchCache();
    // Details follow lazily; they tell their own controls unless this one's are held back.
    if (event != tdatasetevent::StateChanged) {
        const std::vector<tdataset*> details = details_;
        for (tdataset* d : details) {
            if (disableCount_ == 0 && d->Active()) d->Notify(tdatasetevent::DataSetChanged);
        }
    }
    if (disableCount_ > 0) return;
    const std::vector<tdatasetobserver*> observers = observers_;
    for (tdatasetobserver* o : observers)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end())
            o->DataSetEvent(*this, event, field);
}

// ---- rows for grids --------------------------------------------------------------------

DbfValue tdataset::ValueAt(int recNo, const tfield& field) {
    if (!Active()) return DbfValue{};
    EnsureRows();
    if (recNo < 0 || static_cast<size_t>(recNo) >= rows_.size()) return DbfValue{};
    if (state_ == tdatasetstate::Edit && rows_[static_cast<size_t>(recNo)] == editRow_) return field.Value();
    PeekScope peek(*this, rows_[static_cast<size_t>(recNo)]);
    return field.Value();
}

std::string tdataset::DisplayTextAt(int recNo, const tfield& field) {
    if (!Active()) return {};
    EnsureRows();
    if (recNo < 0 || static_cast<size_t>(recNo) >= rows_.size()) return {};
    if (state_ == tdatasetstate::Edit && rows_[static_cast<size_t>(recNo)] == editRow_) return field.DisplayText();
    PeekScope peek(*this, rows_[static_cast<size_t>(recNo)]);
    return field.DisplayText();
}

// ---- what a source may leave out -------------------------------------------------------

bool tdataset::ApplyKeyRange(const std::vector<int>&, const std::vector<DbfValue>&) {
    return false;
}

Status tdataset::DoEdit(RowId) {
    return DbfError(kDbfErrReadOnly, Win1251ToUtf8(name_) + ": наборът данни е само за четене");
}

Status tdataset::DoAppend() {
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
