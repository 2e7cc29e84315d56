/*
 * Runs one dialect statement against DBF tables through SQLite. Prepare() parses the text,
 * translates it and compiles the result, while CREATE TABLE gets no SQLite statement and writes
 * its file directly. Next() advances a run and Execute() drains one; the flags running, hasRow and
 * done record where the run stands, and Reset() clears them for another. Value() turns the current
 * row's column into a typed value, and Text(), Number() and IsNull() build on it. Queries of one
 * session share its lastError and written fields, so these are cleared before each step and read
 * right after a failure.
 */
#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "platform/dbase/dbfops.h"
#include "platform/sql/sqlfunctions.h"
#include "platform/sql/sqllexer.h"
#include "platform/sql/sqlparser.h"
#include "platform/sql/sqlsessionimpl.h"

#include <sqlite3.h>

#include <cmath>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qm {

struct SqlQuery::Impl {
    // Not owned: the session must outlive the query, since stepping and error reports go through
    // its database handle.
    SqlSession::Impl* session = nullptr;
    std::string sql;
    fs::path folder;
    sql::Translation tr;
    // Stays null for CREATE TABLE, so code that touches it checks for null or runs only for the
    // other kinds.
    sqlite3_stmt* stmt = nullptr;
    // The table files the statement reads or writes, held open while the query lives.
    std::vector<std::shared_ptr<DbfFile>> pins;
    bool running = false; // stepped since the last reset
    bool hasRow = false;
    bool done = false;
    // Reset() leaves this alone, so RowsAffected() still answers for the previous run until
    // another one ends.
    int64_t changes = 0;
    std::string error;

    // The destructor body runs before the members are destroyed, so the statement is finalized
    // while the pinned table files are still held.
    ~Impl() {
        if (stmt) sqlite3_finalize(stmt);
    }

    // Keeps the message for LastError() and hands the same status back. Errors returned without
    // passing through here, such as an unknown parameter index, leave LastError() unchanged.
    Status Failed(Status st) {
        error = st.message();
        hasRow = false;
        return st;
    }

    // The failure of a step: the engine's own when the table module reported one, else
    // SQLite's message.
    Status StepError(int rc) {
        const char* msg = sqlite3_errmsg(session->db);
        // Copied before the reset, because a later SQLite call may overwrite the buffer behind the
        // message.
        std::string text = msg ? msg : sqlite3_errstr(rc);
        sqlite3_reset(stmt);
        running = false;
        // The rows written before the failure stay written; the count says how many.
        if (tr.kind != sql::Statement::Kind::Select) changes = session->written;
        Status engine = session->lastError;
        // Taken over and cleared, so that this failure is not reported again for another query of
        // the session.
        session->lastError = {};
        if (!engine.ok()) return Failed(engine);
        return Failed(Status(kSqlErrEngine, W1251("Грешка в SQL: ") + text));
    }

    // A new run reads the tables as they are now, also after another program wrote them.
    Status StartRun() {
        // When a refresh fails, running is still false, so the following Next() goes through all
        // the files again.
        for (const auto& f : pins) {
            Status st = f->RefreshIfChanged();
            if (!st.ok()) return Failed(st);
        }
        running = true;
        done = false;
        return {};
    }

    Status CreateTable() {
        Status st = DbfCreateTable(tr.createPath, tr.createFields, kDbfBulgarianDriver);
        if (!st.ok()) return Failed(st);
        return {};
    }
};

namespace {

// The accessors return references, so an unprepared query needs lasting empty objects to refer to.
const std::string kEmpty;
const fs::path kNoFolder;
const std::vector<SqlColumn> kNoColumns;

SqlStatementKind KindOf(sql::Statement::Kind k) {
    switch (k) {
    case sql::Statement::Kind::Select:
        return SqlStatementKind::Select;
    case sql::Statement::Kind::Insert:
        return SqlStatementKind::Insert;
    case sql::Statement::Kind::Update:
        return SqlStatementKind::Update;
    case sql::Statement::Kind::Delete:
        return SqlStatementKind::Delete;
    case sql::Statement::Kind::CreateTable:
        return SqlStatementKind::CreateTable;
    }
    return SqlStatementKind::Select;
}

// A value bound as the virtual tables compare it.
int BindValue(sqlite3_stmt* stmt, int index, const DbfValue& value) {
    if (const auto* s = std::get_if<std::string>(&value))
        return sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    if (const auto* d = std::get_if<double>(&value)) {
        // Whole numbers are bound as integers: 5.0 becomes 5, while 2.5 stays a double. The limit
        // of 9.0e15 lies below 2^53 (about 9.007e15), where a double still holds each integer
        // exactly, and the finite test keeps NaN and infinity out of the cast.
        if (std::isfinite(*d) && *d == std::trunc(*d) && std::fabs(*d) < 9.0e15)
            return sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(*d));
        return sqlite3_bind_double(stmt, index, *d);
    }
    if (const auto* dt = std::get_if<DbfDate>(&value)) {
        char text[16];
        // Eight digits with leading zeros, so 5 March 2024 becomes 20240305 and text order equals
        // date order. The buffer is local, hence SQLITE_TRANSIENT, which makes SQLite take its own
        // copy.
        std::snprintf(text, sizeof text, "%04d%02d%02d", dt->year, dt->month, dt->day);
        return sqlite3_bind_text(stmt, index, text, -1, SQLITE_TRANSIENT);
    }
    if (const auto* b = std::get_if<bool>(&value)) return sqlite3_bind_int(stmt, index, *b ? 1 : 0);
    return sqlite3_bind_null(stmt, index);
}

// The column's text as SQLite holds it, valid until the statement moves on.
std::string_view ColumnText(sqlite3_stmt* stmt, int i) {
    // A text's bytes as they are: sqlite3_column_text would first copy a text the tables
    // hand over in place into storage of its own to end it with a zero, once for every value.
    const void* t =
        sqlite3_column_type(stmt, i) == SQLITE_TEXT ? sqlite3_column_blob(stmt, i) : sqlite3_column_text(stmt, i);
    // SQLite also returns a null pointer for the blob of a zero-length text, so an empty text ends
    // here as an empty view.
    if (!t) return {};
    return {reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt, i))};
}

} // namespace

// A moved-from query has no Impl and then answers like one that was never prepared.
SqlQuery::SqlQuery() = default;
SqlQuery::~SqlQuery() = default;
SqlQuery::SqlQuery(SqlQuery&&) noexcept = default;
SqlQuery& SqlQuery::operator=(SqlQuery&&) noexcept = default;

Result<SqlQuery> SqlQuery::Prepare(const fs::path& folder, std::string_view sql) {
    return Prepare(DefaultSqlSession(), folder, sql);
}

// Each stage returns its own failure, and the half-built Impl is dropped with it. A session that
// did not open refuses every statement with its stored openError.
Result<SqlQuery> SqlQuery::Prepare(SqlSession& session, const fs::path& folder, std::string_view text) {
    SqlSession::Impl& s = session.impl();
    if (!s.openError.ok()) return s.openError;
    auto impl = std::make_unique<Impl>();
    impl->session = &s;
    impl->sql = std::string(text);
    impl->folder = folder;

    Result<sql::Statement> parsed = sql::ParseStatement(text);
    if (!parsed.ok()) return parsed.status();
    // The session points at this query's list only while the translation runs. It is cleared
    // before the result is examined, so the early return below cannot leave it pointing into a
    // destroyed Impl.
    s.pins = &impl->pins;
    Result<sql::Translation> tr = sql::Translate(parsed.value(), folder, s);
    s.pins = nullptr;
    if (!tr.ok()) return tr.status();
    impl->tr = std::move(tr.value());

    if (impl->tr.kind != sql::Statement::Kind::CreateTable) {
        const int rc =
            sqlite3_prepare_v2(s.db, impl->tr.sql.c_str(), static_cast<int>(impl->tr.sql.size()), &impl->stmt, nullptr);
        if (rc != SQLITE_OK) {
            const char* msg = sqlite3_errmsg(s.db);
            return Status(kSqlErrEngine, W1251("Грешка в SQL: ") + (msg ? msg : sqlite3_errstr(rc)));
        }
    }
    SqlQuery q;
    q.impl_ = std::move(impl);
    return q;
}

bool SqlQuery::Prepared() const {
    return impl_ != nullptr;
}

SqlStatementKind SqlQuery::Kind() const {
    return impl_ ? KindOf(impl_->tr.kind) : SqlStatementKind::Select;
}

const std::string& SqlQuery::Sql() const {
    return impl_ ? impl_->sql : kEmpty;
}

const fs::path& SqlQuery::Folder() const {
    return impl_ ? impl_->folder : kNoFolder;
}

int SqlQuery::ParamCount() const {
    return impl_ ? static_cast<int>(impl_->tr.paramNames.size()) : 0;
}

// Positions count from 1 as in SQLite, and 0 means not found. The leading colon is optional, so
// ":id" and "id" find the same parameter; parameters with an empty name can be reached by index
// only.
int SqlQuery::ParamIndex(std::string_view name) const {
    if (!impl_) return 0;
    if (!name.empty() && name.front() == ':') name.remove_prefix(1);
    const auto& names = impl_->tr.paramNames;
    for (size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty() && sql::SameName(names[i], name)) return static_cast<int>(i) + 1;
    return 0;
}

Status SqlQuery::Bind(int index, const DbfValue& value) {
    if (!impl_ || !impl_->stmt || index < 1 || index > ParamCount())
        return DbfError(kSqlErrParam, "Заявката няма параметър " + std::to_string(index));
    // SQLite refuses to bind while a statement is in the middle of a run, so binding abandons the
    // current row and the next Next() starts over. Values bound to other parameters survive the
    // reset.
    Reset();
    if (BindValue(impl_->stmt, index, value) != SQLITE_OK)
        return impl_->Failed(DbfError(kSqlErrParam, "Параметър " + std::to_string(index) + " не може да се зададе"));
    impl_->error.clear();
    return {};
}

Status SqlQuery::Bind(std::string_view name, const DbfValue& value) {
    const int index = ParamIndex(name);
    if (index == 0) return DbfError(kSqlErrParam, "Заявката няма параметър " + Win1251ToUtf8(name));
    return Bind(index, value);
}

void SqlQuery::ClearBindings() {
    if (!impl_ || !impl_->stmt) return;
    Reset();
    sqlite3_clear_bindings(impl_->stmt);
}

Result<bool> SqlQuery::Next() {
    if (!impl_) return DbfError(kDbfErrState, "Заявката не е подготвена");
    Impl& q = *impl_;
    q.error.clear();
    // Without this check another step after the end would make SQLite start the statement again,
    // and an INSERT would add its rows twice. Only Reset(), directly or through Bind(),
    // ClearBindings() or Execute(), allows a new run.
    if (q.done) {
        q.hasRow = false;
        return false;
    }
    if (!q.running) {
        Status st = q.StartRun();
        if (!st.ok()) return st;
    }
    if (q.tr.kind == sql::Statement::Kind::CreateTable) {
        q.done = true;
        Status st = q.CreateTable();
        if (!st.ok()) return st;
        q.changes = 0;
        return false;
    }
    // Both belong to the session and may hold what another query left, so StepError() must find
    // only what this step put there.
    q.session->lastError = {};
    q.session->written = 0;
    const int rc = sqlite3_step(q.stmt);
    if (rc == SQLITE_ROW) {
        q.hasRow = true;
        return true;
    }
    q.hasRow = false;
    if (rc != SQLITE_DONE) return q.StepError(rc);
    q.done = true;
    q.changes = q.tr.kind == sql::Statement::Kind::Select ? 0 : sqlite3_changes64(q.session->db);
    return false;
}

Result<int64_t> SqlQuery::Execute() {
    if (!impl_) return DbfError(kDbfErrState, "Заявката не е подготвена");
    // Starts from the beginning even when some rows were already read. Afterwards the query stays
    // at its end, with its bindings kept.
    Reset();
    int64_t rows = 0;
    for (;;) {
        Result<bool> r = Next();
        if (!r.ok()) return r.status();
        if (!r.value()) break;
        ++rows;
    }
    const bool select = impl_->tr.kind == sql::Statement::Kind::Select;
    // A SELECT returns the number of rows it produced, the other kinds the number they changed;
    // CREATE TABLE gives 0.
    return select ? rows : impl_->changes;
}

void SqlQuery::Reset() {
    if (!impl_) return;
    if (impl_->stmt) sqlite3_reset(impl_->stmt);
    impl_->running = false;
    impl_->done = false;
    impl_->hasRow = false;
}

bool SqlQuery::HasRow() const {
    return impl_ && impl_->hasRow;
}

int64_t SqlQuery::RowsAffected() const {
    return impl_ ? impl_->changes : 0;
}

const std::string& SqlQuery::LastError() const {
    return impl_ ? impl_->error : kEmpty;
}

int SqlQuery::ColumnCount() const {
    return static_cast<int>(Columns().size());
}

const std::vector<SqlColumn>& SqlQuery::Columns() const {
    return impl_ ? impl_->tr.columns : kNoColumns;
}

const SqlColumn& SqlQuery::Column(int index) const {
    const auto& cols = Columns();
    if (index < 0 || index >= static_cast<int>(cols.size()))
        throw std::out_of_range("SqlQuery: no column " + std::to_string(index));
    return cols[static_cast<size_t>(index)];
}

// Returns the first match when several columns share a name, and -1 when none has it.
int SqlQuery::ColumnIndex(std::string_view name) const {
    const auto& cols = Columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (sql::SameName(cols[i].name, name)) return static_cast<int>(i);
    return -1;
}

DbfValue SqlQuery::Value(int index) const {
    // Throws for an unprepared query too, since its column list is empty; past this line impl_ is
    // set.
    const SqlColumn& col = Column(index);
    if (!impl_->hasRow) return {};
    sqlite3_stmt* stmt = impl_->stmt;
    // Read before any text is fetched, because fetching text may convert the value and SQLite
    // leaves the type undefined after that.
    const int type = sqlite3_column_type(stmt, index);
    if (type == SQLITE_NULL) return {};
    switch (col.type) {
    case 'D': {
        const std::string_view text = ColumnText(stmt, index);
        const int serial =
            sql::DateTextSerial(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        // Splits the serial into its parts: 20240305 gives 2024, then 202403 % 100 = 3, then 5.
        // Text that yields no valid date is returned as it stands, so a date column can also give
        // a string.
        DbfDate d{serial / 10000, serial / 100 % 100, serial % 100};
        if (serial > 0 && IsValidDbfDate(d)) return d;
        return std::string(text);
    }
    case 'L':
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_column_double(stmt, index) != 0;
        if (std::optional<bool> b = DecodeDbfLogical(ColumnText(stmt, index))) return *b;
        // Text that does not decode as a logical value counts as null, and IsNull() reports it so.
        return {};
    default:
        break;
    }
    // Integers also come back as double, so callers meet a single numeric type.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_column_double(stmt, index);
    const std::string_view text = ColumnText(stmt, index);
    if (col.type == 'N') {
        const DbfNumber n = DecodeDbfNumber(text);
        if (n.state == DbfRead::Ok) return n.value;
    }
    return std::string(text);
}

DbfValue SqlQuery::Value(std::string_view name) const {
    const int index = ColumnIndex(name);
    if (index < 0) throw std::out_of_range("SqlQuery: no column " + std::string(name));
    return Value(index);
}

// Goes through Value(), so it is also true when there is no current row.
bool SqlQuery::IsNull(int index) const {
    return std::holds_alternative<std::monostate>(Value(index));
}

std::string SqlQuery::Text(int index) const {
    const DbfValue v = Value(index);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<double>(&v)) return DbfNumberText(*d);
    if (const auto* dt = std::get_if<DbfDate>(&v)) return DbfDateText(*dt);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "T" : "F";
    return {};
}

double SqlQuery::Number(int index) const {
    const DbfValue v = Value(index);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* s = std::get_if<std::string>(&v)) {
        const DbfNumber n = DecodeDbfNumber(*s);
        // Text that does not read as a number gives 0, the same as null, so callers who must tell
        // them apart need Value().
        return n.state == DbfRead::Ok ? n.value : 0;
    }
    if (const auto* dt = std::get_if<DbfDate>(&v)) return dt->Serial();
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return 0;
}

Result<int64_t> SqlExecute(const fs::path& folder, std::string_view sql) {
    Result<SqlQuery> q = SqlQuery::Prepare(folder, sql);
    if (!q.ok()) return q.status();
    return q.value().Execute();
}

Result<DbfValue> SqlScalar(const fs::path& folder, std::string_view sql) {
    Result<SqlQuery> q = SqlQuery::Prepare(folder, sql);
    if (!q.ok()) return q.status();
    Result<bool> row = q.value().Next();
    if (!row.ok()) return row.status();
    // Only the first row is fetched. No row at all gives null, as does a statement that returns
    // none, though it has been carried out by then.
    if (!row.value() || q.value().ColumnCount() == 0) return DbfValue{};
    // The value holds its own copy of any text, so it outlasts the query destroyed on return.
    return q.value().Value(0);
}

// The text between two quote characters, each quote inside doubled.
static std::string Enclosed(std::string_view text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        // Doubling keeps an inner quote from ending the text: with a single quote, O'Brien becomes
        // 'O''Brien'.
        if (c == quote) out += quote;
    }
    return out + quote;
}

std::string SqlQuote(std::string_view text) {
    return Enclosed(text, '\'');
}

// The parser takes the result as a name only where a table, a qualified column or an alias stands;
// elsewhere it reads it as a string literal.
std::string SqlQuoteName(std::string_view name) {
    return Enclosed(name, '"');
}

} // namespace qm
