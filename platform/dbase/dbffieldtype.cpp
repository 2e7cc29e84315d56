/*
 * Derives a column's reported type from its header description alone, never from row values; ftBCD
 * is never returned.
 */
#include "platform/dbase/dbffieldtype.h"

namespace qm {

TFieldType FieldTypeOf(const DbfField& field) {
    switch (field.kind) {
    case DbfKind::Character:
        return ftString;
    case DbfKind::Numeric:
        if (field.type == 'F' || field.decimals > 0 || field.width >= 10) return ftFloat;
        // Width counts a minus sign too: width 4 spans -999 to 9999.
        return field.width < 5 ? ftSmallint : ftInteger;
    case DbfKind::Date:
        return ftDate;
    case DbfKind::Logical:
        return ftBoolean;
    case DbfKind::Memo:
        return ftMemo;
    default:
        return ftUnknown;
    }
}

} // namespace qm
