#include "db/tables/dbfields.h"

#include <cmath>
#include <limits>

namespace qm {

int BindField(const DbfTable& table, std::string_view name) {
    return table.Active() ? table.FieldIndex(name) : -1;
}

static bool Readable(const DbfTable& table, int field) {
    return field >= 0 && field < table.FieldCount() && table.HasRecord();
}

double FieldFloat(const DbfTable& table, int field) {
    if (!Readable(table, field)) return 0;
    if (table.Field(field).kind == DbfKind::Logical) return FieldBool(table, field) ? 1 : 0;
    const DbfNumber n = table.GetNumber(field);
    return n.state == DbfRead::Ok && std::isfinite(n.value) ? n.value : 0;
}

int64_t FieldInt64(const DbfTable& table, int field) {
    const double v = std::nearbyint(FieldFloat(table, field));
    // A value beyond the range of the result (never in a column of ours) reads as 0.
    if (!(v > -9.2e18 && v < 9.2e18)) return 0;
    return static_cast<int64_t>(v);
}

int32_t FieldInt(const DbfTable& table, int field) {
    const int64_t v = FieldInt64(table, field);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(v);
}

std::string FieldStr(const DbfTable& table, int field) {
    if (!Readable(table, field)) return {};
    return table.GetString(field);
}

std::string FieldKey(const DbfTable& table, int field, int keyWidth) {
    std::string text = FieldStr(table, field);
    if (text.size() < static_cast<size_t>(keyWidth)) text.append(static_cast<size_t>(keyWidth) - text.size(), ' ');
    return text;
}

bool FieldBool(const DbfTable& table, int field) {
    if (!Readable(table, field)) return false;
    if (table.Field(field).kind == DbfKind::Logical) return table.GetBool(field).value_or(false);
    const DbfNumber n = table.GetNumber(field);
    return n.state == DbfRead::Ok && n.value == 1;
}

static std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

bool SameKeyText(std::string_view a, std::string_view b) {
    return TrimRight(a) == TrimRight(b);
}

trowwriter& trowwriter::Set(int field, const DbfValue& value) {
    if (!status_.ok() || field < 0 || field >= table_.FieldCount()) return *this;
    status_ = table_.SetValue(field, value);
    return *this;
}

Status trowwriter::Post() {
    if (status_.ok()) status_ = table_.Post();
    if (!status_.ok()) table_.Cancel();
    return status_;
}

Status BeginRow(DbfTable& table, bool append) {
    return append ? table.Append() : table.Edit();
}

} // namespace qm
