// Handing finished export files to the office programs: opening a document in the program
// the desktop associates with it, and formatting an exported worksheet through the office
// suite (LibreOffice driven by the Python-UNO script "xlsformat.py" of the program's share
// folder, run by /usr/bin/python3), which saves it as an Excel 97 workbook.
//
// Commands go through the shell's command runner (platform/shell/launcher.h), which tests
// replace. Texts are Windows-1251. Main thread only.
#pragma once

#include "core/result.h"

#include <string>
#include <string_view>

namespace qm {

// The messages of a missing program, as the exporters show them.
std::string WordMissingMessage();      // "MSWord не е инсталиран"
std::string WordNotFoundMessage();     // "MSWord не е намерен"
std::string WordMaybeMissingMessage(); // "MSWord mоже би не е инсталиран"
std::string ExcelMissingMessage();     // "MSExcel mоже би не е инсталиран"

// Opens the document (UTF-8 path) in its associated program; when there is none, shows
// missingMessage followed by "Файлът е записан: " and the path, and the file stays. Returns
// whether the file was handed over.
bool OpenOfficeDocument(const std::string& path, std::string_view missingMessage);

// The letters of the last column of a range over that many columns: "A" to "Z" for 1 to 26,
// "AA" to "AX" for 27 to 50; empty otherwise (such ranges are not formatted).
std::string XlsColumnLetters(int columns);

// Where the formatting script is looked for: <exe>/../share/quillmarsh/xlsformat.py unless
// set (tests set it; empty: back to the default).
void SetXlsFormatScript(const std::string& path);
std::string XlsFormatScript();

enum class tformatoutcome { Formatted, NoOffice, Failed };

struct tformatresult {
    tformatoutcome outcome = tformatoutcome::Failed;
    std::string message; // Windows-1251; set for Failed
};

// Formats a written worksheet in place (UTF-8 path): top alignment, wrapping and borders on
// "A1:" + letters + rows (nothing when the letters are empty), a top margin of 90 points.
tformatresult FormatXlsFile(const std::string& path, int rows, int columns);
// Formats a point register of layout 1 to 4; leftHeader is the left page header of layout 2.
tformatresult FormatPointRegisterFile(const std::string& path, int rows, int layout, std::string_view leftHeader);

// The exporters' steps: format, then (unless quit) open the workbook for the user. Without
// the office suite "MSExcel mоже би не е инсталиран" is shown with the place of the
// unformatted file, which stays; a formatting failure is shown as its message. Return whether it was formatted.
bool FormatXlsByExcel(const std::string& path, int rows, int columns, bool quit);
bool FormatPointRegisterByExcel(const std::string& path, int rows, int layout, std::string_view leftHeader);

} // namespace qm
