// Statements of the inventory forms on a project's tables, run as local SQL in the project
// folder with every typed value bound. The local SQL has no transactions, so a sequence of
// statements that changes several tables keeps what each step did and, when a later step
// fails, undoes the done steps in reverse order: an UPDATE by its reverse UPDATE, a DELETE
// by inserting the rows it removed (read before it ran). A sequence whose tables a command
// keeps (db/projects/tablesbefore.h) undoes nothing itself: the command puts the tables
// back from their copies, byte for byte, where rows inserted again would stand at new
// places behind the dead records of the delete.
//
// Folders are file-system paths with a trailing '/'; texts are Windows-1251. Main thread
// only.
#pragma once

#include "platform/dataset/writablecheck.h"
#include "platform/dbase/dbfvalue.h"

#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A table of the project as a statement names it: "'" + file name + "'".
std::string TableRef(std::string_view fileName);

struct tsqlstatement {
    std::string sql; // parameters "?" in order
    std::vector<DbfValue> params;
};

// One step of a sequence. table: the file name the step changes (named in messages).
// A DELETE step (deleteFrom set) removes the rows of table matching where/whereParams and
// is undone by re-inserting them; any other step runs run and is undone by undo (an empty
// undo text: nothing to undo).
struct tsqlstep {
    std::string table;
    tsqlstatement run;
    tsqlstatement undo;
    bool deleteFrom = false;
    std::string where; // for DELETE steps: the condition after WHERE
    std::vector<DbfValue> whereParams;
};

// Runs one statement; the rows it changed.
Result<int64_t> ExecStatement(const std::string& folder, const tsqlstatement& statement);
// The rows of a SELECT, each as its column values.
Result<std::vector<std::vector<DbfValue>>> SelectRows(const std::string& folder, const tsqlstatement& statement);

// Who takes back the done steps of a sequence that fails.
enum class tsequenceundo : uint8_t {
    statements, // the sequence, each step by its undo
    keptTables, // the command that keeps the tables, from their copies
};

// Runs the steps in order. On a failure the result names the table: "Грешка при запис в
// таблица " + table + ": " + message; with tsequenceundo::statements the done steps are
// undone in reverse order first (and the message says what could not be undone).
Status RunSequence(const std::string& folder, const std::vector<tsqlstep>& steps,
                   tsequenceundo undo = tsequenceundo::statements);

} // namespace qm
