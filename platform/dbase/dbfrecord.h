// Values in and out of one record's bytes, by column.
#pragma once

#include "platform/dbase/dbfformat.h"
#include "platform/dbase/dbfvalue.h"

#include <cstdint>
#include <string_view>

namespace qm {

// How a value of another kind is put into a column.
enum class DbfConvert : uint8_t {
    Strict,  // text that does not read as the column's type is an error
    Lenient, // such text stores none (the batch append of rows between tables)
};

// The bytes of a column inside a record.
inline std::string_view DbfFieldBytes(const uint8_t* record, const DbfField& f) {
    return {reinterpret_cast<const char*>(record) + f.offset, f.width};
}

// The column's bytes without trailing blanks (numbers without leading blanks too, and none
// for a number column of '*'); none for memo and other types and without a record.
std::string_view DbfFieldText(const uint8_t* record, const DbfField& f);

// Whether the column reads as none: blank (N and F also all '*', D also "00000000"),
// L neither true nor false, memo and other types always.
bool DbfFieldIsNull(std::string_view raw, const DbfField& f);

// The column's value: none for a blank column (and for memo and other types); an error
// when a number or date cannot be read.
Result<DbfValue> DecodeDbfValue(const uint8_t* record, const DbfField& f, std::string_view label);

// Writes a value into the column's bytes. Text is cut to the width and blank-padded;
// numbers must fit the width with the column's decimals; other kinds are converted (a
// number to its text, a text to a number or date, a date to "dd.mm.yyyy" text). None
// blanks the column. Memo and other types take only none.
Status EncodeDbfValue(const DbfValue& value, const DbfField& f, uint8_t* record, DbfConvert mode,
                      std::string_view label);

// A new record: the live flag and every column blank.
void BlankDbfRecord(const DbfLayout& layout, uint8_t* record);

} // namespace qm
