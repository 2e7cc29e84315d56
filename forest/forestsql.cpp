/*
 * Runs parameterised statements through a tquery opened on the project folder, singly or as a
 * sequence that can be taken back. RunSequence records each completed step, with the rows a DELETE
 * is about to remove, and on failure walks that record backwards through Undo. Undo itself goes
 * through ExecStatement, so forward and reverse changes take the same path. Errors travel as
 * Status values, and a failed sequence returns one message covering the failure and any undo that
 * failed too.
 */
#include "forest/forestsql.h"

#include "platform/dataset/datasetquery.h"

#include "core/codepage.h"

namespace qm {

std::string TableRef(std::string_view fileName) {
    std::string ref = "'";
    for (char c : fileName) {
        // An apostrophe inside the name is doubled so that it does not end the SQL literal:
        // O'K.dbf becomes 'O''K.dbf'.
        if (c == '\'') ref += '\'';
        ref += c;
    }
    return ref + "'";
}

namespace {

void Bind(tquery& q, const tsqlstatement& statement) {
    q.SetSQL(statement.sql);
    q.ClearParams();
    // Parameters are numbered from 1, while the vector starts at 0.
    for (size_t i = 0; i < statement.params.size(); ++i)
        q.SetParam(static_cast<int>(i + 1), statement.params[i]);
}

struct tdonestep {
    // Points into the caller's step vector, so the record is valid only while that vector stays
    // unchanged.
    const tsqlstep* step;
    std::vector<std::string> columns;        // DELETE steps: the columns of the rows removed
    std::vector<std::vector<DbfValue>> rows; // and their values
};

Status Undo(const std::string& folder, const tdonestep& done) {
    const tsqlstep& s = *done.step;
    if (!s.deleteFrom) {
        if (s.undo.sql.empty()) return Status();
        Result<int64_t> r = ExecStatement(folder, s.undo);
        return r.ok() ? Status() : r.status();
    }
    std::string cols, marks;
    for (const std::string& c : done.columns) {
        cols += (cols.empty() ? "" : ",") + c;
        marks += marks.empty() ? "?" : ",?";
    }
    // One INSERT runs per saved row, with the same column list and marks: columns A and B give
    // "A,B" and "?,?". No saved rows means no statement, and the first failing insert ends the
    // undo of this step.
    for (const auto& row : done.rows) {
        std::vector<DbfValue> params;
        for (const DbfValue& v : row)
            params.push_back(v);
        Result<int64_t> r = ExecStatement(
            folder, {"INSERT INTO " + TableRef(s.table) + " (" + cols + ") VALUES (" + marks + ")", params});
        if (!r.ok()) return r.status();
    }
    return Status();
}

} // namespace

Result<int64_t> ExecStatement(const std::string& folder, const tsqlstatement& statement) {
    tquery q("qForest");
    q.SetDatabaseName(folder);
    Bind(q, statement);
    return q.ExecSQL();
}

Result<std::vector<std::vector<DbfValue>>> SelectRows(const std::string& folder, const tsqlstatement& statement) {
    tquery q("qForest");
    q.SetDatabaseName(folder);
    Bind(q, statement);
    Status st = q.Open();
    if (!st.ok()) return st;
    std::vector<std::vector<DbfValue>> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<DbfValue> row;
        // Calculated and lookup fields are left out, so a value's index counts only the remaining
        // columns, not the query's field numbers.
        for (int i = 0; i < q.FieldCount(); ++i)
            if (!q.Field(i).Calculated() && !q.Field(i).IsLookup()) row.push_back(q.Field(i).Value());
        rows.push_back(std::move(row));
    }
    q.Close();
    return rows;
}

Status RunSequence(const std::string& folder, const std::vector<tsqlstep>& steps, tsequenceundo undo) {
    const bool undoHere = undo == tsequenceundo::statements;
    std::vector<tdonestep> done;
    for (const tsqlstep& s : steps) {
        tdonestep d{&s, {}, {}};
        Status failure;
        // The rows must be read before the DELETE runs, since afterwards there is nothing to copy.
        // If this read fails, the DELETE is not run. When the command keeps the tables, the read
        // is skipped.
        if (s.deleteFrom && undoHere) {
            tquery q("qForest");
            q.SetDatabaseName(folder);
            Bind(q, {"SELECT * FROM " + TableRef(s.table) + " WHERE " + s.where, s.whereParams});
            failure = q.Open();
            if (failure.ok()) {
                for (int i = 0; i < q.FieldCount(); ++i)
                    d.columns.push_back(q.Field(i).FieldName());
                for (q.First(); !q.Eof(); q.Next()) {
                    std::vector<DbfValue> row;
                    for (int i = 0; i < q.FieldCount(); ++i)
                        row.push_back(q.Field(i).Value());
                    d.rows.push_back(std::move(row));
                }
                q.Close();
            }
        }
        if (failure.ok()) {
            Result<int64_t> r = ExecStatement(
                folder, s.deleteFrom
                            ? tsqlstatement{"DELETE FROM " + TableRef(s.table) + " WHERE " + s.where, s.whereParams}
                            : s.run);
            if (!r.ok()) failure = r.status();
        }
        if (failure.ok()) {
            // Only completed steps are recorded, so the failing step is not passed to Undo.
            done.push_back(std::move(d));
            continue;
        }
        std::string message = W1251("Грешка при запис в таблица ") + s.table + ": " + failure.message();
        if (undoHere)
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                Status u = Undo(folder, *it);
                // A failed undo is added to the message and the loop goes on, so the earlier steps
                // are still taken back.
                if (!u.ok())
                    message +=
                        W1251("\nПромяната в таблица ") + it->step->table + W1251(" не е върната: ") + u.message();
            }
        // Code 0 is replaced by 1, so the returned status carries a nonzero code.
        return Status(failure.code() ? failure.code() : 1, message);
    }
    return Status();
}

} // namespace qm
