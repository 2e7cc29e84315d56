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
};

// What a sub-compartment label shows of the inventory row (Windows-1251 texts).
struct tpodlabelinfo {
    std::string TerritoryKind;                            // short name of the territory kind
    std::string OwnershipKind;                            // short name of the ownership kind
    std::string ForestKind;                               // name of the forest kind
    std::string PodKind;                                  // short name of the sub-compartment kind
    std::vector<std::pair<std::string, int32_t>> Storey1; // first storey: species short name, share
    std::vector<std::string> Storey2;                     // second storey: species short names
};

class tpodtable {
public:
    virtual ~tpodtable() = default;
    // Finds the row of the compartment and sub-compartment (MIK texts), appends it when
    // missing, sets "area" (square metres) and "xa" (hectares) and posts it.
    virtual void StorePodArea(std::string_view otdelNo, std::string_view podName, double area) = 0;
    // The project area ("LAREA", hectares) of the sub-compartment; false when it has no row.
    virtual bool ProjectArea(std::string_view otdelNo, std::string_view podName, double& hectares) = 0;
    // What the label shows of the sub-compartment's row; false when it has no row.
    virtual bool LabelInfo(std::string_view /*otdelNo*/, std::string_view /*podName*/, tpodlabelinfo& /*info*/) {
        return false;
    }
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

} // namespace qm
