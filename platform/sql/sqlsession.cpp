/*
 * Opens an in-memory SQLite connection, teaches it the dialect and shows dBASE files to it as
 * virtual tables. BindTable does the main work: it opens a file, reuses the virtual table already
 * made for that path while the file's layout still matches, and otherwise makes a new one under a
 * fresh number. During that CREATE VIRTUAL TABLE the new target can be looked up through
 * TargetFor. Tables that were replaced wait in a list until SQLite lets them be dropped.
 */
#include "platform/sql/sqlsession.h"

#include "core/codepage.h"
#include "platform/sql/sqlfunctions.h"
#include "platform/sql/sqlquery.h"
#include "platform/sql/sqlsessionimpl.h"

#include <sqlite3.h>

namespace fs = std::filesystem;

namespace qm {

namespace {

sql::ColumnType TypeOf(const DbfField& f) {
    switch (f.kind) {
    case DbfKind::Character:
        return {'C', f.width, 0};
    case DbfKind::Numeric:
        return {'N', f.width, f.decimals};
    case DbfKind::Date:
        return {'D', 8, 0};
    case DbfKind::Logical:
        return {'L', 1, 0};
    default:
        // Every field gets a column, whatever its kind, so the column list stays parallel to the
        // file's fields.
        return {'C', 10, 0};
    }
}

} // namespace

SqlSession::Impl::Impl() {
    // Main thread only: the connection needs no locking of its own.
    int rc =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // "..." is always a name in the SQL we generate; never let SQLite read it as text.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        rc = sql::RegisterDialectFunctions(db);
    }
    // The module keeps working with this object as its host, so an Impl must stay at one address;
    // SqlSession holds it by pointer.
    if (rc == SQLITE_OK) rc = sql::RegisterDbfModule(db, this);
    if (rc != SQLITE_OK) openError = Status(kSqlErrEngine, W1251("SQL не може да се стартира: ") + sqlite3_errstr(rc));
}

SqlSession::Impl::~Impl() {
    // Unlike sqlite3_close, this accepts a connection that still has unfinished statements, and a
    // null handle does no harm.
    sqlite3_close_v2(db);
}

// Finds a target only while BindTable is running its CREATE statement; for any other id the answer
// is null.
std::shared_ptr<sql::DbfVtabTarget> SqlSession::Impl::TargetFor(int id) {
    auto it = creating.find(id);
    return it == creating.end() ? nullptr : it->second;
}

void SqlSession::Impl::DropStale() {
    for (auto it = stale.begin(); it != stale.end();) {
        const std::string sql = "DROP TABLE temp." + SqlQuoteName(*it);
        // The DROP fails while a statement still uses the table; its name then stays listed for
        // the next call.
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
            it = stale.erase(it);
        else
            ++it;
    }
}

Result<sql::TableBinding> SqlSession::Impl::BindTable(const fs::path& file) {
    Result<std::shared_ptr<DbfFile>> opened = DbfFile::Open(file);
    if (!opened.ok()) return opened.status();
    std::shared_ptr<DbfFile> dbf = opened.value();
    if (pins) pins->push_back(dbf);

    std::error_code ec;
    // Normalised, so "a.dbf" and "x/../a.dbf" in one folder share an entry.
    const std::string key = fs::absolute(file, ec).lexically_normal().string();
    if (keepOpen) held[key] = dbf;
    const std::string fingerprint = sql::DbfLayoutFingerprint(dbf->Layout());
    auto it = tables.find(key);
    if (it != tables.end() && it->second.target->fingerprint == fingerprint) {
        // The open may have given another object than last time, so the kept table is pointed at
        // the current one.
        it->second.target->file = dbf;
        return sql::TableBinding{it->second.sqliteName, it->second.columns};
    }
    if (it != tables.end()) {
        // The old table cannot simply be redefined, as a prepared statement may still read it; the
        // new one gets its own number.
        stale.push_back(it->second.sqliteName);
        tables.erase(it);
    }
    DropStale();

    Entry entry;
    entry.target = std::make_shared<sql::DbfVtabTarget>();
    entry.target->path = file;
    entry.target->fingerprint = fingerprint;
    entry.target->file = dbf;
    const int id = ++counter;
    entry.sqliteName = "qm_t" + std::to_string(id);
    for (const DbfField& f : dbf->Layout().fields)
        entry.columns.push_back({f.name, TypeOf(f)});

    // SQL text cannot carry a pointer, so the target is parked under its number and only the
    // number is written into the statement.
    creating[id] = entry.target;
    const std::string sql =
        "CREATE VIRTUAL TABLE temp." + SqlQuoteName(entry.sqliteName) + " USING qmdbf(" + std::to_string(id) + ")";
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    creating.erase(id);
    if (rc != SQLITE_OK) {
        Status st = DbfError(kSqlErrEngine, "Таблица " + dbf->Label() + ": " + (err ? err : sqlite3_errstr(rc)));
        sqlite3_free(err);
        return st;
    }
    // Copied before the entry is moved into the map.
    sql::TableBinding binding{entry.sqliteName, entry.columns};
    tables[key] = std::move(entry);
    return binding;
}

SqlSession::SqlSession() : impl_(std::make_unique<Impl>()) {}

SqlSession::~SqlSession() = default;

void SqlSession::SetProgressHook(std::function<bool()> hook, int steps) {
    Impl& i = *impl_;
    i.progress = std::move(hook);
    if (!i.db) return;
    if (!i.progress) {
        sqlite3_progress_handler(i.db, 0, nullptr, nullptr);
        return;
    }
    // SQLite keeps the raw pointer to Impl, and a non-zero return from the callback interrupts the
    // running statement.
    sqlite3_progress_handler(
        i.db, steps > 0 ? steps : 1000,
        [](void* data) -> int {
            const auto* impl = static_cast<const Impl*>(data);
            return impl->progress && impl->progress() ? 1 : 0;
        },
        &i);
}

void SqlSession::KeepTablesOpen() {
    impl_->keepOpen = true;
}

SqlSession& DefaultSqlSession() {
    // Never destroyed: queries held by long-lived objects may end after main returns.
    static SqlSession* session = new SqlSession();
    return *session;
}

} // namespace qm
