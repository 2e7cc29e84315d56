#include "tests/support/writekill.h"

#include <csignal>
#include <dlfcn.h>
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

void DisarmWriteKill() {
    armed = false;
}

int64_t WriteEvents() {
    return events;
}

} // namespace qm::test

// The system's own calls, counted before they run: a kill at an event leaves what the
// events before it wrote.
extern "C" {

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    Event();
    return next(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    Event();
    return next(fd, data, size, offset);
}

int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    Event();
    return next(fd);
}

int fdatasync(int fd) {
    static const auto next = Next<int (*)(int)>("fdatasync");
    Event();
    return next(fd);
}

} // extern "C"
