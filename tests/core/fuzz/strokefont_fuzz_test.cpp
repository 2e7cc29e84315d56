// The fuzz target of the stroked font reader replayed over the fonts the build makes for
// the program folder and a few thousand fixed mutations of them.
#include "tests/core/fuzz/strokefont_fuzz.h"
#include "tests/support/fuzzreplay.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(StrokeFontFuzz, ReplaysFontsAndMutations) {
    tfuzzreplay replay;
    replay.seeds = SeedFiles(QM_SHARE_DIR, ".chr");
    ASSERT_EQ(replay.seeds.size(), 12u);
    // Tokens that matter to the reader: the header's end mark, stroke ends, points that
    // draw and move, commands of the symbol fonts, huge counts and offsets.
    replay.tokens = {"\x1a",     std::string(2, '\0'), "\x80\x80", "\xff\xff", "\x05\x00",   "\x05\x01",
                     "\x05\x02", "\x05\x03",           "\x05\x04", "+",        "PK\x08\x08", "\x7f\x7f"};
    ReplayFuzzTarget(FuzzStrokeFontReader, replay);
}

} // namespace
} // namespace qm::test
