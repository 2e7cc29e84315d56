// What the contours and contour groups ask of the tables behind a map: the inventory's
// sub-compartment table of a forest document and the parcel tables of a land territory.
// The table objects of the database layer implement these; a document or group without
// one reads nothing and writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

// The columns of a parcel row that the contours copy.
struct tparcelrow {
    uint8_t Wast = 0;    // "WAST"
    uint8_t Nwg = 0;     // "NWG": property kind
    uint8_t Typ = 0;     // "TYP"
    int32_t Vs = 0;      // "VS": ownership kind
    int32_t Vt = 0;      // "VT": territory kind
    char DataType = ' '; // "DATATYPE" letter
    std::string PodText; // sub-compartment text of a forest parcel row (MIK)
};

class tparceltable {
public:
    virtual ~tparceltable() = default;
    // The row of the number text (with its code); false when absent.
    virtual bool FindImot(std::string_view number, std::string_view code, tparcelrow& row) = 0;
    // The type text of the separate object objectNo of a building; false when absent.
    virtual bool FindApartmentType(std::string_view number, int32_t objectNo, std::string& typeText) = 0;
    // Makes sure the row exists and sets its area (square metres).
    virtual void SetPlost(std::string_view number, double area) = 0;
    // Changes whenever a table these rows come from is written, by any path (an integer
    // read): the attributes a group's contours copied from their rows compare it before
    // use. 0 without tables.
    virtual uint64_t Generation() { return 0; }
};

// What a sub-compartment label shows of the inventory row (Windows-1251 texts), one part
// per label switch in the switches' order.
enum tpodlabelpart : uint32_t {
    lpTerritoryKind = 1u << 0,
    lpOwnershipKind = 1u << 1,
    lpForestKind = 1u << 2,
    lpPodKind = 1u << 3,
    lpStorey1 = 1u << 4,
    lpStorey2 = 1u << 5,
};
struct tpodlabelinfo {
    std::string TerritoryKind;                            // short name of the territory kind
    std::string OwnershipKind;                            // short name of the ownership kind
    std::string ForestKind;                               // name of the forest kind
    std::string PodKind;                                  // short name of the sub-compartment kind
    std::vector<std::pair<std::string, int32_t>> Storey1; // first storey: species short name, share
    std::vector<std::string> Storey2;                     // second storey: species short names
};

// A future-composition row whose area is over its sub-compartment's project area, as the
// exchange file gives both (Windows-1251 keys as the rows hold them).
struct tcompositionexcess {
    std::string Otdel;
    std::string Pod;
    int32_t Number = 0; // "NUMBER", 1..5
    double Area = 0;    // "AR", hectares
};

// A value the exchange file requires of a sub-compartment that its rows lack or carry
// wrong: the error code the import would give (221 missing, 223 a name not in Cyrillic,
// 220 an unknown EKATTE), the table and field of the file (db/checks/zemrequired.h; field
// 0 where the import names none), Windows-1251 keys as the rows hold them.
struct tmissingvalue {
    std::string Otdel;
    std::string Pod;
    int32_t Table = 0;
    int32_t Field = 0;
    int32_t Code = 221;
};

class tpodtable {
public:
    virtual ~tpodtable() = default;
    // Finds the row of the compartment and sub-compartment (MIK texts), appends it when
    // missing, sets "area" (square metres) and "xa" (hectares) and posts it.
    virtual void StorePodArea(std::string_view otdelNo, std::string_view podName, double area) = 0;
    // The project area ("LAREA", hectares) of the sub-compartment; false when it has no row.
    virtual bool ProjectArea(std::string_view otdelNo, std::string_view podName, double& hectares) = 0;
    // What the label shows of the sub-compartment's row, the parts asked for (tpodlabelpart
    // bits; the others are left empty, their names and rows not read); false when it has no
    // row.
    virtual bool LabelInfo(std::string_view /*otdelNo*/, std::string_view /*podName*/, uint32_t /*parts*/,
                           tpodlabelinfo& /*info*/) {
        return false;
    }

    // --- Copies of the tables kept by the map ---
    // A number that changes whenever a table the document's drawing reads (sub-compartments,
    // tree species, compartments, land territories, the code tables whose names its labels
    // show) is written: by a form, a report's equalisation, a group edit, an import, SQL, or,
    // once LookAtDisk has seen it, another program. What the map keeps of the tables (the
    // inventory areas of the compartments and their contours, the window's picture of the
    // labels) compares it before use; it is an integer read, cheap enough for every label. 0
    // for a project without tables.
    virtual uint64_t Generation() { return 0; }
    // Looks at the tables' files on disk (a stat each), so that another program's writes
    // move Generation. Once per drawing, not per label.
    virtual void LookAtDisk() {}

    // --- Area sums, checks and thematic maps ---
    // Compartment numbers and sub-compartment names are MIK texts of the map; values read
    // back from the tables are Windows-1251. A table without rows, or one that cannot be
    // opened, answers false and writes nothing. The defaults answer as a project without
    // tables.

    // Whether the project has an enterprise code (areas are written back only then).
    virtual bool HasEnterprise() { return false; }
    // "AREA" (square metres) of the sub-compartment's row; false when it has no row.
    virtual bool StoredArea(std::string_view otdelNo, std::string_view podName, double& area) { return false; }
    // Writes "AREA" (square metres) and "XA" (hectares) into the sub-compartment's row when it
    // has one; false, with no row made, when it has none.
    virtual bool UpdatePodArea(std::string_view otdelNo, std::string_view podName, double area) { return false; }
    // "OTDELOUT" and "PODOUT": the sub-compartment the row was split from; false without a row.
    virtual bool CutOrigin(std::string_view otdelNo, std::string_view podName, std::string& otdelOut,
                           std::string& podOut) {
        return false;
    }
    // Writes "OTDELOUT" and "PODOUT" (Windows-1251) into the sub-compartment's row, appending
    // the row when it has none, unless another program removed it (PodRowRemoved).
    virtual void SetCutOrigin(std::string_view otdelNo, std::string_view podName, std::string_view otdelOut,
                              std::string_view podOut) {}
    // Whether another program removed the sub-compartment's row while the project's table
    // was held (the file is looked at first): a row that went, which the map must not make
    // again as a bare row, told from one the sub-compartment never had.
    virtual bool PodRowRemoved(std::string_view otdelNo, std::string_view podName) { return false; }
    // The same for the compartment's row in the compartment table.
    virtual bool OtdelRowRemoved(std::string_view otdelNo) { return false; }
    // Every row of the sub-compartment table in table order, as "OTDEL" and "POD" stand
    // (Windows-1251); false when the table is missing or cannot be opened.
    virtual bool ReadPodKeys(std::vector<std::pair<std::string, std::string>>& rows) { return false; }
    // A numeric column of the sub-compartment's row as a whole number ("T"/"F" columns as 1
    // and 0); false without a row or column.
    virtual bool PodInt(std::string_view otdelNo, std::string_view podName, std::string_view column, int32_t& value) {
        return false;
    }
    // The same for the row of the compartment in the compartment table.
    virtual bool OtdelInt(std::string_view otdelNo, std::string_view column, int32_t& value) { return false; }
    // The sum of "HOARDH" over the tree-species rows of the sub-compartment.
    virtual bool PodStock(std::string_view otdelNo, std::string_view podName, double& stock) { return false; }
    // The land territories of the project: number and name (Windows-1251), in table order.
    virtual bool ZemlNames(std::vector<std::pair<int32_t, std::string>>& rows) { return false; }
    // The future-composition rows with a tree species whose area, to the tenth the exchange
    // file writes, is over the project area ("LAREA") of their sub-compartment to the same
    // tenth; rows of a sub-compartment without a row are left out.
    virtual bool CompositionOverArea(std::vector<tcompositionexcess>& rows) { return false; }
    // The values of the sub-compartment rows, with their compartments' and territories'
    // rows, that a ZEM import would report as missing or wrong, row by row: 223 and 220
    // first, then 221 in table order and the file's field order.
    virtual bool MissingExchangeValues(std::vector<tmissingvalue>& rows) { return false; }
};

// A row of the project's photo table.
struct tphotorow {
    int32_t PhotoId = 0;
    int32_t Kind = 0;
    double Longitude = 0; // WGS84 degrees
    double Latitude = 0;
};

class tphototable {
public:
    virtual ~tphototable() = default;
    // Every row from the first; false when the table cannot be opened.
    virtual bool ReadRows(std::vector<tphotorow>& rows) = 0;
};

// The inventory table of a document's sub-compartments as its compartments reach it: the
// forest document is one (map/forest/afile.h); the table is not owned and may be none.
struct tpodtablelink {
    tpodtable* PodTable = nullptr;
};

} // namespace qm
