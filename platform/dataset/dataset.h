// The data-aware dataset: a table (platform/dataset/datasettable.h) or a query (platform/dataset/datasetquery.h) as
// the data modules and the forms use it. It has one current row shared by every control
// bound to it; its fields (platform/dataset/datasetfield.h) read that row. Around the rows of its source
// it adds:
//   - a filter: an expression over field names ("STATUS=0 or STATUS=2", "otdel='C'";
//     platform/dataset/datasetfilter.h) and a filter callback, applied while Filtered() is true;
//   - calculated fields, filled by OnCalcFields for each row, and lookup fields;
//   - a master link: the dataset shows only the rows whose detail fields equal the master
//     fields of its master's current row, and follows the master as it moves;
//   - bookmarks, Bof/Eof, the record count, and the edit cycle Edit/Append/Post/Cancel/Delete;
//   - change notification to observers (grids, edit boxes), which DisableControls holds
//     back during loops.
//
// Rows are visited in the source's order (a table's active index, or record order; a
// query's result order). The visible rows are worked out when first needed and again
// after any write to the source, through this dataset or any other handle on the same
// file; a write through this dataset itself moves only the row it wrote.
//
// The cursor moves like a data set's: First sets Bof, Last sets Eof, Next at the last row
// sets Eof and stays there, Prior at the first sets Bof; an empty dataset is Bof and Eof.
// A move while a row is being edited posts the row first (an edit that changed nothing is
// cancelled). When that post fails, the row stays in edit, the cursor stays, the failure is
// shown through DbReport (platform/dbase/dbreport.h) and kept in LastError(), and Eof (for Next, Last
// and Append) or Bof (for the other moves) is set, so that a loop "while not Eof" ends.
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include "platform/dataset/datasetfield.h"

#include "platform/dbase/dbferror.h"
#include "platform/dbase/dbfvalue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

class tfilterexpr;

enum class tdatasetstate : uint8_t {
    Inactive, // closed
    Browse,   // open, not editing
    Edit,     // the current row is being edited
    Insert,   // a new row is being made
};

enum class tdatasetevent : uint8_t {
    ActiveChanged,  // opened or closed; the fields may differ
    DataSetChanged, // the rows may have changed (refresh, filter, master moved, post, delete)
    Scrolled,       // the current row moved
    RecordChanged,  // values of the current row changed (field: the one field, or none)
    StateChanged,   // browse, edit or insert
    UpdateRecord,   // about to post: bound controls write what the user typed into the fields
    Destroying,     // the dataset is going away; forget it
};

// Gets the events of a dataset. Observers are not owned; an observer removes itself before
// it is destroyed (or on Destroying).
class tdatasetobserver {
public:
    virtual ~tdatasetobserver() = default;
    virtual void DataSetEvent(tdataset& dataSet, tdatasetevent event, const tfield* field) = 0;
};

// A place in a dataset: valid in the dataset that gave it while that row exists and is
// visible. An empty bookmark is no place.
struct tbookmark {
    uint64_t stamp = 0; // 0: empty
    uint32_t row = 0;
    explicit operator bool() const { return stamp != 0; }
};

class tdataset {
public:
    using CalcFieldsHandler = std::function<void(tdataset& dataSet)>;
    using FilterRecordHandler = std::function<bool(tdataset& dataSet)>;

    // name: the component name, used in messages ("Грешка " + name).
    explicit tdataset(std::string name);
    virtual ~tdataset();
    tdataset(const tdataset&) = delete;
    tdataset& operator=(const tdataset&) = delete;

    const std::string& Name() const { return name_; }
    // The data set as the user knows it (Windows-1251), e.g. "таблицата на подотделите";
    // empty: none.
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    // How messages name the data set to the user (Windows-1251): its caption, or the
    // component name when it has none; a table adds its file ("таблицата на подотделите
    // ABPO.DBF", "таблицата ABPO.DBF" without a caption).
    virtual std::string ShownName() const;
    // How a message about the data set begins: "Грешка в " + its shown name.
    std::string ErrorTitle() const;

    // ---- opening ----
    // Opens the source, binds the fields to its columns (making a field for every column
    // that has none; fields keep their settings across openings) and moves to the first
    // row. Opening an open dataset does nothing.
    Status Open();
    // Cancels an edit and closes; the fields stay (reading none).
    void Close();
    bool Active() const { return state_ != tdatasetstate::Inactive; }
    tdatasetstate State() const { return state_; }
    // Reads the source again (a table picks up changes of other processes; a query runs
    // again), keeping the current row where it can. Posts a pending edit first.
    Status Refresh();

    // ---- fields ----
    // Data fields in column order (as made by the first opening, or defined before it),
    // then calculated and lookup fields in the order they were added.
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // Throws std::out_of_range for a bad index.
    tfield& Field(int index) const;
    // By name, ignoring ASCII case; nullptr when there is none.
    tfield* FindField(std::string_view name) const;
    // By name; throws std::out_of_range naming the field when there is none.
    tfield& FieldByName(std::string_view name) const;
    // Defines a data field before the first opening, so that it can be set up (caption,
    // handlers) and keeps its place; opening binds it to the column of that name. A field
    // of that name that exists already is returned.
    tfield& AddDataField(std::string name);
    tfield& AddCalculatedField(std::string name, TFieldType type, int size = 0);
    tfield& AddLookupField(std::string name, TFieldType type, int size, std::string keyFields, tdataset* lookupDataSet,
                           std::string lookupKeyFields, std::string lookupResultField);
    // Moves a field to another place in the list.
    void MoveField(tfield& field, int index);
    // Called for every row that is read, after the lookup fields are filled; it sets the
    // calculated fields through their SetValue.
    CalcFieldsHandler OnCalcFields;

    // ---- navigation ----
    void First();
    void Last();
    void Next();
    void Prior();
    bool Bof();
    bool Eof();
    // The visible rows.
    int RecordCount();
    bool IsEmpty() { return RecordCount() == 0; }
    // Whether there is a current row.
    bool HasRecord();
    // The current row's place among the visible rows (0-based); -1 when there is none.
    int RecNo();
    // Moves to the row at that place; false (and no move) when there is none.
    bool MoveToRecNo(int recNo);

    // ---- searching ----
    // Moves to the first visible row whose fields (';'-separated names: "OTDEL;POD") equal
    // the values (SameDataValues). Not found: false, and the cursor does not move.
    // Throws std::out_of_range for an unknown field name.
    bool Locate(std::string_view fieldNames, const std::vector<DbfValue>& values);
    // The result field of the first visible row whose key fields equal the values, without
    // moving; none when there is no such row or a key value is none.
    DbfValue Lookup(std::string_view keyFields, const std::vector<DbfValue>& values, std::string_view resultField);

    // ---- editing ----
    bool CanModify() const;
    // Copies the current row into the edit buffer. Editing an edited row does nothing.
    Status Edit();
    // Starts a new, blank row (posted at the end of the source).
    Status Append();
    // Writes the buffer, after the bound controls have put what the user typed into the
    // fields (UpdateRecord, sent even while controls are disabled). The cursor then stands
    // on the row posted (or, when the row is not visible, where it would stand). When a
    // control could not put its text into its field, nothing is written and the row stays
    // in edit.
    Status Post();
    // For bound controls during UpdateRecord: what the user typed cannot go into its field.
    // The post under way fails with this status (the first one given).
    void RefuseUpdate(Status status);
    // Drops the buffer.
    void Cancel();
    // Deletes the current row (cancels a new one) and moves to the next row, or to the
    // last when it was the last.
    Status Delete();
    // Whether a field was set since Edit or Append.
    bool Modified() const { return modified_; }
    // The row shown was lost when the source was read anew (another program deleted it, or
    // changed or moved it where no key names it for certain): the dataset has no current row,
    // never another row in its place; Edit and Delete refuse with LostRowText until the
    // cursor is moved. Looks at the source first.
    bool RowLost();
    // Whether that refusal was given to a caller since the row was lost (who showed it).
    bool RowLostTold() const { return rowLost_ && rowLostTold_; }
    // The refusal's text (UTF-8) in the words of the form that shows the row, e.g. which
    // sub-compartment; went: the row is known to be gone (else it may still stand, only not
    // for certain as the one shown). None: the data set and its file are named.
    std::function<std::string(bool went)> LostRowText;
    // In the same words: the refusal of a post because another program changed the row while
    // it was edited (both changes are shown, the next post keeps them).
    std::function<std::string()> ChangedRowText;
    // The failure of the last move that had to post and could not.
    const Status& LastError() const { return lastError_; }

    // ---- filters ----
    // Sets the filter expression; an empty text is no expression. A text that does not
    // parse, or names a field the dataset does not have (when it is open), is an error
    // and leaves the filter as it was.
    Status SetFilter(std::string_view expression);
    const std::string& Filter() const { return filterText_; }
    // Switches the expression and the callback on or off; the cursor goes to the first row.
    void SetFiltered(bool filtered);
    bool Filtered() const { return filtered_; }
    // The callback: a row passes when it returns true (it reads the row through the
    // fields). Setting it while filtered applies it at once.
    void SetOnFilterRecord(FilterRecordHandler handler);
    // Works out the visible rows again (a filter callback whose answer depends on other
    // datasets asks for this) and goes to the first row.
    void Refilter();

    // ---- master link ----
    // Shows only the rows whose detailFields (';'-separated; by default the master field
    // names) equal masterFields of the master's current row, and follows the master. A
    // detail without a current master row, or whose master key has a none part, is empty.
    // A table uses its active index when its leading columns are the detail fields. A row
    // being edited when the master moves is posted (or, unchanged, dropped) before the detail
    // follows. A null master removes the link.
    void SetMaster(tdataset* master, std::string masterFields, std::string detailFields = {});
    tdataset* Master() const { return master_; }

    // ---- bookmarks ----
    tbookmark GetBookmark();
    // Moves to the bookmarked row; false (and no move) when it is not a row of this
    // dataset that is visible now.
    bool GotoBookmark(const tbookmark& bookmark);
    bool BookmarkValid(const tbookmark& bookmark);

    // ---- bound controls ----
    // While disabled (counted), observers get no events; enabling the last time sends one
    // DataSetChanged. Master links still follow (lazily).
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    void AddObserver(tdatasetobserver* observer);
    void RemoveObserver(tdatasetobserver* observer);

    // ---- rows for grids ----
    // A field of the visible row at recNo, read without moving the cursor (the edited row
    // reads its buffer). None, or "", outside the rows.
    DbfValue ValueAt(int recNo, const tfield& field);
    std::string DisplayTextAt(int recNo, const tfield& field);

protected:
    using RowId = uint32_t;
    // The row being edited or inserted, as a row id.
    static constexpr RowId kEditRow = UINT32_MAX;

    struct ColumnInfo {
        std::string name;
        TFieldType type = ftString;
        int size = 0;
        int decimals = 0;
    };

    // ---- what a source implements ----
    // Opens the source and lists its columns.
    virtual Status DoOpen(std::vector<ColumnInfo>& columns) = 0;
    virtual void DoClose() = 0;
    // Reads the source again.
    virtual Status DoRefresh() = 0;
    // Changes whenever the source's rows change.
    virtual uint64_t SourceVersion() const = 0;
    // The candidate rows in order (range applied, deleted rows left out).
    virtual void CollectRows(std::vector<RowId>& rows) = 0;
    // Reads the source anew when another program changed it, before a row is written (the
    // rows are then worked out again and the row shown followed).
    virtual void LookAtSource() {}
    // After a post was refused: starts the edit again from the row as the source holds it
    // now, keeping the columns set; true when the row had changed, an error when it is gone.
    virtual Result<bool> DoRebase() { return false; }
    // Where a row of the rows collected last stands now, after the source was read anew
    // (another program may have packed a table); nothing when it cannot be found.
    virtual std::optional<RowId> RowNow(RowId row) const { return row; }
    // Of a row RowNow does not find: whether it is known to have gone, rather than changed or
    // moved past telling it from another row.
    virtual bool RowWent(RowId) const { return true; }
    // Whether a row lies in the source's range (for a row just written).
    virtual bool RowInRange(RowId row) const = 0;
    // Whether row a comes before row b in the source's order (b need not be visible).
    virtual bool RowBefore(RowId a, RowId b) const = 0;
    // A column of a row, or of the edit buffer for kEditRow.
    virtual Result<DbfValue> ReadColumn(RowId row, int column) const = 0;
    // The stored text of a column (for values that cannot be read).
    virtual std::string RawColumnText(RowId row, int column) const = 0;
    // Takes a master key over the columns as a range; false when the source cannot, and
    // the dataset then compares the values itself. An empty key list removes the range.
    virtual bool ApplyKeyRange(const std::vector<int>& columns, const std::vector<DbfValue>& key);
    virtual bool SourceCanModify() const { return false; }
    virtual Status DoEdit(RowId row);
    virtual Status DoAppend();
    virtual Status DoSetColumn(int column, const DbfValue& value);
    // Writes the buffer and gives the row written.
    virtual Result<RowId> DoPost();
    virtual void DoCancel() {}
    virtual Status DoDelete(RowId row);

    // For sources: the visible rows must be worked out again (an index or range changed).
    // keepRow keeps the current row; otherwise the cursor goes to the first row.
    void InvalidateRows(bool keepRow);
    // The visible rows in order (worked out when needed).
    const std::vector<RowId>& VisibleRows();
    // Moves the cursor to a place among the visible rows (which must exist).
    void SetCursor(int index, bool eof = false);
    // Sends an event to the observers (unless controls are disabled) and to the details.
    void Notify(tdatasetevent event, const tfield* field = nullptr);
    // Posts a pending edit (cancels an unchanged one) before a move; false when the post
    // failed (reported, and Eof or Bof set as atEnd says).
    bool LeaveEdit(bool atEnd);
    // The current row's id, or none.
    std::optional<RowId> CurrentRow();

private:
    friend class tfield;

    // Reads of a field go to this row while set (filters, calculated fields, grids).
    class PeekScope {
    public:
        PeekScope(tdataset& ds, RowId row);
        ~PeekScope();
        PeekScope(const PeekScope&) = delete;
        PeekScope& operator=(const PeekScope&) = delete;

    private:
        tdataset& ds_;
        std::optional<RowId> saved_;
    };

    // The row field reads go to; none when there is none.
    std::optional<RowId> ActiveRow();
    Result<DbfValue> ReadField(const tfield& field);
    std::string RawFieldText(const tfield& field);
    Status WriteField(tfield& field, const DbfValue& value);
    const std::vector<DbfValue>& CalcValues(RowId row);
    void ComputeCalcValues(RowId row, std::vector<DbfValue>& values);

    // Asks the bound controls to write what the user typed; the refusal of one of them.
    Status UpdateRecord();
    void EnsureRows();
    // Works out the visible rows; keep names the row to stand on (or where it would stand).
    void Rebuild(std::optional<RowId> keep);
    bool Passes(RowId row);
    // The master's key, empty when the master has no current row or a key part is none.
    std::vector<DbfValue> MasterKey();
    void PlaceOn(RowId row);
    size_t LowerBoundOf(RowId row) const;
    int IndexOfRow(RowId row) const;
    void AfterWrite(std::optional<RowId> written, std::optional<RowId> removed, uint64_t versionBefore);
    // RowNow of the row kept over a rebuild, noting a row not found again (rowLost_).
    std::optional<RowId> KeptRowNow(RowId row);
    // The refusal of a write when the row shown was lost (rowLost_); notes it told.
    Status LostRowRefusal();
    // A post refused with `refused`: the edit rebased onto the row as it is now, or given up
    // when the row went.
    Status RefusedPost(Status refused);
    // The cursor was put on a row: a lost row is forgotten.
    void Placed() { rowLost_ = rowWent_ = rowLostTold_ = false; }
    void ResolveDetailColumns();
    // strict: an unknown field name is an error; otherwise it reads as none.
    Status BindFilter(const tfilterexpr& expr, std::vector<const tfield*>& bound, bool strict) const;
    // Calculated values of every dataset may change with any change anywhere (lookups,
    // handlers that read other datasets): one generation for all.
    static void TouchCache() { ++generation_; }

    std::string name_;
    std::string caption_;
    tdatasetstate state_ = tdatasetstate::Inactive;
    std::vector<std::unique_ptr<tfield>> fields_;

    // The visible rows and the cursor.
    std::vector<RowId> rows_;
    bool rowsValid_ = false;
    bool rebuilding_ = false;
    bool followingMaster_ = false; // posting the row in edit before following the master
    bool keepRowOnRebuild_ = true;
    // The row shown was not found again when the source was read anew: there is no current
    // row and writes are refused rather than made into the row that stands there now; a
    // move clears it.
    bool rowLost_ = false;
    bool rowWent_ = false; // the row lost is known to be gone
    bool rowLostTold_ = false;
    uint64_t builtVersion_ = 0;
    int cur_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    uint64_t openStamp_ = 0; // changes on every opening: bookmarks of an earlier opening are void

    // Editing: the row being edited (its place among the visible rows may change while it
    // is edited, when another handle changes the rows).
    std::optional<RowId> editRow_;
    bool modified_ = false;
    Status lastError_;
    Status updateRefused_;

    // Reads: the row peeked at, the calculated values being filled, and those of rows
    // already read (until the next change).
    std::optional<RowId> peek_;
    std::vector<DbfValue>* calcTarget_ = nullptr;
    RowId calcRow_ = 0;
    static uint64_t generation_;
    uint64_t cacheBuiltStamp_ = 0;
    std::unordered_map<RowId, std::vector<DbfValue>> calcCache_;

    // Filtering.
    std::string filterText_;
    std::unique_ptr<tfilterexpr> filter_;
    std::vector<const tfield*> filterFields_;
    bool filtered_ = false;
    FilterRecordHandler onFilterRecord_;

    // Master link.
    tdataset* master_ = nullptr;
    std::vector<std::string> masterFieldNames_;
    std::vector<std::string> detailFieldNames_;
    std::vector<int> detailColumns_;
    bool keyRanged_ = false; // the source takes the master key as its range
    std::vector<DbfValue> appliedKey_;
    bool keyApplied_ = false;
    std::vector<tdataset*> details_;

    // Observers.
    int disableCount_ = 0;
    std::vector<tdatasetobserver*> observers_;
};

// The refusal of a post over another program's change of the row being edited, about the row
// named (UTF-8, e.g. "Подотдел 30/з"): what happened and what to do.
std::string RowChangedWhileEditedText(const std::string& row);
// The refusal of a command on a row another program deleted, about the row named (UTF-8):
// "Подотдел 30/и е изтрит от друга програма; нищо не е записано."
std::string RowGoneText(const std::string& row);
// The same where the row cannot be found for certain: another program changed it, moved it
// or deleted it, and it may still stand.
std::string RowNotFoundText(const std::string& row);

} // namespace qm
