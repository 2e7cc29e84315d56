// The demo project the build makes (share/quillmarsh/data/demo), for the tests that run a
// command on a copy of it: whether it is built, a fresh copy, and the copy's tables byte for
// byte, to tell whether a command left them as they were or as it leaves them whole.
#pragma once

#include "tests/support/tempdir.h"

#include <filesystem>
#include <map>
#include <string>

namespace qm::test {

inline std::filesystem::path DemoProject() {
    return std::filesystem::path(QM_SHARE_DIR) / "data" / "demo";
}

inline bool DemoProjectBuilt() {
    return std::filesystem::exists(DemoProject() / "MT2025.A");
}

// The demo project copied into the folder, anything there before removed.
inline std::filesystem::path CopyDemoProject(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::copy(DemoProject(), folder, std::filesystem::copy_options::recursive);
    return folder;
}

// Every table of the folder (".DBF", ".dbf"), byte for byte.
inline std::map<std::string, std::string> TableBytes(const std::filesystem::path& folder) {
    std::map<std::string, std::string> tables;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".DBF" || entry.path().extension() == ".dbf")
            tables[entry.path().filename().string()] = ReadBytes(entry.path());
    return tables;
}

} // namespace qm::test
