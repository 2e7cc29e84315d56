// The values a sub-compartment must carry in a ZEM exchange file: what the import reports
// (221 missing, 223 a name not in Cyrillic, 220 an unknown EKATTE) and what the data test
// finds before the export, by one rule.
// Tables and fields are numbered as in db/checks/zemfields.h (3 PODOTDELI, 4 PODOTDELI1).
#pragma once

#include <cstdint>
#include <span>
#include <string>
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

// Whether a sub-compartment name (Windows-1251) holds a character other than a blank, "*",
// "-", a digit or a Cyrillic letter: "1a" with a Latin a (error 223).
bool ZemPodNotCyrillic(std::string_view podName);

// The EKATTE code of a file's value as five digits, by which its settlement is looked up;
// empty for a value no code can be.
std::string ZemEkatteCode(int32_t ekatte);

// Whether a sub-compartment's EKATTE names no known settlement (error 220): settlement is
// what the settlement table gives for ZemEkatteCode (empty when none). A sub-compartment
// whose name has a "*" needs none.
bool ZemEkatteUnknown(std::string_view settlement, std::string_view podName);

} // namespace qm
