// The common base of the cadastre tables of one land territory, and the small conversions
// those tables share.
//
// A land territory (identified by its five-digit EKATTE code) keeps its cadastre in a set of
// dBASE tables that lie together in the territory's folder, each named by the EKATTE code
// followed by a table code: the parcels of territory 44149 are in "44149KE.DBF". The case
// of the code is kept in the file name ("44149so.DBF"); existing files are found without
// regard to case.
//
// Conventions of every find, get and put operation of the cadastre tables:
// - each one first opens the table on demand (CheckOpen); a table that cannot be opened
//   finds nothing and takes no writes;
// - numeric keys come as text, trimmed and read as a 64-bit integer, and are searched as a
//   floating value; character keys are searched as the text itself;
// - a search by the second tag makes it active and returns to the first tag afterwards;
// - a put searches its key, appends a row when the key is absent, binds the columns and
//   writes them.
//
// Texts of table contents are Windows-1251 bytes; paths are the file system's (UTF-8).
// Main thread only.
#pragma once

#include "db/tables/datetext.h"
#include "db/tables/dbfields.h"
#include "db/tables/dbfile.h"

#include "platform/dbase/dbftable.h"
#include "platform/dbase/dbfvalue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// ---- the base of the per-territory table objects ----------------------------------------

class tcaddbfile : public tdbfile {
public:
    // Makes the file name from the folder part of `folder` (up to and including its last
    // separator: callers pass the folder with its trailing separator), the EKATTE code and
    // the table code, then opens (or creates) the table with its tags.
    void Init(const std::string& ekatte, const std::vector<std::string>& tags, const std::string& code,
              const std::string& folder);

    const std::string& Ekatte() const { return ekatte_; } // at most 8 characters
    const std::string& Code() const { return code_; }     // at most 3 characters

    // The column of that name in the open table (ignoring case), or -1.
    int Col(std::string_view name) const;
    // Whether the open table has a column of that name.
    bool HasColumn(std::string_view name) const { return Col(name) >= 0; }
    // The width of a column, 0 when there is none.
    int ColumnWidth(std::string_view name) const;

protected:
    // Key searches on the first tag (made active when another one is): a number (as a
    // floating value) or a text. Found: true and the cursor on the row; otherwise false
    // and the cursor where it was.
    bool UseFirstTag();
    bool SeekNumber(double key);
    bool SeekText(std::string_view key);
    // A search on the tag of that position; the first tag is made active again afterwards.
    bool SeekOnTag(size_t tag, const DbfValue& key);
    // Whether the open table can take writes.
    bool CanModify() const { return Table().Active() && Table().CanModify(); }
    // Appends a blank row (the cursor then stands on it); a failure is recorded.
    bool AppendRow();
    // Shows a failure of a row write the way every put does: the engine's message.
    void ReportWriteError(const Status& status, const std::string& suffix = {});

private:
    std::string ekatte_;
    std::string code_;
};

// The territory code as it begins a table file name: a separator or dot (the code comes
// from map files and tables) becomes "_", so the file stays in the territory's folder and
// the code never passes for an extension.
std::string TerritoryFileCode(std::string_view ekatte);

// ---- reading and writing the columns of the current row ----------------------------------

// Reads the current row's columns by index. A column index of -1 (a column the table
// lacks) reads as nothing: the caller's value stays. A value that cannot be read (a damaged
// number or date) counts as a failure: every later read through the same reader keeps the
// caller's value, so a record is filled up to the first bad column and no further.
class tcadreader : public tcolumnreader {
public:
    explicit tcadreader(const DbfTable& table) : t_(table) {}

    bool Failed() const { return failed_; }

    bool Text(int f, std::string& out) override; // trailing blanks removed
    bool Trimmed(int f, std::string& out);       // both ends trimmed
    bool Int(int f, int32_t& out) override;      // a number, rounded
    bool Int64(int f, int64_t& out) override;
    bool Number(int f, double& out) override;
    bool Single(int f, float& out) override;
    bool TextInt(int f, int32_t& out) override;
    bool Bool(int f, bool& out) override;
    bool Char(int f, char& out) override;
    bool Date(int f, std::string& out) override;

private:
    bool Ok(int f) const { return !failed_ && f >= 0; }
    const DbfTable& t_;
    bool failed_ = false;
};

// Writes columns of the row being edited. The first failure is kept and the later writes
// are skipped; Finish posts the row when nothing failed and otherwise cancels the edit, so
// a half-written row is never left to be posted by the next move of the cursor. A column
// index of -1 is skipped.
class tcadwriter : public trowwriter {
public:
    explicit tcadwriter(DbfTable& table) : trowwriter(table) {}

    // Puts the current row in edit state.
    bool Edit();

    void Text(int f, std::string_view value) { Str(f, value); }
    // A character column takes the number's shortest text.
    void Number(int f, double value) { Float(f, value); }
    void Bool(int f, bool value) { Set(f, value); }

    // Posts (or cancels after a failure); the final status.
    const Status& Finish();
};

// ---- the shared conversions ----------------------------------------------------------------

// A copy of the text with every "#" replaced by the numero sign (0xB9 in Windows-1251).
std::string ReplaceHashByNumero(std::string_view text);

// The kind of an object number: 1 a district (a multiple of 1 000 000), 2 a parcel
// (another multiple of 100), 3 a building (any other).
int32_t ImtypeOf(int64_t nomke);
// Whether the number is a parcel number (a multiple of 100 that is not one of 1 000 000).
bool IsParcelNumber(int64_t nomke);

// The codes of the six parcel-like tables, in the order of the cadastral layer rows:
// "KE", "RG", "PM", "PK", "SK", "LE" (rows 1 to 6). The contour groups of a territory are
// named from the same rows.
const std::string& CadLayerCode(int row);

} // namespace qm
