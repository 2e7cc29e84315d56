// The SQLite virtual-table module "qmdbf": one dBASE table file as an SQL table. A session
// makes one virtual table per file:
//
//   CREATE VIRTUAL TABLE temp."qm_t1" USING qmdbf(7)
//   SELECT "OTDEL", sum("XA") FROM "qm_t1" WHERE "OTDEL" >= '   10' GROUP BY "OTDEL"
//   UPDATE "qm_t1" SET "XA" = 12.5 WHERE "OTDEL" = '   12'
//
// The argument is the number under which the session registered the table's target
// (DbfModuleHost). Rows are the live records of the file, the rowid is the record number;
// reads and writes go to the DbfFile that every table handle on the file shares.
//
// Columns as SQL sees them: C text without trailing blanks (COLLATE RTRIM), NULL when
// blank; N and F numbers (whole numbers as integers when the column has no decimals), NULL
// when blank; D text yyyymmdd (COLLATE DBFDATE), NULL when blank; L 1 or 0, NULL when
// neither; memo and other types NULL.
//
// Equality and range constraints are answered from index tags: the file's own tags, or,
// for the inner side of a join on columns without one, a tag the virtual table builds
// for itself and keeps until the file changes.
#pragma once

#include "platform/dbase/dbffile.h"
#include "platform/dbase/dbfformat.h"

#include <filesystem>
#include <memory>
#include <string>

struct sqlite3;

namespace qm::sql {

// What one virtual table reads. The session points it at the file's current DbfFile
// before each statement is prepared; the virtual table keeps only a weak reference
// (the queries hold the files open) and opens the file again when none is left.
struct DbfVtabTarget {
    std::filesystem::path path;
    std::string fingerprint; // the columns it was declared with (DbfLayoutFingerprint)
    std::weak_ptr<DbfFile> file;
};

class DbfModuleHost {
public:
    virtual ~DbfModuleHost() = default;
    // The target registered under the number given to CREATE VIRTUAL TABLE.
    virtual std::shared_ptr<DbfVtabTarget> TargetFor(int id) = 0;
    // A failure of the engine while SQLite runs a statement (a value that does not fit its
    // column, a read-only file), with its code and message, for the query to report as it
    // is; SQLite itself only passes the message on.
    virtual void ReportError(const Status& status) = 0;
    // A row was inserted, changed or deleted in its file (counted for a statement that
    // fails later: its earlier rows stay written).
    virtual void RowWritten() = 0;
};

// Registers the module; host must outlive the connection. Returns an SQLite result code.
int RegisterDbfModule(sqlite3* db, DbfModuleHost* host);

// Names, types, sizes and offsets of the columns, as one text.
std::string DbfLayoutFingerprint(const DbfLayout& layout);

} // namespace qm::sql
