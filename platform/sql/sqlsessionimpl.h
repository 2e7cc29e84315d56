// The insides of SqlSession, shared by the session and the query objects.
#pragma once

#include "platform/dbase/dbffile.h"
#include "platform/sql/dbfvtab.h"
#include "platform/sql/sqlsession.h"
#include "platform/sql/sqltranslate.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace qm {

struct SqlSession::Impl : sql::DbfModuleHost, sql::Catalog {
    Impl();
    ~Impl() override;

    // DbfModuleHost
    std::shared_ptr<sql::DbfVtabTarget> TargetFor(int id) override;
    void ReportError(const Status& status) override { lastError = status; }
    void RowWritten() override { ++written; }
    // Catalog: opens the file, adds it to pins, and finds or makes its virtual table.
    Result<sql::TableBinding> BindTable(const std::filesystem::path& file) override;

    // Drops virtual tables of files whose columns changed, when no statement uses them.
    void DropStale();

    sqlite3* db = nullptr;
    Status openError;
    // The progress hook of SetProgressHook.
    std::function<bool()> progress;
    // The engine's failure during the statement that runs now (see DbfModuleHost).
    Status lastError;
    // Rows the statement that runs now has written.
    int64_t written = 0;

    struct Entry {
        std::shared_ptr<sql::DbfVtabTarget> target;
        std::string sqliteName;
        std::vector<sql::SourceColumn> columns;
    };
    std::map<std::string, Entry> tables; // by the file's absolute path
    std::vector<std::string> stale;      // names of replaced virtual tables still to drop
    std::map<int, std::shared_ptr<sql::DbfVtabTarget>> creating;
    int counter = 0;

    // The files opened for the statement being prepared.
    std::vector<std::shared_ptr<DbfFile>>* pins = nullptr;
    // KeepTablesOpen: every file bound so far, by its absolute path; released after the
    // connection closes.
    bool keepOpen = false;
    std::map<std::string, std::shared_ptr<DbfFile>> held;
};

} // namespace qm
