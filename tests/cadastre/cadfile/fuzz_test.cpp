// The fuzz target of the exchange reader replayed over the fixtures and fixed mutations of
// them: no input may crash or hang the reader, refuse without a message, or give a map that
// the cadastral map file cannot hold.
#include "tests/cadastre/cadfile/cadfilefixture.h"
#include "tests/cadastre/cadfile/fuzz/cadfile_fuzz.h"
#include "tests/support/fuzzreplay.h"

namespace qm::test {
namespace {

class CadFileFuzz : public CadFileTest {};

TEST_F(CadFileFuzz, ReplaysFixturesAndMutations) {
    DialogsScope scope(dialogs);
    tfuzzreplay replay;
    replay.seeds = SeedFiles(std::filesystem::path(QM_TEST_FIXTURES) / "cad", ".cad");
    ASSERT_FALSE(replay.seeds.empty());
    replay.tokens = {"END_TABLE",
                     "END_LAYER",
                     "END_HEADER",
                     "END_CONTROL",
                     "HEADER",
                     "LAYER SHEMI",
                     "ET 0 3",
                     "END_ET",
                     "TABLE PERSONS",
                     "F X C 99999 -3",
                     "D ",
                     "C 1 ",
                     "L 146 ",
                     "T 1 0 1 1",
                     "VERSION 3.00",
                     "VERSION 1.00",
                     ";",
                     ",",
                     "\"",
                     "\r\n",
                     "\n",
                     "-",
                     "1e39",
                     "99999999999999999999",
                     "nan",
                     "CONTUR_SURROUND 501.1 501.2",
                     "C 501.1 SI",
                     "A 1 AD",
                     "\x1A",
                     "\x85"};
    replay.runs = 1000;
    ReplayFuzzTarget(FuzzCadFileReader, replay);
}

} // namespace
} // namespace qm::test
