// Local SQL over dBASE tables: the query object that the data sets, the table objects and
// the forms run their statements through.
//
// A statement is written in the dialect the program always used against its tables:
//
//   select otdel,pod,max(p) from 'ABdv.dbf' group by otdel,pod
//   SELECT tpo.vp,tpo.vg,tpo.larea,tdv.* from 'ABpo.dbf' tpo left join '/prog/sql12.sql' tdv
//       on tpo.otdel=tdv.otdel and tpo.pod=tdv.pod where (tpo.otdel not like '%*%')
//   UPDATE 'ABdv.dbf' SET NUMBER=NUMBER+1 where OTDEL='   12' AND POD='     1  '
//   CREATE TABLE "/maps/dvpoall.dbf" (OTDEL CHAR(5), XA NUMERIC(6,1), vg SMALLINT)
//
// Tables are dBASE files named in quotes ('name.dbf', "name.dbf") or bare (name, name.dbf),
// relative to the query's folder or absolute; a name without extension gets ".dbf"; a file
// ending in ".sql" holds one SELECT and is read as a table (a view). Identifiers ignore
// case. Texts are Windows-1251 bytes, compared in byte order with trailing blanks ignored;
// a blank column reads as none (NULL) and also equals ''. Numbers compared with quoted
// numbers compare as numbers. An aggregate without a name is named after its function and
// column ("SUM_OF_LAR", at most 10 characters).
//
// Rows are read from, and written to, the same in-memory table the table handles share
// (platform/dbase/dbffile.h): a change made through SQL is seen at once by every open
// table handle on the file, and a change posted through a handle by the next statement.
//
// Never put a user's text into a statement as it stands: bind it as a parameter ("?" or
// ":name") or quote it with SqlQuote.
//
// Main thread only. Messages are Windows-1251 bytes, as every engine message.
#pragma once

#include "platform/dbase/dbferror.h"
#include "platform/dbase/dbfvalue.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class SqlSession;

// Error codes of the SQL layer, beside the engine's codes of dbferror.h (a statement on a
// missing table fails with kDbfErrNoSuchTable, a value that does not fit its column with
// kDbfErrValue, and so on).
enum SqlErrorCode : int {
    kSqlErrSyntax = 101, // the text is not a statement of the dialect
    kSqlErrName = 102,   // unknown or ambiguous column, unknown table alias or function
    kSqlErrEngine = 103, // the SQL engine refused or failed the statement
    kSqlErrParam = 104,  // no such parameter, or a value that cannot be bound
    kSqlErrView = 105,   // a query file named as a table cannot be read or is no SELECT
};

enum class SqlStatementKind : uint8_t { Select, Insert, Update, Delete, CreateTable };

// A column of a result, described as a dBASE column so that a data set can show it in a
// grid and a caller can make a table of it.
struct SqlColumn {
    std::string name; // unique within the result (a repeated name gets "_1", "_2", ...)
    char type = 'C';  // 'C' text, 'N' number, 'D' date, 'L' truth
    int width = 0;    // characters as the column shows (C, N)
    int decimals = 0; // N
};

class SqlQuery {
public:
    SqlQuery();
    ~SqlQuery();
    SqlQuery(SqlQuery&&) noexcept;
    SqlQuery& operator=(SqlQuery&&) noexcept;

    // Reads one statement and prepares it; relative table names are found in folder. The
    // tables named are opened (shared with the table handles) and stay open while the
    // query lives. Fails with the message of the first fault found: the statement's text,
    // a missing table or query file, an unknown column.
    static Result<SqlQuery> Prepare(const std::filesystem::path& folder, std::string_view sql);
    // The same in a session of one's own (tests); the session must outlive the query.
    static Result<SqlQuery> Prepare(SqlSession& session, const std::filesystem::path& folder, std::string_view sql);

    bool Prepared() const;
    SqlStatementKind Kind() const;
    bool ReturnsRows() const { return Kind() == SqlStatementKind::Select; }
    // The statement as given.
    const std::string& Sql() const;
    const std::filesystem::path& Folder() const;

    // Parameters: each "?" is one parameter, numbered from 1 in the order of the text;
    // ":name" is a named one (all uses of a name are one parameter). A value binds as the
    // engine reads it: none as NULL, a text as Windows-1251 bytes, a date as a date.
    // Bindings stay until changed or cleared; binding resets the statement.
    int ParamCount() const;
    // The number of a named parameter (given with or without ':'), 0 when there is none.
    int ParamIndex(std::string_view name) const;
    Status Bind(int index, const DbfValue& value);
    Status Bind(std::string_view name, const DbfValue& value);
    void ClearBindings();

    // Moves to the next row of a SELECT: true on a row, false after the last. Any other
    // statement runs to its end on the first call and returns false.
    Result<bool> Next();
    // Runs the statement to its end; the number of rows it inserted, changed or deleted
    // (0 for CREATE TABLE, the number of rows for a SELECT).
    Result<int64_t> Execute();
    // Back to before the first row (the next Next reads the tables again); bindings stay.
    void Reset();
    // Whether Next stands on a row.
    bool HasRow() const;
    // Rows inserted, changed or deleted by the last run.
    int64_t RowsAffected() const;
    // The message of the last failure, empty when the last call succeeded.
    const std::string& LastError() const;

    // The result's columns (a SELECT's only; other statements have none).
    int ColumnCount() const;
    const std::vector<SqlColumn>& Columns() const;
    // Throws std::out_of_range for a bad index.
    const SqlColumn& Column(int index) const;
    // The column of that name, ignoring ASCII case; -1 when there is none.
    int ColumnIndex(std::string_view name) const;

    // The current row's values as the engine's values: none for NULL, a text, a number, a
    // date for a date column, a truth for a logical column. Without a current row every
    // value is none. A bad index or an unknown name throws std::out_of_range.
    DbfValue Value(int index) const;
    DbfValue Value(std::string_view name) const;
    bool IsNull(int index) const;
    // The value as text: texts as they are, numbers in their shortest form ("12.5", "3"),
    // dates as dd.mm.yyyy, truths as "T"/"F"; none gives "".
    std::string Text(int index) const;
    // The value as a number: a number, a text read as a number (0 when it is none), a date
    // as yyyymmdd, a truth as 1 or 0; none gives 0.
    double Number(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Prepares and runs one statement in the folder; the number of rows it changed.
Result<int64_t> SqlExecute(const std::filesystem::path& folder, std::string_view sql);

// The first column of the first row of a SELECT (none when there is no row), e.g.
// "select max(projid) from \"projects.dbf\"".
Result<DbfValue> SqlScalar(const std::filesystem::path& folder, std::string_view sql);

// A text as a string literal of a statement: between apostrophes, each apostrophe doubled
// ("O'Neil" -> 'O''Neil'). Use it for every value and file name a user can type.
std::string SqlQuote(std::string_view text);
// A name between double quotes, each double quote doubled; in FROM, INTO, UPDATE and
// CREATE TABLE it names a table file, after a "." a column.
std::string SqlQuoteName(std::string_view name);

} // namespace qm
