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

RestoreResult Failed(trecordaccess& table, std::string message) {
    table.Cancel();
    RestoreResult result;
    result.ok = false;
    result.message = std::move(message);
    return result;
}

} // namespace

bool SameFieldValue(const FieldValue& a, const FieldValue& b) {
    double x = 0, y = 0;
    if (AsNumber(a, x) && AsNumber(b, y)) return x == y;
    return a == b;
}

void SaveRecordValues(const trecordaccess& table, RecordValues& values) {
    values.assign(static_cast<std::size_t>(std::max(table.FieldCount(), 0)), std::nullopt);
    for (std::size_t i = 0; i < values.size(); ++i) {
        FieldValue value;
        std::string error;
        if (table.GetValue(static_cast<int32_t>(i), value, error))
            values[i] = std::move(value);
        else
            ShowPlainMessage(error);
    }
}

bool RecordValuesChanged(const RecordValues& values, const trecordaccess& table) {
    if (static_cast<int64_t>(values.size()) != table.FieldCount()) return true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) return true;
        FieldValue current;
        std::string error;
        if (!table.GetValue(static_cast<int32_t>(i), current, error)) return true;
        if (!SameFieldValue(current, *values[i])) return true;
    }
    return false;
}

RestoreResult RestoreRecordValues(const RecordValues& values, trecordaccess& table) {
    if (static_cast<int64_t>(values.size()) != table.FieldCount()) {
        RestoreResult result;
        result.ok = false;
        result.message = W1251("Записът не може да бъде възстановен: таблицата има друг брой полета.");
        return result;
    }
    std::string error;
    if (!table.Edit(error)) {
        RestoreResult result;
        result.ok = false;
        result.message = W1251("Записът не може да бъде възстановен: ") + error;
        return result;
    }
    RestoreResult result;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto field = static_cast<int32_t>(i);
        if (table.IsAutoIncrement(field)) continue;
        if (!values[i]) {
            result.skipped.push_back(table.FieldName(field));
            continue;
        }
        if (!table.SetValue(field, *values[i], error))
            return Failed(table,
                          W1251("Полето ") + table.FieldName(field) + W1251(" не може да бъде възстановено: ") + error);
    }
    if (!table.Post(error)) return Failed(table, W1251("Записът не може да бъде възстановен: ") + error);
    return result;
}

std::string LookupNameByKey(int64_t key, trecordaccess* table) {
    if (!table || !table->Active()) return {};
    std::string error;
    if (!table->FindKey(key, error)) return {};
    const int32_t field = table->FieldIndex("NAME");
    if (field < 0) return {};
    FieldValue value;
    if (!table->GetValue(field, value, error)) return {};
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return {};
}

} // namespace qm
