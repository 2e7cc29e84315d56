/*
 * Reads and writes the columns of a table's current row, with a neutral value in place of anything
 * absent or unreadable. The single-column number and text functions build a short-lived trowbytes,
 * which finds the column in the layout and decodes the record's bytes. tfieldreader offers those
 * functions through a virtual interface, and trowreader replaces its number reads with a trowbytes
 * kept for the whole row. trowwriter goes the other way: BeginRow opens the row, the setters fill
 * it, and Post stores or cancels it.
 */
#include "db/tables/dbfields.h"

#include "db/tables/datetext.h"

#include "platform/dbase/dbfrecord.h"
#include "platform/dbase/dbfvalue.h"

#include "core/textutil.h"

#include <cmath>
#include <limits>

namespace qm {

int BindField(const DbfTable& table, std::string_view name) {
    return table.Active() ? table.FieldIndex(name) : -1;
}

static bool Readable(const DbfTable& table, int field) {
    return field >= 0 && field < table.FieldCount() && table.HasRecord();
}

// ---- trowbytes -------------------------------------------------------------------------------

trowbytes::trowbytes(const DbfTable& table)
    : fields_(table.Layout().fields), record_(table.HasRecord() ? table.CurrentRecord() : nullptr) {}

const DbfField* trowbytes::Column(int field) const {
    // The one gate for all trowbytes reads: past it, the record exists and the index is inside the
    // layout.
    if (!record_ || field < 0 || static_cast<size_t>(field) >= fields_.size()) return nullptr;
    return &fields_[static_cast<size_t>(field)];
}

double trowbytes::Float(int field) const {
    const DbfField* f = Column(field);
    if (!f) return 0;
    const std::string_view raw = DbfFieldBytes(record_, *f);
    // A logical column counts as 1 or 0, with an undecided value as 0. Kinds other than numeric
    // and character, such as dates, read as 0 below.
    if (f->kind == DbfKind::Logical) return DecodeDbfLogical(raw).value_or(false) ? 1 : 0;
    if (f->kind != DbfKind::Numeric && f->kind != DbfKind::Character) return 0;
    const DbfNumber n = DecodeDbfNumber(raw);
    return n.state == DbfRead::Ok && std::isfinite(n.value) ? n.value : 0;
}

int64_t trowbytes::Int64(int field) const {
    // A whole number (most number columns of the inventory tables) is read from its digits: the
    // same value as the float's rounded, without the float. A drawing's labels read millions.
    const DbfField* f = Column(field);
    uint64_t digits = 0;
    bool negative = false;
    if (f && (f->kind == DbfKind::Numeric || f->kind == DbfKind::Character) &&
        DecodeDbfWhole(DbfFieldBytes(record_, *f), digits, negative))
        return negative ? -int64_t(digits) : int64_t(digits);
    // Reached for fractions, logical columns and missing ones. With the default rounding mode, 2.5
    // gives 2 and 3.5 gives 4.
    const double v = std::nearbyint(Float(field));
    // A value beyond the range of the result (never in a column of ours) reads as 0.
    if (!(v > -9.2e18 && v < 9.2e18)) return 0;
    return static_cast<int64_t>(v);
}

int32_t trowbytes::Int(int field) const {
    const int64_t v = Int64(field);
    // Out of range gives 0, not the nearest limit: 3000000000 reads as 0.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(v);
}

std::string_view trowbytes::Text(int field) const {
    const DbfField* f = Column(field);
    // The view points into the record's own bytes, so copy it (as FieldStr does) to keep it past a
    // cursor move or a write.
    return f ? DbfFieldText(record_, *f) : std::string_view();
}

// ---- single columns of the current row ---------------------------------------------------------

double FieldFloat(const DbfTable& table, int field) {
    return trowbytes(table).Float(field);
}

int64_t FieldInt64(const DbfTable& table, int field) {
    return trowbytes(table).Int64(field);
}

int32_t FieldInt(const DbfTable& table, int field) {
    return trowbytes(table).Int(field);
}

std::string FieldStr(const DbfTable& table, int field) {
    return std::string(FieldText(table, field));
}

std::string_view FieldText(const DbfTable& table, int field) {
    return trowbytes(table).Text(field);
}

std::string FieldKey(const DbfTable& table, int field, int keyWidth) {
    std::string text = FieldStr(table, field);
    // Pads but never cuts: at width 6, "12" gets four blanks, while a text of 8 characters stays
    // at 8. keyWidth must not be negative, since the cast would make it huge.
    if (text.size() < static_cast<size_t>(keyWidth)) text.append(static_cast<size_t>(keyWidth) - text.size(), ' ');
    return text;
}

bool FieldBool(const DbfTable& table, int field) {
    // This function asks the table directly, without the column check in trowbytes, so the index
    // and the row are tested first.
    if (!Readable(table, field)) return false;
    if (table.Field(field).kind == DbfKind::Logical) return table.GetBool(field).value_or(false);
    const DbfNumber n = table.GetNumber(field);
    // Exactly 1 is true; 2 or -1 reads as false.
    return n.state == DbfRead::Ok && n.value == 1;
}

bool SameKeyText(std::string_view a, std::string_view b) {
    // Every row of a key walk passes here: the plain trim of the engine's texts.
    return DbfTrimRight(a) == DbfTrimRight(b);
}

int64_t LeadingInt(std::string_view text) {
    const std::string t = TrimSpaces(text);
    size_t i = 0;
    bool negative = false;
    // Steps over the sign while noting it, so "-7 m" gives -7 and a lone "+" gives 0.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        // The bound leaves room for one more digit up to 9. A longer number keeps the digits read
        // so far instead of wrapping round.
        if (v > (std::numeric_limits<int64_t>::max() - 9) / 10) break; // stops before an overflow
        v = v * 10 + (t[i] - '0');
    }
    return negative ? -v : v;
}

// ---- tfieldreader ----------------------------------------------------------------------------

bool tfieldreader::Text(int field, std::string& out) {
    out = FieldStr(table_, field);
    return true;
}

bool tfieldreader::Int(int field, int32_t& out) {
    out = FieldInt(table_, field);
    return true;
}

bool tfieldreader::Int64(int field, int64_t& out) {
    out = FieldInt64(table_, field);
    return true;
}

bool tfieldreader::Number(int field, double& out) {
    out = FieldFloat(table_, field);
    return true;
}

bool tfieldreader::Single(int field, float& out) {
    out = static_cast<float>(FieldFloat(table_, field));
    return true;
}

bool tfieldreader::TextInt(int field, int32_t& out) {
    // The kind decides the rounding: 2.7 in a numeric column reads as 3, but the text "2.7" as 2.
    // Int is virtual, so a trowreader answers here from its kept row.
    if (field >= 0 && field < table_.FieldCount() && table_.Field(field).kind == DbfKind::Numeric)
        return Int(field, out);
    const int64_t v = LeadingInt(FieldStr(table_, field));
    // A digit run cut short by LeadingInt is already far beyond 32 bits, so it ends here as 0 as
    // well.
    out = v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max() ? 0
                                                                                             : static_cast<int32_t>(v);
    return true;
}

bool tfieldreader::Bool(int field, bool& out) {
    out = FieldBool(table_, field);
    return true;
}

bool tfieldreader::Char(int field, char& out) {
    const std::string text = FieldStr(table_, field);
    out = text.empty() ? ' ' : text.front();
    return true;
}

bool tfieldreader::Date(int field, std::string& out) {
    out = GetDateFieldText(table_, field);
    return true;
}

// ---- trowreader ------------------------------------------------------------------------------

bool trowreader::Int(int field, int32_t& out) {
    // Only the number reads use the kept row; texts, flags and dates still go through the table,
    // so both must refer to the same row.
    out = row_.Int(field);
    return true;
}

bool trowreader::Int64(int field, int64_t& out) {
    out = row_.Int64(field);
    return true;
}

bool trowreader::Number(int field, double& out) {
    out = row_.Float(field);
    return true;
}

bool trowreader::Single(int field, float& out) {
    out = static_cast<float>(row_.Float(field));
    return true;
}

// ---- trowwriter ------------------------------------------------------------------------------

trowwriter& trowwriter::Set(int field, const DbfValue& value) {
    // A skipped column leaves the status as it was, so a missing column does not stop the row from
    // being posted.
    if (Writable(field)) status_ = table_.SetValue(field, value);
    return *this;
}

trowwriter& trowwriter::Date(int field, std::string_view text) {
    // SetDateFieldText reports nothing back, so a date the column refuses empties it without
    // failing the row.
    if (Writable(field)) SetDateFieldText(table_, field, text);
    return *this;
}

Status trowwriter::Post() {
    if (status_.ok()) status_ = table_.Post();
    // Runs after a failed value as well as a failed post, so no half-written edit stays open. The
    // result of Cancel is not kept; the caller gets the first failure.
    if (!status_.ok()) table_.Cancel();
    return status_;
}

Status BeginRow(DbfTable& table, bool append) {
    // A trowwriter does not learn of a refusal here, so the caller has to check this status before
    // setting values.
    return append ? table.Append() : table.Edit();
}

} // namespace qm
