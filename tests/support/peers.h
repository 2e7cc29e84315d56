// Tests that run another program (GDAL, PROJ, python3 with dbfread, ...) on what we write.
// On a developer's machine without that program they skip; in CI (CI=true), where
// scripts/setup installs every such program, a missing one is a failure, so that an
// interop test can never pass by not running.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qm::test {

inline bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

// What the command writes to its standard output (standard error dropped).
inline std::string RunCapture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Whether /usr/bin/python3 can import the module.
inline bool HavePythonModule(const std::string& module) {
    return std::system(("/usr/bin/python3 -c 'import " + module + "' 2>/dev/null").c_str()) == 0;
}

} // namespace qm::test

// Use at the top of a test: QM_NEED_TOOL(HaveGdal(), "ogrinfo");
#define QM_NEED_TOOL(present, what)                                                                                    \
    do {                                                                                                               \
        if (present) break;                                                                                            \
        if (::qm::test::UnderCi()) FAIL() << what << " is not installed (scripts/setup installs it)";                  \
        GTEST_SKIP() << what << " is not installed";                                                                   \
    } while (0)
