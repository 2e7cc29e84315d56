#include "core/replacefile.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/systemerror.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

// What failed (UTF-8, naming the file) and the system's reason, in a Windows-1251 message.
Status Fail(const std::string& what) {
    const int reason = errno;
    return Status(1, MessageName(what) + ": " + SystemErrorText(reason));
}

// Writes what produce gives to a new temporary file beside the file the name stands for,
// with the permissions of that file when it exists, and flushes it to disk. On success temp
// names the temporary file and target the file it is to replace.
Status WriteTemporary(const std::string& fileName, const std::function<void(const tbytesink&)>& produce,
                      std::string& temp, std::string& target) {
    if (fileName.empty()) return Status(1, W1251("няма име на файл"));
    // Through a symbolic link the file it names is replaced, and the link stays.
    target = LinkedFileName(fileName);
    mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    RemoveStaleTempFiles(target);
    temp = TempFileName(target);
    const int fd = temp.empty() ? -1 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return Fail("не може да се създаде временен файл до " + target);

    Status status;
    produce([&](std::string_view bytes) {
        const char* data = bytes.data();
        std::size_t left = bytes.size();
        while (status.ok() && left > 0) {
            const ssize_t n = ::write(fd, data, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                status = Fail("не може да се запише временният файл " + temp);
                break;
            }
            data += n;
            left -= static_cast<std::size_t>(n);
        }
    });
    if (status.ok() && ::fchmod(fd, mode) != 0) status = Fail("не могат да се зададат правата на " + temp);
    if (status.ok() && ::fsync(fd) != 0) status = Fail("не може да се запише временният файл " + temp);
    if (::close(fd) != 0 && status.ok()) status = Fail("не може да се затвори временният файл " + temp);
    if (!status.ok()) ::unlink(temp.c_str());
    return status;
}

Status WriteTemporary(const std::string& fileName, std::string_view bytes, std::string& temp, std::string& target) {
    return WriteTemporary(
        fileName, [bytes](const tbytesink& sink) { sink(bytes); }, temp, target);
}

// Puts the temporary files in place of their targets, all or none, and flushes the folders.
// Of several files, each old one is kept under a temporary name of its own until the last
// rename: a rename that fails part way (the third of three files) puts back the ones before
// it, so that a set never mixes new files with old ones. With onDisk, a folder that cannot
// be flushed fails the write too (the files stay renamed).
Status RenameAll(Status status, const std::vector<std::string>& temps, const std::vector<std::string>& targets,
                 bool onDisk = false) {
    const bool several = temps.size() > 1;
    std::vector<std::string> kept(temps.size()); // the old file of each target, linked; empty: none kept
    std::vector<bool> existed(temps.size(), true);
    size_t renamed = 0;
    while (status.ok() && renamed < temps.size()) {
        const std::string& target = targets[renamed];
        struct stat existing {};
        existed[renamed] = ::lstat(target.c_str(), &existing) == 0;
        // A folder without hard links (a FAT stick) keeps no old file: the save goes on as
        // one without a set to put back.
        if (several && existed[renamed] && S_ISREG(existing.st_mode)) {
            kept[renamed] = TempFileName(target);
            if (!kept[renamed].empty() && ::link(target.c_str(), kept[renamed].c_str()) != 0) kept[renamed].clear();
        }
        if (::rename(temps[renamed].c_str(), target.c_str()) != 0) {
            status = Fail("временният файл не може да замени " + target);
            if (!kept[renamed].empty()) ::unlink(kept[renamed].c_str());
            kept[renamed].clear();
        } else {
            ++renamed;
        }
    }
    for (size_t i = renamed; i < temps.size(); ++i)
        ::unlink(temps[i].c_str());
    for (size_t i = 0; i < renamed; ++i) {
        if (status.ok()) {
            if (!kept[i].empty()) ::unlink(kept[i].c_str());
        } else if (!kept[i].empty()) {
            ::rename(kept[i].c_str(), targets[i].c_str());
        } else if (!existed[i]) {
            ::unlink(targets[i].c_str());
        }
    }
    // The renames themselves must reach the disk, or a power loss may leave an old name empty.
    for (size_t i = 0; i < renamed; ++i)
        if (const std::error_code synced = SyncFolderOf(targets[i]); synced && onDisk && status.ok()) {
            const std::filesystem::path folder = std::filesystem::path(targets[i]).parent_path();
            status = Status(1, W1251("папката ") + MessageName(folder.empty() ? "." : folder.string()) +
                                   W1251(" не може да бъде записана на диска: ") + SystemErrorText(synced));
        }
    return status;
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

Status WriteFileReplacing(const std::string& fileName, std::string_view bytes) {
    const tfilebytes file{fileName, bytes};
    return WriteFilesReplacing({&file, 1});
}

Status WriteFileOnDisk(const std::string& fileName, std::string_view bytes) {
    std::string temp, target;
    const Status status = WriteTemporary(fileName, bytes, temp, target);
    if (!status.ok()) return status;
    return RenameAll(status, {temp}, {target}, true);
}

Status WriteFileReplacingBy(const std::string& fileName, const std::function<void(const tbytesink&)>& produce) {
    std::string temp, target;
    const Status status = WriteTemporary(fileName, produce, temp, target);
    if (!status.ok()) return status;
    return RenameAll(status, {temp}, {target});
}

Status WriteFilesReplacing(std::span<const tfilebytes> files) {
    std::vector<std::string> temps, targets;
    Status status;
    for (const tfilebytes& file : files) {
        std::string temp, target;
        status = WriteTemporary(file.FileName, file.Bytes, temp, target);
        if (!status.ok()) break;
        temps.push_back(temp);
        targets.push_back(target);
    }
    return RenameAll(status, temps, targets);
}

std::error_code CopyFileDurably(const std::string& from, const std::string& to) {
    const auto failed = [](int reason) { return std::error_code(reason, std::generic_category()); };
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return failed(errno);
    struct stat source {};
    if (::fstat(in, &source) != 0) {
        const int reason = errno;
        ::close(in);
        return failed(reason);
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0) {
        const int reason = errno;
        ::close(in);
        return failed(reason);
    }
    int reason = 0;
    std::vector<char> buffer(size_t(1) << 18);
    while (reason == 0) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) reason = errno;
        if (got <= 0) break;
        for (ssize_t done = 0; reason == 0 && done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            // A write that takes nothing without a reason is a full disk as well.
            if (put <= 0)
                reason = put < 0 ? errno : ENOSPC;
            else
                done += put;
        }
    }
    if (reason == 0 && ::fchmod(out, source.st_mode & 07777) != 0) reason = errno;
    if (reason == 0 && ::fsync(out) != 0) reason = errno;
    if (::close(out) != 0 && reason == 0) reason = errno;
    ::close(in);
    if (reason != 0) ::unlink(to.c_str());
    return reason == 0 ? std::error_code() : failed(reason);
}

} // namespace qm
