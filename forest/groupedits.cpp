/*
 * Carries out group edits in two ways: one SQL statement over the table, or a walk that edits the
 * rows a predicate accepts. Both public edits run their work as a callback inside
 * WriteKeepingTables, which covers the whole batch. The callback hands its row count out through a
 * captured variable, which is returned only when the whole write succeeded.
 */
#include "forest/groupedits.h"

#include "db/projects/tablesbefore.h"
#include "platform/dataset/datasettable.h"
#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/numtext.h"

namespace qm {

std::string GroupEditCommand(bool pods) {
    return W1251(pods ? "Групова редакция на параметри за подотдел" : "Групова редакция на параметри за отдел");
}

Result<int64_t> GroupEditAll(const std::string& folder, const std::string& table, bool pods, const std::string& sql) {
    int64_t changed = 0;
    const Status written = WriteKeepingTables(folder, GroupEditCommand(pods), {table}, [&]() -> Status {
        Result<int64_t> run = SqlExecute(folder, sql);
        if (!run.ok()) return run.status();
        changed = run.value();
        return {};
    });
    if (!written.ok()) return written;
    return changed;
}

namespace {

// Stops at the first failing row and returns its status, although earlier rows are already posted.
// It must therefore run inside WriteKeepingTables, as GroupEditRows does.
Result<int64_t> WriteRows(const std::string& folder, const std::string& tableName, bool pods, const tgroupwrite& values,
                          const tgrouppasses& passes) {
    ttable table("tgroupedit");
    table.SetDatabaseName(folder);
    table.SetTableName(tableName);
    if (Status opened = table.Open(); !opened.ok()) return opened;
    int64_t edited = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        const std::string otdel = table.FieldByName("OTDEL").AsString();
        // For compartments the predicate receives an empty second key, and the POD field is not
        // touched.
        const std::string pod = pods ? table.FieldByName("POD").AsString() : std::string();
        if (!passes(otdel, pod)) continue;
        if (Status s = table.Edit(); !s.ok()) return s;
        for (const auto& [field, text] : values.Values) {
            const Status set = field == "ZEML" ? table.FieldByName(field).SetAsString(text)
                                               : table.FieldByName(field).SetAsInteger(ValIntTrim4(text));
            if (!set.ok()) {
                // Leaves edit mode before returning, so the half-filled row is not posted.
                table.Cancel();
                return set;
            }
        }
        if (pods) {
            for (const auto& [field, flag] :
                 {std::pair{"NATURAB", values.NaturaB}, std::pair{"NATURAH", values.NaturaH}}) {
                tfield* f = table.FindField(field);
                // An absent flag means "leave the column as it is", which differs from a flag
                // holding false: that one writes 0.
                if (!flag || !f) continue;
                if (Status s = f->SetAsInteger(*flag ? 1 : 0); !s.ok()) {
                    table.Cancel();
                    return s;
                }
            }
        }
        if (Status s = table.Post(); !s.ok()) {
            table.Cancel();
            return s;
        }
        // Counted after Post, so rows the predicate skipped are not in the total.
        ++edited;
    }
    return edited;
}

} // namespace

Result<int64_t> GroupEditRows(const std::string& folder, const std::string& table, bool pods, const tgroupwrite& values,
                              const tgrouppasses& passes) {
    int64_t edited = 0;
    const Status written = WriteKeepingTables(folder, GroupEditCommand(pods), {table}, [&]() -> Status {
        Result<int64_t> rows = WriteRows(folder, table, pods, values, passes);
        if (!rows.ok()) return rows.status();
        edited = rows.value();
        return {};
    });
    if (!written.ok()) return written;
    return edited;
}

} // namespace qm
