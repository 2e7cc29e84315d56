// The row helpers of core (core/recordaccess.h: saving, comparing and restoring the values
// of a row, the name lookup of the nomenclatures) over a dataset. They see the dataset's
// data fields in field order; calculated and lookup fields are left out. Whole numbers
// (small-integer and integer fields) read as whole numbers, dates as "dd.mm.yyyy".
#pragma once

#include "core/recordaccess.h"

#include <vector>

namespace qm {

class tdataset;
class tfield;

class tdatasetaccess : public trecordaccess {
public:
    explicit tdatasetaccess(tdataset& dataSet) : ds_(dataSet) {}

    bool Active() const override;
    int32_t FieldCount() const override;
    std::string FieldName(int32_t field) const override;
    int32_t FieldIndex(std::string_view name) const override;
    bool IsAutoIncrement(int32_t) const override { return false; }
    Result<FieldValue> GetValue(int32_t field) const override;
    Status SetValue(int32_t field, const FieldValue& value) override;
    Status Edit() override;
    Status Post() override;
    void Cancel() override;
    // On the active index of a table; a query has none and finds nothing.
    Result<bool> FindKey(int64_t key) override;

private:
    std::vector<tfield*> DataFields() const;
    tfield* DataField(int32_t field) const;

    tdataset& ds_;
};

} // namespace qm
