/*
 * Presents a dataset's row to the generic row helpers as a numbered list of data fields,
 * converting values in both directions. An index given by a caller counts data fields only, so it
 * goes through DataField and is never used directly as a dataset position. The field list is
 * rebuilt on each call rather than cached. Edit, Post and Cancel pass straight to the dataset,
 * which keeps the editing state.
 */
#include "platform/dataset/datasetaccess.h"

#include "platform/dataset/dataset.h"
#include "platform/dataset/datasettable.h"

#include "core/codepage.h"

#include <cmath>

namespace qm {

// With fields of kinds Data, calculated, Data the list has two entries, and index 1 means the
// dataset's field 2.
std::vector<tfield*> tdatasetaccess::DataFields() const {
    std::vector<tfield*> fields;
    for (int i = 0; i < ds_.FieldCount(); ++i)
        if (ds_.Field(i).FieldKind() == tfieldkind::Data) fields.push_back(&ds_.Field(i));
    return fields;
}

tfield* tdatasetaccess::DataField(int32_t field) const {
    const std::vector<tfield*> fields = DataFields();
    if (field < 0 || static_cast<size_t>(field) >= fields.size()) return nullptr;
    return fields[static_cast<size_t>(field)];
}

// A row being inserted counts as well, even when the dataset has no record yet.
bool tdatasetaccess::Active() const {
    return ds_.Active() && (ds_.HasRecord() || ds_.State() == tdatasetstate::Insert);
}

int32_t tdatasetaccess::FieldCount() const {
    return static_cast<int32_t>(DataFields().size());
}

std::string tdatasetaccess::FieldName(int32_t field) const {
    const tfield* f = DataField(field);
    return f ? f->FieldName() : std::string();
}

// Compares field addresses, so a name that FindField resolves to a calculated or lookup field
// still gives -1.
int32_t tdatasetaccess::FieldIndex(std::string_view name) const {
    const tfield* wanted = ds_.FindField(name);
    const std::vector<tfield*> fields = DataFields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == wanted) return static_cast<int32_t>(i);
    return -1;
}

Result<FieldValue> tdatasetaccess::GetValue(int32_t field) const {
    const tfield* f = DataField(field);
    if (!f) return Status(1, W1251("Няма поле ") + std::to_string(field));
    Result<DbfValue> v = f->GetValue();
    if (!v.ok()) return v.status();
    const DbfValue& x = v.value();
    if (const auto* s = std::get_if<std::string>(&x)) return FieldValue{*s};
    if (const auto* d = std::get_if<double>(&x)) {
        // Numbers arrive as double; rounding rather than truncating turns 2.9999999 into 3.
        const bool whole = f->DataType() == ftSmallint || f->DataType() == ftInteger;
        return whole ? FieldValue{static_cast<int64_t>(std::round(*d))} : FieldValue{*d};
    }
    if (const auto* dt = std::get_if<DbfDate>(&x)) return FieldValue{DbfDateText(*dt)};
    if (const auto* b = std::get_if<bool>(&x)) return FieldValue{*b};
    return FieldValue{};
}

Status tdatasetaccess::SetValue(int32_t field, const FieldValue& value) {
    tfield* f = DataField(field);
    if (!f) return Status(1, W1251("Няма поле ") + std::to_string(field));
    DbfValue v;
    if (const auto* s = std::get_if<std::string>(&value)) {
        // Text for a string field is stored as given; for other types it must parse, and a failure
        // returns before the field is touched.
        Result<DbfValue> parsed = f->DataType() == ftString ? Result<DbfValue>(DbfValue{*s}) : f->ParseText(*s);
        if (!parsed.ok()) return parsed.status();
        v = parsed.value();
    } else if (const auto* i = std::get_if<int64_t>(&value)) {
        v = static_cast<double>(*i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        v = *d;
    } else if (const auto* b = std::get_if<bool>(&value)) {
        v = *b;
    }
    return f->SetValue(v);
}

Status tdatasetaccess::Edit() {
    return ds_.Edit();
}

Status tdatasetaccess::Post() {
    return ds_.Post();
}

void tdatasetaccess::Cancel() {
    ds_.Cancel();
}

// A dataset that is not a table answers false, not an error.
Result<bool> tdatasetaccess::FindKey(int64_t key) {
    auto* table = dynamic_cast<ttable*>(&ds_);
    if (!table) return false;
    return table->FindKey({static_cast<double>(key)});
}

} // namespace qm
