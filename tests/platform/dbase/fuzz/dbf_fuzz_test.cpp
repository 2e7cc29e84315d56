// The fuzz target of the dBASE table reader replayed over the table fixtures, the tables
// the build makes for the program folder, and a few thousand fixed mutations of them.
#include "tests/platform/dbase/fuzz/dbf_fuzz.h"

#include "platform/dbase/dbftable.h"
#include "tests/support/fuzzreplay.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(DbfFuzz, ReplaysFixturesAndMutations) {
    tfuzzreplay replay;
    replay.seeds = SeedFiles(std::filesystem::path(QM_TEST_FIXTURES) / "dbase", ".dbf");
    ASSERT_EQ(replay.seeds.size(), 5u);
    for (std::string& table : SeedFiles(QM_SHARE_DIR, ".dbf"))
        if (table.size() < 2000) replay.seeds.push_back(std::move(table));
    // Bytes that matter to the reader: the terminator, the end byte, deletion flags,
    // column types, blanks and stars of numbers, a huge count.
    replay.tokens = {"\x0d",
                     "\x1a",
                     "*",
                     " ",
                     "C",
                     "N",
                     "D",
                     "L",
                     "M",
                     "@",
                     "0",
                     "**********",
                     "\xff\xff\xff\x7f",
                     std::string(4, '\0')};
    size_t opened = 0;
    ForEachMutation(replay, [&](std::string_view bytes) {
        DbfTable table;
        if (table.OpenBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), "fuzz.dbf").ok()) ++opened;
        RunFuzzTarget(FuzzDbfReader, bytes);
    });
    // Many mutations must open, or the replay would only try the header checks.
    EXPECT_GT(opened, replay.seeds.size() + 300) << replay.seeds.size() << " seeds";
}

} // namespace
} // namespace qm::test
