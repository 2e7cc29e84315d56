// The code lists of a land territory (streets, localities, issuers, plans, persons): whether
// a code is used anywhere and may be deleted, the titles of the code lists, and the search
// of plans by their order. Every code and typed text is bound, never written into a
// statement. Texts are Windows-1251. Main thread only.
#pragma once

#include "core/result.h"

#include <string>
#include <string_view>

namespace qm {

// The kinds of codes whose use is checked.
enum class tcodeuse : int { Street = 1, Locality = 2, Issuer = 3, Plan = 4, Person = 5 };

// Whether no row of the territory's tables in folder refers to the code, by the kind's
// number (1 street, 2 locality, 3 issuer, 4 plan, 5 person): streets in the parcels, old
// parcels and persons; localities in the parcels, old parcels and forest data; issuers in the
// ownership rows, the separate objects' shares and the plans; plans in the parcels and old
// parcels of parcel kind and the regulation parcels; persons in the ownership rows, the
// shares and as related person. A locality, issuer or plan code that reads as 0, and any
// other kind, may always be deleted. A table the territory does not have refers to nothing;
// a table that cannot be read fails.
Result<bool> CodeUnused(const std::string& folder, std::string_view ekatte, int kind, std::string_view code);

// The same question asked by the name of the list in the cadastre data module ("tNomUl",
// "tNomPlanove", "tNomME", "tNomIz", "tFizIUridLica"): streets in the parcels, buildings,
// old parcels and persons; plans in the parcels, old parcels and regulation parcels;
// localities in the parcels, old parcels and forest data; issuers in the ownership rows and
// the plans; persons in the ownership rows and as related person. Other lists: true.
Result<bool> ListCodeUnused(const std::string& folder, std::string_view ekatte, std::string_view list,
                            std::string_view code);

// The title of a code list by its component name; false for a list without one.
bool CodeListTitle(std::string_view list, std::string& title);

// The plan (PLAN) of the first plan of "<EKATTE>np.dbf" whose order number begins with
// number (any case) and whose order date is date ("" for either: not asked); empty when none.
// The date is read in the program's date format.
Result<std::string> FindPlanByOrder(const std::string& folder, std::string_view ekatte, std::string_view number,
                                    std::string_view date);

// A typed date of the plans' date field in the program's date format (Engine().DateFormatText):
// the text rewritten in that format, or an error with the message to show.
Result<std::string> ReadPlanDate(std::string_view text);

} // namespace qm
