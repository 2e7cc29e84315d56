/*
 * Copies the current row of a table into memory, compares that copy with the row later and writes
 * it back in a single Edit and Post. A value's index in the copy is its field number, so the
 * functions that pair entries by index check the sizes first. The change check and the rebase both
 * use SameFieldValue, so they agree on what counts as a difference.
 */
#include "core/recordvalues.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"

#include <algorithm>

namespace qm {

namespace {

bool AsNumber(const FieldValue& v, double& number) {
    if (const auto* i = std::get_if<int64_t>(&v)) {
        number = static_cast<double>(*i);
        return true;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        number = *d;
        return true;
    }
    return false;
}

// Ends the edit that RestoreRecordValues opened, so use it only after Edit has succeeded.
Status Failed(trecordaccess& table, std::string message) {
    table.Cancel();
    return Status(1, std::move(message));
}

} // namespace

// Integer 5 equals floating 5.0 here, although a plain variant comparison tells them apart by
// type. Other pairs must match in both type and value.
bool SameFieldValue(const FieldValue& a, const FieldValue& b) {
    double x = 0, y = 0;
    if (AsNumber(a, x) && AsNumber(b, y)) return x == y;
    return a == b;
}

void SaveRecordValues(const trecordaccess& table, RecordValues& values) {
    // Clears what an earlier row left. A negative field count becomes 0 instead of a huge unsigned
    // size.
    values.assign(static_cast<std::size_t>(std::max(table.FieldCount(), 0)), std::nullopt);
    for (std::size_t i = 0; i < values.size(); ++i) {
        Result<FieldValue> value = table.GetValue(static_cast<int32_t>(i));
        if (value.ok())
            values[i] = std::move(value.value());
        else
            ShowPlainMessage(value.status().message());
    }
}

bool RecordValuesChanged(const RecordValues& values, const trecordaccess& table) {
    if (static_cast<int64_t>(values.size()) != table.FieldCount()) return true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) return true;
        const Result<FieldValue> current = table.GetValue(static_cast<int32_t>(i));
        if (!current.ok() || !SameFieldValue(current.value(), *values[i])) return true;
    }
    return false;
}

RecordValues RebaseRecordValues(const RecordValues& kept, const RecordValues& before, const RecordValues& after) {
    if (kept.size() != after.size() || before.size() != after.size()) return after;
    RecordValues rebased = kept;
    for (size_t i = 0; i < after.size(); ++i) {
        // An entry missing on both sides counts as unchanged, one missing on a single side as
        // changed. With before 5 and after 7, a kept 4 becomes 7; with before and after both 5,
        // the 4 stays.
        const bool same = before[i] && after[i] ? SameFieldValue(*before[i], *after[i]) : !before[i] && !after[i];
        if (!same) rebased[i] = after[i];
    }
    return rebased;
}

Result<RestoredRecord> RestoreRecordValues(const RecordValues& values, trecordaccess& table) {
    if (static_cast<int64_t>(values.size()) != table.FieldCount())
        return Status(1, W1251("Записът не може да бъде възстановен: таблицата има друг брой полета."));
    if (const Status edit = table.Edit(); !edit.ok())
        return Status(1, W1251("Записът не може да бъде възстановен: ") + edit.message());
    RestoredRecord restored;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto field = static_cast<int32_t>(i);
        // Tested before the missing entry, so an auto-increment field is never listed as skipped.
        if (table.IsAutoIncrement(field)) continue;
        if (!values[i]) {
            restored.skipped.push_back(table.FieldName(field));
            continue;
        }
        if (const Status set = table.SetValue(field, *values[i]); !set.ok())
            return Failed(table, W1251("Полето ") + table.FieldName(field) + W1251(" не може да бъде възстановено: ") +
                                     set.message());
    }
    if (const Status post = table.Post(); !post.ok())
        return Failed(table, W1251("Записът не може да бъде възстановен: ") + post.message());
    return restored;
}

std::string LookupNameByKey(int64_t key, trecordaccess* table) {
    if (!table || !table->Active()) return {};
    const Result<bool> found = table->FindKey(key);
    // A failed search and a key that was not found both end here, before any field is read.
    if (!found.ok() || !found.value()) return {};
    const int32_t field = table->FieldIndex("NAME");
    if (field < 0) return {};
    const Result<FieldValue> value = table->GetValue(field);
    if (!value.ok()) return {};
    // A NAME field holding anything but text gives an empty name.
    if (const auto* text = std::get_if<std::string>(&value.value())) return *text;
    return {};
}

} // namespace qm
