// A project folder held by this program: an advisory lock (flock) on the folder itself,
// taken when a project is opened and released when the last holder in this program lets
// go, or by the system when the program ends in any way (a crash or a kill included). A
// second program that opens the folder learns that another holds it and can refuse to
// open the project: two programs working on one project would lose each other's changes.
// Main thread only.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace qm {

// The failure code of a folder another program holds.
inline constexpr int kDbfErrFolderHeld = 40;

class DbfFolderLock {
public:
    // The lock of the folder, shared with every holder in this program (a project open in two
    // windows). Fails with kDbfErrFolderHeld, and a message (Windows-1251) that names the
    // folder, when another program holds it. A folder that cannot be opened has nothing to
    // protect: that fails with another code.
    static Result<std::shared_ptr<DbfFolderLock>> Take(const std::filesystem::path& folder);

    ~DbfFolderLock();
    DbfFolderLock(const DbfFolderLock&) = delete;
    DbfFolderLock& operator=(const DbfFolderLock&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

private:
    DbfFolderLock() = default;

    std::filesystem::path folder_;
    int fd_ = -1;
    uint64_t device_ = 0, inode_ = 0;
};

} // namespace qm
