/*
 * Runs an SQL statement and keeps its whole result in memory as the rows of a dataset. Opening and
 * refreshing both go through Run, which prepares the statement, binds the stored parameters and
 * reads to the last row before it replaces the kept columns and rows. A row id is the position in
 * that result, and a version counter tells the dataset when its visible rows are stale. ExecSQL
 * goes another way: it closes the dataset first and keeps only a row count.
 */
#include "platform/dataset/datasetquery.h"

#include "platform/sql/sqlquery.h"

#include "core/codepage.h"

#include <algorithm>

namespace qm {

namespace {

Status BindAll(SqlQuery& q, const std::vector<std::pair<int, DbfValue>>& numbered,
               const std::vector<std::pair<std::string, DbfValue>>& named) {
    for (const auto& [index, value] : numbered) {
        Status st = q.Bind(index, value);
        if (!st.ok()) return st;
    }
    for (const auto& [name, value] : named) {
        Status st = q.Bind(name, value);
        if (!st.ok()) return st;
    }
    return {};
}

// The field type a result column gets: the type its dBASE column would report.
TFieldType TypeOf(const SqlColumn& c) {
    DbfField f;
    f.name = c.name;
    f.type = c.type;
    // Negative sizes become 0 before the narrowing; -1 would otherwise wrap to a width of 65535.
    f.width = static_cast<uint16_t>(std::max(c.width, 0));
    f.decimals = static_cast<uint8_t>(std::max(c.decimals, 0));
    switch (c.type) {
    case 'N':
        f.kind = DbfKind::Numeric;
        break;
    case 'D':
        f.kind = DbfKind::Date;
        break;
    case 'L':
        f.kind = DbfKind::Logical;
        break;
    default:
        f.kind = DbfKind::Character;
        break;
    }
    return FieldTypeOf(f);
}

} // namespace

tquery::tquery(std::string name) : tdataset(std::move(name)) {}

tquery::~tquery() {
    // Closed here because virtual calls from the base destructor no longer reach this class's
    // DoClose.
    Close();
}

void tquery::SetSQL(std::string text) {
    // The same text again leaves an open query open, with its rows and cursor.
    if (text == sql_) return;
    Close();
    sql_ = std::move(text);
}

void tquery::SetParam(int index, DbfValue value) {
    for (auto& p : numbered_)
        if (p.first == index) {
            p.second = std::move(value);
            return;
        }
    numbered_.emplace_back(index, std::move(value));
}

void tquery::SetParam(std::string name, DbfValue value) {
    // Names are kept without the colon, so ":id" and "id" set one and the same parameter.
    if (!name.empty() && name.front() == ':') name.erase(0, 1);
    for (auto& p : named_)
        if (p.first == name) {
            p.second = std::move(value);
            return;
        }
    named_.emplace_back(std::move(name), std::move(value));
}

void tquery::ClearParams() {
    numbered_.clear();
    named_.clear();
}

Status tquery::Run() {
    Result<SqlQuery> q = SqlQuery::Prepare(databaseName_, sql_);
    if (!q.ok()) return q.status();
    SqlQuery& query = q.value();
    Status st = BindAll(query, numbered_, named_);
    if (!st.ok()) return st;
    if (!query.ReturnsRows()) return DbfError(kSqlErrSyntax, Win1251ToUtf8(ShownName()) + ": заявката не връща записи");
    std::vector<ColumnInfo> columns;
    for (const SqlColumn& c : query.Columns())
        columns.push_back({c.name, TypeOf(c), c.width, c.decimals});
    std::vector<std::vector<DbfValue>> rows;
    for (;;) {
        Result<bool> next = query.Next();
        if (!next.ok()) return next.status();
        if (!next.value()) break;
        std::vector<DbfValue>& row = rows.emplace_back();
        row.reserve(columns.size());
        for (int i = 0; i < static_cast<int>(columns.size()); ++i)
            row.push_back(query.Value(i));
    }
    // Replaced only after the last row was read: a failure above returns with the old columns,
    // rows and version untouched.
    columns_ = std::move(columns);
    data_ = std::move(rows);
    // EnsureRows compares this number with the one its rows were built from; without the step it
    // would go on showing the old rows.
    ++version_;
    return {};
}

Status tquery::DoOpen(std::vector<ColumnInfo>& columns) {
    Status st = Run();
    if (!st.ok()) return st;
    columns = columns_;
    return {};
}

void tquery::DoClose() {
    columns_.clear();
    data_.clear();
    ++version_;
}

Status tquery::DoRefresh() {
    return Run();
}

Result<int64_t> tquery::ExecSQL() {
    Close();
    Result<SqlQuery> q = SqlQuery::Prepare(databaseName_, sql_);
    if (!q.ok()) return q.status();
    Status st = BindAll(q.value(), numbered_, named_);
    if (!st.ok()) return st;
    Result<int64_t> n = q.value().Execute();
    // A failed statement leaves rowsAffected_ at the count of the last one that succeeded.
    if (!n.ok()) return n.status();
    rowsAffected_ = n.value();
    return n.value();
}

void tquery::CollectRows(std::vector<RowId>& rows) {
    // Ids run upwards from 0, the order RowBefore gives and the dataset's binary searches need.
    rows.resize(data_.size());
    for (size_t i = 0; i < data_.size(); ++i)
        rows[i] = static_cast<RowId>(i);
}

Result<DbfValue> tquery::ReadColumn(RowId row, int column) const {
    // A place outside the result reads as an empty value, not as an error.
    if (row >= data_.size() || column < 0 || static_cast<size_t>(column) >= data_[row].size()) return DbfValue{};
    return data_[row][static_cast<size_t>(column)];
}

std::string tquery::RawColumnText(RowId, int) const {
    return {}; // every value of a result reads
}

} // namespace qm
