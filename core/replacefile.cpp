#include "core/replacefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

namespace {

// Writes the bytes to a new temporary file beside the file the name stands for, with the
// permissions of that file when it exists. On success temp names the temporary file and
// target the file it is to replace.
bool WriteTemporary(const std::string& fileName, std::string_view bytes, std::string& temp, std::string& target,
                    std::string* error) {
    if (fileName.empty()) {
        if (error) *error = "no file name";
        return false;
    }
    // Through a symbolic link the file it names is replaced, and the link stays.
    target = LinkedFileName(fileName);
    mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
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
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace

bool WriteFileReplacing(const std::string& fileName, std::string_view bytes, std::string* error) {
    const tfilebytes file{fileName, bytes};
    return WriteFilesReplacing({&file, 1}, error);
}

bool WriteFilesReplacing(std::span<const tfilebytes> files, std::string* error) {
    std::vector<std::string> temps, targets;
    bool ok = true;
    for (const tfilebytes& file : files) {
        std::string temp, target;
        ok = WriteTemporary(file.FileName, file.Bytes, temp, target, error);
        if (!ok) break;
        temps.push_back(temp);
        targets.push_back(target);
    }
    // Only when every file is written does any of them replace its old file.
    size_t renamed = 0;
    while (ok && renamed < temps.size()) {
        if (::rename(temps[renamed].c_str(), targets[renamed].c_str()) != 0)
            ok = Fail(error, "cannot replace " + targets[renamed]);
        else
            ++renamed;
    }
    if (!ok)
        for (size_t i = renamed; i < temps.size(); ++i)
            ::unlink(temps[i].c_str());
    return ok;
}

} // namespace qm
