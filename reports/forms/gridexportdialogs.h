// The save dialogs of the grid and data-set exports, for the forms that call them: each asks
// for the file (its filter and extension, the initial folder, the default name, asking
// before it replaces a file) and runs the export of reports/gridexport.h or
// reports/wordexport.h. Tests replace the question through AskExportFile.
#pragma once

#include "reports/gridexport.h"
#include "reports/wordexport.h"

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace qm {

// The question: owner, filter ("MS Excel (Microsoft Excel) (*.xls)"), suffix without dot,
// the suggested path; the chosen path (empty: cancelled).
extern std::function<QString(QWidget* owner, const QString& filter, const QString& suffix, const QString& suggested)>
    AskExportFile;

// The folder of a document's file name (UTF-8, '/' at the end), the dialogs' initial folder.
std::string ExportFolderOf(const std::string& documentFileName);

// Point grids to Excel: the forestry and the cadastre variant; true when a file was written.
bool ExportGridToExcelLeDialog(QWidget* owner, const tgridview& grid, const std::string& documentFileName,
                               const std::string& pageHeader, const std::string& defaultName, int layout,
                               const std::string& enterpriseCode, const std::string& enterpriseName);
bool ExportGridToExcelDialog(QWidget* owner, const tgridview& grid, const std::string& pageHeader,
                             const std::string& documentFileName, const std::string& defaultName, int layout,
                             const std::string& regionName, const std::string& coordinateSystem);
// A point grid to the word processor: the RTF file asked for, written and opened; the file
// written (empty when none).
std::string StringGridToWordDialog(QWidget* owner, const tgridview& grid, const std::string& title,
                                   const std::string& documentFileName, const std::string& defaultName);
// A point grid to a text file of the listed columns.
bool StringGridToTextFileDialog(const std::string& initialFolder, const std::string& defaultName, const tgridview& grid,
                                const std::vector<int>& columns, const std::string& title);
// Any data set to the word processor (query builder, nomenclature browser, error lists).
bool DataSetToWordDialog(QWidget* owner, tdataset& dataSet, bool organisationHeader, const std::string& title,
                         const std::string& defaultName, const std::string& documentFileName, const twordorg& org);

} // namespace qm
