#include "db/projects/projectarchive.h"

#include "platform/archive/ziparchive.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/projectcopy.h"
#include "core/systemerror.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace qm {

namespace {

SaveDialogHook& Hook() {
    static SaveDialogHook hook;
    return hook;
}

// Today as "dd-mm-yyyy".
std::string DateText() {
    const std::chrono::year_month_day today = Engine().Today();
    char text[16];
    std::snprintf(text, sizeof text, "%02u-%02u-%04d", unsigned(today.day()), unsigned(today.month()),
                  int(today.year()));
    return text;
}

bool Fail(const std::string& utf8) {
    MessageBoxBg(W1251(utf8), mtError, mbOK, 0);
    return false;
}

// The names of the project's files the copy puts into the work folder (UTF-8).
std::vector<std::string> ProjectFilesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (!entry.is_directory(ec) && IsProjectFileName(entry.path().filename().string()))
            names.push_back(entry.path().filename().string());
    return names;
}

// The work folder: the one named by the date, or, when that holds a file of a name the copy
// would write (a copy of the project the user keeps there, or what a backup the program did
// not live to finish left), the first of date-2, date-3, ... that holds none.
fs::path WorkFolder(const std::string& folder, const std::string& date, const std::vector<std::string>& names) {
    for (int n = 1;; ++n) {
        const fs::path work = fs::path(folder) / (n == 1 ? date : date + "-" + std::to_string(n));
        std::error_code ec;
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& name) { return fs::exists(work / name, ec); }))
            return work;
    }
}

// Deletes the copies this backup made in the work folder, then the folder when it is empty;
// the archives stay. The folder is named only by the date, so it may be one the user keeps
// other files in (photographs of the day): those are never the backup's to delete.
void CleanWorkFolder(const fs::path& work, const std::vector<std::string>& copies) {
    std::error_code ec;
    if (!fs::is_directory(work, ec)) return;
    for (const std::string& name : copies)
        fs::remove(work / name, ec);
    if (fs::is_empty(work, ec)) fs::remove(work, ec);
}

} // namespace

void SetSaveDialogHook(SaveDialogHook hook) {
    Hook() = std::move(hook);
}

bool ArchiveProjectZip(const std::string& mapFile, const std::string& enterpriseCode, bool silent) {
    if (!silent && MessageBoxBg(W1251("Сигурни ли сте, че искате да извършите операцията  ?"), mtConfirmation, mbYesNo,
                                0) != mrYes)
        return false;

    const tfilenameparts parts = SplitFileName(mapFile);
    const std::string folder = parts.folder;
    const std::string base = parts.name;
    const std::string date = DateText();

    tsavedialog dialog;
    dialog.initialFolder = folder;
    dialog.fileName = base + "-" + date + ".zip";
    std::string chosen = Hook() ? Hook()(dialog) : std::string();
    if (chosen.find_first_not_of(' ') == std::string::npos) return false;
    if (fs::path(chosen).extension().empty()) chosen += dialog.defaultExtension;

    // The project's files are copied into a work folder named by the date.
    const std::vector<std::string> copies = ProjectFilesOf(folder);
    const fs::path work = WorkFolder(folder, date, copies);
    std::error_code ec;
    fs::create_directories(work, ec);
    if (ec)
        return Fail("Папката " + work.string() + " не може да бъде създадена: " + Win1251ToUtf8(SystemErrorText(ec)));
    const Status copied = CopyProjectFiles(folder, work.string() + "/");
    if (!copied.ok()) {
        CleanWorkFolder(work, copies);
        MessageBoxBg(copied.message(), mtError, mbOK, 0);
        return false;
    }

    std::vector<std::string> names = {base + ".A", base + ".INI"};
    for (const char* code : ProjectTableCodes) {
        names.push_back(enterpriseCode + code + ".DBF");
        names.push_back(enterpriseCode + code + ".MDX");
    }
    const std::string archiveName = base + "-" + date + "~.zip";
    const Result<ZippedFiles> zipped = ZipFiles(work / archiveName, work, names);
    if (!zipped.ok()) {
        CleanWorkFolder(work, copies);
        MessageBoxBg(zipped.status().message(), mtError, mbOK, 0);
        return false;
    }

    // The archive is copied beside the chosen file and renamed over it: the file the user
    // chose is replaced only by a complete copy, and a failed copy or rename is reported.
    const fs::path target(chosen);
    RemoveStaleTempFiles(target.string());
    const fs::path copy = TempFileName(target.string());
    std::string why;
    if (copy.empty()) ec = std::make_error_code(std::errc::file_exists);
    if (!ec) fs::copy_file(work / archiveName, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) why = Win1251ToUtf8(SystemErrorText(ec));
    if (!ec && !CommitTempFile(copy.string(), target.string(), &why)) ec = std::make_error_code(std::errc::io_error);
    CleanWorkFolder(work, copies);
    if (ec) {
        std::error_code ignored;
        if (!copy.empty()) fs::remove(copy, ignored);
        return Fail("Архивът не може да бъде записан като " + target.string() + ": " + why);
    }
    return true;
}

} // namespace qm
