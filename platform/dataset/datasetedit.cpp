// Editing a dataset's rows, its filter, its master link and the controls bound to it.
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

// What became of a row the data set lost: went, it is known to be gone; else it may stand
// but cannot be told for certain from another row.
const char* LostHow(bool went) {
    // The first wording is a definite claim of deletion, so pass true only when the row is known
    // to be gone.
    return went ? "е изтрит от друга програма"
                : "е променен, преместен или изтрит от друга програма и не може да се намери със сигурност";
}

} // namespace

// ---- editing ---------------------------------------------------------------------------

bool tdataset::CanModify() const {
    return Active() && SourceCanModify();
}

// Calling this while already editing or inserting succeeds and changes nothing, so callers need
// not check the state first.
Status tdataset::Edit() {
    if (!Active()) return DbfError(kDbfErrState, Win1251ToUtf8(ShownName()) + ": наборът данни не е отворен");
    if (state_ == tdatasetstate::Edit || state_ == tdatasetstate::Insert) return {};
    if (!CanModify()) return DbfError(kDbfErrReadOnly, Win1251ToUtf8(ShownName()) + ": наборът данни е само за четене");
    LookAtSource();
    const std::optional<RowId> row = CurrentRow();
    // Tested before the missing row, so that a lost row gets its own explanation instead of the
    // plain "no current record" error.
    if (rowLost_) return LostRowRefusal();
    if (!row) return DbfError(kDbfErrNoRecord, Win1251ToUtf8(ShownName()) + ": няма текущ запис");
    Status st = DoEdit(*row);
    if (!st.ok()) return st;
    // Kept apart from the cursor, which may move before Post needs to know which row was edited.
    editRow_ = *row;
    state_ = tdatasetstate::Edit;
    modified_ = false;
    TouchCache();
    Notify(tdatasetevent::StateChanged);
    return {};
}

// Looks at the source and rebuilds the rows if needed before answering, so the result is not a
// stale flag.
bool tdataset::RowLost() {
    if (!Active()) return false;
    LookAtSource();
    EnsureRows();
    return rowLost_;
}

// Marks the loss as told and notifies the controls before building the error, so they can redraw
// by the time the caller shows it. A LostRowText handler, when set, replaces the standard wording.
Status tdataset::LostRowRefusal() {
    rowLostTold_ = true;
    Notify(tdatasetevent::DataSetChanged);
    if (LostRowText) return DbfError(kDbfErrState, LostRowText(rowWent_));
    return DbfError(kDbfErrState, Win1251ToUtf8(ShownName()) + ": записът, който се показваше, " + LostHow(rowWent_) +
                                      "; нищо не е записано, изберете запис отново");
}

// A pending edit is settled first, and if that fails its error is returned and no row is added.
// For a detail, the applied master key is then copied in by position: key {7} with detail columns
// {2} puts 7 in column 2, and a column of -1 is skipped. These values go in through DoSetColumn
// after modified_ is cleared.
Status tdataset::Append() {
    if (!Active()) return DbfError(kDbfErrState, Win1251ToUtf8(ShownName()) + ": наборът данни не е отворен");
    if (!LeaveEdit(true)) return lastError_;
    if (!CanModify()) return DbfError(kDbfErrReadOnly, Win1251ToUtf8(ShownName()) + ": наборът данни е само за четене");
    EnsureRows(); // the master key of this moment
    Placed();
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
    // Lets pending input reach the row before it is written; a refusal leaves the edit open.
    Status refused = UpdateRecord();
    if (!refused.ok()) return refused;
    // Checked again because UpdateRecord may itself have ended the edit, and then there is nothing
    // left to write.
    if (state_ != tdatasetstate::Edit && state_ != tdatasetstate::Insert) return {};
    // Read before DoPost, since the write itself can move the version and AfterWrite needs the
    // earlier one.
    const uint64_t before = SourceVersion();
    // The row edited, wherever the cursor stands now.
    const std::optional<RowId> replaced = state_ == tdatasetstate::Edit ? editRow_ : std::nullopt;
    Result<RowId> posted = DoPost();
    if (!posted.ok()) return RefusedPost(posted.status());
    state_ = tdatasetstate::Browse;
    modified_ = false;
    // Runs before the notifications, so observers that read the dataset find the rows already
    // brought up to date.
    AfterWrite(posted.value(), replaced, before);
    Notify(tdatasetevent::StateChanged);
    Notify(tdatasetevent::DataSetChanged);
    return {};
}

// Sorts a failed post into three outcomes: the original error with the edit left open, the edit
// given up because the row is lost, or the edit kept over the row's new contents. A refused insert
// takes the first, having no stored row to compare with.
Status tdataset::RefusedPost(Status refused) {
    if (state_ != tdatasetstate::Edit) return refused;
    // Another program may have written the row since the edit began. What was typed is put
    // over the row as it is now, and shown, so that the next post keeps both changes; a row
    // that went can never take the edit.
    Result<bool> rebased = DoRebase();
    if (!rebased.ok()) {
        // Only a row the source lost for good gives the edit up; one deleted in its place
        // stays in edit, as any refused post.
        EnsureRows();
        if (!rowLost_) return refused;
        DoCancel();
        state_ = tdatasetstate::Browse;
        modified_ = false;
        // Leaves no row current: the cursor is -1 with both ends flagged, and rowLost_ is set for
        // the refusal that follows.
        rowLost_ = true;
        cur_ = -1;
        bof_ = eof_ = true;
        Notify(tdatasetevent::StateChanged);
        return LostRowRefusal();
    }
    // False means there was nothing to rebase, so the original refusal is the real reason.
    if (!rebased.value()) return refused;
    // The state stays Edit here, so the user can post again or cancel.
    TouchCache();
    Notify(tdatasetevent::RecordChanged);
    if (ChangedRowText) return DbfError(kDbfErrState, ChangedRowText());
    return DbfError(kDbfErrState, Win1251ToUtf8(ShownName()) + ": " + RowChangedWhileEditedText("записът"));
}

std::string RowChangedWhileEditedText(const std::string& row) {
    return row + " е променен от друга програма, докато се редактираше; нищо не е записано. Показани са промените на "
                 "другата програма заедно с въведеното: запишете отново, за да ги запазите, или откажете редакцията";
}

std::string RowGoneText(const std::string& row) {
    return row + " " + LostHow(true) + "; нищо не е записано.";
}

std::string RowNotFoundText(const std::string& row) {
    return row + " " + LostHow(false) + "; нищо не е записано.";
}

// Does nothing outside Edit and Insert, which lets Delete call it without a check.
void tdataset::Cancel() {
    if (state_ != tdatasetstate::Edit && state_ != tdatasetstate::Insert) return;
    DoCancel();
    state_ = tdatasetstate::Browse;
    modified_ = false;
    TouchCache();
    Notify(tdatasetevent::StateChanged);
    Notify(tdatasetevent::RecordChanged);
}

// Deleting a row that is still being inserted only drops it, and the source is not touched. An
// edit in progress is cancelled first, then the current row is deleted.
Status tdataset::Delete() {
    if (state_ == tdatasetstate::Insert) {
        Cancel();
        return {};
    }
    Cancel();
    if (!Active()) return DbfError(kDbfErrState, Win1251ToUtf8(ShownName()) + ": наборът данни не е отворен");
    if (!CanModify()) return DbfError(kDbfErrReadOnly, Win1251ToUtf8(ShownName()) + ": наборът данни е само за четене");
    LookAtSource();
    const std::optional<RowId> row = CurrentRow();
    if (rowLost_) return LostRowRefusal();
    if (!row) return DbfError(kDbfErrNoRecord, Win1251ToUtf8(ShownName()) + ": няма текущ запис");
    const uint64_t before = SourceVersion();
    Status st = DoDelete(*row);
    if (!st.ok()) return st;
    // No new row is passed, only the one removed; Post passes the written row and, after an edit,
    // the one it replaces.
    AfterWrite(std::nullopt, *row, before);
    Notify(tdatasetevent::DataSetChanged);
    return {};
}

// ---- filters ---------------------------------------------------------------------------

Status tdataset::BindFilter(const tfilterexpr& expr, std::vector<const tfield*>& bound, bool strict) const {
    // The result runs parallel to the expression's FieldNames, so an unknown name takes a null
    // entry instead of being skipped, which would shift the later ones.
    bound.clear();
    for (const std::string& name : expr.FieldNames()) {
        const tfield* f = FindField(name);
        if (!f && strict)
            return DbfError(kDbfErrField,
                            Win1251ToUtf8(ShownName()) + ": филтърът назовава непознато поле " + Win1251ToUtf8(name));
        bound.push_back(f); // an unknown field reads as none
    }
    return {};
}

// Parses and binds into locals first, so a bad expression leaves the previous filter in force. An
// empty or all-space text removes the filter.
Status tdataset::SetFilter(std::string_view expression) {
    std::unique_ptr<tfilterexpr> parsed;
    std::vector<const tfield*> bound;
    bool blank = expression.find_first_not_of(' ') == std::string_view::npos;
    if (!blank) {
        Result<std::unique_ptr<tfilterexpr>> p = tfilterexpr::Parse(expression);
        if (!p.ok()) return DbfPrefixed(Win1251ToUtf8(ShownName()) + ": ", p.status());
        // Unknown names are an error only while the dataset is open; when closed they are bound as
        // null.
        Status st = BindFilter(*p.value(), bound, Active());
        if (!st.ok()) return st;
        parsed = std::move(p.value());
    }
    filterText_ = blank ? std::string() : std::string(expression);
    filter_ = std::move(parsed);
    filterFields_ = std::move(bound);
    // With filtering switched off the new filter is just stored, and SetFiltered applies it later.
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
    // If the edit cannot be left, the rows stay as they are.
    if (!LeaveEdit(false)) return;
    InvalidateRows(false);
    EnsureRows();
    Notify(tdatasetevent::DataSetChanged);
}

// ---- master link -----------------------------------------------------------------------

void tdataset::SetMaster(tdataset* master, std::string masterFields, std::string detailFields) {
    // Walks up from the proposed master, so both a dataset mastering itself and a longer loop are
    // caught. It throws before anything is changed, and Notify relies on this: its recursion
    // through details would not end in a cycle.
    for (tdataset* m = master; m; m = m->master_)
        if (m == this) throw std::invalid_argument("dataset " + name_ + ": a master link would make a cycle");
    if (master_) std::erase(master_->details_, this);
    master_ = master;
    masterFieldNames_ = master ? SplitFieldNames(masterFields) : std::vector<std::string>();
    // Empty detail names mean the same names on both sides: master "ID" with "" links ID to ID.
    detailFieldNames_ = detailFields.empty() ? masterFieldNames_ : SplitFieldNames(detailFields);
    if (master_) master_->details_.push_back(this);
    // The key of the old link is forgotten, so it cannot be taken for the new master's.
    keyApplied_ = false;
    keyRanged_ = false;
    appliedKey_.clear();
    ResolveDetailColumns();
    if (!Active()) return;
    // Without a master no later key would replace the old range, so it is cleared here with empty
    // bounds.
    if (!master_) (void)ApplyKeyRange({}, {});
    InvalidateRows(false);
    Notify(tdatasetevent::DataSetChanged);
}

void tdataset::ResolveDetailColumns() {
    detailColumns_.clear();
    for (const std::string& name : detailFieldNames_) {
        const tfield* f = FindField(name);
        // Unknown and non-data fields give -1 instead of being left out, which keeps each column
        // at the position of its key value.
        detailColumns_.push_back(f && f->kind_ == tfieldkind::Data ? f->column_ : -1);
    }
}

// ---- bound controls --------------------------------------------------------------------

void tdataset::DisableControls() {
    // Calls nest: after two of these, only the second EnableControls notifies.
    ++disableCount_;
}

// A call without a matching DisableControls is ignored, so the count cannot drop below zero. The
// single DataSetChanged stands for whatever was held back.
void tdataset::EnableControls() {
    if (disableCount_ == 0) return;
    if (--disableCount_ > 0) return;
    Notify(tdatasetevent::DataSetChanged);
}

// Null and repeated observers are ignored, so one registration gets each event once and one
// RemoveObserver ends it.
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
        // A copy, because an observer called further down may relink datasets and change details_
        // during the loop.
        const std::vector<tdataset*> details = details_;
        for (tdataset* d : details) {
            if (disableCount_ == 0 && d->Active()) d->Notify(tdatasetevent::DataSetChanged);
        }
    }
    if (disableCount_ > 0) return;
    // Observers may add or remove others while being told. The copy keeps the loop valid, and the
    // lookup in the live list skips one removed meanwhile without touching its pointer. One added
    // during the event first hears the next.
    const std::vector<tdatasetobserver*> observers = observers_;
    for (tdatasetobserver* o : observers)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end())
            o->DataSetEvent(*this, event, field);
}

} // namespace qm
