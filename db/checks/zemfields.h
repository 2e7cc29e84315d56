// The names of the fields of the six tables of a ZEM exchange file, as check-error
// messages show them. Tables are numbered 1 IMOTI, 2 SECTIONS, 3 PODOTDELI, 4 PODOTDELI1,
// 5 WOODTYPE, 6 COMPOSITE; fields are numbered from 1 in the order the file defines them
// (PODOTDELI1 with the 67 fields of version 2.11). Names are Windows-1251.
#pragma once

#include <string>

namespace qm {

// The field's long name when it has one, else its short name, left-aligned in 12
// characters (a longer name is not cut); twelve blanks for a table or field number
// outside the tables.
std::string ZemFieldName(int table, int field);

// The number of fields of a table; 0 for a number outside 1..6.
int ZemFieldCount(int table);

} // namespace qm
