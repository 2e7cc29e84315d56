// The decoders against the fixtures gdal_translate made from one source image, the JFIF and
// bitmap resolution fields, and images that lie about themselves.
#include "geo/raster/imagecodecs.h"

#include "core/codepage.h"
#include "tests/geo/raster/rastertestsupport.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// A failed load is recorded with EXPECT, since ASSERT can't be used in a function that returns a
// value. The caller then goes on with a default image, but the test has already failed.
trasterimage Source() {
    auto image = LoadBmpImage(FixturePath("raster/source.bmp").string());
    EXPECT_TRUE(image.ok()) << image.status().message();
    return image.ok() ? image.value() : trasterimage{};
}

TEST(RasterCodecs, EveryCodecGivesTheSourcePixels) {
    const trasterimage source = Source();
    ASSERT_EQ(source.width, 160);
    ASSERT_EQ(source.height, 100);
    // The second value of the pair is the largest difference, so 0 means that no pixel differs;
    // the first is the mean.
    EXPECT_EQ(ImageDifference(source, PatternImage(160, 100)).second, 0) << "the synthetic source";
    struct Case {
        const char* file;
        double meanLimit; // 0: exact
        int maxLimit;
    };
    for (const Case& c : {Case{"lzw.tif", 0, 0}, Case{"deflate.tif", 0, 0}, Case{"packbits.tif", 0, 0},
                          Case{"placed.bmp", 0, 0}, Case{"jpeg.tif", 6, 255}, Case{"placed.jpg", 6, 255}}) {
        SCOPED_TRACE(c.file);
        const std::string path = FixturePath(std::string("raster/") + c.file).string();
        const std::string_view name(c.file);
        // The ending of the name picks the loader, and whatever is neither .tif nor .bmp goes to
        // the JPEG one; a case in another format needs its own branch.
        auto image = name.ends_with(".tif")   ? LoadTiffImage(path)
                     : name.ends_with(".bmp") ? LoadBmpImage(path)
                                              : LoadJpegImage(path);
        ASSERT_TRUE(image.ok()) << image.status().message();
        const auto [mean, most] = ImageDifference(source, image.value());
        // JPEG is lossy, so its two files are held to a mean difference, while the lossless ones
        // must match in every pixel.
        if (c.meanLimit == 0) {
            EXPECT_EQ(most, 0);
        } else {
            EXPECT_LE(mean, c.meanLimit);
            EXPECT_LE(most, c.maxLimit);
        }
    }
}

TEST(RasterCodecs, OneBitFaxTiffIsTheThresholdedBlueBand) {
    const trasterimage source = Source();
    auto fax = LoadTiffImage(FixturePath("raster/fax.tif").string());
    ASSERT_TRUE(fax.ok()) << fax.status().message();
    ASSERT_EQ(fax.value().width, 160);
    // Mismatches are counted and reported once; an inverted image would otherwise print up to
    // 16000 failures.
    int wrong = 0;
    for (int32_t y = 0; y < source.height; ++y)
        for (int32_t x = 0; x < source.width; ++x) {
            // The blue value is the low byte of a pixel. Only full blue turns white: 255 gives
            // 0xFFFFFF, 254 gives 0.
            const bool blue = (source.At(x, y) & 0xFF) == 255;
            // The mask drops the top byte, which plays no part in the comparison.
            const uint32_t got = fax.value().At(x, y) & 0xFFFFFF;
            if (got != (blue ? 0xFFFFFFu : 0u)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(RasterCodecs, JpegRoundTripKeepsTheImageClose) {
    // Neither side is a multiple of JPEG's 8-pixel block (300 / 8 = 37.5, 70 / 8 = 8.75), so the
    // partly filled blocks at the right and lower edges are tested too.
    const trasterimage source = PatternImage(300, 70);
    auto stream = EncodeJpeg(source);
    ASSERT_TRUE(stream.ok());
    auto back = DecodeJpeg(Bytes(stream.value()));
    ASSERT_TRUE(back.ok());
    EXPECT_LE(ImageDifference(source, back.value()).first, 6.0);
}

TEST(RasterCodecs, BadImagesAreRefusedWithAMessage) {
    const std::string bmp = ReadFixture("raster/source.bmp");
    // Overwrites a little-endian field in a copy of the bitmap, so each case starts from the
    // intact file: 100000 is stored as A0 86 01 00.
    auto patched = [&](size_t at, uint32_t value, size_t bytes = 4) {
        std::string b = bmp;
        for (size_t i = 0; i < bytes; ++i)
            b[at + i] = char((value >> (8 * i)) & 0xFF);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // In the bitmap header the height is at 22, the bits per pixel at 28 and the compression at
    // 30. The depth is patched with 2 bytes, as 4 would run into the compression field.
    const Case cases[] = {
        {"truncated", bmp.substr(0, bmp.size() / 2)},
        {"height larger than the data", patched(22, 100000)},
        {"two bits per pixel", patched(28, 2, 2)},
        {"run-length compressed", patched(30, 1)},
        {"no header", "BM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = DecodeBmp(Bytes(c.bytes));
        ASSERT_FALSE(image.ok());
        EXPECT_FALSE(image.status().message().empty());
    }
    const std::string jpeg = ReadFixture("raster/placed.jpg");
    // The first half still has a valid start, so the refusal has to come from the missing rest.
    EXPECT_FALSE(DecodeJpeg(Bytes(jpeg.substr(0, jpeg.size() / 2))).ok()) << "a stream that ends early";
    EXPECT_FALSE(DecodeJpeg(Bytes("not a jpeg at all")).ok());

    TempDir dir;
    const std::string fake = (dir.path / "fake.tif").string();
    WriteBytes(fake, "not a tiff");
    auto tiff = LoadTiffImage(fake);
    ASSERT_FALSE(tiff.ok());
    EXPECT_EQ(tiff.status().message(), "Unable to open file '" + fake + "'");
    const std::string tif = ReadFixture("raster/lzw.tif");
    WriteBytes(dir.path / "cut.tif", tif.substr(0, tif.size() / 2));
    EXPECT_FALSE(LoadTiffImage((dir.path / "cut.tif").string()).ok()) << "a TIFF cut in half";
}

TEST(RasterCodecs, ImagesLargerThanTheLimitAreRefusedBeforeAllocating) {
    // The limit is 4000000 bytes, and 1001 x 1000 pixels of 4 bytes need 4004000, just one column
    // too many.
    SetMaxImageBytes(1000 * 1000 * 4);
    auto big = trasterimage::Make(1001, 1000);
    // Has to come before the ASSERT, which leaves the test on failure and would let the small
    // limit reach later tests.
    SetMaxImageBytes(0);
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.status().message(), "Unable to create TBitmap buffer");
}

// A JFIF APP0 segment: unit and densities at 7..11 bytes after "J".
std::string Jfif(uint8_t unit, uint16_t x, uint16_t y) {
    std::string b = "\xFF\xD8\xFF\xE0";
    // The explicit length keeps the leading zero byte, at which a plain literal would end.
    b += std::string("\x00\x10", 2);
    b += std::string("JFIF\0", 5);
    b += "\x01\x02";
    b += char(unit);
    // JPEG stores numbers with the high byte first: 100 becomes 00 64.
    b += char(x >> 8), b += char(x & 0xFF), b += char(y >> 8), b += char(y & 0xFF);
    b += std::string(40, '\0');
    return b;
}

TEST(RasterCodecs, JfifDensityGivesDotsPerInch) {
    struct Case {
        const char* what;
        std::string head;
        bool found;
        int32_t dpix, dpiy;
    };
    // The 40 bytes in front move the "J" to offset 46 and the densities to 54..57, beyond the
    // first 50 bytes.
    const std::string late = std::string(40, 'x') + Jfif(1, 72, 72);
    // Dots per centimetre are multiplied by 2.54, so 100 gives 254. A header without a usable
    // density still counts as found and gives 300. The 12-byte cut ends before the unit at offset
    // 13.
    const Case cases[] = {
        {"dots per centimetre", Jfif(2, 100, 100), true, 254, 254},
        {"dots per inch", Jfif(1, 72, 96), true, 72, 96},
        {"aspect ratio only: unknown size", Jfif(0, 1, 1), true, 300, 300},
        {"density 0", Jfif(1, 0, 0), true, 300, 300},
        {"header past the first 50 bytes", late, false, -1, -1},
        {"densities cut off", Jfif(1, 72, 72).substr(0, 12), false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting at -1 shows that a header not found leaves both outputs untouched.
        int32_t x = -1, y = -1;
        EXPECT_EQ(ReadJfifDensity(Bytes(c.head), x, y), c.found);
        EXPECT_EQ(x, c.dpix);
        EXPECT_EQ(y, c.dpiy);
    }
}

TEST(RasterCodecs, BitmapResolutionFromPixelsPerMetre) {
    int32_t x = 0, y = 0;
    ASSERT_TRUE(ReadBmpResolution(Bytes(ReadFixture("raster/source.bmp")), x, y));
    // 11811 * 0.0254 is 299.9994, so the result must be rounded; truncation would give 299.
    EXPECT_EQ(x, 300); // 11811 pixels per metre
    EXPECT_EQ(y, 300);
    const std::string none = EncodeBmp(PatternImage(4, 4), 0, 0);
    ASSERT_TRUE(ReadBmpResolution(Bytes(none), x, y));
    EXPECT_EQ(x, 300) << "no resolution";
}

} // namespace
} // namespace qm::test
