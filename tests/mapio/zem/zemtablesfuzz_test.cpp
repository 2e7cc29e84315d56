// The fuzz target of the ZEM reader with its tables written, replayed over the fixtures and
// their mutations: the tables read back, and the document with its tables is written as a
// file that reads again.
#include "tests/mapio/zem/fuzz/zemtables_fuzz.h"
#include "tests/mapio/zem/zemfixture.h"
#include "tests/support/fuzzreplay.h"

namespace qm {
namespace {

class ZemTablesFuzz : public test::ZemTest {};

TEST_F(ZemTablesFuzz, FuzzTargetReplaysFixturesAndMutations) {
    test::tfuzzreplay replay;
    replay.seeds = {Golden("sample210.zem"), Golden("sample211.zem"), Golden("cadastre.zem")};
    replay.tokens = {"END_TABLE",
                     "TABLE PODOTDELI",
                     "TABLE WOODTYPE",
                     "TABLE IMOTI",
                     "D ",
                     "F X C 99999 -3",
                     ";",
                     ",",
                     "\r\n",
                     "-",
                     "1e300",
                     "\"",
                     "\x85"};
    replay.randomSeed = 20240306;
    replay.runs = 150;
    test::ReplayFuzzTarget(test::FuzzZemTables, replay);
}

} // namespace
} // namespace qm
