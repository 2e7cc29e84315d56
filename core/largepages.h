// The heap in the processor's large pages. Reading a large map allocates a hundred megabytes
// in small pieces; in small (4 KB) pages each first touch of a page is a fault, tens of
// thousands of them, and on a virtual machine they take a third of the open. The C library
// backs its heap with large pages when its "glibc.malloc.hugetlb" tunable asks for it, and it
// reads its tunables only when a process starts: so the program starts itself again, once,
// with the tunable added to its environment, before it has done anything else.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// The environment variable that marks the second start (and that a user may set to "0" to
// keep the heap in small pages).
inline constexpr const char* LargePagesMarker = "QUILLMARSH_LARGE_PAGES";

// What the process's start finds, for the decision.
struct tlargepagesstart {
    const char* marker = nullptr;     // LargePagesMarker's value, nullptr when unset
    const char* tunables = nullptr;   // GLIBC_TUNABLES, nullptr when unset
    const char* preload = nullptr;    // LD_PRELOAD, nullptr when unset
    std::string transparentHugePages; // /sys/kernel/mm/transparent_hugepage/enabled, "" unread
    std::string libcVersion;          // gnu_get_libc_version()
};

// Whether to start again with the tunable: not when started so already (or the marker set
// at all), when the tunable is already named, under valgrind (its preload in LD_PRELOAD:
// the tool would lose the process), when the kernel gives no large pages ("[never]" or
// nothing read), or with a C library older than 2.35, which has no such tunable.
bool ShouldRestartWithLargePages(const tlargepagesstart& start);

// GLIBC_TUNABLES with the heap's tunable added to the ones already set.
std::string TunablesWithLargePages(const char* tunables);

// Starts the program again with the heap in large pages when ShouldRestartWithLargePages
// says so: same program (/proc/self/exe), same arguments. Returns when it does not, or when
// the start fails (the environment then as it was, but for the marker); call it first in
// main, before any thread, window or open file.
void RestartWithLargePages(char* argv[]);

} // namespace qm
