// `tzeml`, a land territory of a cadastral map document: its EKATTE code and names, the
// eighteen cadastre tables of its folder (db/cadastre/cadtables.h), a query for the forms, its two
// plan kinds and its six contour groups. `tzemlcollection` keeps a document's territories
// in the byte order of their codes.
//
// A table that could not be made is missing (null); every user checks for that. Texts are
// Windows-1251 (names from the territory lookup); folders are the file system's (UTF-8).
// Main thread only.
#pragma once

#include "core/keyedcollection.h"
#include "core/result.h"
#include "db/cadastre/cadtables.h"
#include "map/tablelinks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class MemIniFile;
class tafilec;
class tcadgroup;
class tfeedback;
class timotdbfile;
class tquery;

// An EKATTE code with leading zeros up to five characters ("4149" gives "04149").
std::string PadEkatte(std::string_view code);

// The parcel-table link of a contour group over one of the territory's parcel-like tables.
class tcadparceltable : public tparceltable {
public:
    timotdbfile* Table = nullptr; // not owned; null while the territory has none
    bool FindImot(std::string_view number, std::string_view code, tparcelrow& row) override;
    bool FindApartmentType(std::string_view number, int32_t objectNo, std::string& typeText) override;
    void SetPlost(std::string_view number, double area) override;
    uint64_t Generation() override;
};

class tzeml : public tbaseobject {
public:
    // Names empty, the code kept, no tables; the six groups made; then the tables of the
    // document's folder opened; plan kinds 1 and 2.
    tzeml(std::string_view code, tafilec* document);
    ~tzeml() override;
    tzeml(const tzeml&) = delete;
    tzeml& operator=(const tzeml&) = delete;

    std::string MunicipalityCode;
    std::string Municipality;
    std::string Region;
    std::string Name; // settlement with its kind prefix
    std::string Code; // EKATTE, five characters
    std::string Postcode;
    std::string CentreMunicipality;
    uint8_t SpareFlag = 1;
    std::string District;
    std::string SpareText;
    std::unique_ptr<tquery> Query;
    tcadtables Tables;
    int32_t KadPlan = 1; // "kadplan"
    int32_t RegPlan = 2; // "regplan"
    std::array<std::unique_ptr<tcadgroup>, 6> Groups;
    int32_t GroupCount = 0;
    tafilec* Document = nullptr;
    uint8_t ReadOnly = 0;
    std::string Folder;
    std::string FirstGroupName;
    // The parcel-table links of groups 1, 2, 3, 5 and 6 (group 4 has none).
    std::array<tcadparceltable, 6> ParcelLinks;
    // The outcome of the last opening of the tables (OpenTables); the drawing of the
    // document records a failure for the window.
    Status TablesStatus;
    // ZemlInfoGeneration when the names were read; 0: never read.
    uint64_t NamesRead = 0;

    // Group n, 1..6 (null for another number or a group not made).
    tcadgroup* Group(int32_t n) const;
    // The write generations of the tables the drawing reads (the parcel-like tables behind
    // the groups, the rights, persons and buildings of the labels), summed: a picture of
    // the territory is stale once it moved. LookAtDrawnTables first looks at their files
    // (a stat each), so that another program's writes count.
    uint64_t DrawnTablesGeneration() const;
    void LookAtDrawnTables() const;
    // Opens the eighteen tables of the code (padded with leading zeros to five digits) in
    // the folder of `folder` (any path inside it); nothing when code and folder are those
    // held and the tables were made. Tables that could not be opened stay made but closed
    // (each keeps its failure in LastError()); the status, also kept in TablesStatus, names
    // the territory and the first of them in Bulgarian. A document without a folder has no
    // tables and no failure.
    Status OpenTables(std::string code, const std::string& folder);
    Status ReopenTables(const std::string& folder);
    // 1-based position of the group of that name; 1 when none has it.
    int32_t GroupIndex(std::string_view name) const;
    // "<name>, ЕКАТТЕ <code>, община <municipality>, област <region>", the names followed
    // first.
    std::string Caption();
    // Reads the names (settlement to district) again when the settlement, municipality or
    // region tables were written since they were read (ZemlInfoGeneration): a name
    // corrected while the map is open is what the next command shows and writes.
    void FollowNames();
    bool AllTablesOpen();
    bool CheckReadOnly();
    void TestTables(tfeedback* progress);
    void EmptyTables();
    // Whether every table of the territory is empty (a table that cannot be opened counts
    // as empty).
    bool AllTablesEmpty();
    // Empties every table and packs it.
    void EmptyAndPack() { EmptyTables(); }
    void RegenAllIndexes();
    void ReadPlanKinds(const MemIniFile& ini);
    void WritePlanKinds(MemIniFile& ini) const;
    void CalcGroupAreas(bool store);

private:
    void MakeGroup(int32_t n, std::string_view name);
    // The failure of the tables as OpenTables gives it; ok when every table opened.
    Status TablesFailure() const;
    void LinkGroupTables();
    // The names from the nomenclature (GetZemlInfo), and NamesRead.
    void ReadNames();
};

// Territories ordered by code (byte order), no duplicates; owns them.
class tzemlcollection : public tkeyedcollection<tzeml, &tzeml::Code> {
public:
    tzemlcollection() : tkeyedcollection(2, 2) {}

    void ReadPlanKinds(const MemIniFile& ini);
    void WritePlanKinds(MemIniFile& ini) const;
    void CalcAreas(bool store);
    void TestTables(tfeedback* progress);
};

} // namespace qm
