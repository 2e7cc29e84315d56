// The values a sub-compartment must carry in a ZEM exchange file: what the import reports
// as missing (error 221) and what the data test finds before the export, by one rule.
// Tables and fields are numbered as in db/checks/zemfields.h (3 PODOTDELI, 4 PODOTDELI1).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qm {

// The fields of the table that a sub-compartment must fill, in the table's order: VT,
// VIDGORA, VIDPOD and PREDNA of PODOTDELI; SECTION, SOBST and PURPOSE1 of PODOTDELI1.
// Empty for other tables.
std::span<const int> ZemRequiredFields(int table);

// Whether the value of a field of the table is missing: 0 for a required field of a
// sub-compartment whose name has no "*". The forest kind (VIDGORA) belongs only to a stand
// or a culture: for a sub-compartment kind (VIDPOD) of land without a stand (7 to 102) its
// 0 is a value, not a gap.
bool ZemValueMissing(int table, int field, int64_t value, std::string_view podName, int32_t vidpod);

// The territory kind (VT) a file carries for a sub-compartment: 1 for a pseudo
// sub-compartment (its name starts with "*") and for a compartment numbered 5000 to 6999,
// else its own.
int32_t ZemTerritoryKind(int32_t otdelNumber, std::string_view podName, int32_t vt);

} // namespace qm
