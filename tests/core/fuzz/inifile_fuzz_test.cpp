// The fuzz target of the settings file reader replayed over the settings fixtures and a
// few thousand fixed mutations of them.
#include "tests/core/fuzz/inifile_fuzz.h"
#include "tests/support/fuzzreplay.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(IniFileFuzz, ReplaysFixturesAndMutations) {
    tfuzzreplay replay;
    replay.seeds = SeedFiles(std::filesystem::path(QM_TEST_FIXTURES) / "ini", ".ini");
    ASSERT_EQ(replay.seeds.size(), 2u);
    // Tokens that matter to the reader: headings, separators, line ends, the byte-order
    // mark, comments and numbers.
    replay.tokens = {"[", "]", "=", "\r\n", "\r", "\n", " ", "\xEF\xBB\xBF", ";", "$", "0x", "-", ",", "1e308"};
    ReplayFuzzTarget(FuzzIniFile, replay);
}

} // namespace
} // namespace qm::test
