// Read-only lookups in three tables of the program folder: forest enterprises (ngs),
// land territories (nzeml) and regional forest directorates (nrdg). Each table object is
// made on first use, on the program folder of that moment, and kept for the run.
// Texts are Windows-1251.
#pragma once

#include "db/tables/dbfile.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// A program-folder table with one key tag and a name column.
class tlookupdbf : public tdbfile {
public:
    // table: the table name without extension ("ngs"); the file is ProgramFolder + table.
    void Init(const std::string& programFolder, const std::string& table, const std::string& keyColumn,
              const std::string& nameColumn);

    // Positions on the row of the key, as the file is now; the name column's text, empty
    // when not found.
    bool Lookup(std::string_view key, std::string& name);
    // A further column of the row found last.
    std::string Column(std::string_view column);

    const std::string& NameColumn() const { return nameColumn_; }

private:
    std::string nameColumn_;
};

// The kinds of enterprise by their number (vid): "ДГС" and "ДЛС".
const std::array<std::string, 2>& EnterpriseKindNames();
// The kind's text; empty for a number outside 0..1.
std::string EnterpriseKindName(int32_t vid);

struct tgsinfo {
    int32_t vid = 0;
    std::string eknm;
    std::string ime;
    std::string sname;
};

// The enterprise of the code from ngs; all empty or 0 when not found.
tgsinfo GetGsInfo(std::string_view code);
// The settlement kind (selo, without leading blanks) followed by the name (ime) from
// nzeml; empty when not found.
std::string GetZemlName(std::string_view eknm);
// The name of the regional directorate whose code is the first character of the
// enterprise code.
std::string GetRdgName(std::string_view code);

// The write generation of ngs and nrdg together, after a look at their files (another
// program's writes count): a copy of an enterprise's identity keeps the one it was read at
// and reads again when it moved.
uint64_t EnterpriseLookupsGeneration();

// Frees the three lookup tables (the next lookup makes them again on the program folder
// of that moment).
void FreeLookupTables();

} // namespace qm
