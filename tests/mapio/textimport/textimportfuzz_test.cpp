// The fuzz targets of the text imports replayed over small files of each kind and their
// mutations: no input may crash the readers, put a point into a map that its file cannot
// hold, or write a table row without its keys.
#include "tests/mapio/textimport/fuzz/textimport_fuzz.h"
#include "tests/mapio/zem/zemfixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/fuzzreplay.h"

namespace qm::test {
namespace {

class TextImportFuzz : public ZemTest {};

TEST_F(TextImportFuzz, PointsAndAreasReplayFilesAndMutations) {
    tfuzzreplay replay;
    replay.seeds = {ReadFixture("textimport/points.txt"), ReadFixture("textimport/areas.Ar"),
                    "3 4650000.5 1e300\n4 1e29 8500000\n"};
    replay.tokens = {"99999", "1e30", "-1e31", "1e300", "4612345", "8512345", ",",
                     " ",     "\r\n", "\n",    "1,1,",  "nan",     "-"};
    replay.runs = 2000;
    ReplayFuzzTarget(FuzzPointsAndAreas, replay);
}

TEST_F(TextImportFuzz, InventoryAndTerritoriesReplayFilesAndMutations) {
    tfuzzreplay replay;
    replay.seeds = {ReadFixture("textimport/inventory.txt"), ReadFixture("textimport/territories.txt")};
    replay.tokens = {",",  ",,",  "\r\n",   "\n",  " ",           "\t",    "129",      "91",
                     "-1", "2.0", "1234.5", "1e7", "99999999999", "1e300", "\x80\xA0", "\xEF\xBB\xBF"};
    replay.runs = 300;
    ReplayFuzzTarget(FuzzInventoryText, replay);
}

} // namespace
} // namespace qm::test
