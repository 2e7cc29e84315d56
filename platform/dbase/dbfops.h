// Whole-table operations on dBASE files: create, empty, rename and delete (with the
// companion ".MDX" index and ".DBT" memo files), appending the rows of one table to
// another by column position, and the two header bytes that tables are repaired through.
// Paths name the ".dbf" file; existing files are found without regard to case.
#pragma once

#include "platform/dbase/dbferror.h"
#include "platform/dbase/dbfformat.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace qm {

class DbfTable;

// Creates an empty table (version 0x03) with the columns and the language-driver byte.
// The file is written under a temporary name in the same folder and renamed into place.
// Fails with kDbfErrTableExists when a file of that name exists.
Status DbfCreateTable(const std::filesystem::path& path, const std::vector<DbfFieldDef>& fields,
                      uint8_t languageDriver);

// Removes every row (through the handles that hold the file, when there are any).
Status DbfEmptyTable(const std::filesystem::path& path);

// Renames the table with its companions; the new files get the spelling given. Fails with
// kDbfErrTableExists when the target table exists, kDbfErrNoSuchTable when the source
// does not, and kDbfErrBusy while the source is open in this process.
Status DbfRenameTable(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes the table with its companions. Missing files are no error.
Status DbfDeleteTable(const std::filesystem::path& path);

// Appends every live row of source to dest, column i to column i for the columns both
// have. Texts are cut to a narrower column, numbers and texts converted between kinds
// (a text that is no number gives none); a number too wide for its new column fails the
// whole append and nothing is appended. The rows go in with one write. Returns the
// number of rows appended.
Result<uint32_t> DbfBatchAppend(DbfTable& source, DbfTable& dest);

// Writes one header byte of a table file: 28 (production index) or 29 (language driver).
Status DbfSetHeaderByte(const std::filesystem::path& path, int offset, uint8_t value);

// The record count in a table file's header (deleted rows included), read without
// opening the table; 0 when the file cannot be read.
uint32_t DbfRecordCountOfFile(const std::filesystem::path& path);

} // namespace qm
