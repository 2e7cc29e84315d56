// The field lists of the cadastre tables (declared in db/cadastre/cadcolumns.h): the columns,
// in order, with which a table object creates its file when the file is missing. The order
// matters: a rebuild copies the rows of an older file into the new one column by column in
// order.
//
// Numeric columns are given as the engine's BCD type (size = decimals, precision = digits).
#pragma once

#include "db/tables/dbfile.h"

#include <span>

namespace qm {

std::span<const tdefrec> KeFields();   // parcels "KE" and old parcels "SK": 47 columns
std::span<const tdefrec> LeFields();   // forest data of parcels "LE": 28
std::span<const tdefrec> RgFields();   // regulation parcels "RG": 8
std::span<const tdefrec> PmFields();   // attached places "PM": 7
std::span<const tdefrec> PkFields();   // utility networks "PK": 29
std::span<const tdefrec> SgFields();   // buildings "sg": 26
std::span<const tdefrec> ImFields();   // additional parcel data "im": 27
std::span<const tdefrec> HiFields();   // parcel history "HI": 7
std::span<const tdefrec> GiFields();   // parcel-to-forest links "GI": 8
std::span<const tdefrec> NpFields();   // plans and orders "np": 6
std::span<const tdefrec> NuFields();   // streets "nu": 5
std::span<const tdefrec> SoFields();   // persons "so": 34
std::span<const tdefrec> OtFields();   // ownership and rights "ot": 36
std::span<const tdefrec> OgFields();   // restrictions "og": 13
std::span<const tdefrec> IzFields();   // issuers "IZ": 2
std::span<const tdefrec> NkFields();   // districts "nk": 2
std::span<const tdefrec> MeFields();   // localities "me": 2
std::span<const tdefrec> DocFields();  // documents of an exchange import: 17
std::span<const tdefrec> AddrFields(); // addresses of an exchange import: 11

// Whether the column can hold whole numbers of that many digits: a numeric column with at
// least that many places before its decimals (the sign needs one more for negatives).
bool ColumnHoldsDigits(const DbfField& field, int digits);

} // namespace qm
