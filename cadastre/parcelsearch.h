// The statements of the parcel search: the search over the territory's parcel table, or,
// when old-plan criteria are given, over a view file that joins it with the old plan data.
// Every typed text goes into the statement quoted (SqlQuote); the territory code must be
// five digits and the view file's path is quoted as a table name.
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// The boxes of the search page, as typed.
struct tparcelcriteria {
    std::string fromNumber, toNumber; // "Oт номер", "До номер": typed identifiers
    std::string ntp, ntpNew;          // land use, new land use (prefixes)
    std::string vt, vtNew;            // territory kind, purpose
    std::string vs, wast;             // ownership kind, way of restitution
    std::string mes;                  // locality
    std::string nomul, nom;           // street code, street number (prefix)
    std::string oldNomke;             // old plan number (part)
    std::string parcel, kw;           // old parcel, old quarter
    std::string kat;                  // category as a Roman numeral
    std::string dataKind;             // "Проектни", "Нормални", "Исторически" or empty
};

// Whether the old-plan boxes ask for the view.
bool NeedsOldPlanView(const tparcelcriteria& c);
// The code of a kind-of-data text: "" normal, "1" project, "5" historic; none (false) for
// no choice.
bool DataKindCode(std::string_view text, std::string& code);

// A typed number box: −1 when empty; the number otherwise. An identifier that does not read
// fails with a message naming the box.
Result<int64_t> ReadNumberBox(std::string_view text, std::string_view caption);

// The search over "<EKATTE>ke.dbf" (step A), or over the view file viewPath (step B, the
// view's own statement from OldPlanViewSql). Fails for a territory code that is not five
// digits and for a number box that does not read.
Result<std::string> ParcelSearchSql(std::string_view ekatte, const tparcelcriteria& c);
Result<std::string> ParcelViewSearchSql(const std::string& viewPath, const tparcelcriteria& c);
// The statement written into the view file.
std::string OldPlanViewSql(std::string_view ekatte, const tparcelcriteria& c);

// "Намерен e 1 запис" or "Намерени са N записа".
std::string FoundParcelsText(int count);

} // namespace qm
