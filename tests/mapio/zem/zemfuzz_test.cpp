// The fuzz target of the ZEM reader replayed over the fixtures and their mutations: no input
// may crash or hang the reader, leave a document that does not hold together, or give a
// document that cannot be written and read again.
#include "tests/mapio/zem/fuzz/zem_fuzz.h"
#include "tests/mapio/zem/zemfixture.h"
#include "tests/support/fuzzreplay.h"

namespace qm {
namespace {

class ZemFuzz : public test::ZemTest {};

TEST_F(ZemFuzz, FuzzTargetReplaysFixturesAndMutations) {
    test::tfuzzreplay replay;
    replay.seeds = {Golden("sample200.zem"), Golden("sample210.zem"), Golden("sample211.zem"), Golden("cadastre.zem")};
    // Words that matter to the reader, put anywhere by the mutations.
    replay.tokens = {"END_TABLE",
                     "END_LAYER",
                     "END_HEADER",
                     "END_CONTROL",
                     "HEADER",
                     "LAYER LESO",
                     "TABLE PODOTDELI",
                     "D ",
                     "F X C 99999 -3",
                     "C   2 ",
                     "L 139 ",
                     ";",
                     ",",
                     "\r\n",
                     "\n",
                     "-",
                     "999000000",
                     "2.11",
                     "\"",
                     "1e300",
                     "99999999999999999999",
                     "CONTUR_SURROUND 1 1",
                     "\x85"};
    replay.randomSeed = 20240305;
    replay.runs = 1500;
    test::ReplayFuzzTarget(test::FuzzZemReader, replay);
}

} // namespace
} // namespace qm
