// A second program on one project, for the tests of two programs at once (never run by
// ctest on its own):
//   dbf_peer hold <folder>         takes the folder's lock, prints "held", waits for a line
//   dbf_peer edit <table> <n>      adds 1 to column N of the first row n times through a table
//                                  handle (an edit refused because the row changed meanwhile
//                                  is made again); prints the edits written
//   dbf_peer append <table> <n>    appends n rows; prints the rows written
//   dbf_peer sql <table> <n>       runs UPDATE <table> SET N = N + 1 n times (a statement
//                                  refused is run again); prints the statements that ran
// The test reads the table afterwards: every change a peer reported written must be there.
#include "platform/dbase/dbffolderlock.h"
#include "platform/dbase/dbftable.h"
#include "platform/sql/sqlquery.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using namespace qm;

int Tries = 0; // refusals tried again, for the test's curiosity only

bool EditOnce(const std::string& table) {
    DbfTable t;
    if (!t.Open(table).ok()) return false;
    t.First();
    if (!t.HasRecord() || !t.Edit().ok()) return false;
    const int n = t.FieldIndex("N");
    if (!t.SetValue(n, t.GetNumber(n).value + 1).ok()) return false;
    return t.Post().ok();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string what = argv[1], path = argv[2];
    const int n = argc > 3 ? std::atoi(argv[3]) : 0;
    if (what == "hold") {
        const Result<std::shared_ptr<DbfFolderLock>> held = DbfFolderLock::Take(path);
        std::cout << (held.ok() ? "held" : "refused") << std::endl;
        std::string line;
        std::getline(std::cin, line);
        return 0;
    }
    int written = 0;
    for (int i = 0; i < n; ++i) {
        if (what == "edit") {
            for (int attempt = 0; attempt < 1000; ++attempt, ++Tries)
                if (EditOnce(path)) {
                    ++written;
                    break;
                }
        } else if (what == "append") {
            DbfTable t;
            if (t.Open(path).ok() && t.Append().ok() && t.SetValue(t.FieldIndex("N"), double(i)).ok() && t.Post().ok())
                ++written;
        } else if (what == "sql") {
            const std::filesystem::path file(path);
            for (int attempt = 0; attempt < 1000; ++attempt, ++Tries)
                if (SqlExecute(file.parent_path(), "UPDATE '" + file.filename().string() + "' SET N = N + 1").ok()) {
                    ++written;
                    break;
                }
        }
    }
    std::cout << written << std::endl;
    std::cerr << "tried again: " << Tries << std::endl;
    return 0;
}
