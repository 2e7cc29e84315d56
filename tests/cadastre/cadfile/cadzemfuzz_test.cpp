// The fuzz target of the cadastre of a ZEM file replayed over the fixtures and their
// mutations: no input may crash the reader, refuse without a message, or give a map that the
// cadastral map file cannot hold.
#include "tests/cadastre/cadfile/cadfilefixture.h"
#include "tests/cadastre/cadfile/fuzz/cadfile_fuzz.h"
#include "tests/support/fuzzreplay.h"

namespace qm::test {
namespace {

class CadZemFuzz : public CadFileTest {};

TEST_F(CadZemFuzz, ReplaysFixturesAndMutations) {
    DialogsScope scope(dialogs);
    tfuzzreplay replay;
    const std::filesystem::path fixtures(QM_TEST_FIXTURES);
    replay.seeds = {ReadBytes(fixtures / "cad" / "zem200.zem"), ReadBytes(fixtures / "zem" / "cadastre.zem")};
    ASSERT_FALSE(replay.seeds[0].empty());
    replay.tokens = {"END_TABLE",   "END_LAYER",
                     "END_HEADER",  "LAYER CADASTER",
                     "TABLE IMOTI", "TABLE SOBSTVENOST",
                     "C 1 ",        "L 146 ",
                     "D ",          ";",
                     ",",           "\r\n",
                     "1e39",        "nan",
                     "\x85"};
    replay.runs = 300;
    ReplayFuzzTarget(FuzzZemCadastre, replay);
}

} // namespace
} // namespace qm::test
