// Tests that run another program (GDAL, PROJ, python3 with dbfread, ...) on what we write.
// On a developer's machine without that program they skip; in CI (CI=true), where
// scripts/setup installs every such program, a missing one is a failure, so that an
// interop test can never pass by not running.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace qm::test {

inline bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

} // namespace qm::test

// Use at the top of a test: QM_NEED_TOOL(HaveGdal(), "ogrinfo");
#define QM_NEED_TOOL(present, what)                                                                                    \
    do {                                                                                                               \
        if (present) break;                                                                                            \
        if (::qm::test::UnderCi()) FAIL() << what << " is not installed (scripts/setup installs it)";                  \
        GTEST_SKIP() << what << " is not installed";                                                                   \
    } while (0)
