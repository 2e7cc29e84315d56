// When the program starts itself again with its heap in large pages, and that the second
// start gets the same arguments and the tunable while a failed or declined one changes nothing.
#include "core/largepages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gnu/libc-version.h>

namespace qm {
namespace {

TEST(LargePages, RestartsOnlyWhenTheHeapWouldGetThemAndNobodyDecidedYet) {
    struct tcase {
        const char* what;
        const char* marker;
        const char* tunables;
        const char* preload;
        const char* thp;
        const char* libc;
        bool restart;
    };
    const tcase cases[] = {
        {"a plain start", nullptr, nullptr, nullptr, "always [madvise] never\n", "2.36", true},
        {"the kernel backs every region", nullptr, nullptr, nullptr, "[always] madvise never\n", "2.41", true},
        {"other tunables set", nullptr, "glibc.malloc.arena_max=2", nullptr, "always [madvise] never", "2.36", true},
        {"the second start", "1", nullptr, nullptr, "always [madvise] never", "2.36", false},
        {"the user declined", "0", nullptr, nullptr, "always [madvise] never", "2.36", false},
        {"the user set the tunable", nullptr, "glibc.malloc.hugetlb=0", nullptr, "always [madvise] never", "2.36",
         false},
        {"under valgrind", nullptr, nullptr, "/usr/libexec/valgrind/vgpreload_core-amd64-linux.so",
         "always [madvise] never", "2.36", false},
        {"another preload", nullptr, nullptr, "libfaketime.so.1", "always [madvise] never", "2.36", true},
        {"no large pages", nullptr, nullptr, nullptr, "always madvise [never]\n", "2.36", false},
        {"no kernel file", nullptr, nullptr, nullptr, "", "2.36", false},
        {"a library without the tunable", nullptr, nullptr, nullptr, "always [madvise] never", "2.34", false},
        {"a later major version", nullptr, nullptr, nullptr, "always [madvise] never", "3.0", true},
        {"an unreadable version", nullptr, nullptr, nullptr, "always [madvise] never", "", false},
    };
    for (const tcase& c : cases) {
        tlargepagesstart start;
        start.marker = c.marker;
        start.tunables = c.tunables;
        start.preload = c.preload;
        start.transparentHugePages = c.thp;
        start.libcVersion = c.libc;
        EXPECT_EQ(ShouldRestartWithLargePages(start), c.restart) << c.what;
    }
}

TEST(LargePages, TheTunableJoinsTheOnesAlreadySet) {
    EXPECT_EQ(TunablesWithLargePages(nullptr), "glibc.malloc.hugetlb=1");
    EXPECT_EQ(TunablesWithLargePages(""), "glibc.malloc.hugetlb=1");
    EXPECT_EQ(TunablesWithLargePages("glibc.malloc.arena_max=2"), "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1");
    EXPECT_EQ(TunablesWithLargePages("glibc.malloc.arena_max=2:"), "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1");
}

// Checks only as the second start of the test below (its arguments chose it, its
// QM_TEST_SECOND_START says so): the environment as RestartWithLargePages left it.
TEST(LargePagesSecondStart, GotTheTunableAndTheMarker) {
    if (!std::getenv("QM_TEST_SECOND_START")) return;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    ASSERT_NE(tunables, nullptr);
    EXPECT_STREQ(tunables, "glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1");
    const char* marker = std::getenv(LargePagesMarker);
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker, "1");
}

// In the child of the test below.
[[noreturn]] void StartAgainFiltered() {
    ::setenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=4", 1);
    ::setenv("QM_TEST_SECOND_START", "1", 1);
    std::string self = "core_tests";
    std::string filter = "--gtest_filter=LargePagesSecondStart.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    RestartWithLargePages(argv);
    std::_Exit(7); // not started again
}

// The restart in a child process: this test program started again, filtered to the test
// above, which fails (and so the child's code) unless it got the tunable and the marker.
TEST(LargePages, TheSecondStartRunsTheSameProgramWithTheTunable) {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::ostringstream thp;
    thp << in.rdbuf();
    tlargepagesstart here;
    here.marker = std::getenv(LargePagesMarker);
    here.preload = std::getenv("LD_PRELOAD");
    here.transparentHugePages = thp.str();
    here.libcVersion = gnu_get_libc_version();
    if (!ShouldRestartWithLargePages(here)) GTEST_SKIP() << "this machine would not start again";
    EXPECT_EXIT(StartAgainFiltered(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace qm
