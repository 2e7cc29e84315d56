// The column types of the engine as table definitions and datasets name them, and the type
// of a column of an open table.
#pragma once

#include "platform/dbase/dbfformat.h"

#include <cstdint>

namespace qm {

// The engine's column types, as field lists give them and as columns of a table read.
enum TFieldType : uint8_t {
    ftUnknown,
    ftString,   // C
    ftSmallint, // N with no decimals and fewer than 5 digits
    ftInteger,  // N with no decimals and 5 to 9 digits
    ftFloat,    // N with decimals or 10 and more digits, and F
    ftBCD,      // what field lists give for N columns
    ftDate,     // D
    ftBoolean,  // L
    ftMemo,     // M
};

// The column type the engine reports for a column of an open table.
TFieldType FieldTypeOf(const DbfField& field);

} // namespace qm
