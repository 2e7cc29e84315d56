// The names of the fields of the six tables of a ZEM exchange file, as check-error
// messages show them. Tables are numbered 1 IMOTI, 2 SECTIONS, 3 PODOTDELI, 4 PODOTDELI1,
// 5 WOODTYPE, 6 COMPOSITE; fields are numbered from 1 in the order the file defines them
// (PODOTDELI1 with the 67 fields of version 2.11). Names are Windows-1251.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// The field's long name when it has one, else its short name, left-aligned in 12
// characters (a longer name is not cut); twelve blanks for a table or field number
// outside the tables.
std::string ZemFieldName(int table, int field);

// The field's short name as the file defines it ("AREA"); empty for a table or field
// number outside the tables.
std::string ZemFieldShortName(int table, int field);

// The number of fields of a table; 0 for a number outside 1..6.
int ZemFieldCount(int table);

// The number (from 1) of the field of that short name in the table; 0 when it has none.
int ZemFieldIndex(int table, std::string_view name);

} // namespace qm
