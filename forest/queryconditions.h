// The condition rows of the query builder: the statement they make, the lines the run
// remembers them by and the query files (".lt2") that keep them across runs.
//
// Texts are Windows-1251; file names are the file system's.
#pragma once

#include "core/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct tconditionrow {
    std::string Connector; // as shown ("И", "ИЛИ", ...); ignored in the first row
    int Field = 0;         // catalogue number (querycatalogue.h); 0 when none is chosen
    std::string Lower;     // as typed
    std::string Upper;     // as typed
};
using tconditions = std::vector<tconditionrow>;

// The SELECT over "<code>po.dbf" that the rows make, e.g. for rows "номер на отдел" 1..10
// and "ИЛИ НЕ" "вид територия" 2..2:
//   SELECT OTDEL,POD,AREA,XA,TU,VT,VG,VP,VS FROM 'XYpo.dbf' where (  OTDEL>='    1' AND
//   OTDEL<='   10') OR NOT ( VT=2)
// The connectors apply left to right: what stands before each is bracketed, so "A OR B AND
// C" reads (A OR B) AND C. Rows without a field are skipped (the first row that is left
// takes no connector); empty when no row is left. A text bound is quoted (a
// quote in it doubled), OTDEL and POD bounds become table keys; a bound of a numeric field
// must be a number (a decimal comma is read as a point when the user's separator is a
// comma): otherwise the result fails naming the row and the field.
Result<std::string> makezaqvka(const tconditions& rows, std::string_view organisationCode, char decimalSeparator);

// One line per row, as a query file has them: connector;field name;lower;upper. A row
// without a field keeps an empty field name, so its bounds come back in their places.
std::vector<std::string> ConditionLines(const tconditions& rows);

// The numbers (1 = first condition row) of the rows without a field.
std::vector<int> RowsWithoutField(const tconditions& rows);

// Fills the rows from lines: all rows but the first are dropped, then line k fills row k
// (rows are added as needed). A line empty after trimming leaves its row as it is; an
// unknown field name leaves the row's field as it is; missing pieces read as empty.
void ApplyConditionLines(tconditions& rows, const std::vector<std::string>& lines);

// The largest query file read: a grid of more rows is no query anybody typed.
inline constexpr size_t kMaxConditionLines = 1000;

// Writes the rows as a query file: Windows-1251 lines ended by CR LF, through a temporary
// file, so an old file stays whole when writing fails.
Status SaveConditionFile(const std::string& fileName, const tconditions& rows);
// Reads the lines of a query file (any of CR LF, LF, CR ends a line). Fails with a message
// naming the file, and the line where it applies, when the file cannot be read, holds
// control characters other than tabs (no text file) or has more than kMaxConditionLines
// lines.
Result<std::vector<std::string>> LoadConditionFile(const std::string& fileName);

} // namespace qm
