// The results of an inventory search as a spreadsheet workbook (".xlsx"): a header row
// of the columns' captions, the rows below, thin borders, the page set up for printing
// (A4, the title in the page head, page number, page count and date at the right, the
// header row repeated on every page) and the area sums under the area columns.
#pragma once

#include "core/result.h"

#include <string>
#include <vector>

namespace qm {

class tdataset;

struct tworkbooklayout {
    std::string Title; // Windows-1251; the centre of the page head
    bool Landscape = false;
    double TopMargin = 1.0; // inches
    double SideMargin = 0.2;
    // The columns (1-based) that get a SUM under the last row.
    std::vector<int> SumColumns;
};

// At most so many rows (the header row included) go on one sheet; more rows continue on
// the next sheet with a header row of their own.
inline constexpr int kWorkbookSheetRows = 65535;

// Writes every row of the data set (the fields given, by name) into the workbook file,
// through a temporary file: an old file stays whole when writing fails. The data set is
// walked from the first row; its current row comes back afterwards.
Status WriteResultWorkbook(const std::string& fileName, tdataset& data, const std::vector<std::string>& fields,
                           const tworkbooklayout& layout);

// The column letters of a 1-based column number ("A", "Z", "AA").
std::string WorkbookColumnName(int column);

} // namespace qm
