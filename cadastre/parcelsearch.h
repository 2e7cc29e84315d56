// The statements of the parcel search: the search over the territory's parcel table, or,
// when old-plan criteria are given, over a view file that joins it with the old plan data.
// Every typed text goes into the statement quoted (SqlQuote); the territory code must be
// five digits and the view file's path is quoted as a table name.
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include "core/keyfilters.h"
#include "core/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

class tdataset;
class tquery;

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

// The keys the code boxes of the search take ("НТП" to "Местност", and "Улица" with
// blank): digits, Backspace, Tab, Enter, Esc and the null character, and the blank when
// asked; Enter is dropped and moves on. Any other key is refused with the form's message.
KeyFilterAction ParcelCodeBoxKey(char key, bool ctrl, bool blank);

// The code lists the name columns of the result come from; a list that is missing or not
// open gives empty names.
struct tparcelnamelists {
    tdataset* landUses = nullptr;       // "NNTP.DBF": NTP, NAME
    tdataset* landUsesNew = nullptr;    // "NNTPNEW.DBF": NTP, NAME
    tdataset* territoryKinds = nullptr; // "NVT.DBF": VT, NAME
    tdataset* purposes = nullptr;       // "Nvtnew.DBF": VT, NAME
    tdataset* ownershipKinds = nullptr; // "NVS.DBF": VS, NAME
    tdataset* restitutions = nullptr;   // "NZEM.DBF": NOMER, NAME
    tdataset* localities = nullptr;     // the territory's localities: MES, IME
    tdataset* streets = nullptr;        // the territory's streets: NOMUL, ulime
};

// The names of one code list, read once, so that a result row finds its name without a
// scan. Codes compare trimmed: "  12", "12" and the number 12 are one code.
class tcodenames {
public:
    // Reads every row of the list (which keeps its row); nothing when the list is missing,
    // closed or lacks a field.
    void Read(tdataset* list, std::string_view keyField, std::string_view nameField);
    // The name of the code; "" when the list has no such row.
    const std::string& Name(std::string_view code) const;
    bool Has(std::string_view code) const;

private:
    std::unordered_map<std::string, std::string> names_;
};

// The names a search shows, read from the lists before each search.
struct tparcelnames {
    tcodenames landUses, landUsesNew, territoryKinds, purposes, ownershipKinds, restitutions, localities, streets;
    void Read(const tparcelnamelists& lists);
};

// Sets up a result query once, before its first opening: the number, address, kind of data
// and name columns with their captions, qSearch1's (view false) or qSearch2's. The names
// come from names, which the caller reads anew before each search.
void SetUpParcelSearchQuery(tquery& query, bool view, std::shared_ptr<const tparcelnames> names);
// After each opening: the result's columns show in the grid's order, the rest are hidden.
void ShowParcelSearchColumns(tquery& query, bool view);

} // namespace qm
