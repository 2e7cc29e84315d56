// The rows a dataset shows: building them under its range and filter, moving the cursor,
// searching, bookmarks and the rows grids read.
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

// Two empty keys are equal, so a detail whose master has no key is not rebuilt on each call. Keys
// of different lengths differ.
bool SameKey(const std::vector<DbfValue>& a, const std::vector<DbfValue>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameDataValues(a[i], b[i])) return false;
    return true;
}

} // namespace

// ---- the visible rows ------------------------------------------------------------------

void tdataset::EnsureRows() {
    // A filter handler or a post may ask for the rows again while they are being built; such a
    // call returns at once and sees rows_ as it stands, instead of recursing.
    if (!Active() || rebuilding_ || followingMaster_) return;
    if (rowsValid_ && builtVersion_ == SourceVersion()) {
        if (!master_) return;
        // A move of the master need not change this source's version, so a detail compares the key
        // as well on each call.
        if (keyApplied_ && SameKey(MasterKey(), appliedKey_)) return;
    }
    // The master moved while a row of this detail is being edited: the row is posted (an
    // unchanged one dropped) first, as before any move; it belongs to the master row it was
    // edited under, and the cursor must not stand on it among the new master's rows.
    if (master_ && keyApplied_ && (state_ == tdatasetstate::Edit || state_ == tdatasetstate::Insert) &&
        !SameKey(MasterKey(), appliedKey_)) {
        // The flag keeps EnsureRows from following the master while the post is still at work on
        // the row of the old one.
        followingMaster_ = true;
        (void)LeaveEdit(false);
        followingMaster_ = false;
        // The post may already have rebuilt the rows under the new key, through AfterWrite; then
        // nothing is left to do.
        if (rowsValid_ && builtVersion_ == SourceVersion() && keyApplied_ && SameKey(MasterKey(), appliedKey_)) return;
    }
    std::optional<RowId> keep;
    // The row is remembered by its id, since its index can change with the filter, the order or
    // the source.
    if (keepRowOnRebuild_ && cur_ >= 0 && static_cast<size_t>(cur_) < rows_.size())
        keep = KeptRowNow(rows_[static_cast<size_t>(cur_)]);
    Rebuild(keep);
}

// Turns an id from before a reload of the source into the present one. When the row is gone,
// rowLost_ makes Rebuild leave the cursor on no row, so that a neighbour is not taken for it.
std::optional<tdataset::RowId> tdataset::KeptRowNow(RowId row) {
    const std::optional<RowId> now = RowNow(row);
    if (!now) {
        rowLost_ = true;
        rowWent_ = RowWent(row);
    }
    return now;
}

void tdataset::Rebuild(std::optional<RowId> keep) {
    if (rebuilding_) return;
    rebuilding_ = true;
    // Clears the flag on each way out, also when a filter handler throws; left set, it would stop
    // every later rebuild.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{rebuilding_};

    TouchCache();
    bool withRows = true;
    if (master_) {
        std::vector<DbfValue> key = MasterKey();
        if (!keyApplied_ || !SameKey(key, appliedKey_)) { // the master moved: start at the top
            // A row kept from the old master means nothing among the rows of the new one.
            keep.reset();
            Placed();
        }
        appliedKey_ = std::move(key);
        keyApplied_ = true;
        // An empty key means the master has no usable row. The detail then shows no rows at all
        // rather than the whole table, and the source's key range is cleared.
        withRows = !appliedKey_.empty();
        // True when the source itself narrows CollectRows to the key; when false, Passes compares
        // the key columns row by row.
        keyRanged_ = withRows && ApplyKeyRange(detailColumns_, appliedKey_);
        if (!withRows) (void)ApplyKeyRange({}, {});
    }
    std::vector<RowId> candidates;
    if (withRows) CollectRows(candidates);
    rows_.clear();
    rows_.reserve(candidates.size());
    // Filtering keeps the order of the candidates, which LowerBoundOf relies on.
    for (RowId r : candidates)
        if (Passes(r)) rows_.push_back(r);
    builtVersion_ = SourceVersion();
    rowsValid_ = true;
    // A request to start at the top, made by InvalidateRows(false), holds for one rebuild only.
    keepRowOnRebuild_ = true;

    // With a lost row the cursor stands nowhere even if rows_ has rows, and both Bof and Eof are
    // true.
    if (rows_.empty() || rowLost_) {
        cur_ = -1;
        bof_ = eof_ = true;
    } else if (keep) {
        // The kept row may no longer pass the filter; PlaceOn then takes the one that follows.
        PlaceOn(*keep);
    } else {
        cur_ = 0;
        bof_ = true;
        eof_ = false;
    }
}

bool tdataset::Passes(RowId row) {
    // While this lives the fields read the candidate row, so the filter and the handler judge it
    // and not the current row.
    PeekScope peek(*this, row);
    if (master_ && !keyRanged_) {
        for (size_t i = 0; i < appliedKey_.size(); ++i) {
            const int column = i < detailColumns_.size() ? detailColumns_[i] : -1;
            // A key value without a detail column matches nothing: two master fields against one
            // detail column show no rows.
            if (column < 0) return false;
            Result<DbfValue> v = ReadColumn(row, column);
            if (!v.ok() || !SameDataValues(v.value(), appliedKey_[i])) return false;
        }
    }
    // The master link above holds even with filtering off. The handler below is asked only about
    // rows the filter expression let through.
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

// The master's values in the order of masterFieldNames_. An empty result means "no detail rows",
// whatever the reason: master closed, no record, unknown field or an empty value.
std::vector<DbfValue> tdataset::MasterKey() {
    if (!master_ || !master_->Active() || masterFieldNames_.empty()) return {};
    // A master that is inserting may have no current row, yet its fields already hold values the
    // detail can follow.
    if (!master_->HasRecord() && master_->state_ != tdatasetstate::Insert) return {};
    std::vector<DbfValue> key;
    for (const std::string& name : masterFieldNames_) {
        const tfield* f = master_->FindField(name);
        if (!f) return {};
        DbfValue v = f->Value();
        // One empty value voids the whole key: (5, empty) gives no key, not a match on 5 alone.
        if (std::holds_alternative<std::monostate>(v)) return {};
        key.push_back(std::move(v));
    }
    return key;
}

// The place the row has or would take, so it need not be among the rows. With rows 2, 5, 9 in
// plain id order, 5 gives 1, 6 gives 2 and 10 gives 3. rows_ must be sorted by RowBefore.
size_t tdataset::LowerBoundOf(RowId row) const {
    auto it = std::lower_bound(rows_.begin(), rows_.end(), row, [this](RowId a, RowId b) { return RowBefore(a, b); });
    return static_cast<size_t>(it - rows_.begin());
}

int tdataset::IndexOfRow(RowId row) const {
    const size_t i = LowerBoundOf(row);
    return i < rows_.size() && rows_[i] == row ? static_cast<int>(i) : -1;
}

// Puts the cursor on the row or, when it is not shown, on the next one. With rows 2, 5, 9 in id
// order, 6 lands on 9; 12 has none after it, so the cursor takes the last row with eof_ set.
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
    // Exactly one version step means this write was the only change: 7 before and 8 now is patched
    // in place, 9 forces a full rebuild. A detail also needs its master's key unchanged.
    const bool incremental = rowsValid_ && builtVersion_ == versionBefore && SourceVersion() == versionBefore + 1 &&
                             (!master_ || (keyApplied_ && SameKey(MasterKey(), appliedKey_)));
    if (!incremental) {
        rowsValid_ = false;
        cur_ = -1;
        Rebuild(written ? written : removed);
        return;
    }
    if (removed) {
        // The cursor is tried first, then a plain scan. A binary search could miss the row,
        // because RowBefore may already answer by the order after the write while rows_ still has
        // it at its old place.
        int at = cur_ >= 0 && static_cast<size_t>(cur_) < rows_.size() && rows_[static_cast<size_t>(cur_)] == *removed
                     ? cur_
                     : -1;
        if (at < 0) {
            auto it = std::find(rows_.begin(), rows_.end(), *removed);
            if (it != rows_.end()) at = static_cast<int>(it - rows_.begin());
        }
        if (at >= 0) rows_.erase(rows_.begin() + at);
    }
    // Must follow the erase: an edited row has the same id in both arguments and would stand
    // twice. A row that now fails the range or filter is not put back.
    if (written && RowInRange(*written) && Passes(*written))
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(LowerBoundOf(*written)), *written);
    builtVersion_ = SourceVersion();
    // Makes PlaceOn see a move and clear bof_ and eof_ even when the row lands on its former
    // index.
    cur_ = -1;
    if (written)
        PlaceOn(*written);
    else if (removed)
        PlaceOn(*removed); // the row that followed, or the last one
}

// Only marks the rows stale; the next EnsureRows rebuilds them, so several calls in a row cost one
// rebuild.
void tdataset::InvalidateRows(bool keepRow) {
    if (!keepRow) Placed(); // the cursor goes to the first row
    rowsValid_ = false;
    keepRowOnRebuild_ = keepRow;
    TouchCache();
}

const std::vector<tdataset::RowId>& tdataset::VisibleRows() {
    EnsureRows();
    return rows_;
}

// Does not leave a pending edit, so callers must do that first, as SeekKey does. An index out of
// range is ignored without an event.
void tdataset::SetCursor(int index, bool eof) {
    EnsureRows();
    if (index < 0 || static_cast<size_t>(index) >= rows_.size()) return;
    Placed();
    cur_ = index;
    bof_ = false;
    eof_ = eof;
    Notify(tdatasetevent::Scrolled);
}

// ---- navigation ------------------------------------------------------------------------

Status tdataset::UpdateRecord() {
    updateRefused_ = {};
    // Walks a copy, since an observer may add or remove observers while it is told; the search
    // below skips those removed meanwhile.
    const std::vector<tdatasetobserver*> observers = observers_;
    for (tdatasetobserver* o : observers)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end())
            o->DataSetEvent(*this, tdatasetevent::UpdateRecord, nullptr);
    return std::exchange(updateRefused_, Status{});
}

void tdataset::RefuseUpdate(Status status) {
    // The first refusal wins, so the message is about the first field that objected.
    if (updateRefused_.ok()) updateRefused_ = std::move(status);
}

// Called before the cursor moves; true means the dataset is free to move. When the post fails, the
// edit stays open and atEnd chooses the flag raised, so a loop that calls Next until Eof ends
// instead of trying the same post forever.
bool tdataset::LeaveEdit(bool atEnd) {
    if (state_ != tdatasetstate::Edit && state_ != tdatasetstate::Insert) return true;
    // A text the user typed and a field refused is neither dropped nor left out of a post.
    const Status refused = UpdateRecord();
    // Tested after UpdateRecord, because observers may only then write their text into the fields
    // and so set modified_.
    if (refused.ok() && !modified_) {
        Cancel();
        return true;
    }
    Status st = refused.ok() ? Post() : refused;
    if (st.ok()) return true;
    lastError_ = st;
    DbReport(ErrorTitle() + ": ", st.message());
    if (atEnd)
        eof_ = true;
    else
        bof_ = true;
    return false;
}

void tdataset::First() {
    if (!Active() || !LeaveEdit(false)) return;
    EnsureRows();
    Placed();
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    Notify(tdatasetevent::Scrolled);
}

void tdataset::Last() {
    if (!Active() || !LeaveEdit(true)) return;
    EnsureRows();
    Placed();
    // With no rows this gives -1, the value for "no current row".
    cur_ = static_cast<int>(rows_.size()) - 1;
    bof_ = rows_.empty();
    eof_ = true;
    Notify(tdatasetevent::Scrolled);
}

void tdataset::Next() {
    if (!Active() || !LeaveEdit(true)) return;
    EnsureRows();
    // On the last row the cursor stays and only eof_ is raised, with no Scrolled event: of 3 rows,
    // cur_ 2 gives 3 >= 3. A cursor on no row ends here too.
    if (cur_ < 0 || static_cast<size_t>(cur_) + 1 >= rows_.size()) {
        eof_ = true;
        return;
    }
    ++cur_;
    Placed();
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
    Placed();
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

// Counted from 0 within the visible rows, so it changes with filter and order; a bookmark finds
// the row again.
int tdataset::RecNo() {
    return CurrentRow() ? cur_ : -1;
}

bool tdataset::MoveToRecNo(int recNo) {
    if (!Active() || !LeaveEdit(false)) return false;
    EnsureRows();
    if (recNo < 0 || static_cast<size_t>(recNo) >= rows_.size()) return false;
    Placed();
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
    // Two names with one value is a mistake in the calling code, so it throws, even when the
    // dataset is closed.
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
    // Goes through the visible rows in order and takes the first match. Without one the cursor
    // stays where it was, although a pending edit has been left by then.
    for (size_t i = 0; i < rows_.size(); ++i) {
        PeekScope peek(*this, rows_[i]);
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k)
            match = SameDataValues(fields[k]->Value(), values[k]);
        if (!match) continue;
        Placed();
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
    // An empty key value finds nothing, not even a row whose own field is empty; Locate has no
    // such rule.
    for (const DbfValue& v : values)
        if (std::holds_alternative<std::monostate>(v)) return DbfValue{};
    EnsureRows();
    for (RowId row : rows_) {
        PeekScope peek(*this, row);
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k)
            match = SameDataValues(fields[k]->Value(), values[k]);
        // Read while peek still lives, so the value is the found row's; the cursor itself never
        // moves.
        if (match) return result.Value();
    }
    return DbfValue{};
}

// ---- bookmarks -------------------------------------------------------------------------

tbookmark tdataset::GetBookmark() {
    const std::optional<RowId> row = CurrentRow();
    if (!row) return {};
    // The stamp ties the row id to this opening; under another stamp the same id could mean
    // another row, and BookmarkValid refuses it.
    return {openStamp_, *row};
}

bool tdataset::BookmarkValid(const tbookmark& bookmark) {
    if (!bookmark || bookmark.stamp != openStamp_ || !Active()) return false;
    EnsureRows();
    return IndexOfRow(bookmark.row) >= 0;
}

bool tdataset::GotoBookmark(const tbookmark& bookmark) {
    if (!BookmarkValid(bookmark) || !LeaveEdit(false)) return false;
    // Looked up afresh: the post in LeaveEdit may have moved the row or taken it out of view.
    EnsureRows();
    const int at = IndexOfRow(bookmark.row);
    if (at < 0) return false;
    Placed();
    if (at != cur_) {
        cur_ = at;
        bof_ = eof_ = false;
        Notify(tdatasetevent::Scrolled);
    }
    return true;
}

// ---- rows for grids --------------------------------------------------------------------

DbfValue tdataset::ValueAt(int recNo, const tfield& field) {
    if (!Active()) return DbfValue{};
    EnsureRows();
    if (recNo < 0 || static_cast<size_t>(recNo) >= rows_.size()) return DbfValue{};
    // The row being edited shows its unposted values; the others are read through a peek that
    // leaves the cursor alone.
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

} // namespace qm
