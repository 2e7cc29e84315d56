// The nomenclature lists the browser shows (numbered 0 to 34), which actions it enables on
// each, the search of the national land-territory list, and the statements on the
// project's own lists of forest units (code + "tu.dbf") and land territories (code +
// "ze.dbf"): insert, edit, delete when unused and renumber (in every table that names the
// number, undone together when one fails). Typed values are bound.
//
// Texts Windows-1251; folders file-system paths with a trailing '/'. Main thread only.
#pragma once

#include "db/forest/dmdata.h"

#include "core/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

constexpr int kNomListCount = 35;
constexpr int kListForestUnits = 1;
constexpr int kListLandTerritories = 11;
constexpr int kListNationalTerritories = 12;

struct tnomlist {
    const char* caption;   // after "Избор на" (UTF-8)
    const char* component; // the table of T_dmNom, or of T_DMData for lists 1 and 11
    const char* codeField;
    const char* nameField;
    const char* templ; // the Word template's file name
};

// The list of a number; none outside 0..34.
const tnomlist* NomList(int list);
// "Избор на" + the caption (Windows-1251).
std::string NomListCaption(int list);
// Whether the list is the project's own (T_DMData) rather than the program's.
bool IsProjectList(int list);
// Whether the search panel is shown.
bool NomListHasSearch(int list);

enum tnomaction : int { naNew, naEdit, naDelete, naPrint, naRenumber, naOk, naCancel, naCount };
bool NomActionEnabled(int list, tnomaction action);

// The search of list 12: the EKATTE code of the first territory whose code begins with
// codePart and whose name begins with namePart (either may be empty, not both). None when
// nothing matches.
Result<std::optional<std::string>> SearchNationalTerritory(const std::string& programFolder, std::string_view codePart,
                                                           std::string_view namePart);

// The highest number of the list (0 when empty).
Result<int32_t> MaxTU(const std::string& folder, std::string_view code);
Result<int32_t> MaxZeml(const std::string& folder, std::string_view code);
bool TUExists(const std::string& folder, std::string_view code, int32_t tu);
bool ZemlExists(const std::string& folder, std::string_view code, int32_t zeml);

Status InsertTU(const std::string& folder, std::string_view code, int32_t tu, std::string_view name);
Status UpdateTUName(const std::string& folder, std::string_view code, int32_t tu, std::string_view name);
Status InsertZeml(const std::string& folder, std::string_view code, const trecze& rec);
Status UpdateZeml(const std::string& folder, std::string_view code, const trecze& rec);

// Deletes the unit / territory when no compartment or sub-compartment (units) or no
// sub-compartment (territories) names it; false when it is used.
Result<bool> DeleteTUIfUnused(const std::string& folder, std::string_view code, int32_t tu);
Result<bool> DeleteZemlIfUnused(const std::string& folder, std::string_view code, int32_t zeml);

// Gives the number the new one in tu, o and po (units) or po and ze (territories).
Status RenumberTURows(const std::string& folder, std::string_view code, int32_t oldTu, int32_t newTu);
Status RenumberZemlRows(const std::string& folder, std::string_view code, int32_t oldZeml, int32_t newZeml);

} // namespace qm
