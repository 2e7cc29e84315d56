// The dated zip backup of a project: the map file, its settings file and the seven
// inventory tables with their indexes, zipped in a work folder beside the map and copied
// to the file the user chooses.
#pragma once

#include <functional>
#include <string>

namespace qm {

// What the save dialog of the backup shows. Texts are UTF-8 (file names) except where noted.
struct tsavedialog {
    std::string filter = "WinZip|*.zip";
    std::string initialFolder;
    std::string fileName; // proposed name, without folder
    std::string defaultExtension = ".zip";
    bool askBeforeOverwrite = true; // the dialog asks before an existing file is chosen
};

// Shows the save dialog; the chosen file's full path, or empty when the user cancelled.
using SaveDialogHook = std::function<std::string(const tsavedialog&)>;
// Sets the dialog the backup uses; without one the backup is cancelled at that step.
void SetSaveDialogHook(SaveDialogHook hook);

// The seven table codes of a project in the order the backup lists them.
inline constexpr const char* ProjectTableCodes[7] = {"o", "po", "tu", "co", "dv", "ze", "sl"};

// Makes the backup of the project of a map file (a file-system path) and enterprise code.
// Unless silent, asks first. Returns whether the archive was made and is in place; a
// failure is shown and the previous file of the chosen name, if any, stays as it was.
bool ArchiveProjectZip(const std::string& mapFile, const std::string& enterpriseCode, bool silent);

} // namespace qm
