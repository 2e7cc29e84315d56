// The little the engine's row helpers need of a table: its fields, the current row's values,
// edit and post, and a key search. The dataset layer implements it over its tables; tests
// implement it over a vector.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace qm {

// A field value: null, text (Windows-1251), whole number, real number or logical.
using FieldValue = std::variant<std::monostate, std::string, int64_t, double, bool>;

// Equality as a user sees it: a whole and a real number of the same value are equal.
bool SameFieldValue(const FieldValue& a, const FieldValue& b);

class trecordaccess {
public:
    virtual ~trecordaccess() = default;

    // Open and positioned on a row.
    virtual bool Active() const = 0;
    virtual int32_t FieldCount() const = 0;
    virtual std::string FieldName(int32_t field) const = 0;
    // -1 when the table has no such field (names compared without regard to case).
    virtual int32_t FieldIndex(std::string_view name) const = 0;
    virtual bool IsAutoIncrement(int32_t field) const = 0;

    // The current row's value; a failure's message is a readable reason (Windows-1251).
    virtual Result<FieldValue> GetValue(int32_t field) const = 0;
    // Changes a field of the row being edited.
    virtual Status SetValue(int32_t field, const FieldValue& value) = 0;
    // Starts editing the current row; Post writes it, Cancel drops the changes.
    virtual Status Edit() = 0;
    virtual Status Post() = 0;
    virtual void Cancel() = 0;
    // Positions on the row with the integer key on the current index: whether it was found.
    virtual Result<bool> FindKey(int64_t key) = 0;
};

} // namespace qm
