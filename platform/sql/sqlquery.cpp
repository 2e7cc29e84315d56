#include "platform/sql/sqlquery.h"

#include "platform/sql/sqlsession.h"

#include <stdexcept>

namespace qm {

// Interim: the statements are not run yet; every Prepare reports that.
struct SqlQuery::Impl {
    std::string sql;
    std::filesystem::path folder;
    std::vector<SqlColumn> columns;
    std::string error;
};

struct SqlSession::Impl {};

SqlSession::SqlSession() : impl_(std::make_unique<Impl>()) {}
SqlSession::~SqlSession() = default;

SqlSession& DefaultSqlSession() {
    static SqlSession session;
    return session;
}

SqlQuery::SqlQuery() = default;
SqlQuery::~SqlQuery() = default;
SqlQuery::SqlQuery(SqlQuery&&) noexcept = default;
SqlQuery& SqlQuery::operator=(SqlQuery&&) noexcept = default;

DbfResult<SqlQuery> SqlQuery::Prepare(const std::filesystem::path& folder, std::string_view sql) {
    return Prepare(DefaultSqlSession(), folder, sql);
}

DbfResult<SqlQuery> SqlQuery::Prepare(SqlSession&, const std::filesystem::path&, std::string_view) {
    return DbfError(kSqlErrEngine, "SQL все още не се изпълнява");
}

static const std::string kEmpty;
static const std::filesystem::path kNoFolder;

bool SqlQuery::Prepared() const { return impl_ != nullptr; }
SqlStatementKind SqlQuery::Kind() const { return SqlStatementKind::Select; }
const std::string& SqlQuery::Sql() const { return impl_ ? impl_->sql : kEmpty; }
const std::filesystem::path& SqlQuery::Folder() const { return impl_ ? impl_->folder : kNoFolder; }
int SqlQuery::ParamCount() const { return 0; }
int SqlQuery::ParamIndex(std::string_view) const { return 0; }
DbfStatus SqlQuery::Bind(int, const DbfValue&) { return DbfError(kSqlErrParam, "Няма такъв параметър"); }
DbfStatus SqlQuery::Bind(std::string_view, const DbfValue&) { return DbfError(kSqlErrParam, "Няма такъв параметър"); }
void SqlQuery::ClearBindings() {}
DbfResult<bool> SqlQuery::Next() { return false; }
DbfResult<int64_t> SqlQuery::Execute() { return int64_t{0}; }
void SqlQuery::Reset() {}
bool SqlQuery::HasRow() const { return false; }
int64_t SqlQuery::RowsAffected() const { return 0; }
const std::string& SqlQuery::LastError() const { return impl_ ? impl_->error : kEmpty; }
int SqlQuery::ColumnCount() const { return 0; }
const std::vector<SqlColumn>& SqlQuery::Columns() const {
    static const std::vector<SqlColumn> none;
    return impl_ ? impl_->columns : none;
}
const SqlColumn& SqlQuery::Column(int index) const { return Columns().at(static_cast<size_t>(index)); }
int SqlQuery::ColumnIndex(std::string_view) const { return -1; }
DbfValue SqlQuery::Value(int index) const {
    (void)Column(index);
    return {};
}
DbfValue SqlQuery::Value(std::string_view name) const { throw std::out_of_range(std::string(name)); }
bool SqlQuery::IsNull(int) const { return true; }
std::string SqlQuery::Text(int) const { return {}; }
double SqlQuery::Number(int) const { return 0; }

DbfResult<int64_t> SqlExecute(const std::filesystem::path& folder, std::string_view sql) {
    DbfResult<SqlQuery> q = SqlQuery::Prepare(folder, sql);
    if (!q.ok()) return q.status();
    return q.value().Execute();
}

DbfResult<DbfValue> SqlScalar(const std::filesystem::path& folder, std::string_view sql) {
    DbfResult<SqlQuery> q = SqlQuery::Prepare(folder, sql);
    if (!q.ok()) return q.status();
    DbfResult<bool> row = q.value().Next();
    if (!row.ok()) return row.status();
    if (!row.value()) return DbfValue{};
    return q.value().Value(0);
}

std::string SqlQuote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::string SqlQuoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

} // namespace qm
