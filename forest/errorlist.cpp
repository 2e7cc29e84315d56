#include "forest/errorlist.h"

#include "forest/forestsql.h"

#include "core/codepage.h"
#include "platform/sql/sqlquery.h"

namespace qm {

std::string ErrorTableBase(std::string_view zemFile) {
    const size_t slash = zemFile.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? zemFile : zemFile.substr(slash + 1);
    return std::string(name.substr(0, name.find('.')));
}

std::string ErrorTableName(std::string_view zemFile) {
    return ErrorTableBase(zemFile) + "er.dbf";
}

std::string ErrorListSql(std::string_view zemFile, std::string_view filter) {
    if (filter.empty()) return "select * from " + TableRef(ErrorTableName(zemFile));
    return "select * from " + SqlQuoteName(ErrorTableName(zemFile)) + std::string(filter);
}

std::string ErrorStatsSql(std::string_view zemFile) {
    return "select cod,count(*) broj from " + TableRef(ErrorTableName(zemFile)) + "  group by cod";
}

std::string ErrorFilter(int code) {
    return " where cod=" + std::to_string(code);
}

std::string terrsort::Click(terrcolumn column) {
    if (column == terrcolumn::Other) return {};
    ascending_ = column != last_;
    last_ = ascending_ ? column : terrcolumn::Other;
    const char* dir = ascending_ ? "asc" : "desc";
    switch (column) {
    case terrcolumn::Error:
        return std::string("order by t.cod ") + dir + ",t.NOM " + dir + ",t.\"table\" " + dir;
    case terrcolumn::Otdel:
    case terrcolumn::Pod:
        return std::string("order by OTDEL ") + dir + ",POD " + dir;
    case terrcolumn::Line:
        return std::string("order by LINE ") + dir;
    case terrcolumn::Other:
        break;
    }
    return {};
}

std::string ErrorSortedSql(std::string_view zemFile, std::string_view filter, std::string_view order) {
    return "select * from " + SqlQuoteName(ErrorTableName(zemFile)) + " t" + std::string(filter) + " " +
           std::string(order);
}

std::string ErrorLineText(const std::vector<std::string>& fileLines, long long line) {
    if (line <= 0 || static_cast<unsigned long long>(line) > fileLines.size()) return {};
    return OemToAnsiStr(fileLines[static_cast<size_t>(line - 1)]);
}

} // namespace qm
