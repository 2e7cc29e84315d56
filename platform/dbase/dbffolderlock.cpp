/*
 * Takes an exclusive flock on a folder and shares it within the process through a table of weak
 * pointers keyed by device and inode. Take opens the folder, looks for a live lock of the same
 * identity and calls flock only when there is none. The last holder's destructor drops the entry
 * and closes the descriptor.
 */
#include "platform/dbase/dbffolderlock.h"

#include "core/codepage.h"
#include "core/systemerror.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

using FolderKey = std::pair<uint64_t, uint64_t>; // device, inode

// Never destroyed: documents held by globals may let go of their folders after main ends.
std::map<FolderKey, std::weak_ptr<DbfFolderLock>>& Held() {
    static auto* held = new std::map<FolderKey, std::weak_ptr<DbfFolderLock>>();
    return *held;
}

std::string Shown(const std::filesystem::path& folder) {
    return MessageName(folder.string());
}

} // namespace

Result<std::shared_ptr<DbfFolderLock>> DbfFolderLock::Take(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Status(1, W1251("Папката ") + Shown(folder) + W1251(" не може да се отвори: ") + SystemErrorText(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return Status(1, W1251("Папката ") + Shown(folder) + W1251(" не може да се отвори: ") + SystemErrorText(err));
    }
    const FolderKey key{uint64_t(st.st_dev), uint64_t(st.st_ino)};
    // An flock belongs to the open file description, so a second descriptor of this process would
    // be refused by its own first one. Two spellings of one folder's path meet here in the same
    // entry.
    if (auto it = Held().find(key); it != Held().end())
        if (std::shared_ptr<DbfFolderLock> held = it->second.lock()) {
            ::close(fd);
            return held;
        }
    // LOCK_NB refuses at once instead of waiting; only an interrupting signal leads to another
    // try.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Status(kDbfErrFolderHeld,
                          W1251("Проектът в папката ") + Shown(folder) + W1251(" е отворен от друга програма."));
        return Status(1, W1251("Папката ") + Shown(folder) + W1251(" не може да се заключи: ") + SystemErrorText(err));
    }
    std::shared_ptr<DbfFolderLock> lock(new DbfFolderLock());
    lock->folder_ = folder;
    lock->fd_ = fd;
    lock->device_ = key.first;
    lock->inode_ = key.second;
    Held()[key] = lock;
    return lock;
}

DbfFolderLock::~DbfFolderLock() {
    const auto it = Held().find({device_, inode_});
    // The weak pointer has expired by the time the last holder's destructor runs; an entry with a
    // live lock stays.
    if (it != Held().end() && it->second.expired()) Held().erase(it);
    // Closing the folder lets go of the lock.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace qm
