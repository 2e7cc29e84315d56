// The decoders against the fixtures gdal_translate made from one source image, the JFIF and
// bitmap resolution fields, and images that lie about themselves.
#include "georef/raster/imagecodecs.h"

#include "core/codepage.h"
#include "tests/georef/raster/rastertestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qm::test {
namespace {

trasterimage Source() {
    auto image = LoadBmpImage(FixturePath("raster/source.bmp").string());
    EXPECT_TRUE(image.ok()) << image.status().message();
    return image.ok() ? image.value() : trasterimage{};
}

TEST(RasterCodecs, EveryCodecGivesTheSourcePixels) {
    const trasterimage source = Source();
    ASSERT_EQ(source.width, 160);
    ASSERT_EQ(source.height, 100);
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
        auto image = name.ends_with(".tif")   ? LoadTiffImage(path)
                     : name.ends_with(".bmp") ? LoadBmpImage(path)
                                              : LoadJpegImage(path);
        ASSERT_TRUE(image.ok()) << image.status().message();
        const auto [mean, most] = ImageDifference(source, image.value());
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
    int wrong = 0;
    for (int32_t y = 0; y < source.height; ++y)
        for (int32_t x = 0; x < source.width; ++x) {
            const bool blue = (source.At(x, y) & 0xFF) == 255;
            const uint32_t got = fax.value().At(x, y) & 0xFFFFFF;
            if (got != (blue ? 0xFFFFFFu : 0u)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(RasterCodecs, JpegRoundTripKeepsTheImageClose) {
    const trasterimage source = PatternImage(300, 70);
    auto stream = EncodeJpeg(source);
    ASSERT_TRUE(stream.ok());
    auto back = DecodeJpeg(Bytes(stream.value()));
    ASSERT_TRUE(back.ok());
    EXPECT_LE(ImageDifference(source, back.value()).first, 6.0);
}

TEST(RasterCodecs, BadImagesAreRefusedWithAMessage) {
    const std::string bmp = ReadFixture("raster/source.bmp");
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
    EXPECT_FALSE(DecodeJpeg(Bytes(jpeg.substr(0, jpeg.size() / 2))).ok()) << "a stream that ends early";
    EXPECT_FALSE(DecodeJpeg(Bytes("not a jpeg at all")).ok());

    TempDir dir;
    const std::string fake = (dir.path / "fake.tif").string();
    WriteBytes(fake, "not a tiff");
    auto tiff = LoadTiffImage(fake);
    ASSERT_FALSE(tiff.ok());
    EXPECT_EQ(tiff.status().message().rfind(W1251("Файлът ") + fake +
                                                W1251(" не може да бъде отворен като TIFF изображение (") +
                                                "Unable to open file '" + fake + "': ",
                                            0),
              0u)
        << tiff.status().message();
    const std::string tif = ReadFixture("raster/lzw.tif");
    WriteBytes(dir.path / "cut.tif", tif.substr(0, tif.size() / 2));
    EXPECT_FALSE(LoadTiffImage((dir.path / "cut.tif").string()).ok()) << "a TIFF cut in half";
}

// A greyscale TIFF of one part, its pixel bytes stored plain or, with another compression, as
// its coder's bytes: a strip of the whole height, or, with a tile side, one square tile.
std::string GreyTiff(uint32_t width, uint32_t height, const std::string& bytes, uint32_t compression,
                     uint32_t tileSide) {
    struct tentry {
        uint16_t tag;
        uint16_t type; // 3 short, 4 long
        uint32_t value;
    };
    std::vector<tentry> entries = {{256, 4, width},       {257, 4, height}, {258, 3, 8},
                                   {259, 3, compression}, {262, 3, 1},      {277, 3, 1}};
    const bool tiled = tileSide > 0;
    const size_t count = entries.size() + (tiled ? 4 : 3);
    const uint32_t dataAt = uint32_t(8 + 2 + count * 12 + 4);
    const uint32_t stored = uint32_t(bytes.size());
    if (tiled)
        entries.insert(entries.end(), {{322, 4, tileSide}, {323, 4, tileSide}, {324, 4, dataAt}, {325, 4, stored}});
    else
        entries.insert(entries.end(), {{273, 4, dataAt}, {278, 4, height}, {279, 4, stored}});
    std::sort(entries.begin(), entries.end(), [](const tentry& a, const tentry& b) { return a.tag < b.tag; });
    std::string b = std::string("II*\0", 4);
    auto put16 = [&](uint32_t v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    put32(8);
    put16(uint32_t(entries.size()));
    for (const tentry& e : entries) {
        put16(e.tag), put16(e.type), put32(1);
        if (e.type == 3)
            put16(e.value), put16(0);
        else
            put32(e.value);
    }
    put32(0);
    return b + bytes;
}

// A minimal greyscale TIFF of one strip: the size it claims and the pixel bytes it has.
std::string PlainTiff(uint32_t width, uint32_t height, const std::string& pixels, uint32_t compression = 1) {
    return GreyTiff(width, height, pixels, compression, 0);
}

// A JPEG stream whose frame header claims another size.
std::string ClaimingJpeg(const trasterimage& image, uint16_t width, uint16_t height) {
    std::string b = EncodeJpeg(image).value();
    const size_t sof = b.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    b[sof + 5] = char(height >> 8), b[sof + 6] = char(height & 0xFF);
    b[sof + 7] = char(width >> 8), b[sof + 8] = char(width & 0xFF);
    return b;
}

// A tiny file that claims a huge picture is refused from its header, before a pixel is
// made; so is a picture larger than its use allows (a tile of the tile file) and one whose
// data is damaged, which the decoder would otherwise fill with grey.
TEST(RasterCodecs, PicturesAreRefusedBeforeAllocatingWhenTheirBytesCannotHoldThem) {
    const std::string tooSmall = W1251("файлът е твърде малък");
    const std::string tiny = ClaimingJpeg(PatternImage(8, 8), 20000, 20000);
    const std::string big = EncodeJpeg(PatternImage(300, 70)).value();
    const std::string grey(600, '\x80');
    struct Case {
        const char* what;
        std::function<Result<trasterimage>()> decode;
        std::string message; // a part of it
    };
    const Case cases[] = {
        {"a JPEG of a few hundred bytes claiming 20000 x 20000", [&] { return DecodeJpeg(Bytes(tiny)); }, tooSmall},
        {"a JPEG claiming more blocks than its bytes have bits",
         [&] { return DecodeJpeg(Bytes(ClaimingJpeg(PatternImage(300, 70), 65000, 30000))); }, tooSmall},
        {"a plain TIFF of 700 bytes claiming 20000 x 20000",
         [&] { return DecodeTiff(Bytes(PlainTiff(20000, 20000, grey))); }, tooSmall},
        {"a picture too wide for a tile", [&] { return DecodeJpeg(Bytes(big), RasterTileSide); }, "300 x 70"},
        {"a bitmap too wide for a tile",
         [&] { return DecodeBmp(Bytes(EncodeBmp(PatternImage(257, 2))), RasterTileSide); }, "257 x 2"},
        {"a JPEG whose data meets a marker",
         [&] {
             std::string b = big;
             b.replace(b.size() / 2, 2, "\xFF\xD9");
             return DecodeJpeg(Bytes(b));
         },
         "Corrupt JPEG data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<trasterimage> image = c.decode();
        ASSERT_FALSE(image.ok());
        EXPECT_NE(image.status().message().find(c.message), std::string::npos) << image.status().message();
    }
    // What the files hold is read as before.
    const Result<trasterimage> plain = DecodeTiff(Bytes(PlainTiff(30, 20, grey)));
    ASSERT_TRUE(plain.ok()) << plain.status().message();
    EXPECT_EQ(plain.value().At(29, 19), RgbPixel(0x80, 0x80, 0x80));
    EXPECT_TRUE(DecodeJpeg(Bytes(big), 300).ok());
    const std::string lzw = ReadFixture("raster/lzw.tif");
    const Result<trasterimage> fromMemory = DecodeTiff(Bytes(lzw));
    ASSERT_TRUE(fromMemory.ok()) << fromMemory.status().message();
    EXPECT_EQ(ImageDifference(Source(), fromMemory.value()).second, 0);
}

// A TIFF whose data cannot hold the picture it claims (a copy cut short) is refused with a
// message that names the file and says it is damaged or cut, as the raster shows it.
TEST_F(RasterTest, ATiffTooSmallForItsSizeNamesTheFile) {
    const std::string grey(600, '\x80');
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason; // UTF-8, after the file's name
    };
    const Case cases[] = {
        {"cut short", PlainTiff(2000, 1500, grey),
         "файлът е твърде малък, за да съдържа изображение 2000 x 1500: повреден или отрязан е"},
        {"claiming more than a raster may be", PlainTiff(70000, 10, grey),
         "размерът 70000 x 10 е извън допустимото (до " + std::to_string(MaxRasterSide) + " точки на страна)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Folder() + "orto.tif";
        WriteBytes(path, c.bytes);
        const Result<trasterimage> image = LoadTiffImage(path);
        ASSERT_FALSE(image.ok());
        EXPECT_EQ(Win1251ToUtf8(image.status().message()), "Файлът " + path + " не може да бъде прочетен: " + c.reason);
        // Added to a map, the raster stays hidden with that message for the window to show.
        RasterTileCache().Clear();
        tbit raster(tsinglerect{0, 0, 1000, 1000}, path, &doc, true);
        EXPECT_FALSE(raster.Visible);
        EXPECT_EQ(raster.LastError, image.status().message());
    }
}

// What bytes can hold, coding by coding. An arithmetic coder puts a plain picture of any
// size into a few hundred bytes, which no scan or photo is: such a claim is refused from the
// header, while an arithmetic-coded picture of real content is read. A coder whose bytes
// may hold a huge plain picture (zstd, LZMA, CCITT group 4, ...) is decoded once before a
// large picture is made: damaged data is refused then. Both are shown to come before the
// picture by allowing just less memory than it takes (a picture made first would be
// refused for memory).
TEST(RasterCodecs, EveryCodingIsBoundByWhatItsBytesHoldBeforeThePictureIsMade) {
    const int64_t justShort = int64_t(20000) * 20000 * 4 - 1;
    const std::string plain = ReadFixture("raster/plain20000.jpg");
    ASSERT_LT(plain.size(), 300u);
    SetMaxImageBytes(justShort);
    const Result<trasterimage> jpeg = DecodeJpeg(Bytes(plain));
    const Result<trasterimage> zstd = DecodeTiff(Bytes(PlainTiff(20000, 20000, std::string(7000, '\x5A'), 50000)));
    SetMaxImageBytes(0);
    ASSERT_FALSE(jpeg.ok());
    EXPECT_NE(jpeg.status().message().find(W1251("файлът е твърде малък")), std::string::npos)
        << jpeg.status().message();
    // Bytes after the end marker code nothing: the same stream padded to 100 000 bytes (with
    // zeros, or with an end marker of their own at the end) is refused the same way.
    const std::string zeros(100000 - plain.size(), '\0');
    for (const std::string& padded : {plain + zeros, plain + zeros + "\xFF\xD9", plain + std::string(99998, '\xFF')}) {
        SCOPED_TRACE(padded.size());
        SetMaxImageBytes(justShort);
        const Result<trasterimage> image = DecodeJpeg(Bytes(padded));
        SetMaxImageBytes(0);
        ASSERT_FALSE(image.ok());
        EXPECT_NE(image.status().message().find(W1251("файлът е твърде малък")), std::string::npos)
            << image.status().message();
    }
    // A real picture padded after its end is still read whole.
    const std::string placed = ReadFixture("raster/placed.jpg");
    const Result<trasterimage> paddedPicture = DecodeJpeg(Bytes(placed + zeros));
    ASSERT_TRUE(paddedPicture.ok()) << paddedPicture.status().message();
    EXPECT_LE(ImageDifference(Source(), paddedPicture.value()).first, 6);
    ASSERT_FALSE(zstd.ok());
    EXPECT_NE(zstd.status().message(), "Unable to create TBitmap buffer");
    EXPECT_EQ(zstd.status().message().rfind("TIFF: ", 0), 0u) << zstd.status().message();

    const Result<trasterimage> arith = LoadJpegImage(FixturePath("raster/arith.jpg").string());
    ASSERT_TRUE(arith.ok()) << arith.status().message();
    const auto [mean, most] = ImageDifference(Source(), arith.value());
    EXPECT_LE(mean, 6);
    // Every coder's file is still read when it is decoded first.
    SetMaxImageBytes(256 * 1024);
    for (const char* file : {"lzw.tif", "deflate.tif", "packbits.tif", "jpeg.tif", "fax.tif"}) {
        SCOPED_TRACE(file);
        const Result<trasterimage> image = LoadTiffImage(FixturePath(std::string("raster/") + file).string());
        EXPECT_TRUE(image.ok()) << image.status().message();
    }
    SetMaxImageBytes(0);
}

// A tile's sides are the file's word, not the picture's: a tile far larger than any picture
// the program may hold is refused as damaged before memory is taken for it.
TEST(RasterCodecs, ATileLargerThanAnyPictureIsRefusedBeforeAllocating) {
    // 5000 x 5000 claimed (decoded once first, being large), one tile of 2^20 x 2^20 bytes.
    const Result<trasterimage> image = DecodeTiff(Bytes(GreyTiff(5000, 5000, std::string(7000, 'Z'), 50000, 1u << 20)));
    ASSERT_FALSE(image.ok());
    EXPECT_NE(image.status().message().find(W1251("данните на изображението са повредени")), std::string::npos)
        << image.status().message();
}

TEST(RasterCodecs, ImagesLargerThanTheLimitAreRefusedBeforeAllocating) {
    SetMaxImageBytes(1000 * 1000 * 4);
    auto big = trasterimage::Make(1001, 1000);
    SetMaxImageBytes(0);
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(Win1251ToUtf8(big.status().message()),
              "Няма достатъчно памет за изображение 1001 x 1000 точки (Unable to create TBitmap buffer)");
}

// A picture's message is a Bulgarian sentence of our own; the library's reason, where it is
// kept, follows it in brackets.
TEST(RasterCodecs, PictureMessagesAreBulgarianWithTheLibrarysReasonInBrackets) {
    const std::string jpeg = ReadFixture("raster/placed.jpg");
    const std::string tif = ReadFixture("raster/lzw.tif");
    TempDir dir;
    WriteBytes(dir.path / "cut.tif", tif.substr(0, tif.size() / 2));
    const std::string cut = (dir.path / "cut.tif").string();
    struct Case {
        const char* what;
        Result<trasterimage> image;
        std::string message; // its start, UTF-8
    };
    const Case cases[] = {
        {"no JPEG", DecodeJpeg(Bytes("not a jpeg at all")),
         "JPEG: файлът не е JPEG изображение (Not a JPEG file: starts with 0x6e 0x6f)"},
        {"a JPEG cut short", DecodeJpeg(Bytes(jpeg.substr(0, jpeg.size() / 2))),
         "JPEG: изображението свършва преди края си (Premature end of JPEG file)"},
        {"a JPEG whose data meets a marker", DecodeJpeg(Bytes(jpeg.substr(0, jpeg.size() / 2) + "\xFF\xD9")),
         "JPEG: данните на изображението са повредени (Corrupt JPEG data"},
        {"a TIFF cut short", LoadTiffImage(cut),
         "Файлът " + cut + " не може да бъде прочетен: данните на изображението са повредени ("},
        {"no TIFF", DecodeTiff(Bytes(std::string("II*\0\x08\0\0\0\0\0", 10))),
         "TIFF: файлът не е TIFF изображение или е повреден ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.image.ok());
        const std::string message = Win1251ToUtf8(c.image.status().message());
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        EXPECT_EQ(message.back(), ')') << message;
    }
}

// A JFIF APP0 segment: unit and densities at 7..11 bytes after "J".
std::string Jfif(uint8_t unit, uint16_t x, uint16_t y) {
    std::string b = "\xFF\xD8\xFF\xE0";
    b += std::string("\x00\x10", 2);
    b += std::string("JFIF\0", 5);
    b += "\x01\x02";
    b += char(unit);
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
    const std::string late = std::string(40, 'x') + Jfif(1, 72, 72);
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
        int32_t x = -1, y = -1;
        EXPECT_EQ(ReadJfifDensity(Bytes(c.head), x, y), c.found);
        EXPECT_EQ(x, c.dpix);
        EXPECT_EQ(y, c.dpiy);
    }
}

TEST(RasterCodecs, BitmapResolutionFromPixelsPerMetre) {
    int32_t x = 0, y = 0;
    ASSERT_TRUE(ReadBmpResolution(Bytes(ReadFixture("raster/source.bmp")), x, y));
    EXPECT_EQ(x, 300); // 11811 pixels per metre
    EXPECT_EQ(y, 300);
    const std::string none = EncodeBmp(PatternImage(4, 4), 0, 0);
    ASSERT_TRUE(ReadBmpResolution(Bytes(none), x, y));
    EXPECT_EQ(x, 300) << "no resolution";
}

} // namespace
} // namespace qm::test
