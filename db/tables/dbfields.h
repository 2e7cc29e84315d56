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
// The same as the row holds it, valid until the cursor moves or the row is written.
std::string_view FieldText(const DbfTable& table, int field);
// A key column (compartment or sub-compartment) as the key functions make keys: without
// trailing blanks, then blank-padded to the key's width, so that a stored "     1  " reads
// back equal to PodKey("1").
std::string FieldKey(const DbfTable& table, int field, int keyWidth);
// A logical column, or a numeric one whose value 1 means true.
bool FieldBool(const DbfTable& table, int field);

// One row's columns read from its bytes, taken once: the current row of a table (its edit
// buffer while editing), read as the Field functions above read it, which read through it.
// Valid until the cursor moves or a row is written: for walks that read a few columns of
// many rows.
class trowbytes {
public:
    explicit trowbytes(const DbfTable& table);

    // Whether the table had a current row.
    bool HasRecord() const { return record_ != nullptr; }
    double Float(int field) const;
    int64_t Int64(int field) const;
    int32_t Int(int field) const;
    std::string_view Text(int field) const;

private:
    // The column, or none for column -1, a column the table lacks and no current row.
    const DbfField* Column(int field) const;

    const std::vector<DbfField>& fields_;
    const uint8_t* record_;
};

// Texts compared the way the engine compares character keys: trailing blanks ignored.
bool SameKeyText(std::string_view a, std::string_view b);

// The whole number at the start of the trimmed text: an optional sign and the digits that
// follow; 0 when the text does not begin with one. A character column holding a number
// reads so.
int64_t LeadingInt(std::string_view text);

// Reads columns of the current row into the fields of a record, one value at a time (the
// column maps of db/tables/columnmap.h read through it). Each read answers whether it
// replaced the value; a reader that leaves a value alone keeps the caller's.
class tcolumnreader {
public:
    virtual ~tcolumnreader() = default;

    virtual bool Text(int field, std::string& out) = 0; // without trailing blanks
    virtual bool Int(int field, int32_t& out) = 0;      // a number, rounded
    virtual bool Int64(int field, int64_t& out) = 0;
    virtual bool Number(int field, double& out) = 0;
    virtual bool Single(int field, float& out) = 0;
    // The integer at the start of the trimmed text (a numeric column reads as its number).
    virtual bool TextInt(int field, int32_t& out) = 0;
    virtual bool Bool(int field, bool& out) = 0;
    // The first character, a blank when the column is empty.
    virtual bool Char(int field, char& out) = 0;
    // The date as "dd.mm.yyyy", empty for an empty column (GetDateFieldText).
    virtual bool Date(int field, std::string& out) = 0;
};

// The reader of the project and program-folder tables: every value is replaced, and a
// column the table lacks, a row that is missing and a value that cannot be read all read
// as none (0, false or empty), as the Field functions above read them.
class tfieldreader : public tcolumnreader {
public:
    explicit tfieldreader(const DbfTable& table) : table_(table) {}

    bool Text(int field, std::string& out) override;
    bool Int(int field, int32_t& out) override;
    bool Int64(int field, int64_t& out) override;
    bool Number(int field, double& out) override;
    bool Single(int field, float& out) override;
    bool TextInt(int field, int32_t& out) override;
    bool Bool(int field, bool& out) override;
    bool Char(int field, char& out) override;
    bool Date(int field, std::string& out) override;

private:
    const DbfTable& table_;
};

// The same reader over the row current when it is made, its numbers read from the row's
// bytes taken once (trowbytes): for walks that read a few columns of many rows. Valid until
// the cursor moves or a row is written. Final: column maps read its numbers from Row()
// themselves.
class trowreader final : public tfieldreader {
public:
    explicit trowreader(const DbfTable& table) : tfieldreader(table), row_(table) {}

    bool Int(int field, int32_t& out) override;
    bool Int64(int field, int64_t& out) override;
    bool Number(int field, double& out) override;
    bool Single(int field, float& out) override;

    const trowbytes& Row() const { return row_; }

private:
    trowbytes row_;
};

// One write of a row: the values are set in order and the first failure is kept, so that
// the caller shows one message and cancels the row. Writes to column -1, and every write
// after a failure, are skipped.
class trowwriter {
public:
    explicit trowwriter(DbfTable& table) : table_(table) {}

    trowwriter& Set(int field, const DbfValue& value);
    trowwriter& Int(int field, int64_t value) { return Set(field, static_cast<double>(value)); }
    trowwriter& Float(int field, double value) { return Set(field, value); }
    trowwriter& Str(int field, std::string_view value) { return Set(field, std::string(value)); }
    trowwriter& Blank(int field) { return Set(field, DbfValue{}); }
    // Stores the date the text names (dd.mm.yyyy) or empties the column (SetDateFieldText).
    trowwriter& Date(int field, std::string_view text);

    // Posts the row when every value was set; otherwise, or when the post fails, cancels it.
    Status Post();
    bool Failed() const { return !status_.ok(); }
    const Status& status() const { return status_; }
    DbfTable& Table() { return table_; }

protected:
    // Whether the column can take a write now.
    bool Writable(int field) const { return status_.ok() && field >= 0 && field < table_.FieldCount(); }
    void SetStatus(Status status) { status_ = std::move(status); }

private:
    DbfTable& table_;
    Status status_;
};

// Starts writing a row: Edit of the current row, or Append of a new one. The status of a
// refused edit.
Status BeginRow(DbfTable& table, bool append);

} // namespace qm
