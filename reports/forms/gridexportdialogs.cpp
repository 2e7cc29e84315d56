/*
 * Runs the grid and data-set exports behind a save dialog. Each public function asks for the file
 * through Ask, gives up with false or an empty string when none was chosen, and otherwise calls
 * its export with the wait cursor on. The question goes through the replaceable AskExportFile, and
 * the two Excel variants share AskExcelExport for the settings they have in common.
 */
#include "reports/forms/gridexportdialogs.h"

#include "core/filehelpers.h"
#include "core/textutil.h"

#include <QApplication>
#include <QFileDialog>

namespace qm {

namespace {

// Gives the chosen path, or an empty string for a cancelled question, a blank answer or an unset
// AskExportFile. Folder and name are simply joined, so the folder must bring its own separator:
// "maps/" and "points" suggest "maps/points".
std::string Ask(QWidget* owner, const char* filter, const char* suffix, const std::string& folder,
                const std::string& name) {
    if (!AskExportFile) return {};
    const QString chosen = AskExportFile(owner, QString::fromUtf8(filter), QString::fromUtf8(suffix),
                                         QString::fromStdString(folder + name));
    return chosen.trimmed().isEmpty() ? std::string() : chosen.toStdString();
}

// The hourglass while an export runs.
struct twaitcursor {
    // Override cursors form a stack in Qt, so each push needs exactly one pop; the destructor does
    // it on every way out of the scope, exceptions included.
    twaitcursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~twaitcursor() { QApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor a second time, hence no copying.
    twaitcursor(const twaitcursor&) = delete;
    twaitcursor& operator=(const twaitcursor&) = delete;
};

// Both Excel exports ask for the .xls file and fill the page set-up alike; false when cancelled.
bool AskExcelExport(QWidget* owner, const std::string& documentFileName, const std::string& defaultName,
                    const std::string& pageHeader, int layout, texcelexport& what) {
    // The name is settled first; on cancel the header and layout of `what` are left untouched.
    what.fileName =
        Ask(owner, "MS Excel (Microsoft Excel) (*.xls)", "xls", ExportFolderOf(documentFileName), defaultName);
    if (what.fileName.empty()) return false;
    what.pageHeader = pageHeader;
    what.layout = layout;
    return true;
}

} // namespace

// The suffix is added by the dialog when the typed name has none. The suggested path is passed as
// the start directory and selected again, so that the name is filled in as well.
std::function<QString(QWidget*, const QString&, const QString&, const QString&)> AskExportFile =
    [](QWidget* owner, const QString& filter, const QString& suffix, const QString& suggested) {
        QFileDialog dialog(owner, QString(), suggested, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(suggested);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };

// Surrounding spaces are removed before the split, so they do not end up in the folder.
std::string ExportFolderOf(const std::string& documentFileName) {
    return SplitFileName(TrimSpaces(documentFileName)).folder;
}

bool ExportGridToExcelLeDialog(QWidget* owner, const tgridview& grid, const std::string& documentFileName,
                               const std::string& pageHeader, const std::string& defaultName, int layout,
                               const std::string& enterpriseCode, const std::string& enterpriseName) {
    texcelexport what;
    if (!AskExcelExport(owner, documentFileName, defaultName, pageHeader, layout, what)) return false;
    // Created after the question, so the hourglass covers the export and not the save dialog; the
    // other exports keep this order too.
    twaitcursor wait;
    return ExportGridToExcelLe(grid, what, enterpriseCode, enterpriseName);
}

bool ExportGridToExcelDialog(QWidget* owner, const tgridview& grid, const std::string& pageHeader,
                             const std::string& documentFileName, const std::string& defaultName, int layout,
                             const std::string& regionName, const std::string& coordinateSystem) {
    texcelexport what;
    if (!AskExcelExport(owner, documentFileName, defaultName, pageHeader, layout, what)) return false;
    // The coordinate system is set here because AskExcelExport fills just the fields both variants
    // use.
    what.coordinateSystem = coordinateSystem;
    twaitcursor wait;
    return ExportGridToExcel(grid, what, regionName);
}

// An empty result means either a cancelled question or whatever StringGridToWord returns for no
// file; the caller cannot tell the two apart.
std::string StringGridToWordDialog(QWidget* owner, const tgridview& grid, const std::string& title,
                                   const std::string& documentFileName, const std::string& defaultName) {
    const std::string file =
        Ask(owner, "MS Word (Rich Text Format) (*.rtf)", "rtf", ExportFolderOf(documentFileName), defaultName);
    if (file.empty()) return {};
    twaitcursor wait;
    return StringGridToWord(file, grid, title);
}

bool StringGridToTextFileDialog(const std::string& initialFolder, const std::string& defaultName, const tgridview& grid,
                                const std::vector<int>& columns, const std::string& title) {
    // There is no owner widget to pass, so the question gets a null parent. The initial folder
    // goes through ExportFolderOf like a document name, which keeps its folder part.
    const std::string file = Ask(nullptr, "TXT (*.txt)", "txt", ExportFolderOf(initialFolder), defaultName);
    if (file.empty()) return false;
    twaitcursor wait;
    return StringGridToTextFile(file, grid, columns, title);
}

bool DataSetToWordDialog(QWidget* owner, tdataset& dataSet, bool organisationHeader, const std::string& title,
                         const std::string& defaultName, const std::string& documentFileName, const twordorg& org) {
    const std::string file =
        Ask(owner, "MS Word (Rich Text Format) (*.rtf)", "rtf", ExportFolderOf(documentFileName), defaultName);
    // Returning here leaves the data set untouched; it is passed on by non-const reference only
    // once a file is known.
    if (file.empty()) return false;
    twaitcursor wait;
    return TfRVWORD(file, dataSet, organisationHeader, title, org);
}

} // namespace qm
