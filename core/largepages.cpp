#include "core/largepages.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gnu/libc-version.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr std::string_view HeapTunable = "glibc.malloc.hugetlb";

// Whether version ("major.minor[...]") is at least 2.35.
bool HasHugetlbTunable(const std::string& version) {
    int major = 0;
    int minor = 0;
    if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2) return false;
    return major > 2 || (major == 2 && minor >= 35);
}

} // namespace

bool ShouldRestartWithLargePages(const tlargepagesstart& start) {
    if (start.marker) return false;
    if (start.tunables && std::string_view(start.tunables).find(HeapTunable) != std::string_view::npos) return false;
    if (start.preload && std::string_view(start.preload).find("vgpreload") != std::string_view::npos) return false;
    const std::string& thp = start.transparentHugePages;
    if (thp.empty() || thp.find("[never]") != std::string::npos) return false;
    return HasHugetlbTunable(start.libcVersion);
}

std::string TunablesWithLargePages(const char* tunables) {
    std::string value = tunables ? tunables : "";
    if (!value.empty() && value.back() != ':') value += ':';
    value += HeapTunable;
    value += "=1";
    return value;
}

void RestartWithLargePages(char* argv[]) {
    tlargepagesstart start;
    start.marker = std::getenv(LargePagesMarker);
    start.tunables = std::getenv("GLIBC_TUNABLES");
    start.preload = std::getenv("LD_PRELOAD");
    {
        std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
        std::ostringstream text;
        text << in.rdbuf();
        start.transparentHugePages = text.str();
    }
    start.libcVersion = gnu_get_libc_version();
    if (!argv || !argv[0] || !ShouldRestartWithLargePages(start)) return;
    // Copied before setenv may free what getenv gave.
    const bool hadTunables = start.tunables != nullptr;
    const std::string old = hadTunables ? start.tunables : "";
    const std::string tunables = TunablesWithLargePages(start.tunables);
    // The marker first: whatever happens, this process starts itself only once.
    if (::setenv(LargePagesMarker, "1", 1) != 0) return;
    if (::setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    // Not started again: the program goes on as it is, its children with the environment it
    // was given.
    if (hadTunables)
        (void)::setenv("GLIBC_TUNABLES", old.c_str(), 1);
    else
        (void)::unsetenv("GLIBC_TUNABLES");
}

} // namespace qm
