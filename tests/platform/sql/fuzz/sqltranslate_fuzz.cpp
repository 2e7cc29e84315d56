/*
 * Prepares any bytes as a statement, reads the rows of those that return some, and aborts the
 * process when a rule is broken, so that the caller sees a crash and not a return value. The
 * folder and the session are function-local statics: both are made at first use and shared by the
 * inputs that follow.
 */
#include "tests/platform/sql/fuzz/sqltranslate_fuzz.h"

#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"
#include "platform/sql/sqlquery.h"
#include "platform/sql/sqlsession.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>
#include <unistd.h>

namespace qm::test {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "SQL translator: %s: %s\n", what, detail.c_str());
    std::abort();
}

void MakeTable(const fs::path& path, const std::vector<DbfFieldDef>& fields,
               const std::vector<std::vector<DbfValue>>& rows) {
    DbfTable table;
    // A path can be the detail because std::filesystem::path converts to its native string, which
    // is std::string on POSIX.
    if (!DbfCreateTable(path, fields, kDbfBulgarianDriver).ok() || !table.Open(path).ok()) Broken("no table", path);
    for (const std::vector<DbfValue>& row : rows) {
        if (!table.Append().ok()) Broken("no row", path);
        for (size_t i = 0; i < row.size(); ++i)
            if (!table.SetValue(static_cast<int>(i), row[i]).ok()) Broken("no value", path);
        if (!table.Post().ok()) Broken("no row", path);
    }
}

// The folder with its tables, removed when the process ends.
struct tfolder {
    // The process id keeps fuzzers running side by side out of each other's folder. An id can come
    // round again, so the constructor first clears what an earlier process may have left.
    fs::path path = fs::temp_directory_path() / ("qm-sqlfuzz-" + std::to_string(::getpid()));
    tfolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
        fs::create_directories(path);
        // Texts are Windows-1251: "а", "б", "Бор", "Смърч".
        MakeTable(path / "t.dbf",
                  {{"OTDEL", 'C', 5, 0},
                   {"POD", 'C', 8, 0},
                   {"P", 'N', 2, 0},
                   {"XA", 'N', 6, 1},
                   {"DATEIN", 'D', 0, 0},
                   {"VAVOD", 'L', 0, 0}},
                  {{std::string("   12"), std::string("       \xE0"), 1.0, 10.5, DbfDate{2008, 1, 5}, true},
                   {std::string("    7"), std::string("       \xE1"), 4.0, 2.0, std::monostate{}, false},
                   {std::string("    7"), std::string("     1  "), std::monostate{}, std::monostate{}, std::monostate{},
                    std::monostate{}}});
        MakeTable(path / "u.dbf", {{"OTDEL", 'C', 5, 0}, {"NAME", 'C', 20, 0}},
                  {{std::string("   12"), std::string("\xC1\xEE\xF0")},
                   {std::string("    7"), std::string("\xD1\xEC\xFA\xF0\xF7")}});
        FILE* view = std::fopen((path / "v.sql").c_str(), "wb");
        if (!view) Broken("no view", path);
        // The view gives two rows: 10.5 for "   12", and 2 for "    7", where sum passes over the
        // row without XA.
        std::fputs("select otdel, sum(xa) total from 't.dbf' group by otdel", view);
        std::fclose(view);
    }
    ~tfolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

tfolder& Folder() {
    // The destructor runs at a normal exit only. std::abort skips it, so after Broken the tables
    // stay on disk.
    static tfolder folder;
    return folder;
}

// Messages of the SQL engine that mean the text it was given is no SQL at all.
bool Malformed(const std::string& message) {
    return message.find("syntax error") != std::string::npos ||
           message.find("unrecognized token") != std::string::npos ||
           message.find("incomplete input") != std::string::npos;
}

} // namespace

const std::filesystem::path& SqlFuzzFolder() {
    return Folder().path;
}

int FuzzSqlTranslator(const uint8_t* data, size_t size) {
    static SqlSession session;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Result<SqlQuery> prepared = SqlQuery::Prepare(session, Folder().path, text);
    if (!prepared.ok()) {
        const Status& status = prepared.status();
        if (status.message().empty()) Broken("a statement refused without a message", text);
        // Both conditions are needed: the translator may itself refuse bad text, and the engine
        // may refuse for other reasons.
        if (status.code() == kSqlErrEngine && Malformed(status.message())) Broken(status.message().c_str(), text);
        return 0;
    }
    SqlQuery& query = prepared.value();
    // Leaving here without running the statement keeps the tables the same for each input.
    if (!query.ReturnsRows()) return 0;
    std::set<std::string> names;
    for (const SqlColumn& column : query.Columns()) {
        std::string upper = column.name;
        // Only a to z are folded, so "xa" and "XA" count as one name, while Cyrillic bytes of
        // Windows-1251 are compared as they are.
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (!names.insert(upper).second) Broken("a column named twice", column.name + " in " + text);
    }
    // Joins multiply even three rows: t.dbf taken eleven times gives 3^11 = 177147 rows. The limit
    // keeps one input from holding up the run.
    for (int rows = 0; rows < 100000; ++rows) {
        const Result<bool> next = query.Next();
        if (!next.ok()) {
            if (next.status().message().empty()) Broken("a row refused without a message", text);
            break;
        }
        if (!next.value()) break;
        for (int i = 0; i < query.ColumnCount(); ++i)
            (void)query.Value(i);
    }
    return 0;
}

} // namespace qm::test
