// The tree-species rows (code + "dv.dbf") and future-composition rows (code + "co.dbf") of
// a sub-compartment: where a new row goes, and the statements that insert, change and
// delete a row. NUMBER orders the rows of a sub-compartment from 1; inserting at the start,
// before or after a row shifts the rows behind it by one first.
//
// Keys are the stored ones (OTDEL right-aligned to 5, POD to 8); texts Windows-1251;
// folders file-system paths with a trailing '/'. Main thread only.
#pragma once

#include "db/forest/dmdata.h"

#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The choices of the insert-position dialog, in its order.
enum tinsposition : int { ipStart = 0, ipBefore = 1, ipAfter = 2, ipEnd = 3 };

// Where a new row goes: when shift is set, the rows whose NUMBER is above `above` (all of
// them when shiftAll) move up by one first; the new row gets number.
struct tinsplan {
    bool shift = false;
    bool shiftAll = false;
    int32_t above = 0;
    int32_t number = 1;
};

// numbers: the NUMBERs of the list in its order; current: the place of the selected row
// (ignored when the list is empty).
tinsplan InsertPlan(int position, const std::vector<int32_t>& numbers, int current);

// The table of a list: the project's organisation code + "dv.dbf" / "co.dbf".
enum class trowlist { dv, co };
std::string RowListTable(trowlist list, std::string_view code);

// Inserts a row after the shift of its plan; when the insert fails, the shift is undone and
// the failure names the table. D is written with the other columns.
Status InsertDVRow(const std::string& folder, std::string_view code, const tinsplan& plan, const trecdv& rec);
Status InsertCORow(const std::string& folder, std::string_view code, const tinsplan& plan, const trecco& rec);
// Writes the row found by (otdel, pod, number).
Status UpdateDVRow(const std::string& folder, std::string_view code, const trecdv& rec, std::string_view otdel,
                   std::string_view pod, int32_t number);
Status UpdateCORow(const std::string& folder, std::string_view code, const trecco& rec, std::string_view otdel,
                   std::string_view pod, int32_t number);
// The same, writing only the columns in which rec differs from `was`, the row as it was read
// into the dialog: a column another program wrote meanwhile keeps that program's value.
// Nothing is written when no column differs.
Status UpdateDVRow(const std::string& folder, std::string_view code, const trecdv& was, const trecdv& rec,
                   std::string_view otdel, std::string_view pod, int32_t number);
Status UpdateCORow(const std::string& folder, std::string_view code, const trecco& was, const trecco& rec,
                   std::string_view otdel, std::string_view pod, int32_t number);
// Deletes one row; the others keep their numbers.
Status DeleteRow(const std::string& folder, trowlist list, std::string_view code, std::string_view otdel,
                 std::string_view pod, int32_t number);

// The statement `setdv` / `setfuturemembers` open: the rows of the sub-compartment by
// NUMBER. otdel is right-aligned to 5 characters.
std::string RowListSelect(trowlist list, std::string_view code);

// A real edit's value as the one decimal the table keeps (60.25 typed is 60.3).
double OneDecimal(double value);

// Whether two records differ in any field (texts exactly, the real by value).
bool RecordsDiffer(const trecdv& a, const trecdv& b);
bool RecordsDiffer(const trecco& a, const trecco& b);

} // namespace qm
