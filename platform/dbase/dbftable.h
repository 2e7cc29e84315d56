// A handle on a dBASE table: a cursor with a current row, an active index tag, an optional
// key range, the edit states of a data set (browse, edit, insert) and typed access to the
// columns of the current row. Handles on the same file share one DbfFile: a row posted
// through one handle is seen by every other at once, and each handle finds its place
// again after another one wrote.
//
// The cursor moves like a data set's: First, Next, Prior, Last, with Eof and Bof flags;
// Next at the last row sets Eof and stays on that row. Deleted rows are never visited.
// Moving while a row is being edited posts it first; when that post fails the cursor
// stays on the row being edited (State() tells).
// In natural order rows come by record number; with a tag, in the tag's key order.
//
// Texts are Windows-1251 bytes. Views returned by Raw and Text stay valid until the next
// write to the file through any handle. Main thread only.
#pragma once

#include "platform/dbase/dbferror.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/dbfformat.h"
#include "platform/dbase/dbfvalue.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class DbfState : uint8_t { Inactive, Browse, Edit, Insert };
enum class DbfOpenMode : uint8_t { ReadWrite, ReadOnly };

class DbfTable {
public:
    DbfTable() = default;
    ~DbfTable() = default;
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    // Opens the table file (its name found without regard to case) on its first row in
    // natural order. Fails with kDbfErrNoSuchTable when there is no such file, with
    // kDbfErrMissingIndex when header byte 28 names a production index and no ".MDX" lies
    // beside the table, and with kDbfErrCorrupt for a damaged file.
    Status Open(const std::filesystem::path& path, DbfOpenMode mode = DbfOpenMode::ReadWrite);
    // Opens a read-only table over bytes in memory.
    Status OpenBytes(std::vector<uint8_t> image, std::string label);
    void Close();
    bool Active() const { return file_ != nullptr; }
    DbfState State() const { return state_; }
    const std::filesystem::path& Path() const;
    // Reads the file again when another process changed it.
    Status Refresh();

    // Columns.
    int FieldCount() const;
    const DbfField& Field(int index) const;
    // The column of that name (ignoring ASCII case), or -1.
    int FieldIndex(std::string_view name) const;
    const DbfLayout& Layout() const;

    // Records in the header, deleted ones included (as the engine counts them).
    uint32_t RecordCount() const;
    // Rows that are not deleted.
    uint32_t LiveCount() const;
    bool IsEmpty() const { return LiveCount() == 0; }
    // Whether rows can be written through this handle.
    bool CanModify() const;
    uint8_t LanguageDriver() const;
    std::string LanguageDriverName() const;
    uint8_t ProductionIndexByte() const;

    // Index tags of the file (shared by every handle on it).
    Status AddIndex(std::string name, std::string expression);
    // Makes the named tag (ignoring case) the order and moves to the first row; an empty
    // name returns to natural order. Fails with kDbfErrIndex when there is no such tag.
    Status SetIndex(std::string_view name);
    // The active tag's name, empty in natural order.
    std::string IndexName() const;
    const DbfTag* ActiveTag() const;
    std::vector<std::string> TagNames() const;

    // Navigation.
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool HasRecord() const;
    // The current row's record number (0-based), valid while HasRecord().
    uint32_t RecNo() const { return recno_; }
    // Moves to a record by number; false when there is no such live record.
    bool GoTo(uint32_t recno);

    // Positions on the first row of the active tag whose key equals the key over the
    // key's parts (one value per leading part of the expression, or one text for a joined
    // character expression). Not found: false, and the cursor does not move.
    Result<bool> FindKey(const std::vector<DbfValue>& key);
    // Positions on the first row whose key is not below the key; Eof when there is none.
    Status FindNearest(const std::vector<DbfValue>& key);
    // Limits the rows to the keys between the bounds (over each bound's parts; an empty
    // bound is open) and moves to the first of them. Needs an active tag.
    Status SetRange(const std::vector<DbfValue>& low, bool lowInclusive, const std::vector<DbfValue>& high,
                    bool highInclusive);
    void CancelRange();
    // Positions on the first row, in the current order, whose columns equal the values
    // exactly (texts with trailing blanks ignored, numbers and dates by value, none equal
    // to a blank column). Not found: false, and the cursor does not move.
    Result<bool> Locate(const std::vector<int>& fields, const std::vector<DbfValue>& values);

    // The current row's columns (the edit buffer while editing or inserting). Without a
    // current row every column reads as none.
    const uint8_t* CurrentRecord() const;
    bool IsNull(int field) const;
    std::string_view Raw(int field) const;
    // The column's bytes without trailing blanks (numbers without leading blanks too).
    std::string_view Text(int field) const;
    std::string GetString(int field) const { return std::string(Text(field)); }
    DbfNumber GetNumber(int field) const;
    DbfDateRead GetDate(int field) const;
    std::optional<bool> GetBool(int field) const;
    Result<DbfValue> GetValue(int field) const;

    // Edits: Edit copies the current row into the edit buffer, Append starts a blank one;
    // SetValue writes into the buffer; Post writes the buffer to the file (the cursor then
    // stands on that row); Cancel drops it. Delete marks the current row deleted and moves
    // to the next row (or the last, when it was the last).
    Status Edit();
    Status Append();
    Status SetValue(int field, const DbfValue& value);
    Status Post();
    void Cancel();
    // While editing: starts the edit again from the row as it is in the file now (followed
    // where another program's pack moved it), keeping the columns set since Edit, so that a
    // post refused because another program changed the row can go in without undoing that
    // change. True when the row had changed (the buffer now stands on it); fails when the
    // row is gone.
    Result<bool> Rebase();
    Status Delete();
    // Removes every row of the table.
    Status Empty();

    DbfFile* File() const { return file_.get(); }

private:
    void Sync();
    // Finds the current row again when the file was read anew since the handle stood on it
    // (rowLoads_), then syncs; fails, naming the table, when the row is gone.
    Status FollowRow();
    // Posts a pending edit before the cursor moves; false when that post failed (the edit
    // stays and the cursor does not move).
    bool LeaveEdit();
    void Settle(size_t pos);
    // No current row: an empty table or range, or a row that vanished.
    void NoRecord();
    size_t RangeBegin() const;
    size_t RangeEnd() const;
    void RecomputeRange();
    Status NeedBrowse(std::string_view what) const;
    // Posts a pending edit and finds our place; with needTag, fails without an active tag.
    Status ReadyToSearch(bool needTag);
    bool Matches(uint32_t recno, const std::vector<int>& fields, const std::vector<DbfValue>& values) const;
    // Whether another handle or program left other bytes (or no record) where the current
    // row had the bytes seen.
    bool ChangedByOther(const std::vector<uint8_t>& seen, uint64_t loads) const;

    std::shared_ptr<DbfFile> file_;
    bool readOnly_ = false;
    DbfState state_ = DbfState::Inactive;

    std::string tagName_; // empty: natural order
    DbfTag* tag_ = nullptr;
    uint64_t seenVersion_ = 0;

    bool hasRecord_ = false;
    uint32_t recno_ = 0;
    uint64_t rowLoads_ = 0; // the file's load count when recno_ was found
    size_t pos_ = 0;        // place in the tag's order, or the record number in natural order
    bool eof_ = true;
    bool bof_ = true;

    bool ranged_ = false;
    std::vector<DbfValue> rangeLow_, rangeHigh_;
    bool lowInclusive_ = true, highInclusive_ = true;
    size_t rangeBegin_ = 0, rangeEnd_ = 0;

    std::vector<uint8_t> buffer_;
    uint64_t bufferStructure_ = 0; // the file's structure version the edit buffer was made for
    // The row as Edit found it, and the file's load count then: a post checks that no other
    // handle or program changed the row meanwhile.
    std::vector<uint8_t> original_;
    uint64_t originalLoads_ = 0;
};

} // namespace qm
