// The files of a project folder that an import rewrites (its tables, its map, the copy of
// the imported file), or the tables that one command of the program changes in several
// writes (db/projects/tablesbefore.h), kept so that an import or a command that does not
// finish leaves the project as it was, even when the program is killed or the power fails
// in the middle of it.
//
// Before the first file is changed, every table of the folder (or, for the reading of a
// cadastre, only the tables of its land territories) and every named file that exists is
// copied beside itself under a temporary name (core/filehelpers.h) that ends in
// ".old" ("LES.A~tmpk3Xq9Z.old"), and a record
// of the swap ("import.jrn") is written into the folder: the imported file, each file and
// its copy, and the files the import may make. The record changes state by whole-file
// replacement, so after a kill it says one of three things:
//   - "prepared": copies were being made, nothing was changed yet: the copies go;
//   - "begun": the files may be half written: every copy is put back over its file, and
//     the tables and named files made since are removed (undone);
//   - "done": the new files are complete: the copies go (the swap is finished; a record
//     of an earlier version of the program, which wrote this state to finish).
// A swap is finished by removing its record, which needs no room on the disk: once it has
// gone the new files stay, and copies a kill left behind it go at the next open.
// The next open of a map of that folder (and the next import into it) does what the record
// says, once the project is held by this program (platform/dbase/dbffolderlock.h), and
// tells the user in one message. Paths are UTF-8; messages Windows-1251. Main thread only.
#pragma once

#include "core/result.h"

#include <string>
#include <utility>
#include <vector>

namespace qm {

class tfeedback;

// The record's file name in the project folder.
inline constexpr const char* ProjectSwapRecordName = "import.jrn";

// What a swap keeps.
struct tswapplan {
    std::string Source;             // the imported file (UTF-8), for the messages
    std::vector<std::string> Files; // names in the folder: kept when they exist, else made
    // Every ".dbf" of the folder is kept and any new one is made (the import of a whole
    // project); otherwise only the tables named in Files are looked after, and the folder's
    // other tables are left alone (the reading of a cadastre into a project's folder).
    bool AllTables = true;
    // A reading of a cadastre: the codes of its land territories (the messages say so).
    std::vector<std::string> Territories;
    // A command of the program on the project's tables (Windows-1251, one line): the
    // messages name it instead of an imported file.
    std::string Command;
};

class tprojectswap {
public:
    tprojectswap() = default;
    ~tprojectswap(); // a swap neither committed nor undone is undone
    tprojectswap(const tprojectswap&) = delete;
    tprojectswap& operator=(const tprojectswap&) = delete;

    // Keeps every ".dbf" of the folder and those of `files` (names without folder) that
    // exist; the others are recorded as made by the import. `source` names the imported file
    // in the messages. Fails, with nothing left behind and nothing changed, when a copy or
    // the record cannot be written; the message names the file and the reason (a full disk
    // names the folder).
    [[nodiscard]] Status Begin(const std::string& folder, const std::string& source,
                               const std::vector<std::string>& files) {
        return Begin(folder, tswapplan{source, files, true, {}, {}});
    }
    [[nodiscard]] Status Begin(const std::string& folder, const tswapplan& plan);
    // Puts every kept file back and removes what was made since. Fails, naming the first
    // file that could not be put back, when a rename fails; the record then stays, so that
    // the next open tries again.
    Status Undo();
    // The files stay as they are now: the record goes (which needs no room on the disk),
    // then the copies. Fails, the swap still active and the record standing, when the record
    // cannot be removed, or its removal cannot be flushed to the disk; the message names the
    // record or the folder and the reason.
    Status Commit();

    bool Active() const { return !folder_.empty(); }
    // The kept files and their copies (names in the folder), while active.
    const std::vector<std::pair<std::string, std::string>>& Kept() const { return kept_; }

private:
    std::string folder_;
    tswapplan plan_;                                        // Files as found: kept ones under their own spelling
    std::vector<std::pair<std::string, std::string>> kept_; // file, copy (names in the folder)
    std::vector<std::string> made_;                         // names in the folder
};

// Does what a record left in the folder by an import or a command that did not finish says
// (see above).
// Empty when the folder has no record, or when a swap of this program is running there;
// otherwise the one message for the user: what was found and what was done.
std::string RecoverProjectSwap(const std::string& folder);

// Copies of tables that no record names ("ABPO.DBF~tmpk3Xq9Z"): what a save of a table, or a
// program that kept its copies only in memory, left when it was killed. Names in the folder,
// sorted; none while a swap of this program runs there.
std::vector<std::string> StrayTableCopies(const std::string& folder);

// What the open of a project's map (a forest map, a cadastral map) does first, once no other
// program holds the folder (platform/dbase/dbffolderlock.h): the record of an import or a
// command that did not finish is acted on and the user told in one message; stray copies of tables are named
// in one question, and removed when the user agrees (otherwise they are named again at the
// next open). The progress window, when given, is hidden meanwhile. Where no dialog may be
// shown (a map read on its first drawing), `told` takes the message instead and the
// question waits for an open that may ask it.
void RecoverProjectFolder(const std::string& folder, tfeedback* progress = nullptr,
                          std::vector<std::string>* told = nullptr);

} // namespace qm
