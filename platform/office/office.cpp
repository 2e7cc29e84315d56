/*
 * Runs the formatting script as a child process, turns its exit status into an outcome, and opens
 * the file for the user. The two functions ending in File only build the script's arguments and
 * return the result; the two ending in ByExcel pass that result through Finish, which shows the
 * messages, and open the workbook only when it was formatted.
 */
#include "platform/office/office.h"

#include "platform/shell/launcher.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/programfolder.h"

#include <filesystem>

namespace qm {

namespace {

std::string scriptOverride;

// Exit status of the script when LibreOffice or its Python bridge is missing.
constexpr int kNoOffice = 3;

tformatresult RunFormatter(const std::vector<std::string>& args) {
    const std::string script = XlsFormatScript();
    // Checked before the run: Python's own exit status for an absent script would otherwise be
    // taken for a formatting failure.
    if (script.empty() || !std::filesystem::exists(script)) return {tformatoutcome::NoOffice, {}};
    std::vector<std::string> argv{"/usr/bin/python3", script};
    argv.insert(argv.end(), args.begin(), args.end());
    const tcommandresult r = CurrentCommandRunner().Run(argv);
    if (r.Status == 0) return {tformatoutcome::Formatted, {}};
    // 127 is the usual status of a command that was not found, so an absent interpreter counts as
    // an absent office suite.
    if (r.Status == kNoOffice || r.Status == -1 || r.Status == 127) return {tformatoutcome::NoOffice, {}};
    std::string text = r.Output;
    // Output made only of line ends becomes empty here and gets the status text instead, such as
    // "exit status 2".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.empty()) text = "exit status " + std::to_string(r.Status);
    return {tformatoutcome::Failed, Utf8ToWin1251(text)};
}

// The message of a missing program after the file was written: the file is there, and where.
std::string WrittenFileMessage(std::string_view missingMessage, const std::string& path) {
    return std::string(missingMessage) + "\r\n" + W1251("Файлът е записан: ") + MessageName(path);
}

bool Finish(const tformatresult& r, const std::string& path) {
    if (r.outcome == tformatoutcome::NoOffice)
        MessageBoxStd(WrittenFileMessage(ExcelMissingMessage(), path), mtError, mbOK, 0);
    if (r.outcome == tformatoutcome::Failed) ShowMsgOk(r.message);
    return r.outcome == tformatoutcome::Formatted;
}

} // namespace

std::string WordMissingMessage() {
    return W1251("MSWord не е инсталиран");
}
std::string WordNotFoundMessage() {
    return W1251("MSWord не е намерен");
}
std::string WordMaybeMissingMessage() {
    return W1251("MSWord mоже би не е инсталиран");
}
std::string ExcelMissingMessage() {
    return W1251("MSExcel mоже би не е инсталиран");
}

bool OpenOfficeDocument(const std::string& path, std::string_view missingMessage) {
    return OpenAssociated(path, WrittenFileMessage(missingMessage, path));
}

// Past 26 the first letter is fixed at A and the second counts on from 27: 28 gives 'A' + 1, so
// "AB".
std::string XlsColumnLetters(int columns) {
    if (columns < 1 || columns > 50) return {};
    if (columns <= 26) return std::string(1, static_cast<char>('A' + columns - 1));
    return std::string("A") + static_cast<char>('A' + columns - 27);
}

void SetXlsFormatScript(const std::string& path) {
    scriptOverride = path;
}

// The default starts from the executable's own path, not the working directory. Any failure gives
// an empty path, which RunFormatter answers with NoOffice.
std::string XlsFormatScript() {
    if (!scriptOverride.empty()) return scriptOverride;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path seed = FindSeedFolder(exe.parent_path());
    if (seed.empty()) return {};
    return (seed / "xlsformat.py").string();
}

tformatresult FormatXlsFile(const std::string& path, int rows, int columns) {
    return RunFormatter({"plain", path, std::to_string(rows), XlsColumnLetters(columns)});
}

tformatresult FormatPointRegisterFile(const std::string& path, int rows, int layout, std::string_view leftHeader) {
    // The header text is Windows-1251 and is converted for the command line; the path is UTF-8
    // already.
    return RunFormatter({"register", path, std::to_string(rows), std::to_string(layout), Win1251ToUtf8(leftHeader)});
}

bool FormatXlsByExcel(const std::string& path, int rows, int columns, bool quit) {
    const bool formatted = Finish(FormatXlsFile(path, rows, columns), path);
    // The result tells only about the formatting: it stays true even if opening the workbook
    // fails.
    if (formatted && !quit) OpenOfficeDocument(path, ExcelMissingMessage());
    return formatted;
}

bool FormatPointRegisterByExcel(const std::string& path, int rows, int layout, std::string_view leftHeader) {
    const bool formatted = Finish(FormatPointRegisterFile(path, rows, layout, leftHeader), path);
    if (formatted) OpenOfficeDocument(path, ExcelMissingMessage());
    return formatted;
}

} // namespace qm
