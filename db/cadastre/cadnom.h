// The read-only nomenclature tables of the cadastre codes in the program folder, and the
// named lookups that turn a code into its texts: document kinds, territory kinds,
// ownership kinds, land uses, building functions, sub-compartment and forest kinds, tree
// species, and the settlements, municipalities and regions of the EKATTE codes.
//
// A missing nomenclature table is never created; every lookup on it finds nothing. The
// lookups that labels and legends call for every drawn object keep one table object each,
// made on first use and kept until FreeCadNomLookups (the open-table cache may still close
// them; the next lookup reopens). Texts are Windows-1251. Main thread only.
#pragma once

#include "db/tables/dbfile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// A nomenclature table of the program folder, keyed by its first tag.
class tnomfile : public tdbfile {
public:
    // The table is the program folder followed by the file name; the tags are the key
    // column and, when given, the name column.
    void Init(const std::string& fileName, const std::string& nameColumn, const std::string& keyColumn);
    // The column's text of the row whose key is the text (searched as given; a numeric
    // key column is searched by the number the text names). Empty when the trimmed key is
    // empty, the table does not open or the key is absent.
    void Lookup(std::string_view key, std::string& out, std::string_view column);
    // Searches the key on the active tag; true with the cursor on the row.
    bool Seek(std::string_view key);
    // The column's text of the current row (trailing blanks removed), "" when there is none.
    std::string ColumnText(std::string_view column) const;
};

std::string GetDokName(int32_t number);
void GetVtNames(std::string_view code, std::string& name, std::string& shortName);
void GetVsNames(std::string_view code, std::string& name, std::string& shortName);
// The conversions of a reading (land uses, building functions) read the table as it is on
// disk each time (a stat): what they give is written into the territory's tables.
// Name, short name ("sname1") and the new land-use code; absent: empty names and the new
// code left as it was.
void GetNtpNames(std::string_view code, std::string& name, std::string& shortName, int32_t& newCode);
// The old land-use code of a new one; the default when absent.
int32_t NtpFromNtpNew(std::string_view newCode, int32_t defaultCode);
// Short name and new function code (100 when absent).
void GetFuncpNames(std::string_view code, std::string& shortName, int32_t& newCode);
// The old function code of a new one (100 when absent). Codes are digits: any other text
// is refused and gives 100.
int32_t FuncpFromFuncpNew(std::string_view newCode);
std::string GetVpShortName(std::string_view code);
std::string GetVgName(std::string_view code);
void GetDvNames(int32_t number, std::string& name, std::string& shortName);
// The names a sub-compartment's label shows, by the row's numbers: as GetVtNames, GetVsNames,
// GetVpShortName and GetVgName give them for the number's text, and GetDvNames for the
// species. Not copied: each holds until the next lookup in its table.
const std::string& VtShortName(int32_t code);
const std::string& VsShortName(int32_t code);
const std::string& VpShortName(int32_t code);
const std::string& VgName(int32_t code);
const std::string& DvShortName(int32_t number);
// The generations of the files of the five tables above (tdbfile::Generation), summed: it
// moves whenever one of them is written, by this program or, once looked at, by another.
uint64_t LabelCodeTablesGeneration();
// Looks at the five tables' files on disk (a stat each), so that another program's writes
// move LabelCodeTablesGeneration and the names follow. Once per drawing, not per label.
void LookAtLabelCodeTables();
// The same for the document kinds (ndok) whose names a parcel's owner labels show
// (GetDokName).
uint64_t DokNamesGeneration();
void LookAtDokNames();

// What the settlement, municipality and region tables tell about an EKATTE code.
struct tzemlinfo {
    std::string settlement; // kind and name: "гр.Враца"
    std::string municipalityCode;
    std::string municipality;
    std::string region;
    std::string postcode;
    std::string unused; // an output no lookup sets
    std::string district;
    std::string centre; // the name of the municipality's centre municipality
};
tzemlinfo GetZemlInfo(std::string_view ekatte);
// The write generations of the settlement, municipality and region tables GetZemlInfo reads
// (nzeml, nobs, nobl), summed, after a look at their files (another program's writes
// count): a territory's names keep the one they were read at.
uint64_t ZemlInfoGeneration();

// Frees the shared lookup objects (program end; tests that change the program folder).
void FreeCadNomLookups();

} // namespace qm
