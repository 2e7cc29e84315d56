// A dBASE table as a dataset: its own handle on the file (platform/dataset/dataset.h gives the dataset
// side), with the file's folder, table name, active index and key searches. Several
// tables on the same file are separate cursors with their own index, range, filter and
// position; a row written through any of them, or through SQL, is seen by all.
//
// Index tags are built in memory when the table opens: every expression of IndexDefs,
// and the active index when the file has no tag of that name (a tag is named by its own
// expression: "OTDEL+POD", "NOMKE").
//
// Paths are the file system's (UTF-8); texts of rows are Windows-1251. Main thread only.
#pragma once

#include "platform/dataset/dataset.h"

#include "platform/dbase/dbftable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class ttable : public tdataset {
public:
    explicit ttable(std::string name);
    ~ttable() override;

    // The folder of the table (the "database"); set while closed.
    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(std::string folder) { databaseName_ = std::move(folder); }
    // The file name inside the folder, "ABPO.DBF"; without an extension ".dbf" is meant.
    const std::string& TableName() const { return tableName_; }
    void SetTableName(std::string name) { tableName_ = std::move(name); }
    // The full path the table opens.
    std::string TablePath() const;
    // The caption (or "таблицата") and the file's name.
    std::string ShownName() const override;
    // Opened read-only when set.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Tag expressions built when the table opens.
    std::vector<std::string> IndexDefs;

    // The active index tag (its name ignoring case); empty for record order.
    const std::string& IndexName() const { return indexName_; }
    // Switches the order, keeping the current row; while open, an unknown tag that cannot
    // be built from its name is an error and leaves the order as it was. A range ends.
    Status SetIndexName(std::string name);
    // The tags of the open file.
    std::vector<std::string> IndexNames() const;

    // Key searches on the active index over the leading parts of its expression (one
    // value per part, or one text for a joined character expression). FindKey moves to
    // the first visible row with that key: not found, false and no move. FindNearest moves
    // to the first visible row whose key is not below it, or to the last row with Eof set.
    // Errors: no active index, a value that does not fit the index.
    Result<bool> FindKey(const std::vector<DbfValue>& key);
    Status FindNearest(const std::vector<DbfValue>& key);
    // Limits the rows to the keys between low and high (inclusive; an empty bound is open)
    // and goes to the first row. Needs an active index.
    Status SetRange(const std::vector<DbfValue>& low, const std::vector<DbfValue>& high);
    void CancelRange();

    // Removes every row of the table.
    Status EmptyTable();

    // The engine handle (for the table operations of db/ that need it).
    DbfTable& Handle() { return table_; }

protected:
    Status DoOpen(std::vector<ColumnInfo>& columns) override;
    void DoClose() override;
    Status DoRefresh() override;
    uint64_t SourceVersion() const override;
    void CollectRows(std::vector<RowId>& rows) override;
    std::optional<RowId> RowNow(RowId row) const override;
    bool RowWent(RowId row) const override;
    void LookAtSource() override;
    Result<bool> DoRebase() override;
    bool RowInRange(RowId row) const override;
    bool RowBefore(RowId a, RowId b) const override;
    Result<DbfValue> ReadColumn(RowId row, int column) const override;
    std::string RawColumnText(RowId row, int column) const override;
    bool ApplyKeyRange(const std::vector<int>& columns, const std::vector<DbfValue>& key) override;
    bool SourceCanModify() const override;
    Status DoEdit(RowId row) override;
    Status DoAppend() override;
    Status DoSetColumn(int column, const DbfValue& value) override;
    Result<RowId> DoPost() override;
    void DoCancel() override;
    Status DoDelete(RowId row) override;

private:
    struct Bounds {
        size_t begin = 0;
        size_t end = 0;
    };
    struct KeyHit {
        size_t index = SIZE_MAX; // among the visible rows; SIZE_MAX: past the last
        bool exact = false;
    };
    Result<KeyHit> SeekKey(const std::vector<DbfValue>& key);
    // The tag positions the range covers.
    Bounds RangeBounds() const;
    Status UseIndex(const std::string& name);
    // The file's column of a column as the table was opened (found again by its name after
    // another program rebuilt the file); -1 when the file has no such column now.
    int FileColumn(int column) const;

    DbfTable table_;
    std::string databaseName_;
    std::string tableName_;
    std::string indexName_;
    bool readOnly_ = false;
    uint64_t rowsLoads_ = 0; // the file's load count when the rows were collected

    // The columns as opened (the fields are bound to them) and where they are in the file.
    std::vector<std::string> openedColumns_;
    mutable std::vector<int> fileColumns_;
    mutable uint64_t mappedStructure_ = 0;

    // The range: the user's, or the master key's (which wins).
    bool userRange_ = false;
    std::vector<DbfValue> low_, high_;
    bool keyRange_ = false;
    std::vector<DbfValue> key_;
};

// Opens every closed table of the list. Those that do not open are told in one message
// (Windows-1251; empty when all opened): the first by its error title (which names its file)
// and the reason, then the number of the other files that do not open (two tables over one
// file are one file that does not open).
std::string OpenClosedTables(const std::vector<ttable*>& tables);

} // namespace qm
