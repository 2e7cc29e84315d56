// The immutable flag of a file (chattr +i): an immutable file opens for writing for nobody,
// root included, also while a handle opened before still holds it. Setting it needs root and
// a file system that keeps the flag (ext4 and the like; not tmpfs).
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace qm::test {

// Sets or clears the flag; false when this system does not let us.
inline bool SetImmutable(const std::filesystem::path& file, bool on) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Keeps a file immutable for as long as it lives, when this system lets it (Set).
class tfrozenfile {
public:
    explicit tfrozenfile(std::filesystem::path file) : file_(std::move(file)) {}
    ~tfrozenfile() { Clear(); }
    tfrozenfile(const tfrozenfile&) = delete;
    tfrozenfile& operator=(const tfrozenfile&) = delete;
    bool Set() { return set_ = SetImmutable(file_, true); }
    void Clear() {
        if (set_) set_ = !SetImmutable(file_, false);
    }

private:
    std::filesystem::path file_;
    bool set_ = false;
};

} // namespace qm::test
