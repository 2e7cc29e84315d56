// The fuzz target of the point-file readers replayed over the hand-made point files and a
// few thousand fixed mutations.
#include "tests/georef/transform/fuzz/pointfiles_fuzz.h"

#include "tests/support/fuzzreplay.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(PointFilesFuzz, ReplaysFilesAndMutations) {
    tfuzzreplay replay;
    replay.seeds = SeedFiles(std::filesystem::path(QM_TEST_FIXTURES) / "geo" / "points");
    ASSERT_EQ(replay.seeds.size(), 5u);
    // Separators, the degree sign, forms and numbers that are none.
    replay.tokens = {"\t",  ",",     " ",    "\r\n",         "\n", "\xB0", "'",   "\"",   "UTM",
                     "DMS", "Datum", "Grid", "999999999999", "-",  ".",    "nan", "1e400"};
    ReplayFuzzTarget(FuzzPointFiles, replay);
}

} // namespace
} // namespace qm::test
