// The grid exports of the record forms: a point grid (or any data set) to an Excel ".xls"
// workbook written record by record (then formatted by the office suite when it is there),
// to a plain text file of chosen columns, and to a word-processor table.
//
// The callers choose the file (save dialog) and pass it; an empty name exports nothing.
// Texts are Windows-1251; paths UTF-8. Main thread only.
#pragma once

#include "platform/richtext/rtfwriter.h"
#include "platform/xls/xlswriter.h"

#include "core/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tdataset;
class tstringgrid;

// A string grid with its size (the grid interface does not tell it) and its column widths
// in screen pixels (may be empty).
struct tgridview {
    const tstringgrid* grid = nullptr;
    int cols = 0;
    int rows = 0;
    std::vector<int> colWidths;
};

// For every visible field, in order, a centred LABEL with its display label at (row, i).
void XlsWriteFieldLabels(tdataset& dataSet, txlsstream& stream, int row);

// What a content writer wrote: the files in order and the rows each holds (for formatting).
struct txlsfiles {
    std::vector<std::string> files;
    std::vector<int> rows;
    int cols = 0;
};

// The cells of a string grid in layout 0 (plain), 1 (widths) or 2 to 4 (point registers);
// coordinateSystem is the name layout 4 prints (empty: none). A grid whose rows do not fit
// one sheet is split into files as the data-set writer does.
Result<txlsfiles> StringGridToXls(const tgridview& grid, const std::string& fileName, std::string_view pageHeader,
                                  int layout, std::string_view coordinateSystem = {});

// The visible fields of all records (selectedRecNos null or empty) or of the selected
// records (0-based record numbers, in that order), typed cells from row 2 under the field labels in
// row 1; every XlsRowsPerFile rows the next file (base name + 1, 2, ... + extension).
Result<txlsfiles> DBGridToXls(tdataset& dataSet, const std::string& fileName, std::string_view pageHeader,
                              const std::vector<int>* selectedRecNos = nullptr);

// The export of a point grid to Excel: writes the file(s), then formats them (the last one
// left open for the user). Returns false when nothing was written (empty name, or a file
// that could not be created: the message is shown).
struct texcelexport {
    std::string fileName;
    std::string pageHeader;
    int layout = 0;
    std::string coordinateSystem; // cadastre: the document's system
    std::string leftHeader;       // the left page header of layout 2
};
bool ExportGridToExcelLe(const tgridview& grid, const texcelexport& what, const std::string& enterpriseCode,
                         const std::string& enterpriseName);
bool ExportGridToExcel(const tgridview& grid, const texcelexport& what, const std::string& regionName);
bool ExportDataSetToExcel(tdataset& dataSet, const texcelexport& what,
                          const std::vector<int>* selectedRecNos = nullptr);

// The text file: the title line, then for every grid row from 1 a blank and the cell of each
// listed column, untrimmed; CR LF line ends, Windows-1251. Returns the bytes.
std::string StringGridText(const tgridview& grid, const std::vector<int>& columns, std::string_view title);
// Writes it (temporary renamed into place); a failure is shown as its message. False when
// nothing was written.
bool StringGridToTextFile(const std::string& fileName, const tgridview& grid, const std::vector<int>& columns,
                          std::string_view title);

// The word-processor table of a grid: the title across the first row, the column headings,
// then the rows with "#" shown as "№".
trtfdocument StringGridWordDocument(const tgridview& grid, std::string_view title);
trtfdocument DataSetWordDocument(tdataset& dataSet, std::string_view title);
// Writes the document (the grid's to the file named, the data set's into the run's temporary
// folder) and opens it for the user; without a word processor "MSWord mоже би не е
// инсталиран" and the file stays. Returns the file written (empty when none).
std::string StringGridToWord(const std::string& fileName, const tgridview& grid, std::string_view title);
std::string DataSetGridToWord(tdataset& dataSet, std::string_view title);

} // namespace qm
