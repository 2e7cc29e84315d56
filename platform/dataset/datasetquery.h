// A local SQL statement as a dataset (platform/dataset/dataset.h gives the dataset side): a SELECT whose
// rows are read when the query opens and shown read-only, with the dataset's filters,
// calculated and lookup fields, master link and bookmarks; or a statement that changes
// tables, run by ExecSQL. The statement runs through the local SQL of platform/sql
// (sqlquery.h) in the query's folder.
//
// Never put a user's text into the statement: give it as a parameter ("?" or ":name") or
// quote it with SqlQuote.
//
// Paths are the file system's (UTF-8); the statement and the rows are Windows-1251. Main
// thread only.
#pragma once

#include "platform/dataset/dataset.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

class tquery : public tdataset {
public:
    explicit tquery(std::string name);
    ~tquery() override;

    // The folder relative table names are found in (the "database").
    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(std::string folder) { databaseName_ = std::move(folder); }
    // The statement; setting another one closes the query.
    const std::string& SQL() const { return sql_; }
    void SetSQL(std::string text);

    // Parameter values, bound each time the statement runs: by number (from 1, "?" in
    // order of the text) or by name (":name", given with or without ':').
    void SetParam(int index, DbfValue value);
    void SetParam(std::string name, DbfValue value);
    void ClearParams();

    // Runs a statement that returns no rows (UPDATE, DELETE, INSERT, CREATE TABLE): the
    // number of rows it inserted, changed or deleted.
    Result<int64_t> ExecSQL();
    // Rows changed by the last ExecSQL.
    int64_t RowsAffected() const { return rowsAffected_; }

protected:
    Status DoOpen(std::vector<ColumnInfo>& columns) override;
    void DoClose() override;
    Status DoRefresh() override;
    uint64_t SourceVersion() const override { return version_; }
    void CollectRows(std::vector<RowId>& rows) override;
    bool RowInRange(RowId) const override { return true; }
    bool RowBefore(RowId a, RowId b) const override { return a < b; }
    Result<DbfValue> ReadColumn(RowId row, int column) const override;
    std::string RawColumnText(RowId row, int column) const override;

private:
    // Runs the SELECT and keeps its columns and rows.
    Status Run();

    std::string databaseName_;
    std::string sql_;
    std::vector<std::pair<int, DbfValue>> numbered_;
    std::vector<std::pair<std::string, DbfValue>> named_;
    int64_t rowsAffected_ = 0;

    std::vector<ColumnInfo> columns_;
    std::vector<std::vector<DbfValue>> data_;
    uint64_t version_ = 0;
};

} // namespace qm
