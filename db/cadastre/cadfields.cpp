/*
 * Hands out one column list per table: each accessor passes its own constant from cadcolumns to
 * FieldListOnce as a template argument, so the table is fixed at compile time and a new one needs
 * both a constant and an accessor. Callers get a span, a view that does not own the records.
 * ColumnHoldsDigits works apart from the lists and judges a single column.
 */
#include "db/cadastre/cadfields.h"

#include "db/cadastre/cadcolumns.h"

namespace qm {

std::span<const tdefrec> KeFields() {
    return FieldListOnce<cadcolumns::kKe>();
}

std::span<const tdefrec> LeFields() {
    return FieldListOnce<cadcolumns::kLe>();
}

std::span<const tdefrec> RgFields() {
    return FieldListOnce<cadcolumns::kRg>();
}

std::span<const tdefrec> PmFields() {
    return FieldListOnce<cadcolumns::kPm>();
}

std::span<const tdefrec> PkFields() {
    return FieldListOnce<cadcolumns::kPk>();
}

std::span<const tdefrec> SgFields() {
    return FieldListOnce<cadcolumns::kSg>();
}

std::span<const tdefrec> ImFields() {
    return FieldListOnce<cadcolumns::kIm>();
}

std::span<const tdefrec> HiFields() {
    return FieldListOnce<cadcolumns::kHi>();
}

std::span<const tdefrec> GiFields() {
    return FieldListOnce<cadcolumns::kGi>();
}

std::span<const tdefrec> NpFields() {
    return FieldListOnce<cadcolumns::kNp>();
}

std::span<const tdefrec> NuFields() {
    return FieldListOnce<cadcolumns::kNu>();
}

std::span<const tdefrec> SoFields() {
    return FieldListOnce<cadcolumns::kSo>();
}

std::span<const tdefrec> OtFields() {
    return FieldListOnce<cadcolumns::kOt>();
}

std::span<const tdefrec> OgFields() {
    return FieldListOnce<cadcolumns::kOg>();
}

std::span<const tdefrec> IzFields() {
    return FieldListOnce<cadcolumns::kIz>();
}

std::span<const tdefrec> NkFields() {
    return FieldListOnce<cadcolumns::kNk>();
}

std::span<const tdefrec> MeFields() {
    return FieldListOnce<cadcolumns::kMe>();
}

std::span<const tdefrec> DocFields() {
    return FieldListOnce<cadcolumns::kDoc>();
}

std::span<const tdefrec> AddrFields() {
    return FieldListOnce<cadcolumns::kAddr>();
}

bool ColumnHoldsDigits(const DbfField& field, int digits) {
    if (field.kind != DbfKind::Numeric) return false;
    // With decimals the width also covers the decimal point, so one more place comes off: width 10
    // with 2 decimals leaves 7. Without decimals the full width counts.
    const int whole = field.decimals > 0 ? field.width - field.decimals - 1 : field.width;
    return whole >= digits;
}

} // namespace qm
