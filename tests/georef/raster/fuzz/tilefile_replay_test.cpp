// The fuzz target of the tile-file and world-file readers over fixed mutations of a tile file
// made here and of the world files of the fixtures.
#include "tests/georef/raster/fuzz/tilefile_fuzz.h"

#include "georef/raster/imagecodecs.h"
#include "georef/raster/tilefile.h"
#include "tests/georef/raster/rastertestsupport.h"
#include "tests/support/fuzzreplay.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using TileFileFuzz = RasterTest;

TEST_F(TileFileFuzz, ReplayOfMutatedTileAndWorldFiles) {
    WriteBytes(dir.path / "seed.bmp", EncodeBmp(PatternImage(20, 20)));
    tbit raster(tsinglerect{0, 0, 1000, 1000}, (dir.path / "seed.bmp").string(), &doc, true);
    ASSERT_TRUE(raster.Visible);
    tfuzzreplay replay;
    replay.seeds.push_back(ReadBytes(raster.TileFileName()));
    replay.seeds.push_back(ReadFixture("raster/lzw.tfw"));
    replay.seeds.push_back(ReadFixture("raster/placed.jpw"));
    replay.tokens = {"\xFF\xFF\xFF\xFF", "\x01\x00\x00\x00", "-0.5\n", "1e308\n", "\r\n"};
    ReplayFuzzTarget(FuzzTileFile, replay);
}

} // namespace
} // namespace qm::test
