// The projects register's side of the projects dialog: the status filter of the projects
// list and the working copy of a project in the sibling folder with "_RAB" appended.
//
// Paths are the file system's (UTF-8). Main thread only.
#pragma once

#include "core/result.h"

#include <functional>
#include <string>
#include <vector>

namespace qm {

class tafile;

// The filter of the projects list for the three status boxes: "" (unfiltered) when all are
// ticked, "STATUS>3" when none is, else the ticked "STATUS=n" joined by " or ".
std::string ProjectStatusFilter(bool tested, bool accepted, bool working);

// The working folder of a map file: its folder followed by "_RAB" (no trailing '/'), or the
// existing folder of that name in another case.
std::string WorkingFolderOf(const std::string& mapFile);

// What MakeWorkingCopy did.
struct tworkingcopy {
    bool made = false;                  // files copied and the document re-pathed
    std::string oldFileName;            // the document's file name before
    std::vector<std::string> movedMaps; // attached maps re-pathed (their new names)
};

// Makes the working copy of the document's project: when the working folder exists with the
// map file in it, askReplace decides; when it exists without the map file nothing is done;
// otherwise it is made. The project folder's tables, indexes, settings and map files are
// copied into it; then the document and those attached cadastral maps whose files were
// copied (".A" files lying in the project folder) are re-pathed into it, the others keep
// their paths. A copy that fails stops before anything is re-pathed or replaced, with a
// message naming the files; a working folder it made is removed again.
Result<tworkingcopy> MakeWorkingCopy(tafile& document, const std::function<bool()>& askReplace);

} // namespace qm
