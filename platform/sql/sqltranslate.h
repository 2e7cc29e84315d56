// Turns a statement of the dialect (sqlast.h) into SQLite SQL over the virtual tables of
// the table files it names, resolving every name on the way:
//
//   select otdel,pod,max(p) from 'ABdv.dbf' group by otdel,pod
//   -> SELECT "s0"."OTDEL" AS "OTDEL", "s0"."POD" AS "POD",
//             CAST(MAX("s0"."P") AS NUMERIC) AS "MAX_OF_P" FROM "qm_t1" AS "s0"
//      GROUP BY "s0"."OTDEL", "s0"."POD"
//
// What the dialect means and SQLite does not, the translation spells out:
// - tables are files ('name.dbf', "name", name.dbf) relative to the query's folder; a
//   ".sql" file holds a SELECT that stands in FROM as a subquery (a view);
// - every column is resolved to its table (an unqualified name that two tables have is
//   taken from the first of them), "*" and "alias.*" are expanded, and every result
//   column is named: unnamed aggregates FUNCTION_OF_COLUMN cut to 10 characters, repeated
//   names with "_1", "_2";
// - a number compared with a quoted number compares as a number; a comparison "= ''"
//   (or with blanks only) also holds for NULL, since a blank column reads as NULL;
// - "/" divides as real numbers, as dBASE numbers do;
// - CAST(x AS CHAR(n)) keeps the first n bytes of the text;
// - numeric results of expressions keep numeric affinity, so that a query reading a view
//   compares them with quoted numbers as numbers too.
// CREATE TABLE is not passed on: its file and columns are returned for the caller.
#pragma once

#include "platform/dbase/dbferror.h"
#include "platform/dbase/dbfformat.h"
#include "platform/sql/sqlast.h"
#include "platform/sql/sqlquery.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qm::sql {

// A column as the translation knows it: a dBASE kind ('C', 'N', 'D', 'L') with its size,
// or '?' when an expression's kind is not known before it runs.
struct ColumnType {
    char type = '?';
    int width = 0;
    int decimals = 0;
};

struct SourceColumn {
    std::string name; // as stored
    ColumnType type;
};

// A table file as a virtual table.
struct TableBinding {
    std::string sqliteName;
    std::vector<SourceColumn> columns;
};

// Opens the table files a statement names.
class Catalog {
public:
    virtual ~Catalog() = default;
    // The existing table file (the path as found on disk) as a virtual table.
    virtual Result<TableBinding> BindTable(const std::filesystem::path& file) = 0;
};

struct Translation {
    Statement::Kind kind = Statement::Kind::Select;
    std::string sql;                     // SQLite's text; empty for CREATE TABLE
    std::vector<SqlColumn> columns;      // a SELECT's result
    std::vector<std::string> paramNames; // per parameter number - 1: the name, empty for "?"
    // CREATE TABLE: the new file and its columns.
    std::filesystem::path createPath;
    std::vector<DbfFieldDef> createFields;
};

Result<Translation> Translate(const Statement& statement, const std::filesystem::path& folder, Catalog& catalog);

// The file a table name stands for: '\' read as '/', relative names in folder, ".dbf"
// added to a name without extension. Not looked up on disk.
std::filesystem::path TableFilePath(const std::filesystem::path& folder, std::string_view name);

} // namespace qm::sql
