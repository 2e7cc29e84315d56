/*
 * Plans where a new row goes in a numbered list and builds the parameterised statements that
 * insert, change and delete rows in the two list tables. InsertPlan only calculates; its plan goes
 * to an insert function, which puts the shift of the later rows ahead of the INSERT. Updates come
 * in two forms, one writing the full set of columns and one writing just those that differ from an
 * earlier copy. Values are bound by position, so the column lists, the value lists and the
 * placeholders must stay in the same order. The changes are run through RunSequence.
 */
#include "forest/rowlists.h"

#include "forest/forestsql.h"

#include "core/numtext.h"

#include <algorithm>
#include <cmath>

namespace qm {

// Works with the stored NUMBERs, not with places in the list, so gaps do no harm. With 1, 2, 3 and
// the second row selected, "before" gives number 2 and moves rows above 1; "after" gives 3 and
// moves rows above 2; the end gives 4 and moves none.
tinsplan InsertPlan(int position, const std::vector<int32_t>& numbers, int current) {
    tinsplan plan;
    const bool empty = numbers.empty();
    // A current of -1 counts as the first row, and one past the end as the last.
    const int at = empty ? 0 : std::clamp(current, 0, static_cast<int>(numbers.size()) - 1);
    switch (position) {
    case ipStart:
        plan.shift = true;
        plan.shiftAll = true;
        plan.number = 1;
        break;
    case ipBefore:
        // In an empty list "before" and "after" keep the plan's defaults: no shift, number 1.
        if (!empty) {
            plan.shift = true;
            plan.above = numbers[static_cast<size_t>(at)] - 1;
            plan.number = numbers[static_cast<size_t>(at)];
        }
        break;
    case ipAfter:
        if (!empty) {
            plan.shift = true;
            plan.above = numbers[static_cast<size_t>(at)];
            plan.number = numbers[static_cast<size_t>(at)] + 1;
        }
        break;
    // Takes ipEnd and any unknown position: the row goes behind the last one, so nothing has to
    // move.
    default:
        plan.number = empty ? 1 : numbers.back() + 1;
        break;
    }
    return plan;
}

std::string RowListTable(trowlist list, std::string_view code) {
    return std::string(code) + (list == trowlist::dv ? "dv.dbf" : "co.dbf");
}

std::string RowListSelect(trowlist list, std::string_view code) {
    // The two placeholders take OTDEL first, then POD.
    return "select * from " + TableRef(RowListTable(list, code)) + " where OTDEL=? and POD=?  ORDER by NUMBER";
}

double OneDecimal(double value) {
    return RoundHalfAway(value, 1);
}

namespace {

std::vector<tsqlstep> ShiftSteps(const std::string& table, const tinsplan& plan, std::string_view otdel,
                                 std::string_view pod) {
    // Gives no step or one step, with the statement that reverses it. When a plan shifts, its
    // number is above + 1, or 1 when all rows move.
    std::vector<tsqlstep> steps;
    if (!plan.shift) return steps;
    tsqlstep s;
    s.table = table;
    const std::string head = "UPDATE " + TableRef(table);
    s.run.sql = head + " SET NUMBER=NUMBER+1 where OTDEL=? AND POD=?";
    s.run.params = {std::string(otdel), std::string(pod)};
    if (!plan.shiftAll) {
        s.run.sql += " AND NUMBER>?";
        // Follows the two keys because its placeholder was appended last.
        s.run.params.emplace_back(static_cast<double>(plan.above));
    }
    // The shifted rows are those above the new number now.
    s.undo.sql = head + " SET NUMBER=NUMBER-1 where OTDEL=? AND POD=? AND NUMBER>?";
    s.undo.params = {std::string(otdel), std::string(pod), static_cast<double>(plan.number)};
    steps.push_back(std::move(s));
    return steps;
}

// Whole numbers are bound as doubles, so old and new values have the same type when UpdateChanged
// compares them.
double D(int32_t v) {
    return static_cast<double>(v);
}

// A tree species row's values from NUMBER to DAMAGE, in the column order both the insert and
// the update write them.
std::vector<DbfValue> DVValues(const trecdv& r) {
    // USAGE is rounded here, so it is compared and written as the table keeps it. OTDEL and POD
    // are absent: the insert puts them in front, the updates use them only to find the row.
    return {D(r.NUMBER), D(r.DV),     D(r.ET),     D(r.U),      D(r.PR),
            D(r.W),      D(r.P),      D(r.H),      D(r.B),      D(r.D),
            D(r.HOARD),  D(r.HOARDM), D(r.HOARDH), D(r.HOARDK), OneDecimal(r.USAGE),
            D(r.USAGEK), r.DAMRANGE,  D(r.DAMAGE)};
}

// The columns NUMBER to DAMAGE of a tree species row, in DVValues' order.
constexpr const char* kDVColumns[] = {"NUMBER", "DV",     "ET",    "U",      "PR",       "W",
                                      "P",      "H",      "B",     "D",      "HOARD",    "HOARDM",
                                      "HOARDH", "HOARDK", "USAGE", "USAGEK", "DAMRANGE", "DAMAGE"};

std::vector<DbfValue> COValues(const trecco& r) {
    // Must match kCOColumns entry by entry; the compiler would not notice a swap. AR is rounded to
    // one decimal as USAGE is above.
    return {D(r.NUMBER), D(r.DV), D(r.U), D(r.B), OneDecimal(r.AR), r.SHEMAL};
}

constexpr const char* kCOColumns[] = {"NUMBER", "DV", "U", "B", "AR", "SHEMAL"};

// An UPDATE of the row found by (otdel, pod, number) that sets the columns whose new value
// differs from the old one; nothing when none does.
Status UpdateChanged(const std::string& folder, const std::string& table, const char* const* columns,
                     const std::vector<DbfValue>& was, const std::vector<DbfValue>& now, std::string_view otdel,
                     std::string_view pod, int32_t number) {
    // Both value lists must have the same length and follow columns. If only U changed, the
    // statement is "SET U=?" with U, otdel, pod and number as parameters.
    tsqlstep s;
    s.table = table;
    std::string set;
    for (size_t i = 0; i < now.size(); ++i) {
        // Compares the rounded values: a typed 60.25 against a stored 60.3 is no change.
        if (now[i] == was[i]) continue;
        set += (set.empty() ? "" : ",") + std::string(columns[i]) + "=?";
        s.run.params.push_back(now[i]);
    }
    // No difference is a success, and the table is not touched.
    if (set.empty()) return {};
    s.run.sql = "UPDATE " + TableRef(table) + " SET " + set + " WHERE OTDEL=? and POD=? AND NUMBER=?";
    // The key values go behind the SET values because the WHERE placeholders come last. number is
    // the one the row has now; a new NUMBER is among the SET values.
    s.run.params.insert(s.run.params.end(), {std::string(otdel), std::string(pod), D(number)});
    return RunSequence(folder, {s});
}

} // namespace

// A changed OTDEL or POD in rec is not written, since neither is among the compared columns.
Status UpdateDVRow(const std::string& folder, std::string_view code, const trecdv& was, const trecdv& rec,
                   std::string_view otdel, std::string_view pod, int32_t number) {
    return UpdateChanged(folder, RowListTable(trowlist::dv, code), kDVColumns, DVValues(was), DVValues(rec), otdel, pod,
                         number);
}

Status UpdateCORow(const std::string& folder, std::string_view code, const trecco& was, const trecco& rec,
                   std::string_view otdel, std::string_view pod, int32_t number) {
    return UpdateChanged(folder, RowListTable(trowlist::co, code), kCOColumns, COValues(was), COValues(rec), otdel, pod,
                         number);
}

// The new row takes its number from r.NUMBER; plan.number is used only to undo the shift. The
// caller therefore has to copy the plan's number into the record first.
Status InsertDVRow(const std::string& folder, std::string_view code, const tinsplan& plan, const trecdv& r) {
    const std::string table = RowListTable(trowlist::dv, code);
    // The shift runs before the INSERT, so the new number is free when the row arrives.
    std::vector<tsqlstep> steps = ShiftSteps(table, plan, r.OTDEL, r.POD);
    tsqlstep ins;
    ins.table = table;
    ins.run.sql = "INSERT INTO " + TableRef(table) +
                  " (OTDEL,POD,NUMBER,DV,ET,U,PR,W,P,H,B,D,HOARD,HOARDM,HOARDH,HOARDK,USAGE,USAGEK,DAMRANGE,DAMAGE) "
                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    ins.run.params = DVValues(r);
    // The two keys go in front of the 18 values, as in the column list.
    ins.run.params.insert(ins.run.params.begin(), {r.OTDEL, r.POD});
    steps.push_back(std::move(ins));
    return RunSequence(folder, steps);
}

// Needs r.NUMBER set from the plan, as InsertDVRow does. The parameters are written out here, so a
// column added to COValues has to be added to this list and statement too.
Status InsertCORow(const std::string& folder, std::string_view code, const tinsplan& plan, const trecco& r) {
    const std::string table = RowListTable(trowlist::co, code);
    std::vector<tsqlstep> steps = ShiftSteps(table, plan, r.OTDEL, r.POD);
    tsqlstep ins;
    ins.table = table;
    ins.run.sql = "INSERT INTO " + TableRef(table) + " (OTDEL,POD,NUMBER,DV,U,B,AR,SHEMAL) VALUES (?,?,?,?,?,?,?,?)";
    ins.run.params = {r.OTDEL, r.POD, D(r.NUMBER), D(r.DV), D(r.U), D(r.B), OneDecimal(r.AR), r.SHEMAL};
    steps.push_back(std::move(ins));
    return RunSequence(folder, steps);
}

// Sets all 18 columns whether changed or not, so a value stored since the record was read is
// overwritten. The overload that takes the earlier copy avoids this.
Status UpdateDVRow(const std::string& folder, std::string_view code, const trecdv& r, std::string_view otdel,
                   std::string_view pod, int32_t number) {
    const std::string table = RowListTable(trowlist::dv, code);
    tsqlstep s;
    s.table = table;
    s.run.sql = "UPDATE " + TableRef(table) +
                " SET NUMBER=?, DV=?,ET=?,U=?,PR=?,W=?,P=?,H=?,B=?,D=?,HOARD=?,HOARDM=?,HOARDH=?,HOARDK=?,USAGE=?,"
                "USAGEK=?,DAMRANGE=?,DAMAGE=? WHERE OTDEL=? and POD=? AND NUMBER=?";
    s.run.params = DVValues(r);
    s.run.params.insert(s.run.params.end(), {std::string(otdel), std::string(pod), D(number)});
    return RunSequence(folder, {s});
}

// The parameters are the six column values and then the three keys. r.NUMBER is the number to
// store, number the one to look for; they differ when the row is renumbered.
Status UpdateCORow(const std::string& folder, std::string_view code, const trecco& r, std::string_view otdel,
                   std::string_view pod, int32_t number) {
    const std::string table = RowListTable(trowlist::co, code);
    tsqlstep s;
    s.table = table;
    s.run.sql =
        "UPDATE " + TableRef(table) + " SET NUMBER=?, DV=?,U=?,B=?,AR=?,SHEMAL=? WHERE OTDEL=? and POD=? AND NUMBER=?";
    s.run.params = {D(r.NUMBER),        D(r.DV),          D(r.U),   D(r.B), OneDecimal(r.AR), r.SHEMAL,
                    std::string(otdel), std::string(pod), D(number)};
    return RunSequence(folder, {s});
}

// Describes the deletion by table and condition instead of a ready statement. Deleting 2 from 1,
// 2, 3 leaves 1 and 3; InsertPlan copes with such gaps.
Status DeleteRow(const std::string& folder, trowlist list, std::string_view code, std::string_view otdel,
                 std::string_view pod, int32_t number) {
    const std::string table = RowListTable(list, code);
    tsqlstep s;
    s.table = table;
    s.deleteFrom = true;
    s.where = "OTDEL=? and POD=? AND NUMBER=?";
    s.whereParams = {std::string(otdel), std::string(pod), D(number)};
    return RunSequence(folder, {s});
}

// Compares USAGE unrounded, so 60.25 and 60.3 differ here although the update by changed columns
// would write nothing. A field added to the record belongs here as well as in DVValues, kDVColumns
// and the written-out statements.
bool RecordsDiffer(const trecdv& a, const trecdv& b) {
    return a.OTDEL != b.OTDEL || a.POD != b.POD || a.DAMRANGE != b.DAMRANGE || a.NUMBER != b.NUMBER || a.DV != b.DV ||
           a.ET != b.ET || a.U != b.U || a.PR != b.PR || a.W != b.W || a.P != b.P || a.H != b.H || a.B != b.B ||
           a.D != b.D || a.HOARD != b.HOARD || a.HOARDH != b.HOARDH || a.HOARDM != b.HOARDM || a.HOARDK != b.HOARDK ||
           a.USAGEK != b.USAGEK || a.DAMAGE != b.DAMAGE || a.USAGE != b.USAGE;
}

// AR is compared as it stands, without the rounding COValues applies.
bool RecordsDiffer(const trecco& a, const trecco& b) {
    return a.OTDEL != b.OTDEL || a.POD != b.POD || a.SHEMAL != b.SHEMAL || a.NUMBER != b.NUMBER || a.DV != b.DV ||
           a.U != b.U || a.B != b.B || a.AR != b.AR;
}

} // namespace qm
