/*
 * Reads two columns of a table into a map ordered by code, and offers the ownership and territory
 * lists as pairs made from such a map.
 */
#include "reports/codenames.h"

#include "platform/sql/sqlquery.h"

#include "core/textutil.h"

#include <cmath>

namespace qm {

Result<std::map<int64_t, std::string>> LoadCodeNames(const std::string& folder, const std::string& table,
                                                     const std::string& key, const std::string& name) {
    Result<SqlQuery> q = SqlQuery::Prepare(folder, "select " + key + ", " + name + " from " + SqlQuote(table));
    if (!q.ok()) return q.status();
    std::map<int64_t, std::string> names;
    while (true) {
        Result<bool> next = q.value().Next();
        if (!next.ok()) return next.status();
        if (!next.value()) break;
        if (q.value().IsNull(0)) continue;
        // Trailing blanks go before the cut to 30. When a code occurs twice, emplace keeps the
        // first name read.
        names.emplace(std::llround(q.value().Number(0)), RTrimSpaces(q.value().Text(1)).substr(0, 30));
    }
    return names;
}

// Any kind other than 0 reads the territory list. A read error is not reported; the caller gets an
// empty list.
std::vector<std::pair<int64_t, std::string>> CriterionList(int kind, const std::string& programFolder) {
    Result<std::map<int64_t, std::string>> names =
        LoadCodeNames(programFolder, kind == 0 ? "NVS.DBF" : "NVT.DBF", kind == 0 ? "VS" : "VT", "NAME");
    if (!names.ok()) return {};
    return {names.value().begin(), names.value().end()};
}

} // namespace qm
