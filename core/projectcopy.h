// The working copy of a project folder: its tables, indexes, settings and map files.
#pragma once

#include "core/result.h"

#include <string>
#include <vector>

namespace qm {

// Whether a file name has one of the extensions of a project's files, in any case: ".DBF",
// ".MDX", ".INI" or ".A".
bool IsProjectFileName(const std::string& fileName);

// Copies every file of the source folder whose extension, in any case, is ".DBF", ".MDX",
// ".INI" or ".A" into the target folder (both end with '/'), replacing a file of that name;
// folders are not copied. Every copy is written beside its target first and only once all
// are made are they renamed into place: a file that cannot be copied (or a target that is
// no file) leaves every target file as it was. Every file of those names in the target is
// left writable by its owner afterwards, copied or not.
// A failure's message (Windows-1251) lists the files that were not copied, or names the
// source folder that could not be read; when failed is given it receives the names of those
// files (UTF-8, as the folder holds them).
[[nodiscard]] Status CopyProjectFiles(const std::string& sourceFolder, const std::string& targetFolder,
                                      std::vector<std::string>* failed = nullptr);

} // namespace qm
