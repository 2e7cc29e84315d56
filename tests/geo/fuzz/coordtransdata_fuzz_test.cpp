// The fuzz target of the coordinate coefficient file reader replayed over the shipped
// file, a fixture with records of every length, and a few thousand fixed mutations.
#include "tests/geo/fuzz/coordtransdata_fuzz.h"

#include "geo/coordtransdata.h"
#include "tests/support/fuzzreplay.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(CoordTransDataFuzz, ReplaysFilesAndMutations) {
    tfuzzreplay replay;
    replay.seeds = SeedFiles(QM_SHARE_DIR, "coordtrans.txt");
    ASSERT_EQ(replay.seeds.size(), 1u);
    replay.seeds.push_back(SeedFiles(std::filesystem::path(QM_TEST_FIXTURES) / "geo", "coordtrans15.txt").at(0));
    // Tokens that matter to the reader: its keys, numbers that are none or too large,
    // comments and line ends.
    replay.tokens = {"record 0 4\n",
                     "end\n",
                     "terms 15",
                     " inf",
                     " nan",
                     " 1e5000",
                     " -0",
                     "#",
                     "\n",
                     "\r",
                     " ",
                     "+",
                     "forward_northing 0",
                     "window_max 0 0 0 0"};
    size_t records = 0;
    ForEachMutation(replay, [&](std::string_view bytes) {
        records += ParseCoordTransData(bytes, "fuzz.txt").records.size();
        RunFuzzTarget(FuzzCoordTransData, bytes);
    });
    // Mutations of one record leave the others whole: many records are taken.
    EXPECT_GT(records, 1000u);
}

} // namespace
} // namespace qm::test
