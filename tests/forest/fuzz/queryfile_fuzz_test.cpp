// The fuzz target of the query files replayed over query files of the builder's own making
// and their mutations.
#include "tests/forest/fuzz/queryfile_fuzz.h"

#include "core/codepage.h"
#include "tests/support/fuzzreplay.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(QueryFileFuzz, ReplaysQueryFilesAndMutations) {
    tfuzzreplay replay;
    replay.seeds = SeedFiles(std::filesystem::path(QM_TEST_FIXTURES) / "queryfile", ".lt2");
    ASSERT_EQ(replay.seeds.size(), 2u);
    replay.seeds.push_back(W1251(";дървесен вид;Бук;'Бук''\r\nИ;номер на отдел;\"1\";1'2\r\n"));
    replay.tokens = {";",
                     "\r\n",
                     "\n",
                     "\r",
                     "'",
                     "\"",
                     "\\",
                     W1251("ИЛИ"),
                     W1251("И НЕ"),
                     W1251("площ"),
                     W1251("номер на отдел"),
                     "1e300",
                     "-",
                     ",",
                     "%",
                     "\t",
                     std::string(1, '\0')};
    replay.runs = 500;
    ReplayFuzzTarget(FuzzQueryFile, replay);
}

} // namespace
} // namespace qm::test
