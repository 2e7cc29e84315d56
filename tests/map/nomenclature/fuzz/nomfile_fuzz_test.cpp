// The fuzz target of the nomenclature file reader replayed over the nomenclature fixtures,
// the file the build makes for the program folder, and a few thousand fixed mutations.
#include "tests/map/nomenclature/fuzz/nomfile_fuzz.h"

#include "tests/support/fuzzreplay.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(NomFileFuzz, ReplaysFixturesAndMutations) {
    tfuzzreplay replay;
    replay.seeds = SeedFiles(std::filesystem::path(QM_TEST_FIXTURES) / "nomenclature", ".nom");
    ASSERT_EQ(replay.seeds.size(), 3u);
    replay.seeds.push_back(SeedFiles(QM_SHARE_DIR, ".nom").at(0));
    // Tokens that matter to the reader: section ends, signs, huge and odd numbers.
    replay.runs = 1000;
    replay.tokens = {"-1", "0", " ", "\r\n", "V3.00", "V2.01", "255", "99999999999", "1e38", "-", ".", "nan", "\t"};
    ReplayFuzzTarget(FuzzNomFileReader, replay);
}

} // namespace
} // namespace qm::test
