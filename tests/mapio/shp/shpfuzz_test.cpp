// The fuzz target of the Shapefile reader replayed over the fixtures and their mutations.
#include "tests/mapio/shp/fuzz/shp_fuzz.h"
#include "tests/support/fixtures.h"
#include "tests/support/fuzzreplay.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ShpFuzz, FuzzTargetReplaysFixturesAndMutations) {
    test::tfuzzreplay replay;
    replay.seeds = test::SeedFiles(test::FixturePath("shp"), ".shp");
    // Pins the number of fixtures, so a missing or misplaced folder fails here instead of
    // replaying too little.
    ASSERT_EQ(replay.seeds.size(), 3u);
    const std::string big = {'\x7f', '\xff', '\xff', '\xff'};
    const std::string nan = {'\0', '\0', '\0', '\0', '\0', '\0', '\xf8', '\x7f'};
    // The explicit length 4 keeps the zero bytes; built from the bare literal, "\x05\0\0\0" would
    // end after one byte. 5, 13 and 1 are the little-endian shape types Polygon, PolyLineZ and
    // Point.
    replay.tokens = {big,
                     nan,
                     std::string(4, '\0'),
                     std::string("\x05\0\0\0", 4),
                     std::string("\x0d\0\0\0", 4),
                     std::string("\x01\0\0\0", 4),
                     std::string("\0\0\x27\x0a", 4)};
    test::ReplayFuzzTarget(&test::FuzzShpReader, replay);
}

} // namespace
} // namespace qm
