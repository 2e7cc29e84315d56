// The dBASE table object `tdbfile`: one table of a project, a land territory or the
// program folder, reached through an engine table that it owns. It creates a missing table
// from its field list, makes sure the table carries the Bulgarian language driver
// "BGDB868", creates its index tags, removes index files of an older format, rebuilds a
// table whose structure is out of date while keeping its rows, and opens only on demand.
// At most 20 tables are open at once through the open-table cache (db/tables/dbfcache.h).
//
// Descendants add a table code, row records and find and put operations, and override the
// virtual operations: BindFields, Empty, CreateFile, CheckStructure, KeyOfText, IsEmpty.
// The object is built in two steps, as its descendants need: construct, then Init (which
// opens the table and so calls the overrides).
//
// Strings of table contents are Windows-1251; file names are the file system's (UTF-8).
// Errors of the engine are values: an operation that fails keeps its status in LastError().
// Main thread only.
#pragma once

#include "platform/dbase/dbferror.h"
#include "platform/dbase/dbffieldtype.h"
#include "platform/dbase/dbfformat.h"
#include "platform/dbase/dbftable.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tfeedback;

// One column of a table definition, in column order.
struct tdefrec {
    std::string name;
    TFieldType datatype = ftString;
    int32_t size = 0;      // character columns: width; numeric columns: decimals
    int32_t precision = 0; // numeric columns: total width in digits; 0 for others
};

// The dBASE column a definition makes: ftString C(size), ftBCD and ftFloat N(precision,
// size), ftSmallint N(6,0), ftInteger N(11,0), ftDate D, ftBoolean L.
DbfFieldDef DbfFieldOf(const tdefrec& def);

// Creates an empty table with the Bulgarian language driver from the definitions. The
// table name may hold the folder (a name with a folder is used as it is); without an
// extension the file gets ".DBF". A failure is shown through DbReport and not returned.
void CreateDbfTable(const std::string& folder, const std::string& tableName, std::span<const tdefrec> fields);

class tdbfile {
public:
    tdbfile();
    virtual ~tdbfile(); // Done: closes the table (and leaves the cache)
    tdbfile(const tdbfile&) = delete;
    tdbfile& operator=(const tdbfile&) = delete;

    // fileName: the full path of the table without extension. One index expression per
    // tag, each tag named by its own expression ("otdel+pod", "otdel", "pod"); an empty
    // expression adds no tag. Removes legacy index files and opens the table.
    void Init(const std::string& fileName, const std::vector<std::string>& indexExpressions);

    // Slots of the descendants.
    virtual void BindFields();
    virtual void Empty();
    virtual bool CreateFile();
    virtual void CheckStructure();
    virtual int64_t KeyOfText(std::string_view text);
    virtual bool IsEmpty();

    // (Re)opens the table: creates it when missing, checks its structure, its language
    // driver and its tags, makes the first tag active and joins the cache.
    void Open();
    // Creates the file when missing and opens the engine table, repairing a header that
    // names a missing production index (9997) and a table that vanished (10024), each at
    // most once.
    bool TryOpen();
    // Opens when not open; whether the engine table is active.
    bool CheckOpen();
    // CheckOpen, and the rows read again first when the file changed on disk since this
    // process read it (another program's write, or a new file renamed into place): one stat.
    // For a table other programs write too, before a read that decides what is written.
    bool CheckOpenFresh();
    // Opens when not open; the opened flag, without asking the engine again.
    bool EnsureOpen();
    void Close();
    // Closes and deletes the ".dbf" and ".Mdx" files.
    void DeleteFiles();
    // Reads the table again and rebuilds every tag.
    void RegenIndexes();
    // The header's record count (deleted rows included), read from the file when closed.
    int32_t RecordCount();
    // The rows not marked deleted: the rows a walk visits, and the count a user is told.
    // Opens the table when closed; 0 when it does not open.
    int32_t LiveCount();
    bool IsReadOnly();
    // Rebuilds the file under the current field list keeping its rows (see the .cpp).
    // False, with the original table kept open, when the rebuild failed.
    bool Restructure();
    // Reads every value of every row and replaces the values that cannot be read; a
    // progress window (or none) shows the rows.
    void TestAndRepair(tfeedback* progress);
    void TouchCache();
    void DeleteLegacyIndexes();
    // Writes 0 to header byte 28 of the ".DBF" file (no production index).
    static void ClearProductionIndexFlag(const std::string& dbfPath);
    // Closes the table, deletes its ".MDX" and writes 0x8E (BGDB868) to header byte 29.
    void FixLanguageDriver();

    // The write generation of the table's file (platform/dbase/dbfgeneration.h): a copy of
    // the table's rows kept elsewhere compares it before use. An integer read; the table
    // need not be open.
    uint64_t Generation() const;
    // Compares the table's file with what the process saw of it last, so that another
    // program's writes move Generation (one stat; the rows are read again when it changed).
    void LookAtDisk() const;

    DbfTable& Table() { return *table_; }
    const DbfTable& Table() const { return *table_; }
    const std::string& FileName() const { return fileName_; }
    const std::string& Folder() const { return folder_; }     // with a trailing '/'
    const std::string& BareName() const { return bareName_; } // no folder, no extension
    // The engine table's name: the path without extension that CreateFile creates.
    const std::string& TableName() const { return tableName_; }
    const std::vector<std::string>& IndexExpressions() const { return indexExpressions_; }
    const std::vector<std::string>& TagNames() const { return tagNames_; }
    const std::vector<std::string>& LegacyIndexFiles() const { return legacyIndexFiles_; }
    bool Opened() const { return opened_; }
    const Status& LastError() const { return lastError_; }

protected:
    // Records a failure for LastError().
    void SetError(Status status) { lastError_ = std::move(status); }
    // Calls BindFields unless the columns are bound to the layout the table has now: the
    // row operations call it before they read or write columns, so that the columns are
    // found by name once per open, and again only after the file was read anew with other
    // columns (another program rebuilt it) or the table stands on another file.
    void BindFieldsOnce();

private:
    std::string DbfPathGuess() const;
    Status CopyIntoNewFile(const std::string& originalPath, std::string& tempPath);

    std::unique_ptr<DbfTable> table_;
    std::string fileName_;
    std::string folder_;
    std::string bareName_;
    std::string tableName_;
    std::vector<std::string> indexExpressions_;
    std::vector<std::string> tagNames_;
    std::vector<std::string> legacyIndexFiles_;
    bool opened_ = false;
    uint64_t boundStructure_ = 0;                  // the engine's structure version BindFields last ran for
    mutable const uint64_t* generation_ = nullptr; // the file's generation, found on first use
    Status lastError_;
};

} // namespace qm
