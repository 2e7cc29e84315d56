// Every file under a folder with its bytes (a folder as "<dir>"), so that a test can tell
// that an operation left a folder as it was.
#pragma once

#include "tests/support/tempdir.h"

#include <filesystem>
#include <map>
#include <string>

namespace qm::test {

inline std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[entry.path().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<dir>";
    return files;
}

} // namespace qm::test
