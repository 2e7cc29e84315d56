// The statements and the sort order of the check-error list: the error table of a project
// is named after its exchange file ("ABC.ZEM" -> "ABCer.dbf", in the map file's folder).
//
// Texts are Windows-1251 unless said otherwise.
#pragma once

#include "db/checks/errtable.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The base of the error table's name: the exchange file's name without its folder, cut
// before its first ".".
std::string ErrorTableBase(std::string_view zemFile);
// "ABCer.dbf"
std::string ErrorTableName(std::string_view zemFile);

// Every column of the error table, with the filter (empty or " where cod=<code>").
std::string ErrorListSql(std::string_view zemFile, std::string_view filter = {});
// The errors counted per code.
std::string ErrorStatsSql(std::string_view zemFile);
// " where cod=<code>"
std::string ErrorFilter(int code);

// The sortable columns of the list.
enum class terrcolumn { Error, Otdel, Pod, Line, Other };

// The sort cycle of the list's column titles: a column clicked the first time sorts
// ascending, the same column clicked again descending, a third time ascending again.
class terrsort {
public:
    // The order clause for a click on the column; empty for a column that does not sort.
    std::string Click(terrcolumn column);
    bool LastAscending() const { return ascending_; }
    void Reset() { last_ = terrcolumn::Other; }

private:
    terrcolumn last_ = terrcolumn::Other;
    bool ascending_ = true;
};
// The list's statement with the order clause (the table under the alias t).
std::string ErrorSortedSql(std::string_view zemFile, std::string_view filter, std::string_view order);

// The line of the exchange file an error points at (lines as read, MIK), as Windows-1251;
// empty for line 0 or below or a line past the file.
std::string ErrorLineText(const std::vector<std::string>& fileLines, long long line);

// The line of the exchange file an error is about: its own, or for an error of the data
// test (which has none; it checks the project's tables) on a row of a table of the file,
// the data line of that table whose OTDEL and PODOTDEL are the error's (and whose NUMBER
// is the error's row for a composition area, 213); 0 when there is none.
long long ErrorFileLine(const std::vector<std::string>& fileLines, const terrrec& rec);

// The "Таблица" column: the table's name and, for an error on a field, the field's
// ("COMPOSITE, AREA"); empty for an error on no table.
std::string ErrorTableText(const terrrec& rec);

// What the line box shows for an error that has no line of the file to show: for an error
// on a field of a table row, the row and its value ("COMPOSITE, AREA на 1/а, ред 1:
// 4,9"); empty otherwise.
std::string ErrorRowText(const terrrec& rec);

} // namespace qm
