#include "tests/support/writekill.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool armed = false;
int64_t killAt = 0;
int64_t events = 0;

void Event() {
    if (!armed) return;
    if (++events == killAt) ::raise(SIGKILL);
}

std::string failName; // in small letters; none when no flush is to fail
int failError = 0;
int64_t failAt = 0; // the flush of that name that fails, counted from 1
int64_t named = 0;  // the flushes of that name so far

std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string writeFailName; // the same for the write that is to fail
int64_t writeFailAt = 0;
int writeFailError = 0;

// The name of the open file, in small letters, without its folder.
std::string NameOf(int fd) {
    char path[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string file(path, size_t(n));
    return Lower(file.substr(file.find_last_of('/') + 1));
}

// False, errno set, for the flush that is to fail.
bool Flush(int fd) {
    if (failName.empty() || NameOf(fd) != failName) return true;
    if (++named != failAt) return true;
    errno = failError;
    return false;
}

// False, errno set, for the write that is to fail.
bool Write(int fd, size_t size, off_t offset) {
    if (writeFailName.empty() || writeFailAt < offset || writeFailAt >= offset + off_t(size)) return true;
    if (NameOf(fd) != writeFailName) return true;
    writeFailName.clear();
    errno = writeFailError;
    return false;
}

template <class F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

namespace qm::test {

void ArmWriteKill(int64_t n) {
    events = 0;
    killAt = n;
    armed = true;
}

void ArmFlushFailure(const std::string& name, int error, int64_t after) {
    failName = Lower(name);
    failError = error;
    failAt = after + 1;
    named = 0;
}

int64_t NamedFlushes() {
    return named;
}

void ArmWriteFailure(const std::string& name, int64_t offset, int error) {
    writeFailName = Lower(name);
    writeFailAt = offset;
    writeFailError = error;
}

void DisarmWriteKill() {
    armed = false;
}

int64_t WriteEvents() {
    return events;
}

} // namespace qm::test

// The system's own calls, counted before they run: a kill at an event leaves what the
// events before it wrote; a flush that fails flushes nothing.
extern "C" {

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    Event();
    return Write(fd, size, offset) ? next(fd, data, size, offset) : -1;
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    Event();
    return Write(fd, size, offset) ? next(fd, data, size, offset) : -1;
}

int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    Event();
    return Flush(fd) ? next(fd) : -1;
}

int fdatasync(int fd) {
    static const auto next = Next<int (*)(int)>("fdatasync");
    Event();
    return Flush(fd) ? next(fd) : -1;
}

} // extern "C"
