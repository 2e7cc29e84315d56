// Snapshots of a table row: taken before a form lets the user change the row, compared to
// see whether anything changed, and put back when the user cancels. Also the name lookup
// of the nomenclature tables.
#pragma once

#include "core/recordaccess.h"

#include <optional>
#include <string>
#include <vector>

namespace qm {

// One entry per field in field order; empty where the field could not be read.
using RecordValues = std::vector<std::optional<FieldValue>>;

// Takes every field of the current row. A field that cannot be read is shown in the plain
// message box and its entry stays empty; the others are still taken.
void SaveRecordValues(const trecordaccess& table, RecordValues& values);

// True as soon as a field differs from its kept value, in field order. An entry that was
// never taken, a field that cannot be read now, or a table with another number of fields
// counts as a difference.
bool RecordValuesChanged(const RecordValues& values, const trecordaccess& table);

// What a row put back holds of its kept values.
struct RestoredRecord {
    std::vector<std::string> skipped; // fields whose value was never taken
};

// The kept values of a row after a command wrote it (a report's equalisation, another form,
// a group edit): a field the command changed (its value before the command differs from
// its value after) takes the value the command left, so that the change question does not
// take the command's write for the user's and No does not undo it; every other field keeps
// its kept value, so what the user typed before the command still counts as a change. All
// three have one entry per field; with another number of fields the row is taken as
// stored after the command.
RecordValues RebaseRecordValues(const RecordValues& kept, const RecordValues& before, const RecordValues& after);

// Puts the kept values back into the current row and posts it. Auto-increment fields and
// entries that were never taken are left alone. When a field cannot be written (or the row
// cannot be edited or posted) the edit is cancelled, nothing is posted and the failure's
// message (Windows-1251) names the field.
[[nodiscard]] Result<RestoredRecord> RestoreRecordValues(const RecordValues& values, trecordaccess& table);

// The field "NAME" of the row with the integer key; empty when the table is absent or not
// active, the key is missing, or anything fails.
std::string LookupNameByKey(int64_t key, trecordaccess* table);

} // namespace qm
