// Column access of the table objects: columns bound by name after every open, values read
// as the records hold them and written with the column's own width and decimals.
//
// A column the table lacks is bound as -1: it reads as none (0 or empty) and a write to it
// is skipped, so an older table with fewer columns still reads and writes what it has.
// Texts are Windows-1251 bytes.
#pragma once

#include "platform/dbase/dbftable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The column of that name in the open table, or -1.
int BindField(const DbfTable& table, std::string_view name);

// The current row's column as a whole number (rounded half to even); 0 for none, for a
// value that cannot be read and for column -1.
int32_t FieldInt(const DbfTable& table, int field);
int64_t FieldInt64(const DbfTable& table, int field);
// As a real; 0 when it cannot be read.
double FieldFloat(const DbfTable& table, int field);
// As text without trailing blanks; empty for column -1.
std::string FieldStr(const DbfTable& table, int field);
// A key column (compartment or sub-compartment) as the key functions make keys: without
// trailing blanks, then blank-padded to the key's width, so that a stored "     1  " reads
// back equal to PodKey("1").
std::string FieldKey(const DbfTable& table, int field, int keyWidth);
// A logical column, or a numeric one whose value 1 means true.
bool FieldBool(const DbfTable& table, int field);

// Texts compared the way the engine compares character keys: trailing blanks ignored.
bool SameKeyText(std::string_view a, std::string_view b);

// One write of a row: the values are set in order and the first failure is kept, so that
// the caller shows one message and cancels the row. Writes to column -1 are skipped.
class trowwriter {
public:
    explicit trowwriter(DbfTable& table) : table_(table) {}

    trowwriter& Set(int field, const DbfValue& value);
    trowwriter& Int(int field, int64_t value) { return Set(field, static_cast<double>(value)); }
    trowwriter& Float(int field, double value) { return Set(field, value); }
    trowwriter& Str(int field, std::string_view value) { return Set(field, std::string(value)); }

    // Posts the row when every value was set; otherwise, or when the post fails, cancels it.
    Status Post();
    const Status& status() const { return status_; }

private:
    DbfTable& table_;
    Status status_;
};

// Starts writing a row: Edit of the current row, or Append of a new one. The status of a
// refused edit.
Status BeginRow(DbfTable& table, bool append);

} // namespace qm
