// The fuzz target of the picture decoders over fixed mutations of the fixtures (JPEG, BMP
// and TIFF of every compression) and of a small bitmap made here.
#include "tests/georef/raster/fuzz/picture_fuzz.h"

#include "georef/raster/imagecodecs.h"
#include "tests/georef/raster/rastertestsupport.h"
#include "tests/support/fuzzreplay.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(PictureFuzz, ReplayOfMutatedPictures) {
    tfuzzreplay replay;
    for (const char* name : {"raster/placed.jpg", "raster/placed.bmp", "raster/lzw.tif", "raster/deflate.tif",
                             "raster/packbits.tif", "raster/jpeg.tif", "raster/fax.tif"})
        replay.seeds.push_back(ReadFixture(name));
    replay.seeds.push_back(EncodeBmp(PatternImage(9, 5), 0, 0));
    replay.seeds.push_back(EncodeJpeg(PatternImage(20, 12)).value());
    // Markers, counts and sizes that matter to the decoders.
    replay.tokens = {"\xFF\xD9",
                     std::string("\xFF\xC0\x00\x11\x08\x4E\x20\x4E\x20", 9),
                     "\xFF\xDA",
                     "\xFF\xC2",
                     "\xFF\xD0",
                     "\xFF\xFF\xFF\x7F",
                     std::string("\x00\x00\x01\x00", 4),
                     "JFIF",
                     std::string("\x01\x01", 2),
                     std::string("II*\0", 4),
                     "BM"};
    replay.runs = 2000;
    ReplayFuzzTarget(FuzzPictures, replay);
}

} // namespace
} // namespace qm::test
