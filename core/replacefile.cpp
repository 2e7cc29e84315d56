#include "core/replacefile.h"

#include "core/filehelpers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

} // namespace

std::string LinkedFileName(const std::string& fileName) {
    namespace fs = std::filesystem;
    fs::path name(fileName);
    // As many links as the system itself follows in one name (its ELOOP limit).
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(name, ec)) || ec) return name.string();
        const fs::path to = fs::read_symlink(name, ec);
        if (ec) return name.string();
        name = to.is_absolute() ? to : name.parent_path() / to;
    }
    return name.string();
}

bool WriteFileReplacing(const std::string& fileName, std::string_view bytes, std::string* error) {
    if (fileName.empty()) {
        if (error) *error = "no file name";
        return false;
    }
    // Through a symbolic link the file it names is replaced, and the link stays.
    const std::string target = LinkedFileName(fileName);
    mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    RemoveStaleTempFiles(target);
    const std::string temp = TempFileName(target);
    const int fd = temp.empty() ? -1 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return Fail(error, "cannot create a temporary file beside " + target);

    const char* data = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = Fail(error, "cannot write " + temp);
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (ok && ::fchmod(fd, mode) != 0) ok = Fail(error, "cannot set the permissions of " + temp);
    if (ok && ::fsync(fd) != 0) ok = Fail(error, "cannot write " + temp);
    if (::close(fd) != 0 && ok) ok = Fail(error, "cannot close " + temp);
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = Fail(error, "cannot replace " + target);
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself must reach the disk, or a power loss may leave the old name empty.
    SyncFolderOf(target);
    return true;
}

} // namespace qm
